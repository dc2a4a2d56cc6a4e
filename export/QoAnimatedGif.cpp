/*
 * Turns indexed pictures into GIF animation frames and writes them with giflib. QoCycleAnimation
 * plays the palette cycling tick by tick and keeps one colour set per change, with every frame
 * showing the same single picture. QoScreenAnimation makes one frame per screen, each with that
 * screen's own palette. Both record in ColorCount how many table entries the pixels need.
 * QoEncodeAnimatedGif sizes every colour table from ColorCount, uses the first frame's colours as
 * the global table and writes each frame from the picture its Picture field names.
 */
#include "export/QoAnimatedGif.h"

#include <gif_lib.h>

#include <algorithm>
#include <numeric>
#include <string>

#include "base/QoErrors.h"
#include "export/QoGifFile.h"
#include "export/QoPaletteCycle.h"

namespace {

// Periods beyond this many ticks (over 46 hours) are not waited for: the frame cap ends
// the animation long before.
constexpr uint64_t kLongestPeriod = uint64_t{10000000};

// Entries beyond the palette, or all 256 when there is no palette, stay 0. The top byte of each
// entry is dropped, leaving 0x00RRGGBB.
std::array<uint32_t, 256> PaletteColors(const TQoBitmap& bmp) {
  std::array<uint32_t, 256> colors{};
  const int count = bmp.Palette ? std::min(bmp.Palette->GetCount(), 256) : 0;
  for (int i = 0; i < count; ++i) {
    colors[static_cast<std::size_t>(i)] = bmp.Palette->GetRGBQuad(i) & 0xFFFFFFu;
  }
  return colors;
}

// Entries the colour tables need: the palette, and any index a pixel uses beyond it.
int UsedColors(const TQoBitmap& bmp) {
  // A 16-entry palette whose pixels reach index 20 needs 21 entries. The scan stops once 256 is
  // reached, and the result is at least 2, the smallest GIF table.
  int used = bmp.Palette ? std::min(bmp.Palette->GetCount(), 256) : 0;
  for (int32_t y = 0; y < bmp.Height && used < 256; ++y) {
    for (int32_t x = 0; x < bmp.Width; ++x) {
      used = std::max(used, static_cast<int>(bmp.GetPixel(x, y) & 0xFF) + 1);
    }
  }
  return std::max(used, 2);
}

// Only pictures of 8 bits or fewer that have a palette, with a positive size no larger than
// kQoGifMaxSide each way, pass; others raise EQoError.
void CheckAnimatable(const TQoBitmap& bmp) {
  if (bmp.BitsPerPixel > 8 || !bmp.Palette) {
    throw EQoError("a true-colour picture cannot be written as an animated GIF");
  }
  if (bmp.Width <= 0 || bmp.Height <= 0 || bmp.Width > kQoGifMaxSide ||
      bmp.Height > kQoGifMaxSide) {
    throw EQoError("the picture is too large for GIF");
  }
}

// Ticks (1/60 s) since the start in GIF's hundredths, rounded.
int64_t Centiseconds(int64_t tick) {
  // Adding 30, half of 60, rounds to the nearest value: tick 1 gives 130/60 = 2 and tick 2 gives
  // 230/60 = 3.
  return (tick * 100 + 30) / 60;
}

// The ticks after which every range is back at its start: each range returns after its
// delay times its length; all together after the least common multiple; 0 when that is
// beyond kLongestPeriod.
uint64_t CyclePeriod(const TQoCycleRanges& ranges) {
  // A 16-entry range with delay 1 returns after 16 ticks, and a 4-entry range with delay 2 after
  // 8; together they return after lcm(16, 8) = 16. Ranges whose clamped low end is not below the
  // high end are skipped, and a delay below 1 counts as 1.
  uint64_t period = 1;
  for (int r = 0; r < std::clamp(ranges.Count, 0, 256); ++r) {
    const TQoCycleRange& range = ranges.Items[static_cast<std::size_t>(r)];
    const int low = std::clamp(static_cast<int>(range.Low), 0, 255);
    const int high = std::clamp(static_cast<int>(range.High), 0, 255);
    if (low >= high) continue;
    const uint64_t delay = std::max<int64_t>(range.Delay, 1);
    const uint64_t own = delay * static_cast<uint64_t>(high - low + 1);
    period = std::lcm(period, own);
    if (period > kLongestPeriod) return 0;
  }
  return period;
}

std::vector<GifColorType> ColorTable(const std::array<uint32_t, 256>& colors, int size) {
  std::vector<GifColorType> table(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i) {
    const uint32_t c = colors[static_cast<std::size_t>(i)];
    table[static_cast<std::size_t>(i)] =
        GifColorType{static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                     static_cast<GifByteType>(c)};
  }
  return table;
}

}  // namespace

// Clamps each end to 0..255 as CyclePeriod does, so any range found moving here is one that
// CyclePeriod counts.
bool QoHasMovingCycleRange(const TQoCycleRanges& ranges) {
  for (int r = 0; r < std::clamp(ranges.Count, 0, 256); ++r) {
    const TQoCycleRange& range = ranges.Items[static_cast<std::size_t>(r)];
    if (std::clamp(static_cast<int>(range.Low), 0, 255) <
        std::clamp(static_cast<int>(range.High), 0, 255))
      return true;
  }
  return false;
}

// Raises an internal error on a nil picture. Every frame refers to picture 0 and differs only in
// its colours.
TQoAnimation QoCycleAnimation(std::unique_ptr<TQoBitmap> picture, const TQoCycleRanges& ranges) {
  if (!picture) qo::RaiseInternalError();
  CheckAnimatable(*picture);
  if (!QoHasMovingCycleRange(ranges)) throw EQoError("the picture has no colour cycling");
  TQoAnimation animation;
  animation.ColorCount = UsedColors(*picture);
  // The viewer's own cycle step, run on a one-pixel copy: only its colours matter here.
  TQoPaletteCycleBitmap32 cycle(*picture->CreateEmpty(1, 1), ranges);
  const auto colorsNow = [&] {
    std::array<uint32_t, 256> colors{};
    for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = cycle.Colors()[i] & 0xFFFFFFu;
    return colors;
  };
  animation.Pictures.push_back(std::move(picture));
  const uint64_t period = CyclePeriod(ranges);
  // starts holds the tick at which each frame begins, in step with Frames; frame 0 shows the
  // colours before any step.
  std::vector<int64_t> starts = {0};
  animation.Frames.push_back({0, colorsNow(), 0});
  int64_t end = 0;
  // With a period, the loop ends at the tick where every range is back at its start, and that tick
  // ends the last frame. With period 0, only the frame cap ends the loop.
  for (int64_t tick = 1;; ++tick) {
    if (period != 0 && static_cast<uint64_t>(tick) == period) {
      end = tick;
      break;
    }
    // A tick on which Step reports false adds no frame, so the current frame lasts longer.
    if (!cycle.Step()) continue;
    // A change that would add frame 601 ends the animation at that tick instead and marks it
    // Truncated.
    if (static_cast<int>(animation.Frames.size()) == kQoMaxAnimationFrames) {
      animation.Truncated = true;
      end = tick;
      break;
    }
    starts.push_back(tick);
    animation.Frames.push_back({0, colorsNow(), 0});
  }
  // Delays from the rounded times since the start, so that rounding never adds up.
  for (std::size_t i = 0; i < animation.Frames.size(); ++i) {
    const int64_t next = i + 1 < starts.size() ? starts[i + 1] : end;
    const int64_t delay = Centiseconds(next) - Centiseconds(starts[i]);
    // Frames starting at ticks 0 and 1 with end 2 give times of 0, 2 and 3 centiseconds, so delays
    // of 2 and 1. The 1 is raised to kQoScreenFrameCentiseconds, and 65535 is the largest value
    // GIF's 16-bit delay holds.
    animation.Frames[i].DelayCentiseconds =
        static_cast<int>(std::clamp<int64_t>(delay, kQoScreenFrameCentiseconds, 65535));
  }
  return animation;
}

// An empty list gives an animation with no frames, which QoEncodeAnimatedGif rejects. A nil screen
// raises an internal error, and every screen must match the first in width and height.
TQoAnimation QoScreenAnimation(std::vector<std::unique_ptr<TQoBitmap>> screens) {
  TQoAnimation animation;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    if (!screens[i]) qo::RaiseInternalError();
    CheckAnimatable(*screens[i]);
    if (screens[i]->Width != screens[0]->Width || screens[i]->Height != screens[0]->Height) {
      throw EQoError("the screens differ in size");
    }
    // ColorCount takes the largest need of any screen, because all frames share one table size.
    animation.ColorCount = std::max(animation.ColorCount, UsedColors(*screens[i]));
    animation.Frames.push_back(
        {static_cast<int>(i), PaletteColors(*screens[i]), kQoScreenFrameCentiseconds});
  }
  animation.Pictures = std::move(screens);
  return animation;
}

// Raises an internal error without frames or pictures. Every frame is written at the first
// picture's size, so all pictures must be that size.
std::vector<uint8_t> QoEncodeAnimatedGif(const TQoAnimation& animation) {
  if (animation.Frames.empty() || animation.Pictures.empty()) qo::RaiseInternalError();
  const TQoBitmap& first = *animation.Pictures.front();
  // The smallest power of two, at least 2, that covers ColorCount: 17 colours give 5 bits and a
  // 32-entry table.
  int tableBits = 1;
  while ((1 << tableBits) < animation.ColorCount) ++tableBits;
  const int tableSize = 1 << tableBits;

  TQoGifFile writer("cannot write GIF");
  EGifSetGifVersion(writer.Gif(), true);
  const std::vector<GifColorType> global = ColorTable(animation.Frames.front().Colors, tableSize);
  writer.Check(
      EGifPutScreenDesc(writer.Gif(), first.Width, first.Height, tableBits, 0, writer.Map(global)));
  // Loop for ever.
  writer.Check(EGifPutExtensionLeader(writer.Gif(), APPLICATION_EXT_FUNC_CODE));
  writer.Check(EGifPutExtensionBlock(writer.Gif(), 11, "NETSCAPE2.0"));
  // Sub-block 1 holds a little-endian loop count; 0 is read by players as endless.
  const GifByteType loop[3] = {1, 0, 0};
  writer.Check(EGifPutExtensionBlock(writer.Gif(), 3, loop));
  writer.Check(EGifPutExtensionTrailer(writer.Gif()));

  // Each picture's indices once, reused by every frame that shows it.
  std::vector<std::vector<GifPixelType>> indices;
  for (const auto& picture : animation.Pictures) {
    std::vector<GifPixelType> pixels(static_cast<std::size_t>(picture->Width) *
                                     static_cast<std::size_t>(picture->Height));
    std::size_t i = 0;
    for (int32_t y = 0; y < picture->Height; ++y) {
      for (int32_t x = 0; x < picture->Width; ++x) {
        // ColorCount covers every index used, so for animations built above this mask changes no
        // index.
        pixels[i++] = static_cast<GifPixelType>(picture->GetPixel(x, y) & (tableSize - 1));
      }
    }
    indices.push_back(std::move(pixels));
  }

  for (const TQoAnimationFrame& frame : animation.Frames) {
    GraphicsControlBlock control{};
    // Each frame covers the whole screen, so keeping the previous frame and having no transparent
    // colour is enough.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = frame.DelayCentiseconds;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    writer.Check(EGifPutExtension(writer.Gif(), GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length),
                                  extension));
    const std::vector<GifColorType> own = ColorTable(frame.Colors, tableSize);
    // A frame whose colours equal the global table writes no local table, which saves three bytes
    // per entry.
    const bool sameAsGlobal = std::equal(
        own.begin(), own.end(), global.begin(), [](const GifColorType& a, const GifColorType& b) {
          return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue;
        });
    // giflib forgets, without freeing, the copy of an earlier frame's own colour map
    // when a frame has none: free it first.
    if (sameAsGlobal && writer.Gif()->Image.ColorMap) {
      GifFreeMapObject(writer.Gif()->Image.ColorMap);
      writer.Gif()->Image.ColorMap = nullptr;
    }
    writer.Check(EGifPutImageDesc(writer.Gif(), 0, 0, first.Width, first.Height, false,
                                  sameAsGlobal ? nullptr : writer.Map(own)));
    // Every frame of a cycle animation reuses picture 0's indices; only the frames' colour tables
    // differ.
    std::vector<GifPixelType>& pixels = indices[static_cast<std::size_t>(frame.Picture)];
    for (int32_t y = 0; y < first.Height; ++y) {
      writer.Check(EGifPutLine(
          writer.Gif(), pixels.data() + static_cast<std::size_t>(y) * first.Width, first.Width));
    }
  }
  return writer.Finish();
}
