/*
 * Tests the command-line entry point QoRunCli against a registry the fixture fills with made-up
 * toy formats, and against the default registry for the catalogue page and real formats.
 * CliFixture registers TToyEngine, makes a fresh folder per test and captures standard output and
 * error in string streams. Each test calls Run with an argument list, then checks the returned
 * code, the exact text written and the files left behind. Toy writes a 3×2 toy picture whose
 * pixels are the indices 0 to 3. The desktop-type test builds catalogue rows by hand and reads the
 * generated MIME XML, thumbnailer and viewer entries back.
 */
#include "cli/QoCli.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "cli/QoCliCatalogue.h"
#include "export/QoExport.h"
#include "platforms/QoPlatformModules.h"
#include "support/QoTestGif.h"

namespace fs = std::filesystem;

namespace {

// A made-up format: "TOY!" then a width and height byte and one index byte per pixel;
// two palettes, two frames, pixels twice as wide as high.
class TToyEngine : public TQoSourceEngine {
 public:
  // The registry reports these statics: the formats listing prints the class, format name,
  // extensions and "signature" for tbSignature.
  static constexpr const char* ClassName = "TToyEngine";
  static constexpr const char* FormatName = "Toy picture";
  static constexpr TQoExtensions Extensions = ".toy .ty";
  static constexpr TQoToldBy ToldBy = tbSignature;
  static uint8_t Detect(TQoLoadSource& source) {
    // Any file without "TOY!" at offset 0 is refused. A matching file rates 11 with the .toy
    // extension and 9 with any other, so pic.alt below is still taken.
    if (!source.Bytes().Matches(0, "TOY!")) return 0;
    return source.Extension == ".toy" ? 11 : 9;
  }
  explicit TToyEngine(TQoLoadSource& source) : TQoSourceEngine(source, ClassName) {
    PlatformName = "Toy";
    DefaultExtension = ".toy";
    // Width and height come from bytes 4 and 5 only when there is data; Toy() gives 3 and 2.
    if (source.Size > 0) {
      Width = Bytes().U8(4);
      Height = Bytes().U8(5);
    }
    // Two bits give the four indices 0 to 3 that both palettes fill.
    ColorDepth = 2;
    FrameCount = 2;
    // --palette selects among these by the names the info JSON prints, "RGB888" and "Black/white";
    // any other name is a usage error listing both.
    PaletteTypes = {ptRGB888, ptBW};
    PaletteType = ptRGB888;
    CalcModes = 2;
    // The convert and thumbnail tests show this index doubling each pixel's width, and info lists
    // 28 and 47 as the offered aspects, so --aspect 9 is refused.
    AspectIndex = 47;
    // The embedded quotes check that info's JSON escapes them as \".
    InfoTitle = "a \"quoted\" title";
    // Info reports this as low 1, high 3, reverse true, delay 4; --animate turns it into a
    // three-frame GIF.
    AddCycleRange(1, 3, 1, 4);
  }
  std::unique_ptr<TQoBitmap> Decode() override {
    // The palette is rebuilt on every decode from the current PaletteType, so a --palette choice
    // changes the colours written. Black/white gives greys 0, 85, 170 and 255.
    Palette->Clear();
    if (PaletteType == ptBW) {
      for (int i = 0; i < 4; ++i)
        Palette->Add(static_cast<uint8_t>(i * 85), static_cast<uint8_t>(i * 85),
                     static_cast<uint8_t>(i * 85));
    } else {
      // The palette file test expects exactly these four entries in this order.
      Palette->Add(0x000000);
      Palette->Add(0xFF0000);
      Palette->Add(0x00FF00);
      Palette->Add(0x0000FF);
    }
    // The bitmap gets two extra frames; only the first is filled, with each index inverted.
    auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
    TQoBitmap* first = bmp->AddFrame(Palette.get());
    bmp->AddFrame(Palette.get());
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) {
        // Pixel data starts at byte 6, row by row. For Toy() the rows are 0 1 2 and 3 2 1, so the
        // first frame holds 3 2 1 and 0 1 2.
        const uint8_t value = Bytes().U8(static_cast<std::size_t>(6 + y * Width + x));
        bmp->SetPixel(x, y, value);
        first->SetPixel(x, y, 3u - value);
      }
    }
    return bmp;
  }
};

// The toy without cycling: its two screens are what an animation shows.
class TToyScreensEngine : public TToyEngine {
 public:
  // These statics shadow TToyEngine's for registration. The base constructor still passes
  // TToyEngine's ClassName, so EngineClass is set again below.
  static constexpr const char* ClassName = "TToyScreensEngine";
  static constexpr const char* FormatName = "Toy screens";
  static constexpr TQoExtensions Extensions = ".scn .scr";
  static uint8_t Detect(TQoLoadSource& source) {
    // Only a .scn file with the signature is taken, although .scr is listed. It rates 2, below
    // TToyEngine's 9 for the same file; the animate test reaches it with --engine 1.
    return source.Extension == ".scn" && source.Bytes().Matches(0, "TOY!") ? 2 : 0;
  }
  explicit TToyScreensEngine(TQoLoadSource& source) : TToyEngine(source) {
    EngineClass = ClassName;
    PlatformName = "Toy screens";
    DefaultExtension = ".scn";
    // The leading space is not in the JSON listing, which shows "flicker image".
    Description = " flicker image";
    // With no cycle range, --animate shows the two frames instead: a GIF of two frames with delays
    // 2 and 2.
    CycleRanges.Count = 0;
  }
};

struct CliFixture : ::testing::Test {
  // Holds only the engines a test registers: TToyEngine always, TToyScreensEngine where a test
  // adds it.
  TQoEngineRegistry registry;
  fs::path folder;
  std::ostringstream out, err;

  void SetUp() override {
    registry.RegisterEngine(QoEngineClassOf<TToyEngine>());
    // The random seed and test name keep each test's folder apart from other tests and runs.
    folder = fs::temp_directory_path() /
             ("orvalon-cli-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run is cleared first, so file counts see only this test's files.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = folder / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  std::string Toy(const std::string& name) {
    // The explicit length 6 is needed because both halves contain NUL bytes that would otherwise
    // end the string.
    return Write(name, std::string("TOY!\x03\x02", 6) + std::string("\x00\x01\x02\x03\x02\x01", 6));
  }
  // out and err collect across calls; tests that compare whole text reset them with str("").
  int Run(std::vector<std::string> args) { return QoRunCli(args, out, err, registry); }
};

TEST_F(CliFixture, FormatsListsTheRegistryAsTextOrJsonAndFiltersByPlatformOrExtension) {
  registry.RegisterEngine(QoEngineClassOf<TToyScreensEngine>());
  // Text rows are tab-separated: registry index, class, platform, format name, extensions and how
  // the format is told.
  EXPECT_EQ(Run({"formats"}), qeSuccess);
  EXPECT_EQ(out.str(),
            "0\tTToyEngine\tToy\tToy picture\t.toy .ty\tsignature\n"
            "1\tTToyScreensEngine\tToy screens\tToy screens\t.scn .scr\tsignature\n");
  out.str("");
  // The platform filter ignores case, and a filtered row keeps its registry index 1. The JSON also
  // shows the default extension and the description.
  EXPECT_EQ(Run({"formats", "--json", "--platform", "TOY SCREENS"}), qeSuccess);
  EXPECT_EQ(out.str(),
            "[{\"index\": 1, \"class\": \"TToyScreensEngine\", \"platform\": \"Toy screens\", "
            "\"module\": \"\", \"format\": \"Toy screens\", \"extensions\": [\".scn\", \".scr\"], "
            "\"toldBy\": \"signature\", \"defaultExtension\": \".scn\", \"description\": \"flicker "
            "image\"}]\n");
  // An unknown platform is a usage error naming every known platform.
  EXPECT_EQ(Run({"formats", "--platform", "Nope"}), qeUsage);
  EXPECT_NE(err.str().find("known: Toy, Toy screens"), std::string::npos) << err.str();

  // Which formats take an extension: typed with or without its dot, in any case; any of
  // a format's extensions counts, not only its first.
  for (const char* typed : {"scr", ".SCR"}) {
    out.str("");
    EXPECT_EQ(Run({"formats", "--extension", typed}), qeSuccess);
    EXPECT_EQ(out.str(), "1\tTToyScreensEngine\tToy screens\tToy screens\t.scn .scr\tsignature\n");
  }
  out.str("");
  EXPECT_EQ(Run({"formats", "--extension", "ty", "--json"}), qeSuccess);
  EXPECT_NE(out.str().find("\"class\": \"TToyEngine\""), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("TToyScreensEngine"), std::string::npos) << out.str();
  // An extension no format takes lists nothing and says so in one line.
  out.str("");
  err.str("");
  // No match is qeNoEngine with nothing on standard output.
  EXPECT_EQ(Run({"formats", "--extension", "xyz"}), qeNoEngine);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "orvalon: no format takes the extension .xyz\n");

  // The real registry: every class names a platform, through its module at least.
  std::ostringstream all, none;
  ASSERT_EQ(QoRunCli({"formats", "--json"}, all, none, QoDefaultRegistry()), qeSuccess);
  // An empty "platform" value anywhere in the real catalogue would show up as this text.
  EXPECT_EQ(all.str().find("\"platform\": \"\""), std::string::npos);
  EXPECT_EQ(all.str().front(), '[');
}

// The catalogue page in the repository is what the tool writes from the registry; when
// they differ, the page is written again: orvalon formats --markdown > docs/formats.md
TEST(CliCatalogue, TheFormatsPageIsTheRegistrysCatalogue) {
  std::ostringstream page, none;
  // The none stream only catches error text; the page alone is compared.
  ASSERT_EQ(QoRunCli({"formats", "--markdown"}, page, none, QoDefaultRegistry()), qeSuccess);
  std::ifstream in(fs::path(ORVALON_SOURCE_DIR) / "docs" / "formats.md", std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(kept, page.str()) << "docs/formats.md is stale: write it again with "
                                 "'orvalon formats --markdown > docs/formats.md'";
  // The counts at the top.
  const std::vector<TQoCatalogueRow> rows = QoCatalogue(QoDefaultRegistry());
  // The page states the number of catalogue rows as "N formats".
  EXPECT_NE(page.str().find(std::to_string(rows.size()) + " formats"), std::string::npos);
}

// The desktop types follow the catalogue: an extension only one family uses is that
// family's, one that several use goes to the common type, extensions other kinds of files
// use and those a glob cannot spell are left out, and a known signature is sniffed.
TEST(CliCatalogue, DesktopTypesComeFromTheCatalogue) {
  // The rows share .grf across two families, and include .scr and the unglobbable .[b].
  std::vector<TQoCatalogueRow> rows(3);
  rows[0].Class = "TQoCorvetteGrfEngine";
  rows[0].Platform = "Corvette";
  rows[0].Extensions = {".grf", ".cvt"};
  rows[1].Class = "TOne";
  rows[1].Platform = "SAM Coupé";
  rows[1].Extensions = {".ss3", ".scr", ".[b]"};
  rows[2].Class = "TTwo";
  rows[2].Platform = "Profi";
  rows[2].Module = "Profi";
  rows[2].Extensions = {".grf"};
  const std::string xml = QoDesktopMimeXml(rows);
  const auto typeOf = [&](const std::string& glob) {
    const std::size_t at = xml.find("<glob pattern=\"" + glob + "\"/>");
    if (at == std::string::npos) return std::string();
    // The type is taken from the nearest <mime-type type=" before the glob; 17 is that opening's
    // length. An absent glob gives an empty string.
    const std::size_t type = xml.rfind("<mime-type type=\"", at) + 17;
    return xml.substr(type, xml.find('"', type) - type);
  };
  EXPECT_EQ(typeOf("*.cvt"), "image/x-orvalon-corvette");
  EXPECT_EQ(typeOf("*.ss3"), "image/x-orvalon-sam-coupe");
  EXPECT_EQ(typeOf("*.grf"), "image/x-orvalon-picture");
  EXPECT_EQ(typeOf("*.scr"), "");
  EXPECT_EQ(xml.find("[b]"), std::string::npos);
  std::size_t globs = 0;
  // ++at steps past each match so the same <glob is not counted twice.
  for (std::size_t at = 0; (at = xml.find("<glob ", at)) != std::string::npos; ++at) ++globs;
  // The three globs are *.cvt, *.ss3 and *.grf; .scr and .[b] get none.
  EXPECT_EQ(globs, 3u);  // each extension once
  EXPECT_NE(xml.find("<match type=\"string\" offset=\"0\" value=\"GRF1.0\"/>"), std::string::npos);
  // Profi has no extension of its own left, so no type.
  EXPECT_EQ(xml.find("x-orvalon-profi"), std::string::npos);
  // The thumbnailer lists the kept types in sorted order, each ending in a semicolon; the viewer
  // entry carries the same MimeType line.
  EXPECT_EQ(
      QoDesktopThumbnailer(rows),
      "[Thumbnailer Entry]\nTryExec=orvalon\nExec=orvalon thumbnail %i -o %o --size %sx%s\n"
      "MimeType=image/x-orvalon-corvette;image/x-orvalon-picture;image/x-orvalon-sam-coupe;\n");
  EXPECT_NE(
      QoDesktopViewerEntry(rows).find("\nMimeType=image/x-orvalon-corvette;image/x-orvalon-picture;"
                                      "image/x-orvalon-sam-coupe;\n"),
      std::string::npos);
}

TEST_F(CliFixture, InfoJsonDescribesEveryEngine) {
  const std::string toy = Toy("pic.toy");
  EXPECT_EQ(Run({"info", toy, "--json"}), qeSuccess);
  const std::string json = out.str();
  std::string escaped;  // Windows paths carry backslashes, escaped in JSON
  for (char c : toy) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  // The size is 12: the six header bytes plus six pixel bytes.
  EXPECT_NE(json.find("\"file\": \"" + escaped + "\", \"size\": 12, \"wrapper\": null"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"class\": \"TToyEngine\", \"name\": \"Toy 3x2x2@2 image\", \"flags\": 11, "
                      "\"rating\": 13"),
            std::string::npos)
      << json;
  EXPECT_NE(
      json.find("\"paletteTypes\": [\"RGB888\", \"Black/white\"], \"paletteType\": \"RGB888\""),
      std::string::npos)
      << json;
  EXPECT_NE(json.find("\"aspectIndex\": 47, \"aspectOffered\": [28, 47]"), std::string::npos)
      << json;
  EXPECT_NE(json.find("\"infoTitle\": \"a \\\"quoted\\\" title\""), std::string::npos) << json;
  EXPECT_NE(
      json.find("\"cycleRanges\": [{\"low\": 1, \"high\": 3, \"reverse\": true, \"delay\": 4}]"),
      std::string::npos)
      << json;

  out.str("");
  const std::string other = Write("other.bin", "nothing here");
  // With more than one file the output is a JSON array. An unreadable format still gets an entry
  // with no engines and sets the exit code to qeNoEngine.
  EXPECT_EQ(Run({"info", toy, other, "--json"}), qeNoEngine);
  EXPECT_EQ(out.str().front(), '[');
  EXPECT_NE(out.str().find("\"engines\": []"), std::string::npos);
  EXPECT_NE(err.str().find(other + ": no engine accepts this file"), std::string::npos);
}

TEST_F(CliFixture, ConvertWritesAnIndexedPngEnlargedForTheAspect) {
  const std::string toy = Toy("pic.toy");
  const std::string target = (folder / "out.png").string();
  // With Black/white the PNG is palette-based with four colormap entries.
  ASSERT_EQ(Run({"convert", toy, "-o", target, "--palette", "Black/white"}), qeSuccess)
      << err.str();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, target.c_str()));
  EXPECT_EQ(image.width, 6u);  // 2:1 pixels: each one twice as wide
  EXPECT_EQ(image.height, 2u);
  EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP);
  EXPECT_EQ(image.colormap_entries, 4u);
  png_image_free(&image);

  EXPECT_EQ(
      Run({"convert", toy, "-o", (folder / "native.bmp").string(), "--native", "--frame", "0"}),
      qeSuccess);
  std::ifstream bmp(folder / "native.bmp", std::ios::binary);
  std::string header(26, '\0');
  bmp.read(header.data(), 26);
  EXPECT_EQ(header.substr(0, 2), "BM");
  EXPECT_EQ(static_cast<uint8_t>(header[18]), 3);  // native width

  // Without -o the picture goes beside the input.
  EXPECT_EQ(Run({"convert", toy}), qeSuccess);
  EXPECT_TRUE(fs::exists(folder / "pic.png"));
}

TEST_F(CliFixture, SelectionsNotOfferedAreUsageErrorsThatListTheChoices) {
  const std::string toy = Toy("pic.toy");
  const std::string target = (folder / "x.png").string();
  EXPECT_EQ(Run({"convert", toy, "-o", target, "--palette", "Nope"}), qeUsage);
  EXPECT_NE(err.str().find("available: RGB888, Black/white"), std::string::npos) << err.str();
  // Index 3 is out of range: only engine 0 takes the file, and the error lists it with its name.
  EXPECT_EQ(Run({"convert", toy, "-o", target, "--engine", "3"}), qeUsage);
  EXPECT_NE(err.str().find("available: 0 (Toy 3x2x2@2 image)"), std::string::npos) << err.str();
  // The toy offers no "standard" calculation, and --frame 2 is past its two frames 0 and 1.
  EXPECT_EQ(Run({"convert", toy, "-o", target, "--calc", "standard"}), qeUsage);
  EXPECT_EQ(Run({"convert", toy, "-o", target, "--aspect", "9"}), qeUsage);
  EXPECT_EQ(Run({"convert", toy, "-o", target, "--frame", "2"}), qeUsage);
  // None of the refused selections above has created the target.
  EXPECT_FALSE(fs::exists(target));
  // Two inputs with one -o target, and a .tga target type, are usage errors too.
  EXPECT_EQ(Run({"convert", toy, toy, "-o", target}), qeUsage);
  EXPECT_EQ(Run({"convert", toy, "-o", (folder / "x.tga").string()}), qeUsage);
  EXPECT_EQ(Run({"frobnicate"}), qeUsage);
  // Both an empty argument list and an unknown command are usage errors; --help alone succeeds.
  EXPECT_EQ(Run({}), qeUsage);
  EXPECT_EQ(Run({"--help"}), qeSuccess);
  // Help right after a command is help, not an unknown option; nothing is converted.
  EXPECT_EQ(Run({"convert", "--help"}), qeSuccess);
  EXPECT_EQ(Run({"thumbnail", "-h"}), qeSuccess);
}

TEST_F(CliFixture, UsageErrorsSayWhatIsWrongInOneLineAndWhereToReadMore) {
  EXPECT_EQ(Run({"frobnicate"}), qeUsage);
  // Each usage error ends with a second line pointing to --help.
  EXPECT_EQ(err.str(), "orvalon: unknown command \"frobnicate\"\nTry 'orvalon --help'.\n");
  err.str("");
  EXPECT_EQ(Run({"convert", Toy("pic.toy"), "--type", "tga"}), qeUsage);
  EXPECT_EQ(err.str(),
            "orvalon: --type takes png, bmp or gif, not \"tga\"\nTry 'orvalon --help'.\n");
  err.str("");
  EXPECT_EQ(Run({"info", "--extension", "scr"}), qeUsage);
  // An option given to the wrong command is named with the command it belongs to.
  EXPECT_EQ(err.str(), "orvalon: --extension belongs to formats\nTry 'orvalon --help'.\n");
}

TEST_F(CliFixture, BatchesGoOnPastBadFiles) {
  const std::string a = Toy("a.toy");
  const std::string missing = (folder / "missing.toy").string();
  const std::string b = Toy("b.toy");
  fs::create_directories(folder / "out");
  // The missing file makes the exit code qeFileError, yet the files after it are still converted.
  EXPECT_EQ(Run({"convert", a, missing, b, "-d", (folder / "out").string()}), qeFileError);
  EXPECT_TRUE(fs::exists(folder / "out" / "a.png"));
  EXPECT_TRUE(fs::exists(folder / "out" / "b.png"));
  EXPECT_NE(err.str().find(missing + ": cannot read: no such file"), std::string::npos)
      << err.str();
}

TEST_F(CliFixture, PaletteFileAndUnwritableTargets) {
  const std::string toy = Toy("pic.toy");
  const std::string pal = (folder / "pic.pal").string();
  EXPECT_EQ(Run({"palette", toy, "-o", pal}), qeSuccess) << err.str();
  std::ifstream in(pal, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A JASC palette with CRLF line ends, the entry count, then one "r g b" line per colour of the
  // default RGB888 palette.
  EXPECT_EQ(text, "JASC-PAL\r\n0100\r\n4\r\n0 0 0\r\n255 0 0\r\n0 255 0\r\n0 0 255\r\n");
  const std::string unwritable = (folder / "no" / "such" / "folder.png").string();
  // A target in a folder that does not exist fails with qeFileError, and the message names that
  // path.
  EXPECT_EQ(Run({"convert", toy, "-o", unwritable}), qeFileError);
  EXPECT_NE(err.str().find(unwritable), std::string::npos);
}

}  // namespace

TEST_F(CliFixture, ThumbnailFitsTheBoxWithTheAspect) {
  const std::string toy = Toy("t.toy");  // 3 x 2 pixels twice as wide as high
  const std::string png = (folder / "t.png").string();
  EXPECT_EQ(Run({"thumbnail", toy, "-o", png, "--size", "60x60"}), qeSuccess) << err.str();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, png.c_str()));
  // Displayed 6×2 after doubling the width, then scaled by 10 to fit 60×60, giving 60×20.
  EXPECT_EQ(60u, image.width);  // displayed 6 x 2
  EXPECT_EQ(20u, image.height);
  png_image_free(&image);

  // A size without its height part is a usage error; a file no engine takes is qeNoEngine.
  EXPECT_EQ(Run({"thumbnail", toy, "--size", "60"}), qeUsage);
  EXPECT_EQ(Run({"thumbnail", Write("n.bin", "nothing")}), qeNoEngine);
}

TEST_F(CliFixture, FilesSharingANameKeepTheirExtensionsInTheOutput) {
  const std::string a = Toy("pic.toy");
  // A 1×1 toy with a single pixel byte; its stem "pic" clashes with pic.toy.
  const std::string b = Write("pic.alt", std::string("TOY!\x01\x01\x02", 7));
  const std::string c = Toy("other.toy");
  EXPECT_EQ(Run({"convert", a, b, c}), qeSuccess) << err.str();
  // Clashing stems keep their input extension in the output name; other.toy has no clash and
  // becomes other.png.
  EXPECT_TRUE(fs::exists(folder / "pic.toy.png"));
  EXPECT_TRUE(fs::exists(folder / "pic.alt.png"));
  EXPECT_TRUE(fs::exists(folder / "other.png"));

  // The same name from two folders, gathered into one: numbered in input order, compared
  // without case, and neither picture lost; two jobs give the same names.
  for (const char* name : {"x/pic.toy", "y/pic.toy", "z/PIC.TOY"}) {
    fs::create_directories((folder / name).parent_path());
    Toy(name);
  }
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> batches = {
      {{"x/pic.toy", "y/pic.toy"}, {"pic.toy.png", "pic.toy-2.png"}},
      {{"x/pic.toy", "z/PIC.TOY"}, {"pic.png", "PIC-2.png"}}};
  for (const auto& [inputs, outputs] : batches) {
    for (const char* jobs : {"1", "2"}) {
      // The output folder is emptied before each run, so the count of two sees this run only.
      fs::remove_all(folder / "out");
      std::vector<std::string> args{"convert", "-d", (folder / "out").string(), "-j", jobs};
      for (const std::string& input : inputs) args.push_back((folder / input).string());
      EXPECT_EQ(Run(args), qeSuccess) << err.str();
      for (const std::string& output : outputs) EXPECT_TRUE(fs::exists(folder / "out" / output));
      // Exactly two files: neither picture overwrote the other, with one job or two.
      EXPECT_EQ(2, std::distance(fs::directory_iterator(folder / "out"), fs::directory_iterator()));
    }
  }
}

TEST_F(CliFixture, AnimateWritesCyclingOrBothScreensAndRefusesStillPictures) {
  registry.RegisterEngine(QoEngineClassOf<TToyScreensEngine>());
  const std::string toy = Toy("pic.toy");  // range 1-3 reversed, every 4 ticks
  // Without -o the GIF goes beside the input as pic.gif, with one frame for each of the three
  // cycled entries.
  ASSERT_EQ(Run({"convert", toy, "--animate"}), qeSuccess) << err.str();
  const TQoGifFrames cycling = QoReadGif((folder / "pic.gif").string());
  ASSERT_EQ(cycling.Count, 3);
  EXPECT_EQ(cycling.Delays, (std::vector<int>{7, 6, 7}));
  EXPECT_EQ(cycling.Colors[1][1], 0x00FF00u);  // each entry takes the colour above it

  // A 2×1 toy in .scn, which both toy engines accept.
  const std::string screens = Write("two.scn", std::string("TOY!\x02\x01\x00\x01", 8));
  const std::string gif = (folder / "two.gif").string();
  ASSERT_EQ(Run({"convert", screens, "--engine", "1", "--animate", "-o", gif}), qeSuccess)
      << err.str();
  const TQoGifFrames flicker = QoReadGif(gif);
  ASSERT_EQ(flicker.Count, 2);
  EXPECT_EQ(flicker.Delays, (std::vector<int>{2, 2}));

  // --animate needs a GIF target and is not offered for thumbnails.
  EXPECT_EQ(Run({"convert", toy, "--animate", "-o", (folder / "x.png").string()}), qeUsage);
  EXPECT_EQ(Run({"thumbnail", toy, "--animate"}), qeUsage);
  // A ZX Spectrum screen neither cycles nor flickers.
  const std::string still = Write("still.scr", std::string(6144, '\x55'));
  std::ostringstream stillOut, stillErr;
  // The default registry decodes the .scr file; a picture with nothing to animate fails with
  // qeFileError and writes no GIF.
  EXPECT_EQ(QoRunCli({"convert", still, "--animate"}, stillOut, stillErr, QoDefaultRegistry()),
            qeFileError);
  EXPECT_NE(stillErr.str().find(still + ": nothing to animate"), std::string::npos)
      << stillErr.str();
  EXPECT_FALSE(fs::exists(folder / "still.gif"));
}

TEST_F(CliFixture, BatchesKeepInputOrderOnManyJobsAndMakeTheFolder) {
  std::vector<std::string> args = {"convert"};
  std::string expected;
  const fs::path outDir = folder / "new" / "deeper";
  for (int i = 0; i < 12; ++i) {
    const std::string name = "p" + std::to_string(i);
    // Input 5 names a file that does not exist; the eleven others are real toys.
    const std::string path = i == 5 ? (folder / "gone.toy").string() : Toy(name + ".toy");
    args.push_back(path);
    // The expected report has one line per good input, in input order, even though four jobs run
    // at once.
    if (i != 5)
      expected += path + " -> " + (outDir / (name + ".png")).string() + " (Toy 3x2x2@2 image)\n";
  }
  // Neither level of the output folder exists yet; the run creates both.
  args.insert(args.end(), {"-d", outDir.string(), "-j", "4", "--compression", "best"});
  EXPECT_EQ(Run(args), qeFileError);
  EXPECT_EQ(out.str(), expected);
  EXPECT_NE(err.str().find("gone.toy: cannot read: no such file"), std::string::npos) << err.str();
  EXPECT_TRUE(fs::exists(outDir / "p11.png"));

  // Thumbnails and palettes run as batches too.
  out.str("");
  // "-j2" checks the joined option spelling. Thumbnails are named <stem>.thumb.png.
  EXPECT_EQ(Run({"thumbnail", args[1], args[2], "-d", (folder / "t").string(), "-j2"}), qeSuccess)
      << err.str();
  EXPECT_TRUE(fs::exists(folder / "t" / "p0.thumb.png"));
  EXPECT_TRUE(fs::exists(folder / "t" / "p1.thumb.png"));

  // -d pointing at an existing file fails with qeFileError rather than writing into it.
  EXPECT_EQ(Run({"convert", args[1], "-d", (folder / "p0.toy").string()}), qeFileError);
  EXPECT_NE(err.str().find("p0.toy: cannot write into it: not a folder"), std::string::npos);
  EXPECT_EQ(Run({"convert", args[1], args[1]}), qeUsage);
  EXPECT_NE(err.str().find(args[1] + ": the file is given twice"), std::string::npos);
  // Another spelling of the path, or a link to the file, is the same file.
  err.str("");
  // A "." path component spells the same file differently and is still caught as a duplicate.
  const std::string respelt = (folder / "." / fs::path(args[1]).filename()).string();
  EXPECT_EQ(Run({"convert", args[1], respelt}), qeUsage);
  EXPECT_NE(err.str().find(respelt + ": the file is given twice"), std::string::npos) << err.str();
  std::error_code linkError;  // links may need privileges on Windows
  // The error_code overload reports a failure instead of throwing, so the link check is skipped
  // when links cannot be made.
  fs::create_symlink(args[1], folder / "link.toy", linkError);
  if (!linkError) {
    err.str("");
    EXPECT_EQ(Run({"convert", (folder / "link.toy").string(), args[1]}), qeUsage);
    EXPECT_NE(err.str().find(args[1] + ": the file is given twice"), std::string::npos)
        << err.str();
  }
  // "best" is accepted above but "max" is not; zero jobs is a usage error too.
  EXPECT_EQ(Run({"convert", args[1], "--compression", "max"}), qeUsage);
  EXPECT_EQ(Run({"convert", args[1], "-j", "0"}), qeUsage);
  out.str("");
  EXPECT_EQ(Run({"--version"}), qeSuccess);
  // The version line is "orvalon" and three dotted numbers.
  EXPECT_TRUE(std::regex_match(out.str(), std::regex("orvalon [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << out.str();
}

TEST_F(CliFixture, GalleryPageLinksOnlyFilesThatExist) {
  // Spaces, #, & and quotes check both HTML escaping and link encoding.
  const std::string a = Toy("one pic#1.toy");
  const std::string b = Toy("two & 'b'.toy");  // names Windows allows too
  const std::string bad = Write("bad.toy", "not a toy");
  const fs::path gallery = folder / "gallery";
  // The bad file makes the exit code qeNoEngine, yet the page is still written and names it.
  EXPECT_EQ(Run({"gallery", a, bad, b, "-o", gallery.string()}), qeNoEngine)
      << err.str() << out.str();
  std::ifstream in(gallery / "index.html");
  const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_NE(html.find("two &amp; &#39;b&#39;.toy"), std::string::npos);
  EXPECT_NE(html.find("bad.toy"), std::string::npos);
  EXPECT_NE(html.find("Toy 3x2x2@2 image"), std::string::npos);
  // Captures every src or href value so each link can be resolved to a file.
  const std::regex link("(?:src|href)=\"([^\"]*)\"");
  int links = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator();
       ++it, ++links) {
    std::string target = (*it)[1].str(), decoded;
    // The HTML escape is undone first, then percent escapes; for example "one%20pic%231.toy"
    // becomes "one pic#1.toy".
    target = std::regex_replace(target, std::regex("&amp;"), "&");
    for (std::size_t i = 0; i < target.size(); ++i) {
      if (target[i] == '%' && i + 2 < target.size()) {
        decoded += static_cast<char>(std::stoi(target.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        decoded += target[i];
      }
    }
    // Each decoded link must be a regular file inside the gallery folder.
    EXPECT_TRUE(fs::is_regular_file(gallery / decoded)) << decoded;
  }
  // Two good files, each with a picture and a thumbnail; the bad file gets no link.
  EXPECT_EQ(links, 4);  // a picture and its thumbnail for each good file
}
