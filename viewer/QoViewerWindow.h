#pragma once
// The viewer window as every windowing system shows it: the candidates it owns (the load
// source and the engines that accept it, from the decode path), the engine chosen, the picture, the
// choices the engine offers and which of them are set, the texts above the picture, the palette,
// the context-menu commands and the arrangement of the controls. A windowing system derives from
// it, creates and draws its controls, forwards their events to the Choose... and RunCommand
// methods, and answers the hooks below.

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "color/QoBitmap.h"
#include "color/QoColor.h"
#include "decode/QoDecode.h"
#include "engine/QoLoadSource.h"
#include "viewer/QoImageViewState.h"
#include "viewer/QoViewPaint.h"
#include "viewer/QoViewerCommands.h"
#include "viewer/QoViewerLogic.h"

// The captions of the window's own controls; "&" marks an access key.
inline constexpr const char* kQoImageTypeCaption = "Image type:";
inline constexpr std::array<const char*, 4> kQoOptionCaptions{
    "Pixel &aspect ratio:", "&Palette:", "&Variant:", "&Calculation:"};
inline constexpr const char* kQoGrayCaption = "&Gray";
inline constexpr const char* kQoFlickerCaption = "&Flick";

// The keys the Lister itself acts on: Escape, the digits, N and P. Both windowing systems
// code digits and letters as their upper-case ASCII; only Escape has a code of its own.
bool QoIsListerKey(int key, int escapeKey);
// The access key of a caption, upper case: the character after a single "&"; 0 for none.
char QoAccessKeyOf(const std::string& caption);

class TQoViewerWindow {
 public:
  // The option lists, in the order of their boxes down the right-hand panel.
  enum { kAspect, kPalette, kVariant, kCalculation };

  virtual ~TQoViewerWindow();

  // Takes the candidates over and shows the first engine; raises when there is none.
  void LoadSource(TQoCandidates candidates);
  // Shows the engine with its texts and aspect list, then its picture.
  void SelectEngine(TQoSourceEngine* engine);
  // Decodes the engine's picture again and shows it with the lists that follow it.
  void RefreshPicture();

  // The events of the controls. A failure is shown (ShowException) and the window goes
  // on; while the window fills its own lists they do nothing.
  void ChooseImageType(int index);
  void ChooseOption(int option, int index);
  void ChooseGray(bool on);
  void ChooseFlicker(bool on);
  // Runs a context-menu command; its failure is shown and answered with false. A
  // cancelled dialog is no failure.
  bool RunCommand(int command);
  // Whether the menu item of a command is enabled.
  bool CommandEnabled(int command) const;

  TQoSourceEngine* CurrentEngine() const { return engine_; }
  const TQoCandidates& Candidates() const { return candidates_; }
  uint8_t AspectIndex() const { return aspectIndex_; }
  const TQoBitmap* Picture() const { return ImageView().Picture(); }

  // The windowing system's image view and palette display, which show what they are given.
  virtual TQoImageViewState& ImageView() const = 0;
  virtual TQoPaletteDisplayState& PaletteDisplay() const = 0;

 protected:
  // What the windowing system shows. A list that is not Visible is hidden and emptied.
  virtual void ShowImageTypes(const TQoImageTypeHeader& header) = 0;
  // The title line and the information text ("\r\n" between lines); empty ones hidden.
  virtual void ShowTexts(const std::string& title, const std::string& info) = 0;
  virtual void ShowChoices(int option, const TQoChoiceList& list) = 0;
  // The "Flick" box, for pictures with alternate screens.
  virtual void ShowFlickerChoice(bool offered) = 0;
  // The sizes of the controls and the window's measures; what is shown is filled in.
  virtual void MeasureControls(TQoLayoutInput& in) = 0;
  virtual void PlaceControls(const TQoLayoutInput& in, const TQoLayout& layout) = 0;
  // The clipboard, the Save dialog and the message dialog.
  virtual void CopyPicture(const TQoBitmap& picture) = 0;
  virtual void CopyText(const std::string& text) = 0;
  virtual bool ChooseSaveFile(const std::string& extension, std::string& path) = 0;
  virtual void ShowException(const std::exception& e) = 0;

  // Measures, arranges and places the controls.
  void Rearrange();
  // Runs a handler of the window; its failure is shown instead of leaving it.
  void Guard(const std::function<void()>& handler);
  // The Save dialog's folder and the name it proposes (with the new extension).
  std::string SaveFolder() const;
  std::string ShownName() const;

 private:
  // The only places where the window sets the engine's choices and exports its picture.
  void ApplyChoice(int option, int value);
  TQoPicture ExportedPicture();

  void ShowChoiceList(int option, const TQoChoiceList& list);
  // A command's work; false for a command the window does not know.
  bool Execute(int command);
  void SaveImage(const std::string& extension);
  void SavePalette();

  TQoCandidates candidates_;
  TQoSourceEngine* engine_ = nullptr;
  uint8_t aspectIndex_ = 28;
  std::array<TQoChoiceList, 4> choices_;  // as the option boxes show them
  TQoLayoutInput shown_;                  // which controls are shown
  int updating_ = 0;
};
