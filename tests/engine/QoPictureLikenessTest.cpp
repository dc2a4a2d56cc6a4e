#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/QoLoadSource.h"
#include "engine/QoPictureLikeness.h"
#include "support/QoSamples.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes RandomBytes(std::size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes bytes(n);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

// A 16-colour picture: a sky of two bands, a sun and hills, with a dithered band.
std::unique_ptr<TQoBitmap> Landscape(int w, int h) {
  TQoPalette256 palette;
  for (int i = 0; i < 16; ++i) palette.Add(static_cast<uint8_t>(i * 16), 0, 255 - i * 16);
  auto bmp = QoCreateBitmapFor(w, h, &palette);
  std::vector<uint32_t> row(static_cast<std::size_t>(w));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t v = y < h / 3 ? 1 : 2;
      if (y >= h / 3 && y < h / 3 + 8) v = (x + y) % 2 ? 1 : 2;  // dithered horizon
      const int dx = x - w / 4, dy = y - h / 5;
      if (dx * dx + dy * dy < 20 * 20) v = 7;
      if (y > h / 2 + (x % 64 < 32 ? x % 32 : 32 - x % 32)) v = 9;
      row[static_cast<std::size_t>(x)] = v;
    }
    bmp->SetRow(y, row.data(), w);
  }
  return bmp;
}

// Random pixels of n colours, optionally in 8 x 8 cells of two random colours each, as
// code shown through an attribute screen looks.
std::unique_ptr<TQoBitmap> Noise(int w, int h, int colors, bool cells, uint32_t seed) {
  TQoPalette256 palette;
  for (int i = 0; i < colors; ++i) palette.Add(static_cast<uint8_t>(i * 255 / colors), 128, 0);
  auto bmp = QoCreateBitmapFor(w, h, &palette);
  std::mt19937 rng(seed);
  std::vector<uint32_t> cellColors(static_cast<std::size_t>((w / 8) * (h / 8) * 2));
  for (uint32_t& c : cellColors) c = rng() % static_cast<uint32_t>(colors);
  std::vector<uint32_t> row(static_cast<std::size_t>(w));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t cell = static_cast<std::size_t>((y / 8) * (w / 8) + x / 8) * 2;
      row[static_cast<std::size_t>(x)] =
          cells ? cellColors[cell + (rng() & 1)] : rng() % static_cast<uint32_t>(colors);
    }
    bmp->SetRow(y, row.data(), w);
  }
  return bmp;
}

TEST(PictureLikeness, CoherentPicturesPassAndNoiseOfAnyKindFails) {
  const int threshold = QoLikenessThreshold(false);
  EXPECT_GE(QoMeasureLikeness(*Landscape(256, 192)).Score, 60);
  EXPECT_GE(QoMeasureLikeness(*Landscape(640, 400)).Score, 60);  // sampled in bands
  EXPECT_LT(QoMeasureLikeness(*Noise(256, 192, 2, false, 1)).Score, threshold / 2);
  EXPECT_LT(QoMeasureLikeness(*Noise(320, 200, 16, false, 2)).Score, threshold / 2);
  // Two colours a cell agree half the time inside the cell, but not from cell to cell.
  EXPECT_LT(QoMeasureLikeness(*Noise(256, 192, 16, true, 3)).Score, threshold);
  // A picture of one colour, or too small to have neighbours, says nothing.
  TQoPalette256 palette;
  palette.Add(0, 0, 0);
  palette.Add(255, 255, 255);
  EXPECT_EQ(QoMeasureLikeness(*QoCreateBitmapFor(256, 192, &palette)).Score, 0);
  EXPECT_EQ(QoMeasureLikeness(*QoCreateBitmapFor(1, 192, &palette)).Score, 0);
}

TEST(PictureLikeness, BlocksAreMeasuredOnTheirGrid) {
  // Noise drawn in 8 x 8 blocks is still noise; a landscape drawn in blocks still a picture.
  const auto blown = [](const TQoBitmap& small) {
    auto big = QoCreateBitmapFor(small.Width * 8, small.Height * 8, small.Palette.get());
    for (int y = 0; y < big->Height; ++y) {
      for (int x = 0; x < big->Width; ++x) big->SetPixel(x, y, small.GetPixel(x / 8, y / 8));
    }
    return big;
  };
  TQoLikeness noise = QoMeasureLikeness(*blown(*Noise(32, 24, 16, false, 4)));
  EXPECT_EQ(noise.BlockWidth, 8);
  EXPECT_LT(noise.Score, QoLikenessThreshold(true));
  EXPECT_GE(QoMeasureLikeness(*blown(*Landscape(64, 48))).Score, 40);
}

// An engine told by size that shows the file as a 1-bit 256 x 192 screen, with the
// flags the test sets. Class A flips one pixel in twelve on the way, as a decoding that is
// a little off does; class B shows the file as it is.
uint8_t gFlags[2] = {};
template <int N>
class TScreenEngine : public TQoSourceEngine {
 public:
  static constexpr const char* ClassName = N == 0 ? "TScreenA" : "TScreenB";
  explicit TScreenEngine(TQoLoadSource& s) : TQoSourceEngine(s, ClassName) {
    Width = 256;
    Height = 192;
  }
  static uint8_t Detect(TQoLoadSource& s) { return s.Size == 6144 ? gFlags[N] : 0; }
  std::unique_ptr<TQoBitmap> Decode() override {
    SetMonoPalette(false);
    auto bmp = QoCreateBitmapFor(Width, Height, Palette.get());
    const TQoByteView data = Bytes();
    std::mt19937 flips(9);
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) {
        uint32_t bit = (data.U8(static_cast<std::size_t>(y * 32 + x / 8)) >> (7 - x % 8)) & 1;
        if (N == 0 && flips() % 12 == 0) bit ^= 1;
        bmp->SetPixel(x, y, bit);
      }
    }
    return bmp;
  }
};

TQoEngineRegistry ScreenRegistry() {
  TQoEngineRegistry registry;
  registry.RegisterEngine(QoEngineClassOf<TScreenEngine<0>>());
  registry.RegisterEngine(QoEngineClassOf<TScreenEngine<1>>());
  return registry;
}

// A 1-bit 256 x 192 screen of a sun over hills.
Bytes HillsScreen() {
  Bytes bytes(6144);
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      const int dx = x - 64, dy = y - 40;
      const bool ink =
          dx * dx + dy * dy < 24 * 24 || y > 110 + (x % 80 < 40 ? x % 40 : 40 - x % 40);
      if (ink)
        bytes[static_cast<std::size_t>(y * 32 + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  return bytes;
}

std::vector<std::string> Classes(const TQoSourceEngineList& list) {
  std::vector<std::string> names;
  for (const auto& e : list) names.push_back(e->EngineClass);
  return names;
}

TEST(JudgeCandidates, SetsAsideNoiseForcesItBackAndLeavesSignaturesAlone) {
  const TQoEngineRegistry registry = ScreenRegistry();
  const Bytes noise = RandomBytes(6144, 5);
  gFlags[0] = kQoDetectSize;
  gFlags[1] = kQoDetectSize;
  TQoMemoryLoadSource source("x.dat", noise.data(), 6144, false);
  auto list = DetectEngines(source, registry);
  EXPECT_EQ(list->Count(), 0);
  ASSERT_EQ(list->SetAside.Count(), 2);
  EXPECT_NE(list->SetAside.Get(0)->DropReason.find("looks like noise"), std::string::npos);

  auto forced = DetectEngines(source, registry, {.Force = true});
  ASSERT_EQ(forced->Count(), 2);
  EXPECT_FALSE(forced->GetEngine(0)->DropReason.empty());

  // A file told by a signature is not measured at all.
  gFlags[1] = kQoDetectSignature | kQoDetectSize;
  auto signed_ = DetectEngines(source, registry);
  EXPECT_EQ(Classes(*signed_), (std::vector<std::string>{"TScreenB", "TScreenA"}));
  EXPECT_EQ(signed_->GetEngine(1)->Likeness, -1);

  // Without judging (a screen inside a container) nothing is measured either.
  gFlags[1] = kQoDetectSize;
  EXPECT_EQ(DetectEngines(source, registry, {.Judge = false})->Count(), 2);
}

TEST(JudgeCandidates, OrdersEqualRatingsByScoreAndStopsOnceOneIsOffered) {
  const TQoEngineRegistry registry = ScreenRegistry();
  Bytes bytes = HillsScreen();
  gFlags[0] = kQoDetectSize;
  gFlags[1] = kQoDetectSize;
  TQoMemoryLoadSource hills("x", bytes.data(), 6144, false);
  auto list = DetectEngines(hills, registry);
  ASSERT_EQ(list->Count(), 2);
  // B, registered second, shows the cleaner picture by a clear margin and goes first.
  EXPECT_EQ(list->GetEngine(0)->EngineClass, "TScreenB");
  EXPECT_GE(list->GetEngine(0)->Likeness, list->GetEngine(1)->Likeness + 10);

  // A's own name rates it higher: once it passes, B is not decoded.
  gFlags[0] = kQoDetectSize | kQoDetectExtension;
  auto named = DetectEngines(hills, registry);
  ASSERT_EQ(named->Count(), 2);
  EXPECT_EQ(named->GetEngine(0)->EngineClass, "TScreenA");
  EXPECT_GE(named->GetEngine(0)->Likeness, 0);
  EXPECT_EQ(named->GetEngine(1)->Likeness, -1);

  // A generic name is no format's own: A ranks with B by size again, and loses.
  TQoMemoryLoadSource generic("x.bin", bytes.data(), 6144, false);
  auto demoted = DetectEngines(generic, registry);
  ASSERT_EQ(demoted->Count(), 2);
  EXPECT_EQ(demoted->GetEngine(0)->EngineClass, "TScreenB");
  EXPECT_EQ(demoted->GetEngine(1)->DetectFlags, kQoDetectSize);
}

// Non-pictures as every Debian machine has them (executables, compressed files, texts,
// random bytes) cut to every length some format takes by size alone: nine in ten must be
// declined. The lengths are found by asking the registry, so new formats are covered.
TEST(JudgeCandidates, DeclinesNonPicturesOfScreenSizes) {
  const TQoEngineRegistry& registry = QoDefaultRegistry();
  const Bytes probe = RandomBytes(100000, 6);
  std::vector<std::size_t> sizes;
  for (std::size_t n = 256; n <= 100000; ++n) {
    TQoMemoryLoadSource source("file", probe.data(), static_cast<int32_t>(n), false);
    for (const TQoEngineClass& c : registry.Classes()) {
      uint8_t flags = 0;
      try {
        flags = c.Detect(source);
      } catch (...) {
      }
      if ((flags & kQoDetectSize) && !(flags & kQoDetectSignature)) {
        sizes.push_back(n);
        break;
      }
    }
  }
  ASSERT_GT(sizes.size(), 20u);
  std::vector<Bytes> sources;
  for (const char* path : {"/bin/bash", "/usr/bin/cmake", "/usr/share/common-licenses/GPL-3",
                           "/usr/share/common-licenses/Apache-2.0"}) {
    std::ifstream in(path, std::ios::binary);
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!data.empty()) sources.push_back(std::move(data));
  }
  for (const auto& entry : std::filesystem::directory_iterator("/usr/share/doc")) {
    std::ifstream in(entry.path() / "changelog.Debian.gz", std::ios::binary);
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() > 20000) {
      sources.push_back(std::move(data));
      break;
    }
  }
  sources.push_back(RandomBytes(300000, 7));
  int files = 0, taken = 0;
  std::string takenNames;
  for (const Bytes& data : sources) {
    for (std::size_t n : sizes) {
      if (data.size() < n) continue;
      // From the middle of an executable, where its code is.
      const std::size_t at = data.size() > 2 * n ? (data.size() - n) / 2 : 0;
      TQoMemoryLoadSource source("file.bin", data.data() + at, static_cast<int32_t>(n), false);
      auto list = DetectEngines(source, registry);
      ++files;
      if (list->Count() > 0) {
        ++taken;
        takenNames += " " + std::to_string(n) + ":" + list->GetEngine(0)->EngineClass;
      }
    }
  }
  ASSERT_GT(files, 50);
  EXPECT_LE(taken * 10, files) << taken << " of " << files << " taken:" << takenNames;
}

TEST(JudgeCandidates, DeclinesTheRealNonPicturesOfTheSamples) {
  QO_REQUIRE_SAMPLES();
  int files = 0, taken = 0;
  std::string takenNames;
  for (const TQoSample& sample : QoSamples()) {
    if (sample.Format.rfind("nonpic-", 0) != 0) continue;
    TQoLoadSourceEx source(sample.Path);
    ++files;
    if (source.Engines && source.Engines->Count() > 0) {
      ++taken;
      takenNames += " " + sample.File;
    }
  }
  ASSERT_GT(files, 0);
  EXPECT_LE(taken * 10, files) << taken << " of " << files << " taken:" << takenNames;
}

TEST(JudgeCandidates, DeclinesFourMebibytesOfRandomBytesQuickly) {
  const Bytes noise = RandomBytes(4 * 1024 * 1024 - 1, 8);
  for (const char* name : {"noise", "noise.scr", "noise.bin", "noise.pi1"}) {
    TQoMemoryLoadSource source(name, noise.data(), static_cast<int32_t>(noise.size()), false);
    auto list = DetectWithUnwrap(source, QoDefaultRegistry());
    int measured = 0;
    for (const auto& e : *list) measured += e->Likeness >= 0;
    for (const auto& e : list->SetAside) measured += e->Likeness >= 0;
    EXPECT_EQ(list->Count(), 0) << name;
    EXPECT_LE(measured, 32) << name;
  }
}

}  // namespace
