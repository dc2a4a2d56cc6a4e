#include <gtest/gtest.h>

#include <filesystem>

#include "export/QoAnimatedGif.h"
#include "export/QoExport.h"
#include "export/QoPaletteCycle.h"
#include "support/QoTestGif.h"

namespace fs = std::filesystem;

TEST(QoPaletteCycleTest, RangesRotateByDirectionAndDelay) {
  TQoPalette256 palette;
  for (uint32_t c : {0x000000u, 0x111111u, 0xAAAAAAu, 0xBBBBBBu, 0xCCCCCCu, 0xDDDDDDu}) {
    palette.Add(c);
  }
  TQoBitmap8 bmp(6, 1, &palette);
  for (int x = 0; x < 6; ++x) bmp.SetPixel(x, 0, static_cast<uint32_t>(x));
  TQoCycleRanges ranges;
  ranges.Count = 1;
  ranges.Items[0] = TQoCycleRange{2, 5, 1, 0, 7};  // delay 0 plays as 1
  TQoPaletteCycleBitmap32 reverse(bmp, ranges);
  EXPECT_EQ(1, reverse.Ranges().Items[0].Delay);
  EXPECT_EQ(0, reverse.Ranges().Items[0].Counter);
  ASSERT_TRUE(reverse.Step());
  EXPECT_EQ(0xFFBBBBBBu, reverse.At(2, 0));
  EXPECT_EQ(0xFFAAAAAAu, reverse.At(5, 0));
  EXPECT_EQ(0xFF111111u, reverse.At(1, 0));

  ranges.Items[0] = TQoCycleRange{2, 5, 0, 3, 0};
  TQoPaletteCycleBitmap32 forward(bmp, ranges);
  EXPECT_FALSE(forward.Step());
  EXPECT_FALSE(forward.Step());
  ASSERT_TRUE(forward.Step());  // every third tick
  EXPECT_EQ(0xFFDDDDDDu, forward.At(2, 0));
  EXPECT_EQ(0xFFAAAAAAu, forward.At(3, 0));
  EXPECT_EQ(0xFFCCCCCCu, forward.At(5, 0));

  // Overlapping ranges turn one after the other within a step.
  ranges.Count = 2;
  ranges.Items[0] = TQoCycleRange{1, 3, 0, 1, 0};
  ranges.Items[1] = TQoCycleRange{2, 4, 0, 1, 0};
  TQoPaletteCycleBitmap32 both(bmp, ranges);
  ASSERT_TRUE(both.Step());
  // Entries 1..3 (11, AA, BB) become (BB, 11, AA); then 2..4 (11, AA, CC) become (CC, 11, AA).
  EXPECT_EQ(0xFFBBBBBBu, both.Colors()[1]);
  EXPECT_EQ(0xFFCCCCCCu, both.Colors()[2]);
  EXPECT_EQ(0xFF111111u, both.Colors()[3]);
  EXPECT_EQ(0xFFAAAAAAu, both.Colors()[4]);
  EXPECT_EQ(30, QoCycleTick(500));
}

// Two ranges at their own delays: range 0-1 moves every 3 ticks (back after 6), range 2-3
// every 2 (back after 4), so the whole cycle lasts 12 ticks, 1/5 s, with a new frame at
// each tick where either moves.
TEST(QoAnimatedGifTest, ColourCyclingCoversOnePeriodOfAllRanges) {
  TQoPalette256 palette;
  for (uint32_t c : {0x110000u, 0x220000u, 0x003300u, 0x004400u}) palette.Add(c);
  auto picture = std::make_unique<TQoBitmap4>(4, 1, &palette);
  for (int x = 0; x < 4; ++x) picture->SetPixel(x, 0, static_cast<uint32_t>(x));
  TQoCycleRanges ranges;
  ranges.Count = 2;
  ranges.Items[0] = {.Low = 0, .High = 1, .Reverse = 0, .Delay = 3};
  ranges.Items[1] = {.Low = 2, .High = 3, .Reverse = 1, .Delay = 2};
  const TQoAnimation animation = QoCycleAnimation(std::move(picture), ranges);
  EXPECT_FALSE(animation.Truncated);
  const fs::path path = fs::temp_directory_path() / "orvalon-cycle-test.gif";
  QoWriteFile(path.string(), QoEncodeAnimatedGif(animation));
  const TQoGifFrames gif = QoReadGif(path.string());
  fs::remove(path);
  // Changes at ticks 2, 3, 4, 6, 8, 9, 10; the delays are the rounded times between.
  ASSERT_EQ(gif.Count, 8);
  EXPECT_EQ(gif.Delays, (std::vector<int>{3, 2, 2, 3, 3, 2, 2, 3}));
  EXPECT_TRUE(gif.Loops);
  using C = std::vector<uint32_t>;
  EXPECT_EQ(gif.Colors[0], (C{0x110000, 0x220000, 0x003300, 0x004400}));
  EXPECT_EQ(gif.Colors[1], (C{0x110000, 0x220000, 0x004400, 0x003300}));  // tick 2
  EXPECT_EQ(gif.Colors[2], (C{0x220000, 0x110000, 0x004400, 0x003300}));  // tick 3
  EXPECT_EQ(gif.Colors[3], (C{0x220000, 0x110000, 0x003300, 0x004400}));  // tick 4
  EXPECT_EQ(gif.Colors[7], (C{0x220000, 0x110000, 0x004400, 0x003300}));  // tick 10

  // A range that moves every tick for ever is cut at the frame cap.
  TQoCycleRanges fast;
  fast.Count = 2;
  fast.Items[0] = {.Low = 0, .High = 250, .Reverse = 0, .Delay = 1};
  fast.Items[1] = {.Low = 0, .High = 1, .Reverse = 0, .Delay = 7};
  auto big = std::make_unique<TQoBitmap8>(2, 2, &palette);
  const TQoAnimation cut = QoCycleAnimation(std::move(big), fast);
  EXPECT_TRUE(cut.Truncated);
  EXPECT_EQ(static_cast<int>(cut.Frames.size()), kQoMaxAnimationFrames);
}
