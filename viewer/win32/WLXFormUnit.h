#pragma once
// The window shown inside a Lister window. Its controls show what the window model
// decides; their notifications go to it.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "viewer/QoViewerWindow.h"
#include "viewer/win32/QoControls.h"
#include "viewer/win32/QoImageView.h"
#include "viewer/win32/kivUI.h"

class TprWLXForm;

// Re-posts the Lister's own keys (Escape, digits, N, P) that land on the window's
// controls to the window itself, unless a list is dropped down or a menu is open.
class TKeyboardHook : public TkivMessageHook {
 public:
  TKeyboardHook(TprWLXForm& form, HWND handle) : form_(form), handle_(handle) {}

 protected:
  void HandleMessage(MSG& message, bool removing) override;

 private:
  TprWLXForm& form_;
  HWND handle_;
};

class TprWLXForm : public TkivShellBaseUIForm, public TQoViewerWindow {
 public:
  explicit TprWLXForm(HWND parentWindow);
  ~TprWLXForm() override;

  // A new window inside parentWindow showing the source; should loading raise, the
  // window and every window it made are gone before the exception leaves.
  static HWND Open(HWND parentWindow, TQoCandidates candidates);

  // Shows the window and gives the image-type list the focus.
  void Show();
  // The host's dark mode (Total Commander's show flags): dark colours for the window's
  // own parts, and with native the system's dark theme for the lists and check boxes.
  // The picture itself is never recoloured.
  void SetDarkMode(bool dark, bool native);
  bool DarkMode() const { return dark_; }

  TQoImage& ImageView() const override { return *image_; }
  TQoDestPalette& PaletteDisplay() const override { return *palette_; }
  // A combo box of the window is dropped down.
  bool AnyListDroppedDown() const;
  // Alt+letter on a control of the window: the label's or check box's access key.
  bool HandleAccessKey(wchar_t key);

 protected:
  // The form's two layout steps, the second of them the model's arrangement.
  void ApplyMetrics() override;
  void ArrangeControls() override { Rearrange(); }
  void MeasureControls(TQoLayoutInput& in) override;
  void PlaceControls(const TQoLayoutInput& in, const TQoLayout& layout) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The clipboard and the dialogs, owned by the window.
  void CopyPicture(const TQoBitmap& picture) override;
  void CopyText(const std::string& text) override;
  bool ChooseSaveFile(const std::string& extension, std::string& path) override;
  void ShowException(const std::exception& e) override;

  // The texts and lists the model shows.
  void ShowImageTypes(const TQoImageTypeHeader& header) override;
  void ShowTexts(const std::string& title, const std::string& info) override;
  void ShowChoices(int option, const TQoChoiceList& list) override;
  void ShowFlickerChoice(bool offered) override;

 private:
  void CreateControls();
  HWND MakeControl(const wchar_t* className, const std::wstring& text, DWORD style, int id);
  void OnCommand(int id, int code);
  void ShowContextMenu(LPARAM position);
  int BoxHeight() const;

  std::unique_ptr<TKeyboardHook> hook_;
  std::unique_ptr<TQoImage> image_;
  HWND imageTypeLabel_ = nullptr;
  HWND imageTypeBox_ = nullptr;
  HWND title_ = nullptr;
  HWND info_ = nullptr;
  HWND optionLabels_[4] = {};
  HWND optionBoxes_[4] = {};
  std::unique_ptr<TQoDestPalette> palette_;
  HWND grayBox_ = nullptr;
  HWND flickBox_ = nullptr;  // only with the compositor's frame wait
  HMENU menu_ = nullptr;
  bool dark_ = false, darkNative_ = false;
  HBRUSH windowBrush_ = nullptr, fieldBrush_ = nullptr;  // dark mode only
};
