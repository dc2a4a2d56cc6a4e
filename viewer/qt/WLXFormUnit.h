#pragma once
// The viewer window in Qt: the widget Double Commander's Lister places in its viewer, and
// the body of orvalon-view. The image types that accept the file, the picture, its texts
// and palette, and the options the chosen engine supports, as the Windows window has them.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/QoLoadSource.h"
#include "viewer/qt/QoControls.h"
#include "viewer/qt/QoImageView.h"
#include "viewer/qt/QoViewerCommands.h"

// The keys the Lister itself acts on: Escape, the digits, N and P.
bool QoIsListerKey(int key);

class TprWLXForm : public TQoGuarded<QWidget> {
 public:
  explicit TprWLXForm(QWidget* parent);
  ~TprWLXForm() override;

  // A new window inside parent showing the source, shown; should loading raise, the
  // window is gone before the exception leaves.
  static TprWLXForm* Open(QWidget* parent, std::unique_ptr<TQoLoadSourceEx> source);
  // The live window at this address, or nil for anything this module did not create
  // (or has freed since).
  static TprWLXForm* FindForm(const void* handle);

  // Takes the load source over and shows its first engine.
  void LoadSource(std::unique_ptr<TQoLoadSourceEx> source);
  void SelectEngine(TQoSourceEngine* engine);
  void RefreshPicture();
  // Runs a context-menu command; its failure is shown in a message dialog owned by the
  // window and answered with false. A cancelled dialog is no failure.
  bool RunCommand(int command);
  // The host's dark mode: dark colours for the window's own parts. Without it the
  // window follows the palette it inherits from the host (the desktop's, in Double
  // Commander). Qt draws every control itself, so the native flag changes nothing here.
  void SetDarkMode(bool dark, bool native = false);
  bool DarkMode() const { return darkMode_; }
  // Stops the animations and frees the window once the host's event in progress is done.
  void Close();

  TQoSourceEngine* CurrentEngine() const { return engine_; }
  TQoLoadSourceEx* Source() const { return source_.get(); }
  uint8_t AspectIndex() const { return aspectIndex_; }
  const TQoBitmap* Picture() const { return picture_.get(); }
  TQoImage& ImageView() const { return *image_; }
  TQoDestPalette& PaletteDisplay() const { return *palette_; }
  QLabel& ImageTypeLabel() const { return *imageTypeLabel_; }
  QComboBox& ImageTypeBox() const { return *imageTypeBox_; }
  QLabel& TitleLine() const { return *title_; }
  QLabel& InfoText() const { return *info_; }
  enum { kAspect, kPalette, kVariant, kCalculation };
  QComboBox& OptionBox(int option) const { return *options_[option].Box; }
  QLabel& OptionLabel(int option) const { return *options_[option].Label; }
  QCheckBox& GrayBox() const { return *grayBox_; }
  QCheckBox& FlickBox() const { return *flickBox_; }
  QMenu& ContextMenu() const { return *menu_; }
  // Sets the enabled states of the menu items, as before the menu opens.
  void UpdateMenuStates();

 protected:
  // The Save dialog and the message dialog; tests answer them without a person.
  virtual bool ChooseSaveFile(const std::string& extension, std::string& path);
  virtual void ShowException(const std::exception& e);

  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  struct TOption {
    QLabel* Label = nullptr;
    QComboBox* Box = nullptr;
    std::vector<int> Values;
  };

  void CreateControls();
  void ApplyMetrics();
  void ArrangeControls();
  // Fills the option's list and shows it, or hides and empties it when the list is hidden.
  void ShowOption(TOption& option, const TQoChoiceList& list);
  void HideOption(TOption& option);
  // A list dropped down or a menu open: the Lister's keys stay with it.
  bool ListKeyOpen() const;
  // Hands one of the Lister's keys to the host; false when the key is not one of them or
  // stays here.
  bool ForwardListerKey(QKeyEvent* key);
  void OnImageType(int index);
  void OnOption(int option, int index);
  // A change handler's body: its failure is shown as the toolkit shows it.
  void Handle(const std::function<void()>& body);
  void CopyImage();
  void CopyComment();
  void SaveImage(const std::string& extension);
  void SavePalette();

  std::unique_ptr<TQoLoadSourceEx> source_;
  TQoSourceEngine* engine_ = nullptr;
  std::unique_ptr<TQoBitmap> picture_;
  uint8_t aspectIndex_ = 28;
  int updating_ = 0;
  bool darkMode_ = false;
  double charWidth_ = 0;
  int marginX_ = 0, marginY_ = 0, gapX_ = 0, gapY_ = 0, spacingX_ = 0, spacingY_ = 0;
  int imageColumnWidth_ = 0, optionPanelWidth_ = 0;

  // Children of the window, freed with it (the view first: it stops its threads).
  TQoImage* image_ = nullptr;
  QLabel* imageTypeLabel_ = nullptr;
  QComboBox* imageTypeBox_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* info_ = nullptr;
  TOption options_[4];
  TQoDestPalette* palette_ = nullptr;
  QCheckBox* grayBox_ = nullptr;
  QCheckBox* flickBox_ = nullptr;
  QMenu* menu_ = nullptr;
};
