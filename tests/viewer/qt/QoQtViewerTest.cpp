// The viewer window in Qt on the offscreen platform, and the Linux plug-in's exports
// loaded as Double Commander loads them.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/QoErrors.h"
#include "cli/QoCli.h"
#include "cli/demo/QoDemoPictureSet.h"
#include "export/QoExport.h"
#include "support/QoTestFiles.h"
#include "viewer/qt/QoExportCommands.h"
#include "viewer/qt/WLXFormUnit.h"

namespace {

// Whole file as bytes; a missing file reads as empty and then fails any comparison with expected
// content.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Keeps the Qt event loop turning for the given time, processing events for up to 10 ms and
// sleeping 2 ms each round, so timers and posted events run while the test waits.
void Wait(int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
}

// Runs the event loop until the condition holds or the time is up; answers the condition.
template <class Condition>
bool WaitFor(Condition condition, int milliseconds = 3000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!condition() && std::chrono::steady_clock::now() < end) Wait(5);
  return condition();
}

// Big-endian, the byte order of the Atari files built below.
void Put16(std::vector<uint8_t>& bytes, std::size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<uint8_t>(value);
}

// An Atari ST low-resolution screen of diagonal bands through all 16 colours.
void StBands(std::vector<uint8_t>& bytes, std::size_t at) {
  for (int y = 0; y < 200; ++y) {
    for (int group = 0; group < 20; ++group) {
      for (int plane = 0; plane < 4; ++plane) {
        uint16_t word = 0;
        for (int bit = 0; bit < 16; ++bit) {
          const int colour = ((group * 16 + bit + y) / 10) & 15;
          // Bit 15 of a plane word is the leftmost pixel, and plane p carries bit p of the colour.
          if (colour & (1 << plane)) word |= static_cast<uint16_t>(0x8000 >> bit);
        }
        Put16(bytes, at + static_cast<std::size_t>(y) * 160 + group * 8 + plane * 2, word);
      }
    }
  }
}

// Art Director: the screen, eight palettes and the number of the current one.
std::vector<uint8_t> ArtDirector() {
  // The screen fills the first 32000 bytes, then eight palettes of 16 big-endian words each follow
  // from 32000.
  std::vector<uint8_t> bytes(32512, 0);
  StBands(bytes, 0);
  for (int k = 0; k < 8; ++k) {
    for (int c = 0; c < 16; ++c) {
      const int r = (c + k) & 7, g = (c * 3 + k) & 7, b = (c * 5 + 2 * k) & 7;
      // Each colour packs 3-bit red, green and blue into nibbles as 0x0RGB; k shifts every
      // palette, so each variant gives a different picture.
      Put16(bytes, 32000 + k * 32 + c * 2, static_cast<uint16_t>(r << 8 | g << 4 | b));
    }
  }
  bytes[32287] = 0;
  return bytes;
}

// Degas Elite with one colour-cycling range: entries 1 to 7 each tick.
std::vector<uint8_t> DegasEliteCycling() {
  // A 2-byte header, 16 palette words from offset 2, the screen from 34, and from 32034 the words
  // of the four cycling ranges.
  std::vector<uint8_t> bytes(32066, 0);
  // Entry c is c × 0x111 masked to 3 bits per channel: c = 9 gives 0x999 & 0x777 = 0x111.
  for (int c = 0; c < 16; ++c) Put16(bytes, 2 + c * 2, static_cast<uint16_t>(c * 0x111 & 0x777));
  StBands(bytes, 34);
  // All four ranges are first marked off; channel 0 is then overwritten to cycle, so only one
  // range runs.
  for (int channel = 0; channel < 4; ++channel) {
    Put16(bytes, 32034 + 16 + channel * 2, 1);  // off
  }
  Put16(bytes, 32034, 1);       // left
  Put16(bytes, 32034 + 8, 7);   // right
  Put16(bytes, 32034 + 16, 2);  // cycling right
  Put16(bytes, 32034 + 24, 128);
  return bytes;
}

// The named demo picture's bytes, or empty when none has that name.
std::vector<uint8_t> DemoPicture(const std::string& name) {
  for (const TQoDemoPicture& picture : QoDemoPictures()) {
    if (picture.Name == name) return picture.Data;
  }
  return {};
}

// Two ZX screens (a gigascreen): the demo's rings, then the same with every ink moved on
// by one, so that the two calculations mix them differently.
std::vector<uint8_t> Gigascreen() {
  std::vector<uint8_t> bytes = DemoPicture("rings.scr");
  std::vector<uint8_t> second = bytes;
  // From 6144 on, each byte keeps its upper five bits and steps its low three bits modulo 8: 0x47
  // becomes 0x40.
  for (std::size_t i = 6144; i < second.size(); ++i) {
    second[i] = static_cast<uint8_t>((second[i] & 0xF8) | ((second[i] + 1) & 7));
  }
  // The changed screen follows the first, doubling the file.
  bytes.insert(bytes.end(), second.begin(), second.end());
  return bytes;
}

// The window with the dialogs answered by the test.
class TTestForm : public TprWLXForm {
 public:
  using TprWLXForm::TprWLXForm;
  std::string SaveTo;  // the name the Save dialog answers; empty cancels it
  std::vector<std::string> Asked;
  std::vector<std::string> Messages;
  bool LastWasWarning = false;

 protected:
  // Records every request, a cancelled one too.
  bool ChooseSaveFile(const std::string& extension, std::string& path) override {
    Asked.push_back(extension);
    if (SaveTo.empty()) return false;
    path = SaveTo;
    return true;
  }
  void ShowException(const std::exception& e) override {
    Messages.push_back(e.what());
    LastWasWarning = dynamic_cast<const EQoWarning*>(&e) != nullptr;
  }
};

class QtViewer : public testing::Test {
 protected:
  std::unique_ptr<TTestForm> Open(const std::string& path) {
    // Resized before loading and shown only after it.
    auto form = std::make_unique<TTestForm>(nullptr);
    form->resize(900, 600);
    form->LoadSource(QoOpenFile(path, QoDefaultRegistry(), {}));
    form->show();
    return form;
  }
  // What the window saves for the command, against what the tool writes for the options.
  std::vector<uint8_t> Saved(TTestForm& form, int command, const std::string& name) {
    form.SaveTo = folder.PathOf(name);
    EXPECT_TRUE(form.RunCommand(command));
    return ReadFile(form.SaveTo);
  }
  std::vector<uint8_t> Tool(const std::string& command, const std::string& file,
                            const std::string& name, std::vector<std::string> options = {}) {
    // Runs the command-line tool in-process with the default registry, writing into the same
    // temporary folder.
    std::vector<std::string> args{command, file, "-o", folder.PathOf(name)};
    args.insert(args.end(), options.begin(), options.end());
    std::ostringstream out, err;
    // The tool's error output is printed when it does not succeed.
    EXPECT_EQ(qeSuccess, QoRunCli(args, out, err, QoDefaultRegistry())) << err.str();
    return ReadFile(folder.PathOf(name));
  }
  TQoTempFolder folder;
};

}  // namespace

TEST_F(QtViewer, EveryChoiceChangesThePictureAsTheToolsOptionDoes) {
  // Variant, palette type and aspect on a picture that carries eight palettes.
  const std::string art = folder.Write("eight.art", ArtDirector());
  auto form = Open(art);
  ASSERT_TRUE(form->CurrentEngine());
  // The window's save with the default choices equals the tool's plain conversion.
  const auto plain = Saved(*form, kCmdSavePng, "plain.png");
  EXPECT_EQ(Tool("convert", art, "t-plain.png"), plain);
  QComboBox& variants = form->OptionBox(TprWLXForm::kVariant);
  ASSERT_TRUE(variants.isVisibleTo(form.get()));
  // At least three variants, so item 2 is sure to differ from the default at item 0.
  ASSERT_GE(variants.count(), 3);
  variants.setCurrentIndex(2);
  const auto variant = Saved(*form, kCmdSavePng, "variant.png");
  EXPECT_NE(plain, variant);
  EXPECT_EQ(
      Tool("convert", art, "t-variant.png", {"--variant", variants.itemText(2).toStdString()}),
      variant);
  QComboBox& types = form->OptionBox(TprWLXForm::kPalette);
  ASSERT_GE(types.count(), 2);
  types.setCurrentIndex(1);
  EXPECT_EQ(Tool("convert", art, "t-type.png",
                 {"--palette", types.itemText(1).toStdString(), "--variant",
                  variants.itemText(2).toStdString()}),
            Saved(*form, kCmdSavePng, "type.png"))
      << "the variant chosen before stays";
  QComboBox& aspects = form->OptionBox(TprWLXForm::kAspect);
  ASSERT_GE(aspects.count(), 2);
  // The fit rectangle before the aspect change; ratios are compared as width × 1000 / height
  // integers, so a change smaller than a thousandth would not show.
  const TQoRect wide = form->ImageView().FitRect();
  // Whichever of the first two aspects is not current.
  const int other = aspects.currentIndex() == 0 ? 1 : 0;
  aspects.setCurrentIndex(other);
  // The tool gets the aspect as the window's index number.
  const std::string aspectIndex = std::to_string(form->AspectIndex());
  EXPECT_NE(wide.Width() * 1000 / wide.Height(),
            form->ImageView().FitRect().Width() * 1000 / form->ImageView().FitRect().Height());
  EXPECT_EQ(Tool("convert", art, "t-aspect.bmp",
                 {"--aspect", aspectIndex, "--palette", types.itemText(1).toStdString(),
                  "--variant", variants.itemText(2).toStdString()}),
            Saved(*form, kCmdSaveBmp, "aspect.bmp"));

  // Grey changes the view, never the export.
  form->GrayBox().setChecked(true);
  // Lets the view render the grey picture before its pixels are read.
  Wait(20);
  const TQoBitmap32* rendered = form->ImageView().Rendered();
  ASSERT_TRUE(rendered);
  bool grey = true;
  for (uint32_t p : rendered->Pixels)
    grey = grey && ((p >> 16) & 255) == (p & 255) && ((p >> 8) & 255) == (p & 255);
  EXPECT_TRUE(grey);
  // The grey save equals the earlier aspect BMP byte for byte.
  EXPECT_EQ(ReadFile(folder.PathOf("aspect.bmp")), Saved(*form, kCmdSaveBmp, "grey.bmp"));

  // The colour calculation of a two-screen picture, and the image type.
  const std::string giga = folder.Write("two.img", Gigascreen());
  form->LoadSource(QoOpenFile(giga, QoDefaultRegistry(), {}));
  QComboBox& calc = form->OptionBox(TprWLXForm::kCalculation);
  // A two-screen picture offers exactly two calculations, Standard first.
  ASSERT_EQ(2, calc.count());
  EXPECT_EQ("Standard", calc.itemText(0).toStdString());
  calc.setCurrentIndex(1);
  const auto linear = Saved(*form, kCmdSavePng, "linear.png");
  EXPECT_EQ(Tool("convert", giga, "t-linear.png", {"--calc", "linear"}), linear);
  // The standard calculation gives other bytes, so the match above cannot hold by chance.
  EXPECT_NE(Tool("convert", giga, "t-standard.png", {"--calc", "standard"}), linear);

  const std::string screen = folder.Write("rings.scr", DemoPicture("rings.scr"));
  form->LoadSource(QoOpenFile(screen, QoDefaultRegistry(), {}));
  QComboBox& imageTypes = form->ImageTypeBox();
  ASSERT_GE(imageTypes.count(), 2);
  EXPECT_EQ("Image type:", form->ImageTypeLabel().text().toStdString());
  // Item 1 of the image types is the tool's engine 1.
  imageTypes.setCurrentIndex(1);
  EXPECT_EQ(form->Candidates().Engines->GetEngine(1), form->CurrentEngine());
  EXPECT_EQ(Tool("convert", screen, "t-engine.gif", {"--engine", "1"}),
            Saved(*form, kCmdSaveGif, "engine.gif"));
}

TEST_F(QtViewer, TheSixCommandsCopyAndSaveWhatTheToolWrites) {
  const std::string art = folder.Write("eight.art", ArtDirector());
  auto form = Open(art);
  const QList<QAction*> items = form->ContextMenu().actions();
  ASSERT_EQ(6, items.size());
  const char* captions[] = {"Copy image",           "Copy comment",
                            "Save image as BMP...", "Save image as PNG...",
                            "Save image as GIF...", "Save palette as PAL..."};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(captions[i], items[i]->text().toStdString());

  for (const auto& [command, ext] : std::vector<std::pair<int, std::string>>{
           {kCmdSaveBmp, ".bmp"}, {kCmdSavePng, ".png"}, {kCmdSaveGif, ".gif"}}) {
    // Every format the window saves equals the tool's conversion of the same file.
    EXPECT_EQ(Tool("convert", art, "tool" + ext), Saved(*form, command, "window" + ext)) << ext;
  }
  EXPECT_EQ(Tool("palette", art, "tool.pal"), Saved(*form, kCmdSavePalette, "window.pal"));
  EXPECT_EQ((std::vector<std::string>{".bmp", ".png", ".gif", ".pal"}), form->Asked);

  ASSERT_TRUE(form->RunCommand(kCmdCopyImage));
  const QImage copied = QGuiApplication::clipboard()->image();
  const QImage tool(QString::fromStdString(folder.PathOf("tool.png")));
  ASSERT_EQ(tool.size(), copied.size());
  // Compared as RGB32, so only the pixels matter and not the formats of the clipboard and the
  // file.
  EXPECT_EQ(tool.convertToFormat(QImage::Format_RGB32),
            copied.convertToFormat(QImage::Format_RGB32));

  // A cancelled dialog writes nothing and says nothing.
  form->SaveTo.clear();
  EXPECT_TRUE(form->RunCommand(kCmdSavePng));
  EXPECT_TRUE(form->Messages.empty());

  // No comment: the item is off. A picture with a title copies it.
  form->UpdateMenuStates();
  EXPECT_FALSE(items[1]->isEnabled());
  EXPECT_TRUE(items[5]->isEnabled());
  bool titled = false;
  // Loads the demo pictures in turn until the first engine of one has a title; that title must
  // reach the clipboard.
  for (const TQoDemoPicture& picture : QoDemoPictures()) {
    const std::string path = folder.Write(picture.Name, picture.Data);
    TQoCandidates candidates = QoOpenFile(path, QoDefaultRegistry(), {});
    if (candidates.Count() == 0 || candidates.Engine(0).InfoTitle.empty()) continue;
    const std::string title = candidates.Engine(0).InfoTitle;
    // The title was copied before the candidates are moved into the window.
    form->LoadSource(std::move(candidates));
    form->UpdateMenuStates();
    EXPECT_TRUE(items[1]->isEnabled());
    ASSERT_TRUE(form->RunCommand(kCmdCopyComment));
    EXPECT_EQ(title, QGuiApplication::clipboard()->text().toStdString());
    titled = true;
    break;
  }
  EXPECT_TRUE(titled) << "a demo picture with a title";

  // A true-colour picture: no GIF, said before any dialog, as a warning.
  const std::string tim = folder.Write("gradient.tim", DemoPicture("gradient.tim"));
  form->LoadSource(QoOpenFile(tim, QoDefaultRegistry(), {}));
  // More than 8 bits per pixel, so the GIF export refuses.
  ASSERT_GT(form->Picture()->BitsPerPixel, 8);
  form->Asked.clear();
  form->SaveTo = folder.PathOf("never.gif");
  EXPECT_FALSE(form->RunCommand(kCmdSaveGif));
  EXPECT_TRUE(form->Asked.empty());
  ASSERT_FALSE(form->Messages.empty());
  EXPECT_EQ("Too many colors", form->Messages.back());
  EXPECT_TRUE(form->LastWasWarning);
  // The refusal wrote no file.
  EXPECT_FALSE(std::filesystem::exists(folder.PathOf("never.gif")));
}

TEST_F(QtViewer, AnimationsStartStepAndStopWithTheWindow) {
  const std::string pi1 = folder.Write("cycle.pi1", DegasEliteCycling());
  auto form = Open(pi1);
  TQoPaletteCycleBox* cycling = form->ImageView().CycleBox();
  ASSERT_TRUE(cycling);
  // The cycling runs as soon as the window is shown.
  EXPECT_TRUE(cycling->Running());
  // A step per tick of 1/60 s at most, and each rotation resampled before it is drawn.
  EXPECT_TRUE(WaitFor([&] { return cycling->Steps() >= 4 && cycling->Draws() >= 3; }))
      << cycling->Steps() << " steps, " << cycling->Draws() << " drawn";
  // The cycling overlay covers exactly the fitted picture.
  const QRect r = cycling->geometry();
  const TQoRect fit = form->ImageView().FitRect();
  EXPECT_EQ(fit.Width(), r.width());
  EXPECT_EQ(fit.Height(), r.height());
  // Hiding stops the thread; the step count must then stay still for 100 ms.
  form->hide();
  EXPECT_FALSE(cycling->Running()) << "a hidden window does no work";
  const int64_t steps = cycling->Steps();
  Wait(100);
  EXPECT_EQ(steps, cycling->Steps());
  form->show();
  // Showing the window again resumes the steps.
  EXPECT_TRUE(WaitFor([&] { return cycling->Steps() > steps; }));

  // The two screens in turn while "Flick" is on.
  const std::string giga = folder.Write("two.img", Gigascreen());
  form->LoadSource(QoOpenFile(giga, QoDefaultRegistry(), {}));
  // A two-screen picture has no cycling overlay; the flick overlay exists only while its box is
  // checked.
  EXPECT_FALSE(form->ImageView().CycleBox());
  ASSERT_TRUE(form->FlickBox().isVisibleTo(form.get()));
  EXPECT_FALSE(form->ImageView().FlickBox());
  form->FlickBox().setChecked(true);
  TQoFlickBox* flick = form->ImageView().FlickBox();
  ASSERT_TRUE(flick);
  // The two screens differ, so the alternation is visible.
  EXPECT_FALSE(flick->Pictures().GetBitmap(0)->Pixels == flick->Pictures().GetBitmap(1)->Pixels);
  EXPECT_TRUE(flick->Running());
  EXPECT_TRUE(WaitFor([&] { return flick->Frames() >= 5; }));
  form->FlickBox().setChecked(false);
  EXPECT_FALSE(form->ImageView().FlickBox());

  // Freed while cycling: the thread ends with the window.
  form->LoadSource(QoOpenFile(pi1, QoDefaultRegistry(), {}));
  ASSERT_TRUE(form->ImageView().CycleBox());
  EXPECT_TRUE(WaitFor([&] { return form->ImageView().CycleBox()->Steps() > 0; }));
  // Destroys the window while it cycles; the short wait lets posted work run after it is gone.
  form.reset();
  Wait(20);
}

TEST_F(QtViewer, ListerKeysLeaveTheControlsForTheHost) {
  class THost : public QWidget {
   public:
    // StrongFocus lets the host take key events.
    THost() { setFocusPolicy(Qt::StrongFocus); }
    std::vector<int> Keys;

   protected:
    void keyPressEvent(QKeyEvent* e) override { Keys.push_back(e->key()); }
  } host;
  host.resize(800, 500);
  const std::string screen = folder.Write("rings.scr", DemoPicture("rings.scr"));
  auto form = std::make_unique<TTestForm>(&host);
  form->LoadSource(QoOpenFile(screen, QoDefaultRegistry(), {}));
  host.show();
  QComboBox& box = form->ImageTypeBox();
  // N, P, 3 and Escape are Lister keys and go on to the host; Down stays with the box and moves it
  // from item 0 to item 1.
  for (int key : {Qt::Key_N, Qt::Key_P, Qt::Key_3, Qt::Key_Escape, Qt::Key_Down}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                    key == Qt::Key_Down ? QString() : QString(QChar(key)));
    QCoreApplication::sendEvent(&box, &press);
  }
  EXPECT_EQ((std::vector<int>{Qt::Key_N, Qt::Key_P, Qt::Key_3, Qt::Key_Escape}), host.Keys);
  EXPECT_EQ(1, box.currentIndex()) << "other keys stay with the list";
}

TEST_F(QtViewer, TheExportsAnswerAsTheListerExpects) {
  // RTLD_NOW resolves every symbol at load, so an unresolved one fails here and not later.
  void* library = dlopen(ORVALON_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(library) << dlerror();
  using TLoadW = void* (*)(void*, char16_t*, int);
  using TLoad = void* (*)(void*, char*, int);
  using TLoadNextW = int (*)(void*, void*, char16_t*, int);
  using TClose = void (*)(void*);
  using TCommand = int (*)(void*, int, int);
  using TDetect = void (*)(char*, int);
  auto loadW = reinterpret_cast<TLoadW>(dlsym(library, "ListLoadW"));
  auto load = reinterpret_cast<TLoad>(dlsym(library, "ListLoad"));
  auto loadNextW = reinterpret_cast<TLoadNextW>(dlsym(library, "ListLoadNextW"));
  auto close = reinterpret_cast<TClose>(dlsym(library, "ListCloseWindow"));
  auto command = reinterpret_cast<TCommand>(dlsym(library, "ListSendCommand"));
  auto detect = reinterpret_cast<TDetect>(dlsym(library, "ListGetDetectString"));
  ASSERT_TRUE(loadW && load && loadNextW && close && command && detect);
  EXPECT_FALSE(dlsym(library, "ListGetPreviewBitmap")) << "Double Commander makes its own";
  EXPECT_FALSE(dlsym(library, "QoFitRect")) << "only the Lister functions are exported";

  QWidget parent;
  parent.resize(640, 480);
  // A name in another script, as UTF-16 units.
  const std::string named =
      folder.Write("\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0.scr", DemoPicture("rings.scr"));
  std::u16string wide = std::filesystem::path(named).u16string();
  // The plug-in makes a child of the given parent and returns it as the window handle.
  void* window = loadW(&parent, wide.data(), 0x62);
  ASSERT_TRUE(window);
  auto* widget = static_cast<QWidget*>(window);
  EXPECT_EQ(&parent, widget->parentWidget());
  EXPECT_TRUE(widget->isVisibleTo(&parent));

  std::u16string art = std::filesystem::path(folder.Write("eight.art", ArtDirector())).u16string();
  // The next-file call answers 0 on success, and 1 for a handle that is not a plug-in window or a
  // file no engine claims.
  EXPECT_EQ(0, loadNextW(&parent, window, art.data(), 0x62));
  EXPECT_EQ(1, loadNextW(&parent, &parent, art.data(), 0x62)) << "not a window of the plug-in";
  std::u16string noise =
      std::filesystem::path(folder.Write("noise.bin", std::string(777, 'x'))).u16string();
  EXPECT_EQ(1, loadNextW(&parent, window, noise.data(), 0x62));
  // An unclaimed file or a missing one gives no window.
  EXPECT_EQ(nullptr, loadW(&parent, noise.data(), 0));
  std::string missing = folder.PathOf("gone.scr");
  EXPECT_EQ(nullptr, load(&parent, missing.data(), 0));

  // The host's dark mode, at load and through new parameters.
  EXPECT_GE(widget->palette().color(QPalette::Window).lightness(), 128);
  // Command 2 carries new parameters; adding 128 turns the palette dark, and leaving it out turns
  // it light again.
  EXPECT_EQ(0, command(window, 2, 0x62 | 128));
  EXPECT_LT(widget->palette().color(QPalette::Window).lightness(), 128);
  EXPECT_EQ(0, command(window, 2, 0x62));
  EXPECT_GE(widget->palette().color(QPalette::Window).lightness(), 128);
  // Command 1 copies the picture to the clipboard; on a handle that is not a plug-in window it
  // answers 1.
  EXPECT_EQ(0, command(window, 1, 0)) << "the Lister's copy";
  EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
  EXPECT_EQ(1, command(&parent, 1, 0));

  char buffer[32] = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
  // A length of 23 leaves an empty string; 24 holds the 23-character detect string and its
  // terminator.
  detect(buffer, 23);
  EXPECT_EQ('\0', buffer[0]);
  detect(buffer, 24);
  EXPECT_STREQ("(SIZE>0)&(SIZE<4194304)", buffer);

  close(window);
  close(window);  // a window already closed is no window
  // Runs the deferred deletes, so the closed window is gone from the parent's children.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(parent.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
  // Loading with 128 in the parameters gives a dark window from the start.
  void* dark = loadW(&parent, wide.data(), 0x62 | 128);
  ASSERT_TRUE(dark);
  EXPECT_LT(static_cast<QWidget*>(dark)->palette().color(QPalette::Window).lightness(), 128);
  close(dark);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The library stays loaded, as the host keeps it.
}

int main(int argc, char** argv) {
  // Set before QApplication is built, so Qt takes the offscreen platform and needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
