#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platforms/BBCMicro/QoOpenPlatformBBCMicro.h"
#include "support/QoEngineChecks.h"
#include "support/QoSamples.h"

namespace {

using TBytes = std::vector<uint8_t>;

TQoEngineRegistry Registry() {
  TQoEngineRegistry registry;
  RegisterBBCMicroEngines(registry);
  return registry;
}

std::unique_ptr<TQoDetected> Detect(const std::string& name, TBytes bytes) {
  return QoDetectIn(Registry(), name, std::move(bytes));
}

uint8_t Reversed(uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r = uint8_t(r | ((b >> i) & 1) << (7 - i));
  return r;
}

// The LdPic stream: numbers least significant bit first, each byte stored bit-reversed.
struct TLdPicWriter {
  TBytes Bytes;
  std::size_t Bit = 0;
  void Put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i, ++Bit) {
      if (Bit % 8 == 0) Bytes.push_back(0);
      Bytes.back() = uint8_t(Bytes.back() | ((value >> i) & 1) << (Bit % 8));
    }
  }
  TBytes File(uint8_t mode, uint8_t step, const uint8_t colors[16]) const {
    TBytes header = {8, mode, 0, 0, 0, 0, 0, 0, 0, 0, step, 8};
    for (int i = 0; i < 8; ++i) header[9 - i] = uint8_t(colors[2 * i] << 4 | colors[2 * i + 1]);
    TBytes file;
    for (uint8_t b : header) file.push_back(Reversed(b));
    for (uint8_t b : Bytes) file.push_back(Reversed(b));
    return file;
  }
};

// Pixel values packed into a byte as the video ULA reads them back (QoBBCPixel).
uint8_t Packed(const std::vector<uint32_t>& values, int bits) {
  uint32_t byte = 0;
  for (int p = 0; p < 8 / bits; ++p) {
    const uint32_t v = values[static_cast<std::size_t>(p)];
    for (int b = 0; b < bits; ++b) {
      // Bit b of the value (from the top) sits at 7 - p, then every 8 / bits further down.
      if (v >> (bits - 1 - b) & 1u) byte |= 1u << (7 - p - b * (8 / bits));
    }
  }
  return static_cast<uint8_t>(byte);
}

// A 20 KB screen of rings and slanted bands in a mode's packing: shapes whose edges fall
// anywhere, as a picture's do.
TBytes RingsScreen(int bits) {
  const int perByte = 8 / bits, colors = 1 << (bits == 4 ? 3 : bits);
  TBytes screen(20480);
  for (int y = 0; y < 256; ++y) {
    for (int column = 0; column < 80; ++column) {
      std::vector<uint32_t> values;
      for (int p = 0; p < perByte; ++p) {
        const int x = (column * perByte + p) * bits;  // in mode 0 pixels
        const int ring = static_cast<int>(std::hypot(x - 300, (y - 128) * 2.5) / 23);
        values.push_back(static_cast<uint32_t>((ring + (x + y) / 97) % colors));
      }
      screen[static_cast<std::size_t>((y / 8) * 640 + column * 8 + y % 8)] = Packed(values, bits);
    }
  }
  return screen;
}

TEST(QoBBCMicroTest, RegistersInOrder) {
  EXPECT_EQ(QoClassNames(Registry()),
            (std::vector<std::string>{
                "TQoBBCMicro0Engine", "TQoBBCMicro1Engine", "TQoBBCMicro2Engine",
                "TQoBBCMicro2NulaEngine", "TQoBBCMicro4Engine", "TQoBBCMicro5Engine",
                "TQoBBCMicro8Engine", "TQoBBCMicro7Engine", "TQoBBCMicroLdPicEngine"}));
}

TEST(QoBBCMicroTest, CellLayoutPackingsAndPalettes) {
  // A few bytes set on a mode 0 picture (a blank screen is no picture to detection).
  TBytes screen = RingsScreen(1);
  screen[0] = 0x88;    // row 0, column 0, line 0
  screen[9] = 0xAA;    // column 1, line 1
  screen[640] = 0x80;  // character row 1, line 0: y = 8
  // The extension picks the mode among screens of one size; without one mode 0 wins.
  EXPECT_EQ(Detect("p.dat", screen)->First()->EngineClass, "TQoBBCMicro0Engine");
  auto d = Detect("p.bb1", screen);
  TQoSourceEngine& one = *d->First();
  EXPECT_EQ(one.EngineClass, "TQoBBCMicro1Engine");
  EXPECT_EQ(one.GetDisplayName(), "BBC Micro 320x256x2 Mode 1 image");
  EXPECT_EQ(one.AspectIndex, 31);
  auto bmp = one.Decode();
  EXPECT_EQ(bmp->GetPixel(0, 0), 3u);
  EXPECT_EQ(bmp->GetPixel(1, 0), 0u);
  EXPECT_EQ(bmp->GetPixel(4, 1), 3u);  // 0xAA: bits 7 and 3 of pixel 0
  EXPECT_EQ(bmp->GetPixel(0, 8), 2u);
  EXPECT_EQ(one.Palette->GetRGBQuad(2), 0xFFFF00u);  // black, red, yellow, white
  auto two = Detect("p.bb2", screen)->First()->Decode();
  EXPECT_EQ(two->GetPixel(2, 1), 7u);
  EXPECT_EQ(two->GetPixel(3, 1), 0u);
  auto zero = Detect("p.bb0", screen);
  EXPECT_EQ(zero->First()->Width, 640);
  EXPECT_EQ(zero->First()->AspectIndex, 12);

  // The logical palette in front of a mode 1 screen; a colour number above 7 declines.
  TBytes withPalette = {0, 4, 6, 7};
  withPalette.insert(withPalette.end(), screen.begin(), screen.end());
  auto p = Detect("p.bb1", withPalette);
  p->First()->Decode();
  EXPECT_EQ(p->First()->Palette->GetRGBQuad(1), 0x0000FFu);
  EXPECT_EQ(p->First()->Palette->GetRGBQuad(2), 0x00FFFFu);
  withPalette[2] = 8;
  EXPECT_EQ(Detect("p.bb1", withPalette)->Engines->Count(), 0);

  // Mode 8: four bits a pixel in 40 columns of a 10 KB screen.
  TBytes small(screen.begin(), screen.begin() + 10240);
  small[8] = 0xFF;
  auto eight = Detect("p.bb8", small);
  EXPECT_EQ(eight->First()->Width, 80);
  EXPECT_EQ(eight->First()->Decode()->GetPixel(2, 0), 7u);
}

// A 20 KB dump carries no mode: the three engines all take it, the mode whose packing the
// data favours first; a telling extension still decides, and a blank screen favours none.
TEST(QoBBCMicroTest, TwentyKilobyteDumpsPutTheModeTheirDataFavoursFirst) {
  const std::vector<std::string> engines = {"TQoBBCMicro0Engine", "TQoBBCMicro1Engine",
                                            "TQoBBCMicro2Engine"};
  for (const int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    const int bits = 1 << mode;
    const TBytes screen = RingsScreen(bits);
    EXPECT_EQ(bits, QoBBCFavouredBits(TQoByteView(screen.data(), screen.size()), 80));
    auto d = Detect("p.bin", screen);
    ASSERT_EQ(3, d->Engines->Count());
    for (int i = 0; i < 3; ++i) {
      const TQoSourceEngine& engine = *d->Engines->GetEngine(i);
      // The favoured mode above a bare size, yet below a name or a signature.
      EXPECT_EQ(i == 0 ? kQoDetectSize | kQoDetectInnerExtension : kQoDetectSize,
                engine.DetectFlags);
      EXPECT_EQ(i == 0, engine.EngineClass == engines[static_cast<std::size_t>(mode)]);
    }
    auto named = Detect("p.bb0", screen);
    EXPECT_EQ("TQoBBCMicro0Engine", named->First()->EngineClass);
    EXPECT_EQ(kQoDetectSize | kQoDetectExtension, named->First()->DetectFlags);
  }
  const TBytes blank(20480, 0);
  EXPECT_EQ(0, QoBBCFavouredBits(TQoByteView(blank.data(), blank.size()), 80));
}

// A headerless file of whole character rows is a screen saved partly: taken by every mode
// whose rows it fills (the picture measure orders them), decoded from the top of a full
// 256-line screen, the rest colour 0. A size that is a whole screen of a mode stays that
// mode's alone.
TEST(QoBBCMicroTest, WholeRowsAreScreensSavedPartly) {
  const TQoEngineRegistry registry = Registry();
  const auto claims = [&registry](const std::string& name, std::size_t size) {
    const TBytes bytes(size, 0x55);
    TQoMemoryLoadSource source(name, bytes.data(), static_cast<int32_t>(size), false);
    std::vector<std::string> classes;
    for (const TQoEngineClass& c : registry.Classes()) {
      if (c.Detect(source) != 0) classes.push_back(c.Name);
    }
    return classes;
  };
  // 3840 bytes: 6 rows of 640 or 12 of 320; 320 bytes one row of modes 4 and 5.
  EXPECT_EQ(
      (std::vector<std::string>{"TQoBBCMicro0Engine", "TQoBBCMicro1Engine", "TQoBBCMicro2Engine",
                                "TQoBBCMicro4Engine", "TQoBBCMicro5Engine"}),
      claims("p.bin", 3840));
  EXPECT_EQ((std::vector<std::string>{"TQoBBCMicro4Engine", "TQoBBCMicro5Engine"}),
            claims("p.bin", 320));
  EXPECT_EQ(
      (std::vector<std::string>{"TQoBBCMicro4Engine", "TQoBBCMicro5Engine", "TQoBBCMicro8Engine"}),
      claims("p.bin", 10240));
  EXPECT_TRUE(claims("p.bin", 1792).empty());  // 256-byte rows of a 32-column screen
  EXPECT_TRUE(claims("p.bin", 3841).empty());

  const TBytes full = RingsScreen(2);
  const TBytes part(full.begin(), full.begin() + 6 * 640);
  auto d = Detect("p.bb1", part);
  TQoSourceEngine& one = *d->First();
  EXPECT_EQ("TQoBBCMicro1Engine", one.EngineClass);
  EXPECT_EQ(kQoDetectSize | kQoDetectExtension, one.DetectFlags);
  EXPECT_EQ(256, one.Height);
  const auto bmp = one.Decode();
  const auto whole = Detect("p.bb1", full)->First()->Decode();
  int differ = 0, lit = 0;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (y < 48) {
        differ += bmp->GetPixel(x, y) != whole->GetPixel(x, y);
      } else {
        lit += bmp->GetPixel(x, y) != 0;
      }
    }
  }
  EXPECT_EQ(0, differ);
  EXPECT_EQ(0, lit);
}

TEST(QoBBCMicroTest, NulaPictures) {
  TBytes file(64 + 160 * 256 / 2, 0);
  file[0] = 1, file[1] = 2, file[2] = 160, file[3] = 0;
  for (int i = 0; i < 16; ++i) {
    file[32 + 2 * i] = uint8_t(i << 4 | (i == 3 ? 0xF : 0));
    file[33 + 2 * i] = uint8_t(i == 3 ? 0x80 : 0);
  }
  file[64] = 0xAA;  // pixel 0: colour 15
  auto d = Detect("p.bbc", file);
  TQoSourceEngine& e = *d->First();
  EXPECT_EQ(e.DetectFlags, 11);
  EXPECT_EQ(e.GetDisplayName(), "BBC Micro 160x256x4 NuLA Mode 2 image");
  EXPECT_EQ(e.Decode()->GetPixel(0, 0), 15u);
  EXPECT_EQ(e.Palette->GetRGBQuad(3), 0xFF8800u);
  file[32 + 10] = 0x40;  // entry 5 claims index 4
  EXPECT_EQ(Detect("p.bbc", file)->Engines->Count(), 0);
}

TEST(QoBBCMicroTest, LdPicRunsFillColumnsAndTheStreamMustEndRight) {
  const uint8_t colors[16] = {0, 2, 4, 6, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  // Mode 4, two columns: 5120 bytes each, down column 1 first, then column 0.
  TLdPicWriter w;
  for (int column = 1; column >= 0; --column) {
    for (int left = 5120; left > 0; left -= 255) {
      w.Put(1, 1);
      w.Put(uint32_t(left < 255 ? left : 255), 8);
      w.Put(column ? 0x80 : 0x01, 8);
    }
  }
  const TBytes file = w.File(4, 2, colors);
  auto d = Detect("p.bbg", file);
  ASSERT_EQ(d->Engines->Count(), 1);
  TQoSourceEngine& e = *d->First();
  EXPECT_EQ(e.GetDisplayName(), "BBC Micro 320x256x1 LdPic Mode 4 image");
  auto bmp = e.Decode();
  EXPECT_EQ(e.Palette->GetRGBQuad(1), 0x00FF00u);  // the header's second colour
  // Byte 0 (the even bytes' column) holds 0x01, byte 1 (line 1 of the same cell) 0x80.
  EXPECT_EQ(bmp->GetPixel(7, 0), 1u);
  EXPECT_EQ(bmp->GetPixel(0, 1), 1u);
  EXPECT_EQ(bmp->GetPixel(1, 1), 0u);
  EXPECT_EQ(Detect("p.dat", file)->First()->DetectFlags, 9);
  // A byte more than the stream needs is refused unless the name says LdPic.
  TBytes longer = file;
  longer.push_back(0);
  EXPECT_EQ(Detect("p.dat", longer)->Engines->Count(), 0);
  EXPECT_EQ(Detect("p.bbg", longer)->Engines->Count(), 1);
  // A stream cut in the middle of a line of the first column is refused.
  EXPECT_EQ(Detect("p.bbg", TBytes(file.begin(), file.begin() + 20))->Engines->Count(), 0);
}

TEST(QoBBCMicroTest, RealDumpsAreRecognisedAndDecode) {
  QO_REQUIRE_SAMPLES();
  const std::map<std::string, std::string> expectedEngine = {
      {"bbc-mode1-dump", "TQoBBCMicro1Engine"},    {"bbc-mode5", "TQoBBCMicro5Engine"},
      {"bbc-mode4-partial", "TQoBBCMicro4Engine"}, {"bbc-mode7", "TQoBBCMicro7Engine"},
      {"bbc-mode7-partial", "TQoBBCMicro7Engine"}, {"teletext-page", "TQoBBCMicro7Engine"}};
  // Pinned after checking each picture by eye.
  const std::map<std::string, std::string> pinned = {
      {"bbc/parallax1-mode1.bin", "42116c0d80b577ed"},
      {"bbc/parallax2-mode1.bin", "b1e91814f797de6d"},
      {"bbc/sentinel_senlscr.bin", "a19a89022bb297e0"},
      {"bbc/aviator_dashbd.bin", "69ab534b089ed3bb"},
      {"bbc/badapple_testcard.txt.bin", "9a15e0bdd2cac179"},
      {"bbc/badapple_blockparty.txt.bin", "a9779c25ff9c5d19"},
      {"bbc/elite_screen.bin", "1d74c9b097c2e0f9"},
      {"bbc/elite_dials_full.bin", "ba732e224e2f2d49"},
      {"bbc/teletext_c64.bin", "5c4504464a99c939"},
      {"bbc/teletext_mosaic.bin", "1522b5e173691f09"},
  };
  // A partial mode 4 dump reads about as well in modes 0 and 1: mode 4 need only be offered.
  const auto offered = [&](const TQoSample& sample, const std::string& engineClass,
                           const TQoDetected& d) {
    if (sample.Format != "bbc-mode4-partial") return false;
    TQoSourceEngine* engine = d.Find(engineClass);
    EXPECT_NE(nullptr, engine) << sample.File;
    if (engine) QoExpectPinnedHash(pinned, sample.File, *engine->Decode());
    return true;
  };
  EXPECT_EQ(9, QoCheckRealPictures(Registry(), expectedEngine, pinned, offered));
}

}  // namespace
