#pragma once
// The viewer window in Qt: the widget Double Commander's Lister places in its viewer, and
// the body of orvalon-view. Its controls show what the window model decides; their
// events go to it.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>
#include <exception>
#include <memory>
#include <string>

#include "viewer/QoViewerWindow.h"
#include "viewer/qt/QoControls.h"
#include "viewer/qt/QoImageView.h"

class TprWLXForm : public TQoGuarded<QWidget>, public TQoViewerWindow {
 public:
  explicit TprWLXForm(QWidget* parent);
  ~TprWLXForm() override;

  // A new window inside parent showing the source, shown; should loading raise, the
  // window is gone before the exception leaves.
  static TprWLXForm* Open(QWidget* parent, TQoCandidates candidates);
  // The live window at this address, or nil for anything this module did not create
  // (or has freed since).
  static TprWLXForm* FindForm(const void* handle);

  // The host's dark mode: dark colours for the window's own parts. Without it the
  // window follows the palette it inherits from the host (the desktop's, in Double
  // Commander). Qt draws every control itself, so the native flag changes nothing here.
  void SetDarkMode(bool dark, bool native = false);
  bool DarkMode() const { return darkMode_; }
  // Stops the animations and frees the window once the host's event in progress is done.
  void Close();

  TQoImage& ImageView() const override { return *image_; }
  TQoDestPalette& PaletteDisplay() const override { return *palette_; }
  QLabel& ImageTypeLabel() const { return *imageTypeLabel_; }
  QComboBox& ImageTypeBox() const { return *imageTypeBox_; }
  QLabel& TitleLine() const { return *title_; }
  QLabel& InfoText() const { return *info_; }
  QComboBox& OptionBox(int option) const { return *optionBoxes_[option]; }
  QLabel& OptionLabel(int option) const { return *optionLabels_[option]; }
  QCheckBox& GrayBox() const { return *grayBox_; }
  QCheckBox& FlickBox() const { return *flickBox_; }
  QMenu& ContextMenu() const { return *menu_; }
  // Sets the enabled states of the menu items, as before the menu opens.
  void UpdateMenuStates();

 protected:
  // The Save dialog and the message dialog; tests answer them without a person.
  bool ChooseSaveFile(const std::string& extension, std::string& path) override;
  void ShowException(const std::exception& e) override;
  void CopyPicture(const TQoBitmap& picture) override;
  void CopyText(const std::string& text) override;

  void ShowImageTypes(const TQoImageTypeHeader& header) override;
  void ShowTexts(const std::string& title, const std::string& info) override;
  void ShowChoices(int option, const TQoChoiceList& list) override;
  void ShowFlickerChoice(bool offered) override;

  // The model's arrangement, again on every new size, font or style.
  void MeasureControls(TQoLayoutInput& in) override;
  void PlaceControls(const TQoLayoutInput& in, const TQoLayout& layout) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void CreateControls();
  void ApplyMetrics();
  // A list dropped down or a menu open: the Lister's keys stay with it.
  bool ListKeyOpen() const;
  // Hands one of the Lister's keys to the host; false when the key is not one of them or
  // stays here.
  bool ForwardListerKey(QKeyEvent* key);

  bool darkMode_ = false;
  double charWidth_ = 0, fontHeight_ = 0;

  // Children of the window, freed with it (the view first: it stops its threads).
  TQoImage* image_ = nullptr;
  QLabel* imageTypeLabel_ = nullptr;
  QComboBox* imageTypeBox_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* info_ = nullptr;
  QLabel* optionLabels_[4] = {};
  QComboBox* optionBoxes_[4] = {};
  TQoDestPalette* palette_ = nullptr;
  QCheckBox* grayBox_ = nullptr;
  QCheckBox* flickBox_ = nullptr;
  QMenu* menu_ = nullptr;
};
