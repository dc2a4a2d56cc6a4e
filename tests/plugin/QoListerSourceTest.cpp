#include "plugin/QoListerSource.h"

#include <gtest/gtest.h>

#include <random>

#include "decode/QoThumbnail.h"
#include "support/QoTestFiles.h"

namespace {

constexpr int kShowDarkModeFlag = 128;  // another show flag the host may set with it

// Bytes of a ZX Spectrum screen's size with no picture in them: pixels at random, black
// on white in every cell. Every class told by that size claims them, and every claim
// fails the likeness test.
std::vector<uint8_t> ScreenSizedNoise() {
  std::mt19937 generator(6912);
  std::vector<uint8_t> bytes(6912, 0x38);
  for (std::size_t i = 0; i < 6144; ++i) bytes[i] = static_cast<uint8_t>(generator());
  return bytes;
}

// A ZX Spectrum screen of broad bands: ink above, paper below, in cells of eight colours.
std::vector<uint8_t> BandedScreen() {
  std::vector<uint8_t> bytes(6912);
  for (std::size_t i = 0; i < 6144; ++i) bytes[i] = i < 3072 ? 0xFF : 0x00;
  for (std::size_t cell = 0; cell < 768; ++cell) {
    bytes[6144 + cell] = static_cast<uint8_t>(((cell % 32) / 4) << 3 | (cell / 96));
  }
  return bytes;
}

std::vector<std::string> ClassesOf(const TQoSourceEngineList& list) {
  std::vector<std::string> classes;
  for (const auto& engine : list) classes.push_back(engine->EngineClass);
  return classes;
}

}  // namespace

TEST(QoListerSourceTest, OnlyTheForceShowFlagBringsBackClaimsThatAreNoPictures) {
  TQoTempFolder folder;
  const std::string path = folder.Write("x.dat", ScreenSizedNoise());
  EXPECT_EQ(nullptr, QoListerSource(path, 0));
  EXPECT_EQ(nullptr, QoListerSource(path, kShowDarkModeFlag));

  const auto forced = QoListerSource(path, kShowForceShow | kShowDarkModeFlag);
  ASSERT_NE(nullptr, forced);
  for (const auto& engine : *forced->Engines) {
    EXPECT_FALSE(engine->DropReason.empty()) << engine->EngineClass << " was offered unforced";
  }
  // The host asks for thumbnails of whole folders: they never take such claims.
  EXPECT_EQ(nullptr, QoMakeThumbnail(path, 96, 96));
}

TEST(QoListerSourceTest, ForcingKeepsAPicturesOwnEnginesFirst) {
  TQoTempFolder folder;
  const std::string path = folder.Write("bands.scr", BandedScreen());
  const auto shown = QoListerSource(path, 0);
  const auto forced = QoListerSource(path, kShowForceShow);
  ASSERT_NE(nullptr, shown);
  ASSERT_NE(nullptr, forced);
  const std::vector<std::string> offered = ClassesOf(*shown->Engines);
  std::vector<std::string> all = ClassesOf(*forced->Engines);
  ASSERT_EQ(offered.size() + static_cast<std::size_t>(shown->Engines->SetAside.Count()),
            all.size());
  all.resize(offered.size());
  EXPECT_EQ(offered, all);
  EXPECT_EQ("TQoZxSpectrumColorEngine", offered.front());
}
