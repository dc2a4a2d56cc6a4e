/*
 * Covers opening files, ranking engines, choosing their options, and building pictures, palette
 * files and animations. TDecEngine reads a tiny "DEC" format and offers palette types, variants,
 * calculation modes and aspects. The fixture registers it in a fresh registry, writes files into a
 * temporary folder and opens them into ranked candidates. A choice that is not offered raises
 * EQoNotOffered, whose message lists what is available. Choices that are accepted are written into
 * the engine and used by its next Decode.
 */
#include "decode/QoDecode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "color/QoAspect.h"
#include "color/QoPaletteTypes.h"
#include "support/QoTestFiles.h"

namespace {

// "DEC" + kind, then width and height bytes and one index per pixel. Kind 'S' has two
// screens (the second the first inverted), kind 'C' cycles entries 1-3, kind 'P' is one
// still screen. Two palette types, two variants, both calculations; pixels 1:2 or 2:1.
class TDecEngine : public TQoSourceEngine {
 public:
  static constexpr const char* ClassName = "TDecEngine";
  // Gives the rating 9 when the "DEC" signature is present with its 6-byte header, and 0
  // otherwise.
  static uint8_t Detect(TQoLoadSource& source) {
    return source.Bytes().Matches(0, "DEC") && source.Size >= 6 ? 9 : 0;
  }
  // Width and height come from bytes 4 and 5 before any decode. CalcModes is a bit mask: 3 offers
  // modes 0 and 1, 1 offers only 0, and 0 offers none. AspectIndex is the native 1:2 entry, and
  // AspectMask adds 2:1.
  explicit TDecEngine(TQoLoadSource& source) : TQoSourceEngine(source, ClassName) {
    Width = Bytes().U8(4);
    Height = Bytes().U8(5);
    PaletteTypes = {ptRGB888, ptBW};
    PaletteType = ptRGB888;
    PaletteVariants =
        std::make_shared<TQoPaletteVariantList>(TQoPaletteVariantList{"warm", "cold"});
    PaletteVariant = "warm";
    CalcModes = 3;
    AspectIndex = static_cast<uint8_t>(QoAspectIndexByLabel("1:2"));
    AspectMask = QoAspectBit(QoAspectIndexByLabel("2:1"));
    if (Bytes().U8(3) == 'C') AddCycleRange(1, 3, 0, 4);
  }
  // Decode rebuilds the palette from the current choices on every call. ptBW gives greys in steps
  // of 0x555555. A non-zero calculation mode makes every entry one tint, red for "warm" and blue
  // for "cold". Mode 0 gives a dark ramp of i * 0x010101.
  std::unique_ptr<TQoBitmap> Decode() override {
    Palette->Clear();
    const uint32_t tint = PaletteVariant == "cold" ? 0x0000FF : 0xFF0000;
    for (uint32_t i = 0; i < 4; ++i) {
      // For example, ptBW entry 2 is 0xAAAAAA, which the palette file lists as 170 170 170.
      Palette->Add(PaletteType == ptBW ? i * 0x555555u : (CalcMode ? tint : i * 0x010101u));
    }
    auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
    TQoBitmap* second = nullptr;
    // Only the second frame is written, with each index inverted as 3 - value. Pixel (0, 0) holds
    // 0, so frame 1 reads 3 there.
    if (Bytes().U8(3) == 'S') {
      bmp->AddFrame(Palette.get());
      second = bmp->AddFrame(Palette.get());
    }
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) {
        // The pixel at (x, y) comes from byte 6 + y * Width + x. Masking it to two bits keeps it
        // within the four entries.
        const uint32_t value = Bytes().U8(static_cast<std::size_t>(6 + y * Width + x)) & 3u;
        bmp->SetPixel(x, y, value);
        if (second) second->SetPixel(x, y, 3u - value);
      }
    }
    return bmp;
  }
};

// Width and height are each stored in one byte. Pixel i holds i % 4.
std::string DecFile(char kind, int width, int height) {
  std::string bytes = {'D', 'E', 'C', kind, static_cast<char>(width), static_cast<char>(height)};
  for (int i = 0; i < width * height; ++i) bytes += static_cast<char>(i % 4);
  return bytes;
}

struct DecodeFixture : ::testing::Test {
  TQoEngineRegistry registry;
  TQoTempFolder folder;
  void SetUp() override { registry.RegisterEngine(QoEngineClassOf<TDecEngine>()); }
  TQoCandidates Open(char kind, int width = 2, int height = 2) {
    return QoOpenFile(folder.Write(std::string("pic.") + kind, DecFile(kind, width, height)),
                      registry, {});
  }
};

// Returns the EQoNotOffered message, or "(offered)" when nothing is thrown. A test comparing the
// text therefore also fails when a choice is accepted.
std::string NotOfferedMessage(const std::function<void()>& choose) {
  try {
    choose();
  } catch (const EQoNotOffered& e) {
    return e.what();
  }
  return "(offered)";
}

}  // namespace

TEST_F(DecodeFixture, FilesThatCannotBeTakenAreRefusedBeforeDetection) {
  // The limit is 10485760 bytes, which is 10 MiB.
  EXPECT_EQ(kQoMaxFileSize, 10485760);
  EXPECT_EQ(QoMaxFileSizeText(), "10 MiB");
  const auto refusal = [&](const std::string& path) -> std::pair<std::string, bool> {
    try {
      QoOpenFile(path, registry, {});
    } catch (const EQoUnreadable& e) {
      return {e.what(), e.TooLarge};
    }
    return {"(opened)", false};
  };
  const std::string missing = folder.PathOf("missing.c");
  EXPECT_EQ(refusal(missing), std::make_pair(missing + ": cannot read: no such file", false));
  const std::string here = folder.Path().string();
  EXPECT_EQ(refusal(here), std::make_pair(here + ": cannot read: not a regular file", false));
  // A file of exactly the limit is refused with TooLarge set, while a buffer one byte smaller is
  // accepted. A missing path and a folder are refused with TooLarge clear.
  const std::string large = folder.WriteZeros("large.c", kQoMaxFileSize);
  EXPECT_EQ(refusal(large), std::make_pair(large + ": cannot read: larger than 10 MiB", true));
  EXPECT_NO_THROW(QoCheckBufferSize(kQoMaxFileSize - 1, "buffer"));
  try {
    QoCheckBufferSize(kQoMaxFileSize, "big.c");
    ADD_FAILURE() << "a buffer of the limit was taken";
  } catch (const EQoUnreadable& e) {
    EXPECT_STREQ(e.what(), "big.c: larger than 10 MiB");
    EXPECT_TRUE(e.TooLarge);
  }
  // Read but recognised by nobody, or empty: no error, no candidates.
  EXPECT_EQ(QoOpenFile(folder.Write("x.bin", "nothing known"), registry, {}).Count(), 0);
  EXPECT_EQ(QoOpenFile(folder.Write("e.bin", ""), registry, {}).Count(), 0);
}

// Indexes past either end, including -1, raise an error that lists each offered index with its
// engine's display name.
TEST_F(DecodeFixture, EnginesAreChosenByRankAndAnIndexBeyondListsThem) {
  const TQoCandidates candidates = Open('P');
  ASSERT_EQ(candidates.Count(), 1);
  EXPECT_EQ(&candidates.Engine(0), candidates.Engines->GetEngine(0));
  const std::string listed =
      " is out of range; available: 0 (" + candidates.Engine(0).GetDisplayName() + ")";
  EXPECT_EQ(NotOfferedMessage([&] { candidates.Engine(1); }), "engine 1" + listed);
  EXPECT_EQ(NotOfferedMessage([&] { candidates.Engine(-1); }), "engine -1" + listed);
}

TEST_F(DecodeFixture, ChoicesNotOfferedListWhatIsAndChangeNothing) {
  const TQoCandidates candidates = Open('P');
  TQoSourceEngine& engine = candidates.Engine(0);
  const uint8_t ownCalcMode = engine.CalcMode;
  ASSERT_EQ(ownCalcMode, 1);  // linear unless told otherwise
  EXPECT_EQ(QoPaletteTypeLabels(engine),
            (std::vector<std::string>{QoPaletteTypeLabel(ptRGB888), QoPaletteTypeLabel(ptBW)}));
  EXPECT_EQ(
      NotOfferedMessage([&] { QoSelectPaletteType(engine, "Mauve"); }),
      "palette \"Mauve\" is not offered; available: " + QoJoinOffered(QoPaletteTypeLabels(engine)));
  EXPECT_EQ(NotOfferedMessage([&] { QoSelectPaletteVariant(engine, "hot"); }),
            "variant \"hot\" is not offered; available: warm, cold");
  // Lowering CalcModes narrows what is offered. The message spells each mode by name or by number,
  // as the request did.
  engine.CalcModes = 1;
  EXPECT_EQ(NotOfferedMessage([&] { QoSelectCalcMode(engine, 1, TQoCalcSpelling::Name); }),
            "calculation \"linear\" is not offered; available: standard");
  EXPECT_EQ(NotOfferedMessage([&] { QoSelectCalcMode(engine, 7, TQoCalcSpelling::Number); }),
            "calculation 7 is not offered; available: 0 (standard)");
  engine.CalcModes = 0;
  EXPECT_EQ(NotOfferedMessage([&] { QoSelectCalcMode(engine, 0, TQoCalcSpelling::Number); }),
            "calculation 0 is not offered; available: none");
  const std::vector<int> aspects = QoAspectEntriesOffered(engine);
  std::vector<std::string> entries;
  for (int entry : aspects)
    entries.push_back(std::to_string(entry) + " (" + QoAspectEntry(entry).Label + ")");
  for (const char* label : {"1:1", "1:2", "2:1"}) {
    EXPECT_NE(std::find(aspects.begin(), aspects.end(), QoAspectIndexByLabel(label)), aspects.end())
        << label;
  }
  // Finds the smallest entry at or above 0 that is not offered.
  int notOffered = 0;
  while (std::find(aspects.begin(), aspects.end(), notOffered) != aspects.end()) ++notOffered;
  EXPECT_EQ(NotOfferedMessage([&] { QoSelectAspect(engine, notOffered); }),
            "aspect entry " + std::to_string(notOffered) +
                " is not offered; available: " + QoJoinOffered(entries));
  // None of the refused choices changed the engine.
  EXPECT_EQ(engine.PaletteType, ptRGB888);
  EXPECT_EQ(engine.PaletteVariant, "warm");
  EXPECT_EQ(engine.CalcMode, ownCalcMode);

  // What is offered is written into the engine for its next decodes.
  engine.CalcModes = 3;
  TQoChoices choices;
  choices.PaletteType = QoPaletteTypeLabel(ptBW);
  choices.Variant = "cold";
  choices.CalcMode = 0;
  choices.Aspect = QoAspectIndexByLabel("2:1");
  EXPECT_EQ(&QoChooseEngine(candidates, choices), &engine);
  EXPECT_EQ(engine.PaletteType, ptBW);
  EXPECT_EQ(engine.PaletteVariant, "cold");
  EXPECT_EQ(engine.CalcMode, 0);
  // An aspect of -1 gives back the engine's AspectIndex.
  EXPECT_EQ(QoSelectAspect(engine, -1), engine.AspectIndex);
  EXPECT_EQ(QoCalcModeName(0), std::string("standard"));
  EXPECT_EQ(QoCalcModeName(1), std::string("linear"));
}

// QoPictureOf takes an aspect (-1 for native), a frame (-1 for the main bitmap) and whether to
// enlarge. Native 1:2 pixels with enlarging give RepeatY 2, so a height of 2 becomes 4 and the
// pixel aspect left is 1.0. The 2:1 entry without enlarging keeps 3 x 2 with pixel aspect 2.0.
// With two frames, frame 2 is refused, and a still picture refuses even frame 0.
TEST_F(DecodeFixture, PicturesAreEnlargedForTheAspectOrKeptNativeAndFramesTaken) {
  const TQoCandidates candidates = Open('S', 3, 2);
  TQoSourceEngine& engine = candidates.Engine(0);
  // 1:2 pixels: each row twice; the shape left is square.
  const TQoPicture shown = QoPictureOf(engine, -1, -1, true);
  EXPECT_EQ(shown.FrameCount, 2);
  EXPECT_EQ(shown.AspectIndex, QoAspectIndexByLabel("1:2"));
  EXPECT_EQ(shown.Bitmap->Width, 3);
  EXPECT_EQ(shown.Bitmap->Height, 4);
  EXPECT_EQ(shown.Repeat.RepeatY, 2);
  EXPECT_DOUBLE_EQ(shown.Repeat.PixelAspect, 1.0);
  for (int32_t x = 0; x < 3; ++x) {
    EXPECT_EQ(shown.Bitmap->GetPixel(x, 0), shown.Bitmap->GetPixel(x, 1));
  }
  // Another entry the engine offers, at the native size: pixels stay twice as wide.
  const TQoPicture native = QoPictureOf(engine, QoAspectIndexByLabel("2:1"), -1, false);
  EXPECT_EQ(native.Bitmap->Width, 3);
  EXPECT_EQ(native.Bitmap->Height, 2);
  EXPECT_DOUBLE_EQ(native.Repeat.PixelAspect, 2.0);
  // Screen 1 is the inverted one.
  const TQoPicture second = QoPictureOf(engine, -1, 1, false);
  EXPECT_EQ(second.Bitmap->GetPixel(0, 0), 3u);
  EXPECT_EQ(NotOfferedMessage([&] { QoPictureOf(engine, -1, 2, true); }),
            "frame 2 is out of range; the picture has 2 frames");
  const TQoCandidates still = Open('P');
  EXPECT_EQ(NotOfferedMessage([&] { QoPictureOf(still.Engine(0), -1, 0, true); }),
            "frame 0 is out of range; the picture has 0 frames");
}

// Mode 1 with the warm variant makes every entry 0xFF0000, so pixel (0, 0) shows opaque red.
// Asking for grey makes all three channels equal.
TEST_F(DecodeFixture, TheShownPictureIsGreyOnlyWhenAsked) {
  const TQoCandidates candidates = Open('P');
  TQoSourceEngine& engine = candidates.Engine(0);
  QoSelectCalcMode(engine, 1, TQoCalcSpelling::Name);  // every entry pure red
  const std::unique_ptr<TQoBitmap> decoded = engine.Decode();
  EXPECT_EQ(QoShownPicture(*decoded, false)->At(0, 0), 0xFFFF0000u);
  const uint32_t grey = QoShownPicture(*decoded, true)->At(0, 0);
  EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF);
  EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF);
  EXPECT_NE(grey, 0xFFFF0000u);
}

// The file holds the JASC-PAL header, version line and entry count, then one "r g b" line per
// entry, each line ending in CRLF.
TEST_F(DecodeFixture, PaletteFilesFollowTheChoices) {
  const TQoCandidates candidates = Open('P');
  TQoSourceEngine& engine = candidates.Engine(0);
  QoSelectPaletteType(engine, QoPaletteTypeLabel(ptBW));
  EXPECT_EQ(QoPaletteFileOf(engine),
            "JASC-PAL\r\n0100\r\n4\r\n0 0 0\r\n85 85 85\r\n170 170 "
            "170\r\n255 255 255\r\n");
}

// Kind 'C' animates one picture, enlarged to height 4, through three frames of cycling over
// entries 1 to 3. Kind 'S' gives its two screens as two pictures without enlarging. A still
// picture raises EQoError with the reason.
TEST_F(DecodeFixture, AnimationsCycleOrAlternateScreensOrRefuse) {
  const TQoCandidates cycling = Open('C');
  const TQoAnimation cycle = QoAnimationOf(cycling.Engine(0), -1, true);
  ASSERT_EQ(cycle.Pictures.size(), 1u);
  EXPECT_EQ(cycle.Pictures[0]->Height, 4);  // enlarged for 1:2 pixels
  EXPECT_EQ(cycle.Frames.size(), 3u);       // range 1-3 back after three steps

  const TQoCandidates screens = Open('S');
  const TQoAnimation flicker = QoAnimationOf(screens.Engine(0), -1, false);
  ASSERT_EQ(flicker.Pictures.size(), 2u);
  EXPECT_EQ(flicker.Pictures[0]->Height, 2);
  EXPECT_EQ(flicker.Pictures[1]->GetPixel(0, 0), 3u);

  const TQoCandidates still = Open('P');
  try {
    QoAnimationOf(still.Engine(0), -1, true);
    ADD_FAILURE() << "a still picture was animated";
  } catch (const EQoError& e) {
    EXPECT_STREQ(e.what(),
                 "nothing to animate: the picture has no colour cycling and is not made of two "
                 "screens");
  }
}
