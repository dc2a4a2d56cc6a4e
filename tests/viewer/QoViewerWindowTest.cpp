// The viewer window's model without a windowing system: a recording stand-in answers its
// hooks, two engine classes of our own accept the files.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/QoErrors.h"
#include "color/QoPaletteTypes.h"
#include "export/QoExport.h"
#include "support/QoTestFiles.h"
#include "viewer/QoViewerWindow.h"

namespace {

// "VWT" + mode byte: a 1-bit picture with every choice the window offers. Mode 'F' fails
// to decode in white-on-black.
class TChoiceEngine : public TQoSourceEngine {
 public:
  static constexpr const char* ClassName = "TChoiceEngine";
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
    CalcModes = 3;
    CalcMode = 0;
    InfoName = "Name";
    InfoTitle = "Title";
    InfoComment = std::string(20, 'c');
  }
  std::unique_ptr<TQoBitmap> Decode() override {
    ++Decodes;
    if (Bytes().U8(3) == 'F' && PaletteType == ptWB) throw EQoError("The picture data is damaged");
    SetMonoPalette(PaletteType == ptWB);
    auto bmp = std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) bmp->SetPixel(x, y, static_cast<uint32_t>((x ^ y) & 1));
    }
    return bmp;
  }
  int Decodes = 0;
};

// The same files read as a true-colour picture with no choices, no texts and no palette.
class TTrueColourEngine : public TQoSourceEngine {
 public:
  static constexpr const char* ClassName = "TTrueColourEngine";
  static uint8_t Detect(TQoLoadSource& source) { return TChoiceEngine::Detect(source) ? 2 : 0; }
  explicit TTrueColourEngine(TQoLoadSource& source) : TQoSourceEngine(source, ClassName) {
    PlatformName = "Test";
    ModeName = "True";
    Width = 4;
    Height = 4;
    ColorDepth = 24;
  }
  std::unique_ptr<TQoBitmap> Decode() override {
    auto bmp = std::make_unique<TQoBitmap24>(Width, Height);
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) bmp->SetPixel(x, y, static_cast<uint32_t>(x * 0x40 + y));
    }
    return bmp;
  }
};

// Shows nothing: remembers what the model told it and answers the dialogs as told.
class TRecordingWindow : public TQoViewerWindow {
 public:
  TQoImageTypeHeader ImageTypes;
  std::string Title = "-", Info = "-";
  std::array<TQoChoiceList, 4> Lists;
  TQoPalette256 Palette;
  TQoGrid Grid;
  bool FlickerOffered = true;
  TQoSourceEngine* ShownEngine = nullptr;
  uint8_t ShownAspect = 0;
  int PicturesShown = 0;
  TQoLayoutInput Measured;
  TQoLayout Placed;
  std::unique_ptr<TQoBitmap> Copied;
  std::string CopiedText;
  std::string SaveTo;  // the Save dialog's answer; empty cancels it
  std::vector<std::string> Asked, Messages;
  bool LastWasWarning = false;
  // Lists that tell of their own filling, as Qt's do.
  bool NotifyWhileFilling = true;

 protected:
  void ShowImageTypes(const TQoImageTypeHeader& header) override {
    ImageTypes = header;
    if (NotifyWhileFilling) ChooseImageType(1);
  }
  void ShowTexts(const std::string& title, const std::string& info) override {
    Title = title;
    Info = info;
  }
  void ShowChoices(int option, const TQoChoiceList& list) override {
    Lists[option] = list;
    if (NotifyWhileFilling && list.Visible) ChooseOption(option, 1 - list.Selected);
  }
  void ShowPalette(const TQoPalette256& palette, const TQoGrid& grid) override {
    Palette.Assign(&palette);
    Grid = grid;
  }
  void ShowFlickerChoice(bool offered) override { FlickerOffered = offered; }
  void ShowPicture(TQoSourceEngine* engine, uint8_t aspectIndex) override {
    ShownEngine = engine;
    ShownAspect = aspectIndex;
    if (engine) ++PicturesShown;
  }
  void ShowAspect(uint8_t aspectIndex) override { ShownAspect = aspectIndex; }
  void MeasureControls(TQoLayoutInput& in) override {
    in.ClientWidth = 640;
    in.ClientHeight = 400;
    QoSetDialogSpacing(in, 6, 16);
    in.BoxHeight = 20;
    in.PaletteDisplay = {40, 20};
    in.GrayBox = {50, 16};
    Measured = in;
  }
  void PlaceControls(const TQoLayoutInput&, const TQoLayout& layout) override { Placed = layout; }
  void CopyPicture(const TQoBitmap& picture) override {
    Copied = picture.CreateEmpty(picture.Width, picture.Height);
    for (int y = 0; y < picture.Height; ++y) {
      for (int x = 0; x < picture.Width; ++x) Copied->SetPixel(x, y, picture.GetPixel(x, y));
    }
  }
  void CopyText(const std::string& text) override { CopiedText = text; }
  bool ChooseSaveFile(const std::string& extension, std::string& path) override {
    Asked.push_back(extension);
    path = SaveTo;
    return !SaveTo.empty();
  }
  void ShowException(const std::exception& e) override {
    Messages.push_back(e.what());
    LastWasWarning = dynamic_cast<const EQoWarning*>(&e) != nullptr;
  }
};

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct QoViewerWindowTest : ::testing::Test {
  TQoEngineRegistry registry;
  TQoTempFolder folder;
  TRecordingWindow window;

  void SetUp() override {
    registry.RegisterEngine(QoEngineClassOf<TChoiceEngine>());
    registry.RegisterEngine(QoEngineClassOf<TTrueColourEngine>());
  }
  // Loads "VWT" + mode into the window; answers the engine it shows first.
  TChoiceEngine& Load(char mode) {
    const std::string path = folder.Write(std::string("picture.vwt"), std::string("VWT") + mode);
    window.LoadSource(std::make_unique<TQoLoadSourceEx>(path, registry));
    return dynamic_cast<TChoiceEngine&>(*window.CurrentEngine());
  }
  std::vector<uint8_t> Encoded(const std::string& extension) {
    TQoPngOptions png;
    png.PixelAspect = QoExportRepeat(window.AspectIndex()).PixelAspect;
    return QoEncodeForExtension(*ExportPicture(*window.CurrentEngine(), window.AspectIndex()),
                                extension, png);
  }
};

}  // namespace

TEST_F(QoViewerWindowTest, LoadingShowsTheBestEngineWithItsTextsChoicesPaletteAndLayout) {
  TChoiceEngine& engine = Load('A');
  EXPECT_EQ(window.Source()->Engines->GetEngine(0), &engine);
  EXPECT_EQ("Image type:", window.ImageTypes.LabelText);
  ASSERT_EQ(2u, window.ImageTypes.Box.Items.size());
  EXPECT_EQ("Test 8x4x1 Choices image", window.ImageTypes.Box.Items[0]);
  EXPECT_EQ("Name / Title", window.Title);
  EXPECT_EQ(std::string(16, 'c') + "\r\n" + std::string(4, 'c'), window.Info);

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
  EXPECT_EQ(1, engine.Decodes);

  EXPECT_EQ(&engine, window.ShownEngine);
  EXPECT_EQ(1, window.PicturesShown);
  EXPECT_EQ(47, window.ShownAspect);
  ASSERT_TRUE(window.Picture());
  EXPECT_EQ(8, window.Picture()->Width);
  EXPECT_FALSE(window.FlickerOffered);
  EXPECT_EQ(2, window.Palette.GetCount());
  EXPECT_EQ(2, window.Grid.Columns);
  EXPECT_EQ(1, window.Grid.Rows);

  // The layout takes what is shown from the model and the sizes from the windowing system.
  const TQoLayoutInput& in = window.Measured;
  EXPECT_TRUE(in.ImageTypeBoxVisible && in.TitleVisible && in.InfoVisible && in.PaletteHasColors);
  EXPECT_TRUE(in.OptionVisible[0] && in.OptionVisible[1] && in.OptionVisible[2] &&
              in.OptionVisible[3]);
  EXPECT_EQ(11, in.MarginX);  // 7 dialog units of a 6-pixel character
  EXPECT_EQ(14, in.MarginY);  // 7 dialog units of a 16-pixel font
  EXPECT_EQ(5, in.GapX);
  EXPECT_EQ(QoArrangeControls(in).Image.Width, window.Placed.Image.Width);
  EXPECT_EQ(QoArrangeControls(in).OptionBox[3].Top, window.Placed.OptionBox[3].Top);
}

TEST_F(QoViewerWindowTest, AnImageTypeShowsItsEngineAndHidesWhatItLacks) {
  Load('A');
  window.NotifyWhileFilling = false;
  window.ChooseImageType(1);
  TQoSourceEngine* second = window.Source()->Engines->GetEngine(1);
  EXPECT_EQ(second, window.CurrentEngine());
  EXPECT_EQ(second, window.ShownEngine);
  EXPECT_EQ("", window.Title);
  EXPECT_EQ("", window.Info);
  for (int k = 0; k < 4; ++k) {
    EXPECT_FALSE(window.Lists[k].Visible) << k;
    EXPECT_TRUE(window.Lists[k].Items.empty()) << k;
    EXPECT_FALSE(window.Measured.OptionVisible[k]) << k;
  }
  EXPECT_EQ(0, window.Palette.GetCount());
  EXPECT_FALSE(window.Measured.PaletteHasColors);
  EXPECT_FALSE(window.Measured.TitleVisible || window.Measured.InfoVisible);
  EXPECT_TRUE(window.Measured.ImageTypeBoxVisible);

  window.ChooseImageType(2);  // no such item
  window.ChooseImageType(-1);
  EXPECT_EQ(second, window.CurrentEngine());
  window.ChooseImageType(0);
  EXPECT_EQ("Name / Title", window.Title);
  EXPECT_TRUE(window.Lists[TQoViewerWindow::kPalette].Visible);
}

TEST_F(QoViewerWindowTest, ChoicesSetTheEngineAndDecodeAgainTheAspectOnlyTheView) {
  TChoiceEngine& engine = Load('A');
  window.ChooseOption(TQoViewerWindow::kPalette, 1);
  EXPECT_EQ(ptWB, engine.PaletteType);
  EXPECT_EQ(2, engine.Decodes);
  EXPECT_EQ(1, window.Lists[TQoViewerWindow::kPalette].Selected);
  EXPECT_EQ(0xFFFFFFu, window.Palette.GetRGBQuad(0)) << "white on black";
  window.ChooseOption(TQoViewerWindow::kVariant, 1);
  EXPECT_EQ("Lit", engine.PaletteVariant);
  window.ChooseOption(TQoViewerWindow::kCalculation, 1);
  EXPECT_EQ(1, engine.CalcMode);
  EXPECT_EQ(4, engine.Decodes);
  EXPECT_EQ(ptWB, engine.PaletteType) << "a choice keeps the others";

  window.ChooseOption(TQoViewerWindow::kAspect, 0);
  EXPECT_EQ(28, window.AspectIndex());
  EXPECT_EQ(28, window.ShownAspect);
  EXPECT_EQ(4, engine.Decodes);

  window.ChooseOption(TQoViewerWindow::kPalette, 2);  // no such item
  window.ChooseOption(7, 0);                          // no such list
  EXPECT_EQ(ptWB, engine.PaletteType);
  EXPECT_EQ(4, engine.Decodes);
  EXPECT_TRUE(window.Messages.empty());
}

TEST_F(QoViewerWindowTest, AFailingChoiceIsShownAndTheWindowGoesOn) {
  Load('F');
  window.ChooseOption(TQoViewerWindow::kPalette, 1);
  EXPECT_EQ((std::vector<std::string>{"The picture data is damaged"}), window.Messages);
  EXPECT_FALSE(window.LastWasWarning);
  EXPECT_FALSE(window.Picture());
  EXPECT_EQ(nullptr, window.ShownEngine);

  window.ChooseOption(TQoViewerWindow::kPalette, 0);
  EXPECT_EQ(1u, window.Messages.size());
  EXPECT_TRUE(window.Picture());
  EXPECT_TRUE(window.RunCommand(kCmdCopyImage));

  // A file no engine accepts is no picture: loading it raises the plain error.
  const std::string noise = folder.Write("noise.bin", std::string("XYZ"));
  EXPECT_THROW(window.LoadSource(std::make_unique<TQoLoadSourceEx>(noise, registry)), EQoError);
}

TEST_F(QoViewerWindowTest, CommandsCopyAndSaveWhatTheExportMakes) {
  Load('A');
  ASSERT_TRUE(window.RunCommand(kCmdCopyImage));
  const std::unique_ptr<TQoBitmap> exported = ExportPicture(*window.CurrentEngine(), 47);
  ASSERT_TRUE(window.Copied);
  EXPECT_EQ(exported->Width, window.Copied->Width);
  EXPECT_EQ(exported->Height, window.Copied->Height);
  EXPECT_EQ(exported->GetPixel(1, 1), window.Copied->GetPixel(1, 1));
  EXPECT_TRUE(window.CommandEnabled(kCmdCopyComment));
  ASSERT_TRUE(window.RunCommand(kCmdCopyComment));
  EXPECT_EQ("Title", window.CopiedText);

  for (const auto& [command, extension] :
       {std::pair{kCmdSaveBmp, ".bmp"}, {kCmdSavePng, ".png"}, {kCmdSaveGif, ".gif"}}) {
    window.SaveTo = folder.PathOf(std::string("saved") + extension);
    ASSERT_TRUE(window.RunCommand(command)) << extension;
    EXPECT_EQ(Encoded(extension), ReadFile(window.SaveTo)) << extension;
  }
  EXPECT_TRUE(window.CommandEnabled(kCmdSavePalette));
  window.SaveTo = folder.PathOf("saved.pal");
  ASSERT_TRUE(window.RunCommand(kCmdSavePalette));
  const std::string text = QoPaletteToText(window.Palette);
  EXPECT_EQ(std::vector<uint8_t>(text.begin(), text.end()), ReadFile(window.SaveTo));
  EXPECT_EQ((std::vector<std::string>{".bmp", ".png", ".gif", ".pal"}), window.Asked);

  // A cancelled dialog writes nothing and is no failure; an unknown command is one.
  window.SaveTo.clear();
  EXPECT_TRUE(window.RunCommand(kCmdSavePng));
  EXPECT_FALSE(window.RunCommand(kCmdSavePalette + 1));
  EXPECT_TRUE(window.Messages.empty());

  // True colour without texts or palette: the items are off, and a GIF is refused as a
  // warning before any dialog.
  window.NotifyWhileFilling = false;
  window.ChooseImageType(1);
  EXPECT_FALSE(window.CommandEnabled(kCmdCopyComment));
  EXPECT_FALSE(window.CommandEnabled(kCmdSavePalette));
  window.Asked.clear();
  window.SaveTo = folder.PathOf("never.gif");
  EXPECT_FALSE(window.RunCommand(kCmdSaveGif));
  EXPECT_TRUE(window.Asked.empty());
  EXPECT_EQ((std::vector<std::string>{"Too many colors"}), window.Messages);
  EXPECT_TRUE(window.LastWasWarning);
}

TEST(QoViewerKeysTest, ListerKeysAndAccessKeys) {
  constexpr int kEscape = 0x1B, kQtEscape = 0x01000000;
  for (int key : {kEscape, int{'0'}, int{'9'}, int{'N'}, int{'P'}}) {
    EXPECT_TRUE(QoIsListerKey(key, kEscape)) << key;
  }
  EXPECT_TRUE(QoIsListerKey(kQtEscape, kQtEscape));
  for (int key : {kQtEscape, int{'A'}, int{'n'}, int{'/'}, int{':'}}) {
    EXPECT_FALSE(QoIsListerKey(key, kEscape)) << key;
  }

  EXPECT_EQ('X', QoAccessKeyOf("a && b &x"));
  EXPECT_EQ(0, QoAccessKeyOf("Image type:"));
  EXPECT_EQ(0, QoAccessKeyOf("ends with &"));
  // Every control with a caption has an access key of its own.
  std::string keys;
  for (const char* caption : kQoOptionCaptions) keys += QoAccessKeyOf(caption);
  keys += QoAccessKeyOf(kQoGrayCaption);
  keys += QoAccessKeyOf(kQoFlickerCaption);
  EXPECT_EQ("APVCGF", keys);
}
