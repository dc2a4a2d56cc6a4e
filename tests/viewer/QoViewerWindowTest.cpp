// The viewer window's model without a windowing system: a recording stand-in answers its
// hooks, two engine classes of our own accept the files.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/QoErrors.h"
#include "color/QoPaletteTypes.h"
#include "decode/QoDecode.h"
#include "export/QoExport.h"
#include "support/QoTestFiles.h"
#include "viewer/QoViewerWindow.h"

namespace {

// Pictures the engines below decoded; the window decodes each picture it shows once and
// hands it to its view.
int decodes = 0;
// Each shown picture costs one Decode call; the tests multiply this by the number of pictures
// shown.
constexpr int kDecodesPerPicture = 1;

// "VWT" + mode byte: a 1-bit picture with every choice the window offers. Mode 'F' fails
// to decode in white-on-black.
class TChoiceEngine : public TQoSourceEngine {
 public:
  static constexpr const char* ClassName = "TChoiceEngine";
  // Claims only a four-byte source starting with "VWT", with the value 1; the fourth byte is the
  // mode that Decode reads.
  static uint8_t Detect(TQoLoadSource& source) {
    return source.Bytes().Matches(0, "VWT") && source.Size == 4 ? 1 : 0;
  }
  explicit TChoiceEngine(TQoLoadSource& source) : TQoSourceEngine(source, ClassName) {
    PlatformName = "Test";
    ModeName = "Choices";
    Width = 8;
    Height = 4;
    ColorDepth = 1;
    AspectIndex = 47;  // "2:1", offered beside "1:1"
    AddPaletteType(ptBW);
    AddPaletteType(ptWB);
    PaletteType = ptBW;
    PaletteVariants = std::make_shared<TQoPaletteVariantList>(TQoPaletteVariantList{"Dim", "Lit"});
    PaletteVariant = "Dim";
    // Bits 0 and 1 set, so both calculation modes are offered.
    CalcModes = 3;
    CalcMode = 0;
    InfoName = "Name";
    InfoTitle = "Title";
    // Twenty characters, which the info text breaks into 16 and 4.
    InfoComment = std::string(20, 'c');
  }
  std::unique_ptr<TQoBitmap> Decode() override {
    ++decodes;
    // Mode 'F' throws only with the white-on-black type, so the default decode at load succeeds
    // and the failure comes from a later choice.
    if (Bytes().U8(3) == 'F' && PaletteType == ptWB) throw EQoError("The picture data is damaged");
    // With ptWB entry 0 becomes white, which the choice test reads from the palette display.
    SetMonoPalette(PaletteType == ptWB);
    auto bmp = std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
    for (int y = 0; y < Height; ++y) {
      // A checkerboard of indices 0 and 1.
      for (int x = 0; x < Width; ++x) bmp->SetPixel(x, y, static_cast<uint32_t>((x ^ y) & 1));
    }
    return bmp;
  }
};

// The same files read as a true-colour picture with no choices, no texts and no palette.
class TTrueColourEngine : public TQoSourceEngine {
 public:
  static constexpr const char* ClassName = "TTrueColourEngine";
  // Claims exactly what TChoiceEngine claims, with the value 2, so every test file has two
  // candidates.
  static uint8_t Detect(TQoLoadSource& source) { return TChoiceEngine::Detect(source) ? 2 : 0; }
  explicit TTrueColourEngine(TQoLoadSource& source) : TQoSourceEngine(source, ClassName) {
    PlatformName = "Test";
    ModeName = "True";
    Width = 4;
    Height = 4;
    ColorDepth = 24;
  }
  std::unique_ptr<TQoBitmap> Decode() override {
    ++decodes;
    auto bmp = std::make_unique<TQoBitmap24>(Width, Height);
    for (int y = 0; y < Height; ++y) {
      // x × 0x40 plus y gives each of the 16 pixels its own value.
      for (int x = 0; x < Width; ++x) bmp->SetPixel(x, y, static_cast<uint32_t>(x * 0x40 + y));
    }
    return bmp;
  }
};

// An image view that draws nothing and has no overlays.
class TImageView : public TQoImageViewState {
 protected:
  // The view always reports a 320 by 200 area to fit the picture into.
  TQoSize ContentSize() const override { return TQoSize{320, 200}; }
  void Repaint() override {}
  void ResizeStarted() override {}
  // Returning null gives the view no flicker or cycling overlay to run.
  std::unique_ptr<TQoOverlay> MakeFlickerOverlay(TQoScreenPair, const TQoRect&) override {
    return nullptr;
  }
  std::unique_ptr<TQoOverlay> MakeCycleOverlay(const TQoBitmap&, const TQoCycleRanges&,
                                               const TQoRect&) override {
    return nullptr;
  }
};

class TPaletteDisplay : public TQoPaletteDisplayState {
 public:
  bool Shown = false;

 protected:
  void GridChanged() override {}
  void Repaint() override {}
  // Records whether the model asked for the palette to be shown.
  void SetShown(bool shown) override { Shown = shown; }
};

// Shows nothing: remembers what the model told it and answers the dialogs as told.
class TRecordingWindow : public TQoViewerWindow {
 public:
  // Mutable because the const accessors below hand out non-const references to them.
  mutable TImageView View;
  mutable TPaletteDisplay Display;
  TQoImageTypeHeader ImageTypes;
  std::string Title = "-", Info = "-";
  std::array<TQoChoiceList, 4> Lists;
  bool FlickerOffered = true;
  TQoLayoutInput Measured;
  TQoLayout Placed;
  std::unique_ptr<TQoBitmap> Copied;
  std::string CopiedText;
  std::string SaveTo;  // the Save dialog's answer; empty cancels it
  std::vector<std::string> Asked, Messages;
  bool LastWasWarning = false;
  // Lists that tell of their own filling, as Qt's do.
  bool NotifyWhileFilling = true;

  TQoImageViewState& ImageView() const override { return View; }
  TQoPaletteDisplayState& PaletteDisplay() const override { return Display; }

 protected:
  void ShowImageTypes(const TQoImageTypeHeader& header) override {
    ImageTypes = header;
    // While filling, the recorder picks item 1 as a list would, so the tests can see whether the
    // model ignores choices made during its own filling.
    if (NotifyWhileFilling) ChooseImageType(1);
  }
  void ShowTexts(const std::string& title, const std::string& info) override {
    Title = title;
    Info = info;
  }
  void ShowChoices(int option, const TQoChoiceList& list) override {
    Lists[option] = list;
    // Picks the other item of a visible two-item list (1 − Selected), so a notification the model
    // did not ignore would change the engine and fail the checks.
    if (NotifyWhileFilling && list.Visible) ChooseOption(option, 1 - list.Selected);
  }
  void ShowFlickerChoice(bool offered) override { FlickerOffered = offered; }
  void MeasureControls(TQoLayoutInput& in) override {
    in.ClientWidth = 640;
    in.ClientHeight = 400;
    // QoSetDialogSpacing derives the margins, spacings and gaps from a 6-pixel character and a
    // 16-pixel font.
    QoSetDialogSpacing(in, 6, 16);
    in.BoxHeight = 20;
    in.PaletteDisplay = {40, 20};
    in.GrayBox = {50, 16};
    // Keeps the filled input so that tests can run QoArrangeControls on it and compare with what
    // was placed.
    Measured = in;
  }
  void PlaceControls(const TQoLayoutInput&, const TQoLayout& layout) override { Placed = layout; }
  void CopyPicture(const TQoBitmap& picture) override {
    // Kept as an owned pixel copy, so it can be compared after RunCommand has returned.
    Copied = picture.CreateEmpty(picture.Width, picture.Height);
    for (int y = 0; y < picture.Height; ++y) {
      for (int x = 0; x < picture.Width; ++x) Copied->SetPixel(x, y, picture.GetPixel(x, y));
    }
  }
  void CopyText(const std::string& text) override { CopiedText = text; }
  bool ChooseSaveFile(const std::string& extension, std::string& path) override {
    Asked.push_back(extension);
    path = SaveTo;
    // An empty SaveTo cancels: path gets the empty string and the answer is false.
    return !SaveTo.empty();
  }
  void ShowException(const std::exception& e) override {
    Messages.push_back(e.what());
    // Records whether the exception was a warning, which is how the GIF refusal is told apart from
    // a decode failure.
    LastWasWarning = dynamic_cast<const EQoWarning*>(&e) != nullptr;
  }
};

// Reads the whole file as bytes; a file that cannot be opened reads as an empty vector.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct QoViewerWindowTest : ::testing::Test {
  TQoEngineRegistry registry;
  TQoTempFolder folder;
  TRecordingWindow window;

  // decodes is global, so it is reset before each test; both engines go into a fresh registry each
  // time.
  void SetUp() override {
    decodes = 0;
    registry.RegisterEngine(QoEngineClassOf<TChoiceEngine>());
    registry.RegisterEngine(QoEngineClassOf<TTrueColourEngine>());
  }
  // Loads "VWT" + mode into the window; answers the engine it shows first.
  TChoiceEngine& Load(char mode) {
    // Four bytes, so both engines claim the file.
    const std::string path = folder.Write(std::string("picture.vwt"), std::string("VWT") + mode);
    window.LoadSource(QoOpenFile(path, registry, {}));
    // The reference cast throws std::bad_cast if the engine shown first is not the choice engine.
    return dynamic_cast<TChoiceEngine&>(*window.CurrentEngine());
  }
  std::vector<uint8_t> Encoded(const std::string& extension) {
    TQoPngOptions png;
    // Expected bytes are made from the picture at the window's aspect, with the PNG pixel aspect
    // taken from that aspect's repeat.
    png.PixelAspect = QoExportRepeat(window.AspectIndex()).PixelAspect;
    return QoEncodeForExtension(
        *QoPictureOf(*window.CurrentEngine(), window.AspectIndex(), -1, true).Bitmap, extension,
        png);
  }
};

}  // namespace

// Loading shows engine 0, fills every list and both texts, decodes once, and places the controls
// from the measured sizes.
TEST_F(QoViewerWindowTest, LoadingShowsTheBestEngineWithItsTextsChoicesPaletteAndLayout) {
  TChoiceEngine& engine = Load('A');
  EXPECT_EQ(window.Candidates().Engines->GetEngine(0), &engine);
  EXPECT_EQ("Image type:", window.ImageTypes.LabelText);
  ASSERT_EQ(2u, window.ImageTypes.Box.Items.size());
  EXPECT_EQ("Test 8x4x1 Choices image", window.ImageTypes.Box.Items[0]);
  EXPECT_EQ("Name / Title", window.Title);
  EXPECT_EQ(std::string(16, 'c') + "\r\n" + std::string(4, 'c'), window.Info);

  // Both aspect indices in ascending order, with the engine's default 47 selected at position 1.
  EXPECT_EQ((std::vector<int>{28, 47}), window.Lists[TQoViewerWindow::kAspect].Values);
  EXPECT_EQ(1, window.Lists[TQoViewerWindow::kAspect].Selected);
  EXPECT_EQ(0, window.Lists[TQoViewerWindow::kPalette].Selected);
  EXPECT_EQ((std::vector<std::string>{"Dim", "Lit"}),
            window.Lists[TQoViewerWindow::kVariant].Items);
  EXPECT_EQ(0, window.Lists[TQoViewerWindow::kCalculation].Selected);
  // The lists told of their own filling and nothing was chosen by it.
  EXPECT_EQ(ptBW, engine.PaletteType);
  EXPECT_EQ("Dim", engine.PaletteVariant);
  EXPECT_EQ(0, engine.CalcMode);
  EXPECT_EQ(47, window.AspectIndex());
  // One decode in all, despite the four list notifications during filling.
  EXPECT_EQ(kDecodesPerPicture, decodes);

  EXPECT_EQ(&engine, window.View.Engine());
  EXPECT_EQ(47, window.View.AspectIndex());
  ASSERT_TRUE(window.Picture());
  EXPECT_EQ(8, window.Picture()->Width);
  // A single-screen picture offers no flicker.
  EXPECT_FALSE(window.FlickerOffered);
  EXPECT_TRUE(window.Display.Shown);
  EXPECT_EQ(2, window.Display.Palette().GetCount());
  // Two colours give a grid of two columns in one row.
  EXPECT_EQ(2, window.Display.Columns());
  EXPECT_EQ(1, window.Display.Rows());

  // The layout takes what is shown from the model and the sizes from the windowing system.
  const TQoLayoutInput& in = window.Measured;
  EXPECT_TRUE(in.ImageTypeBoxVisible && in.TitleVisible && in.InfoVisible && in.PaletteHasColors);
  EXPECT_TRUE(in.OptionVisible[0] && in.OptionVisible[1] && in.OptionVisible[2] &&
              in.OptionVisible[3]);
  EXPECT_EQ(11, in.MarginX);  // 7 dialog units of a 6-pixel character
  EXPECT_EQ(14, in.MarginY);  // 7 dialog units of a 16-pixel font
  EXPECT_EQ(5, in.GapX);
  // The window placed exactly what QoArrangeControls computes from the measured input.
  EXPECT_EQ(QoArrangeControls(in).Image.Width, window.Placed.Image.Width);
  EXPECT_EQ(QoArrangeControls(in).OptionBox[3].Top, window.Placed.OptionBox[3].Top);
}

// Choosing the true-colour engine clears the texts and hides all four lists and the palette;
// out-of-range choices change nothing, and choosing 0 brings everything back.
TEST_F(QoViewerWindowTest, AnImageTypeShowsItsEngineAndHidesWhatItLacks) {
  Load('A');
  // Notifications off, so the recorder picks no image type while the header is refilled.
  window.NotifyWhileFilling = false;
  window.ChooseImageType(1);
  TQoSourceEngine* second = window.Candidates().Engines->GetEngine(1);
  EXPECT_EQ(second, window.CurrentEngine());
  EXPECT_EQ(second, window.View.Engine());
  EXPECT_EQ("", window.Title);
  EXPECT_EQ("", window.Info);
  for (int k = 0; k < 4; ++k) {
    EXPECT_FALSE(window.Lists[k].Visible) << k;
    EXPECT_TRUE(window.Lists[k].Items.empty()) << k;
    EXPECT_FALSE(window.Measured.OptionVisible[k]) << k;
  }
  EXPECT_FALSE(window.Display.Shown);
  EXPECT_EQ(0, window.Display.Palette().GetCount());
  EXPECT_FALSE(window.Measured.PaletteHasColors);
  EXPECT_FALSE(window.Measured.TitleVisible || window.Measured.InfoVisible);
  EXPECT_TRUE(window.Measured.ImageTypeBoxVisible);

  // Out of range in both directions: the current engine stays.
  window.ChooseImageType(2);  // no such item
  window.ChooseImageType(-1);
  EXPECT_EQ(second, window.CurrentEngine());
  window.ChooseImageType(0);
  EXPECT_EQ("Name / Title", window.Title);
  EXPECT_TRUE(window.Lists[TQoViewerWindow::kPalette].Visible);
}

TEST_F(QoViewerWindowTest, ChoicesSetTheEngineAndDecodeAgainTheAspectAndGreyOnlyTheView) {
  TChoiceEngine& engine = Load('A');
  window.ChooseOption(TQoViewerWindow::kPalette, 1);
  EXPECT_EQ(ptWB, engine.PaletteType);
  // A palette-type choice decodes again: two decodes in all.
  EXPECT_EQ(2 * kDecodesPerPicture, decodes);
  EXPECT_EQ(1, window.Lists[TQoViewerWindow::kPalette].Selected);
  EXPECT_EQ(0xFFFFFFu, window.Display.Palette().GetRGBQuad(0)) << "white on black";
  window.ChooseOption(TQoViewerWindow::kVariant, 1);
  EXPECT_EQ("Lit", engine.PaletteVariant);
  window.ChooseOption(TQoViewerWindow::kCalculation, 1);
  EXPECT_EQ(1, engine.CalcMode);
  // The variant and calculation choices decode once more each, four decodes in all.
  EXPECT_EQ(4 * kDecodesPerPicture, decodes);
  EXPECT_EQ(ptWB, engine.PaletteType) << "a choice keeps the others";

  // Position 0 of the aspect list is index 28.
  window.ChooseOption(TQoViewerWindow::kAspect, 0);
  EXPECT_EQ(28, window.AspectIndex());
  EXPECT_EQ(28, window.View.AspectIndex());
  window.ChooseGray(true);
  window.ChooseFlicker(true);
  EXPECT_TRUE(window.View.Gray() && window.View.Flicker());
  EXPECT_EQ(4 * kDecodesPerPicture, decodes) << "the aspect and grey only change the view";

  // An out-of-range item and an unknown list are ignored: no change, no decode and no message.
  window.ChooseOption(TQoViewerWindow::kPalette, 2);  // no such item
  window.ChooseOption(7, 0);                          // no such list
  EXPECT_EQ(ptWB, engine.PaletteType);
  EXPECT_EQ(4 * kDecodesPerPicture, decodes);
  EXPECT_TRUE(window.Messages.empty());
}

TEST_F(QoViewerWindowTest, AFailingChoiceIsShownAndTheWindowGoesOn) {
  Load('F');
  // The choice fails in Decode; the message is shown and is no warning, the window drops its
  // picture, and the view drops its engine.
  window.ChooseOption(TQoViewerWindow::kPalette, 1);
  EXPECT_EQ((std::vector<std::string>{"The picture data is damaged"}), window.Messages);
  EXPECT_FALSE(window.LastWasWarning);
  EXPECT_FALSE(window.Picture());
  EXPECT_EQ(nullptr, window.View.Engine());

  // Choosing the working type again decodes and restores the picture without any further message.
  window.ChooseOption(TQoViewerWindow::kPalette, 0);
  EXPECT_EQ(1u, window.Messages.size());
  EXPECT_TRUE(window.Picture());
  EXPECT_TRUE(window.RunCommand(kCmdCopyImage));

  // A file no engine accepts is no picture: loading it raises the plain error.
  const std::string noise = folder.Write("noise.bin", std::string("XYZ"));
  // Three bytes, which neither engine claims.
  EXPECT_THROW(window.LoadSource(QoOpenFile(noise, registry, {})), EQoError);
}

TEST_F(QoViewerWindowTest, CommandsCopyAndSaveWhatTheExportMakes) {
  Load('A');
  ASSERT_TRUE(window.RunCommand(kCmdCopyImage));
  const std::unique_ptr<TQoBitmap> exported =
      QoPictureOf(*window.CurrentEngine(), 47, -1, true).Bitmap;
  ASSERT_TRUE(window.Copied);
  EXPECT_EQ(exported->Width, window.Copied->Width);
  EXPECT_EQ(exported->Height, window.Copied->Height);
  EXPECT_EQ(exported->GetPixel(1, 1), window.Copied->GetPixel(1, 1));
  EXPECT_TRUE(window.CommandEnabled(kCmdCopyComment));
  ASSERT_TRUE(window.RunCommand(kCmdCopyComment));
  // With both a title and a comment, the copy takes the title.
  EXPECT_EQ("Title", window.CopiedText);

  for (const auto& [command, extension] :
       {std::pair{kCmdSaveBmp, ".bmp"}, {kCmdSavePng, ".png"}, {kCmdSaveGif, ".gif"}}) {
    window.SaveTo = folder.PathOf(std::string("saved") + extension);
    ASSERT_TRUE(window.RunCommand(command)) << extension;
    // Each saved file equals the export encoded for its extension.
    EXPECT_EQ(Encoded(extension), ReadFile(window.SaveTo)) << extension;
  }
  EXPECT_TRUE(window.CommandEnabled(kCmdSavePalette));
  window.SaveTo = folder.PathOf("saved.pal");
  ASSERT_TRUE(window.RunCommand(kCmdSavePalette));
  const std::string text = QoPaletteToText(window.Display.Palette());
  EXPECT_EQ(std::vector<uint8_t>(text.begin(), text.end()), ReadFile(window.SaveTo));
  // The dialog was asked once per save, with each extension in turn.
  EXPECT_EQ((std::vector<std::string>{".bmp", ".png", ".gif", ".pal"}), window.Asked);

  // A cancelled dialog writes nothing and is no failure; an unknown command is one.
  window.SaveTo.clear();
  EXPECT_TRUE(window.RunCommand(kCmdSavePng));
  // kCmdSavePalette + 1 is an unknown command and answers false, without any message.
  EXPECT_FALSE(window.RunCommand(kCmdSavePalette + 1));
  EXPECT_TRUE(window.Messages.empty());

  // True colour without texts or palette: the items are off, and a GIF is refused as a
  // warning before any dialog.
  window.NotifyWhileFilling = false;
  // Switches to the true-colour engine, which has no texts and no palette.
  window.ChooseImageType(1);
  EXPECT_FALSE(window.CommandEnabled(kCmdCopyComment));
  EXPECT_FALSE(window.CommandEnabled(kCmdSavePalette));
  window.Asked.clear();
  window.SaveTo = folder.PathOf("never.gif");
  // The refusal comes before the dialog: nothing is asked, nothing is written, and one warning is
  // shown.
  EXPECT_FALSE(window.RunCommand(kCmdSaveGif));
  EXPECT_TRUE(window.Asked.empty());
  EXPECT_EQ((std::vector<std::string>{"Too many colors"}), window.Messages);
  EXPECT_TRUE(window.LastWasWarning);
}

// A Lister key is the Escape code given by the caller, a digit, or a capital N or P; other
// letters, lowercase letters and the characters just outside '0' to '9' are not.
TEST(QoViewerKeysTest, ListerKeysAndAccessKeys) {
  constexpr int kEscape = 0x1B, kQtEscape = 0x01000000;
  for (int key : {kEscape, int{'0'}, int{'9'}, int{'N'}, int{'P'}}) {
    EXPECT_TRUE(QoIsListerKey(key, kEscape)) << key;
  }
  EXPECT_TRUE(QoIsListerKey(kQtEscape, kQtEscape));
  for (int key : {kQtEscape, int{'A'}, int{'n'}, int{'/'}, int{':'}}) {
    EXPECT_FALSE(QoIsListerKey(key, kEscape)) << key;
  }

  // "&&" is a literal ampersand, the letter after a single "&" is the key in capitals, and a
  // trailing "&" gives none.
  EXPECT_EQ('X', QoAccessKeyOf("a && b &x"));
  EXPECT_EQ(0, QoAccessKeyOf("Image type:"));
  EXPECT_EQ(0, QoAccessKeyOf("ends with &"));
  // Every control with a caption has an access key of its own.
  std::string keys;
  for (const char* caption : kQoOptionCaptions) keys += QoAccessKeyOf(caption);
  keys += QoAccessKeyOf(kQoGrayCaption);
  keys += QoAccessKeyOf(kQoFlickerCaption);
  // The four option captions, then grey and flicker, each with a key of its own.
  EXPECT_EQ("APVCGF", keys);
}
