/*
 * Decodes Atari ST, STE, TT and Falcon screens into bitmaps. A format engine's constructor reads
 * its header and fills the shared fields (Width, Height, ColorDepth, Layout, PaletteData,
 * PixelData and the rest), and Decode later switches on Layout to pick a decoding routine. The
 * bitplane routines turn each picture line into a vector of per-pixel values with AssemblePlanes
 * and pass it to the bitmap with SetRow, so the layouts differ only in the offsets and strides
 * they use. Line-palette pictures go through the virtual GetLinePalette, which NEOchrome overrides
 * to read its raster companion. The static Detect functions of DEGAS and NEOchrome judge a file by
 * its length plus header checks.
 */
#include "platforms/AtariST/QoOpenPlatformAtariST.h"

#include "color/QoAspect.h"

#include <algorithm>
#include <array>

#include "base/QoErrors.h"
#include "color/QoPaletteTypes.h"
#include "platforms/AtariST/QoOpenPlatformAtariFalcon.h"
#include "platforms/AtariST/QoOpenPlatformAtariSTFlicker.h"
#include "platforms/AtariST/QoOpenPlatformAtariSTGEM.h"
#include "platforms/AtariST/QoOpenPlatformAtariSTMono.h"
#include "platforms/AtariST/QoOpenPlatformAtariSTMultiPalette.h"
#include "platforms/AtariST/QoOpenPlatformAtariSTPacked.h"
#include "platforms/AtariST/QoOpenPlatformAtariSTTrueColor.h"

namespace {

// Pixel aspect entries of the ST resolutions: a low-resolution pixel is a little taller
// than wide on a monitor of the time, a medium-resolution one about twice as tall.

constexpr std::size_t WordsPerLine(int32_t width) {
  // Rounds up to whole 16-pixel words: 320 pixels give 20 words, 416 give 26, and 10 give 1.
  return (static_cast<std::size_t>(width) + 15) / 16;
}

// Packs three 8-bit levels as 0xRRGGBB with red highest; callers pass levels already in 0..255.
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
  return r << 16 | g << 8 | b;
}

// The values of `width` pixels of `planes` bitplanes, where word g of plane k is the
// big-endian word at start + k * planeStride + g * groupStride. The most significant bit
// of a word is the leftmost pixel; plane 0 gives the lowest bit of the value.
void AssemblePlanes(TQoByteView data, std::size_t start, std::size_t planeStride,
                    std::size_t groupStride, int planes, int32_t width, uint32_t* values) {
  // Each group of 16 pixels takes one word from each plane; the count is rounded up so a width
  // that is not a multiple of 16 still reads a last, partly used word.
  const std::size_t groups = WordsPerLine(width);
  for (std::size_t g = 0; g < groups; ++g) {
    // Cleared for each group because the planes are ORed in one bit at a time.
    std::array<uint32_t, 16> group{};
    for (int k = 0; k < planes; ++k) {
      const uint16_t word =
          data.BE16(start + static_cast<std::size_t>(k) * planeStride + g * groupStride);
      // Bit 15 - i of the plane word becomes bit k of pixel i: with plane 0 word 0x8000 and plane
      // 1 word 0x8000, pixel 0 gets 3 and pixels 1 to 15 stay 0.
      for (int i = 0; i < 16; ++i)
        group[static_cast<std::size_t>(i)] |= ((word >> (15 - i)) & 1u) << k;
    }
    const std::size_t first = 16 * g;
    // Only pixels inside the width are written, so values needs exactly width entries: for width
    // 20 the second group copies 4 of its 16 values.
    const std::size_t count = std::min<std::size_t>(16, static_cast<std::size_t>(width) - first);
    std::copy_n(group.begin(), count, values + first);
  }
}

// The entry of a colour the first pass collected; a line palette that changed between
// the passes gets the nearest entry rather than an error.
uint32_t IndexOrNearest(const TQoPalette256& palette, uint32_t rgb) {
  // An exact match wins first, so a colour already collected keeps its own index.
  for (int i = 0; i < palette.GetCount(); ++i) {
    if (palette.GetRGBQuad(i) == rgb) return static_cast<uint32_t>(i);
  }
  TQoColor color;
  color.SetRGBQuad(rgb);
  // Otherwise the nearest entry by linear RGB is used; a negative answer from NearestIndex is
  // clamped to entry 0.
  return static_cast<uint32_t>(std::max(0, palette.NearestIndex(color.GetLinRGB())));
}

// Direct colour from a line-planar value of 15, 16, 24 or 32 bits (blue in the high bits).
uint32_t DirectColor(uint32_t v, int depth) {
  // Red sits in the low bits: for depth 15, v = 0x001F gives full red and v = 0x7C00 full blue; 5-
  // and 6-bit levels are widened with qo::WidenLevel.
  switch (depth) {
    case 15:
      return Rgb(qo::WidenLevel(v & 31, 5), qo::WidenLevel((v >> 5) & 31, 5),
                 qo::WidenLevel((v >> 10) & 31, 5));
    case 16:
      return Rgb(qo::WidenLevel(v & 31, 5), qo::WidenLevel((v >> 5) & 63, 6),
                 qo::WidenLevel((v >> 11) & 31, 5));
    // 24 and 32 bits, and any other depth that reaches here, take red from the low byte, green
    // from the next and blue from the third.
    default:
      return Rgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
  }
}

}  // namespace

TQoAtariSTBaseEngine::TQoAtariSTBaseEngine(TQoLoadSource& source, const char* className,
                                           TQoExtensions extensions)
    : TQoSourceEngine(source, className) {
  PlatformName = "Atari ST";
  // The first of the extensions passed becomes the default; DEGAS replaces it later when the file
  // tells more.
  DefaultExtension = extensions.First();
}

// Empty, so DecodeLinePalettes sees for every line whatever SourcePalette already holds.
void TQoAtariSTBaseEngine::GetLinePalette(int, TQoPalette256&) {}

void TQoAtariSTBaseEngine::SetSTLowAspect() {
  // Low resolution offers one aspect entry only.
  AspectMask = QoAspectBit(kQoAspect5to6);
  AspectIndex = kQoAspect5to6;
}

void TQoAtariSTBaseEngine::SetSTMediumAspect() {
  // Medium resolution offers two aspect entries and starts on the 5-to-12 one.
  AspectMask = QoAspectBit(kQoAspect5to12) | QoAspectBit(kQoAspect1to2);
  AspectIndex = kQoAspect5to12;
}

void TQoAtariSTBaseEngine::SetSTResolution(uint16_t resolution) {
  struct TQoSTResolutionPreset {
    int32_t Width, Height, Planes;
    uint8_t Layout;
  };
  // Indexed by the resolution word, so the rows must stay in the order low, medium, high.
  static constexpr TQoSTResolutionPreset kPresets[] = {
      {320, 200, 4, kSTLayoutLow}, {640, 200, 2, kSTLayoutMedium}, {640, 400, 1, kSTLayoutHigh}};
  // Guards the index into kPresets: any word above 2 raises before the table is read.
  if (resolution > kSTHighResolution) qo::RaiseInternalError();
  const TQoSTResolutionPreset& preset = kPresets[resolution];
  Width = preset.Width;
  Height = preset.Height;
  ColorDepth = preset.Planes;
  Layout = preset.Layout;
  // Low and high resolution both take the low-resolution aspect; only medium gets its own.
  if (resolution == kSTMediumResolution) {
    SetSTMediumAspect();
  } else {
    SetSTLowAspect();
  }
}

void TQoAtariSTBaseEngine::DetectSTPalette(TQoByteView words, int n) {
  // Both types are offered every time; the test only sets which one is selected.
  PaletteTypes = {ptAtariST, ptAtariSTE};
  if (HasSTEBits(words, n)) {
    PaletteType = ptAtariSTE;
    PlatformName = "Atari STE";
  } else {
    PaletteType = ptAtariST;
    PlatformName = "Atari ST";
  }
}

void TQoAtariSTBaseEngine::LoadIndexedPalette() {
  // Direct-colour depths above 8 planes load no palette.
  if (ColorDepth > 8) return;
  // A one-plane picture whose engine left PaletteData empty, such as DEGAS high resolution, gets
  // the mono palette instead of palette words.
  if (ColorDepth == 1 && PaletteData.Empty()) {
    SetMonoPalette(true);
    return;
  }
  // One palette word per value the planes can form: 2 for 1 plane, 4 for 2, 16 for 4.
  LoadSTPalette(PaletteData, *Palette, 1 << ColorDepth, PaletteType);
}

void TQoAtariSTBaseEngine::AddDegasCycleRanges(const TQoDegasCycleTrailer& trailer) {
  // A direction of 1 marks a channel that is switched off.
  for (int c = 0; c < 4; ++c) {
    const uint16_t direction = trailer.Direction[c];
    if (direction == 1) continue;
    const uint16_t left = trailer.Left[c], right = trailer.Right[c], delay = trailer.Delay[c];
    // Limits outside the 16 ST colours, an empty or reversed range, or a delay over 128 stop the
    // scan, so later channels are dropped too.
    if ((direction != 0 && direction != 2) || left >= 16 || right >= 16 || left >= right ||
        delay > 128) {
      break;
    }
    // Direction 0 maps to cycle direction 1 and 2 maps to 0; the delay becomes speed 129 - delay,
    // so delay 128 gives 1 and delay 0 gives 129.
    AddCycleRange(left, right, direction == 0 ? 1 : 0, 129 - delay);
    HasColorCycling = 1;
  }
}

void TQoAtariSTBaseEngine::AddLimitsCycleRange(uint8_t limits, int8_t speed) {
  // For limits 0x3F, low is 3 and high is 15; a range whose high end is not above its low end adds
  // nothing.
  const int low = limits >> 4, high = limits & 15;
  if (high <= low) return;
  // The sign picks the direction and the magnitude plus one gives the speed: speed -5 gives
  // direction 1 and speed 6, speed 0 gives direction 0 and speed 1.
  AddCycleRange(low, high, speed < 0 ? 1 : 0, (speed < 0 ? -speed : speed) + 1);
  HasColorCycling = 1;
}

std::unique_ptr<TQoBitmap> TQoAtariSTBaseEngine::NewBitmapForCollectedPalette() const {
  // A count of 2 still gets a 4-bit bitmap; only a single colour uses the 1-bit one.
  const int count = Palette->GetCount();
  if (count == 0) return std::make_unique<TQoBitmap24>(Width, Height);
  if (count == 1) return std::make_unique<TQoBitmap1>(Width, Height, Palette.get());
  if (count <= 4) return std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  return std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
}

std::unique_ptr<TQoBitmap> TQoAtariSTBaseEngine::NewBitmapForDepth() const {
  // Depths above 8 are stored as 24-bit colour, 5 to 8 as 8-bit indices, 2 to 4 as 4-bit and 1 as
  // 1-bit.
  if (ColorDepth > 8) return std::make_unique<TQoBitmap24>(Width, Height);
  if (ColorDepth >= 5) return std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
  if (ColorDepth >= 2) return std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  return std::make_unique<TQoBitmap1>(Width, Height, Palette.get());
}

void TQoAtariSTBaseEngine::InterleavedLine(TQoByteView data, int y,
                                           std::vector<uint32_t>& values) const {
  // Each line holds all planes of each 16-pixel group one word after another: 320 pixels at 4
  // planes give 20 * 2 * 4 = 160 bytes, plus LinePadding before the next line.
  const std::size_t lineBytes = WordsPerLine(Width) * 2 * static_cast<std::size_t>(ColorDepth);
  const std::size_t stride = lineBytes + static_cast<std::size_t>(LinePadding);
  // The plane words of one group are 2 bytes apart and the groups are 2 * ColorDepth bytes apart,
  // 8 for four planes.
  AssemblePlanes(data, static_cast<std::size_t>(y) * stride, 2,
                 2 * static_cast<std::size_t>(ColorDepth), ColorDepth, Width, values.data());
}

std::unique_ptr<TQoBitmap> TQoAtariSTBaseEngine::DecodePlanes(TQoPlaneOrder order,
                                                              bool paletteReady) {
  // Checks the fields the constructor set; values are uint32_t, so more than 32 planes could not
  // be assembled.
  if (Width <= 0 || Height <= 0 || ColorDepth < 1 || ColorDepth > 32) qo::RaiseInternalError();
  // Callers that loaded a palette themselves, as the TT and Falcon paths do, pass paletteReady so
  // it is not overwritten from PaletteData.
  if (!paletteReady) LoadIndexedPalette();
  auto bmp = NewBitmapForDepth();
  const std::size_t lineWords = WordsPerLine(Width);
  const auto planes = static_cast<std::size_t>(ColorDepth);
  // Only line-planar pictures above 8 planes are turned into RGB; every other case keeps palette
  // indices.
  const bool direct = order == TQoPlaneOrder::LinePlanar && ColorDepth > 8;
  std::vector<uint32_t> values(static_cast<std::size_t>(Width));
  for (int y = 0; y < Height; ++y) {
    const auto line = static_cast<std::size_t>(y);
    switch (order) {
      case TQoPlaneOrder::Interleaved:
        InterleavedLine(PixelData, y, values);
        break;
      case TQoPlaneOrder::LinePlanar:
        // A line is ColorDepth runs of lineWords words, one run per plane, so plane k starts
        // lineWords * 2 bytes after plane k - 1.
        AssemblePlanes(PixelData, line * lineWords * 2 * planes, lineWords * 2, 2, ColorDepth,
                       Width, values.data());
        break;
      case TQoPlaneOrder::PlanePlanar:
        // Each plane holds the whole picture, so plane k of line y lies Height lines of plane data
        // after plane k - 1.
        AssemblePlanes(PixelData, line * lineWords * 2,
                       lineWords * 2 * static_cast<std::size_t>(Height), 2, ColorDepth, Width,
                       values.data());
        break;
    }
    if (direct) {
      for (uint32_t& v : values) v = DirectColor(v, ColorDepth);
    }
    // values is reused for every line; SetRow takes Width entries from it.
    bmp->SetRow(y, values.data(), Width);
  }
  return bmp;
}

std::unique_ptr<TQoBitmap> TQoAtariSTBaseEngine::DecodeInterleaved(bool paletteReady) {
  return DecodePlanes(TQoPlaneOrder::Interleaved, paletteReady);
}

std::unique_ptr<TQoBitmap> TQoAtariSTBaseEngine::DecodeLinePlanar(bool paletteReady) {
  return DecodePlanes(TQoPlaneOrder::LinePlanar, paletteReady);
}

std::unique_ptr<TQoBitmap> TQoAtariSTBaseEngine::DecodePlanePlanar(bool paletteReady) {
  return DecodePlanes(TQoPlaneOrder::PlanePlanar, paletteReady);
}

std::unique_ptr<TQoBitmap> TQoAtariSTBaseEngine::DecodeLinePalettes() {
  // Line palettes give at most 256 colours, so the depth is limited to 8 planes.
  if (Width <= 0 || Height <= 0 || ColorDepth < 1 || ColorDepth > 8) qo::RaiseInternalError();
  const int colors = 1 << ColorDepth;
  // SourcePalette is the scratch palette that GetLinePalette fills for each line.
  EnsureSourcePalette();
  // The colours a line can show; entries the line palette lacks are black.
  std::vector<uint32_t> lineColors(static_cast<std::size_t>(colors));
  // SourcePalette is not cleared between lines, so an override that leaves it alone passes on the
  // previous line's colours.
  auto readLineColors = [&](int y) {
    GetLinePalette(y, *SourcePalette);
    for (int v = 0; v < colors; ++v) {
      lineColors[static_cast<std::size_t>(v)] =
          v < SourcePalette->GetCount() ? SourcePalette->GetRGBQuad(v) : 0;
    }
  };

  // First pass: gather every colour any line uses into Palette, then sort it by luminance.
  Palette->Clear();
  try {
    for (int y = 0; y < Height; ++y) {
      readLineColors(y);
      for (uint32_t color : lineColors) Palette->AddUnique(color);
    }
    Palette->SortByLuminance(0);
  } catch (const ETooManyColors&) {
    Palette->Clear();
  }

  const int count = Palette->GetCount();
  // Second pass: the bitmap type follows how many colours the first pass kept.
  std::unique_ptr<TQoBitmap> bmp = NewBitmapForCollectedPalette();

  std::vector<uint32_t> values(static_cast<std::size_t>(Width));
  std::vector<uint32_t> lookup(static_cast<std::size_t>(colors));
  for (int y = 0; y < Height; ++y) {
    // Each line builds its own lookup from pixel value to bitmap entry; with an empty Palette the
    // entry is the RGB colour itself, for the 24-bit bitmap.
    readLineColors(y);
    for (int v = 0; v < colors; ++v) {
      const uint32_t color = lineColors[static_cast<std::size_t>(v)];
      lookup[static_cast<std::size_t>(v)] = count == 0 ? color : IndexOrNearest(*Palette, color);
    }
    InterleavedLine(PixelData, y, values);
    // Each pixel value is below colors, so it indexes lookup directly.
    for (uint32_t& v : values) v = lookup[v];
    bmp->SetRow(y, values.data(), Width);
  }
  return bmp;
}

std::unique_ptr<TQoBitmap> TQoAtariSTBaseEngine::DecodeTwoScreens() {
  // The two screens combine into colors * colors values: 4 * 4 = 16 for 2 planes, 16 * 16 = 256
  // for 4.
  if (Width <= 0 || Height <= 0 || (ColorDepth != 2 && ColorDepth != 4)) qo::RaiseInternalError();
  const int colors = 1 << ColorDepth;
  EnsureSourcePalette();
  LoadSTLinearPalette(PaletteData, *SourcePalette, colors, PaletteType);
  Palette->Mix(*SourcePalette, 100, 0);
  // colors is the number of second-screen values per first-screen value in the combined index.
  PaletteColumns = colors;

  std::unique_ptr<TQoBitmap> bmp;
  // 2 planes give 16 combined values, which fit 4 bits; 4 planes give 256 and need 8.
  if (ColorDepth < 3) {
    bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  } else {
    bmp = std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
  }
  // The two frames keep each screen on its own with the plain screen palette.
  TQoBitmap* first = bmp->AddFrame(SourcePalette.get());
  TQoBitmap* second = bmp->AddFrame(SourcePalette.get());
  std::vector<uint32_t> a(static_cast<std::size_t>(Width)), b(a.size()), mixed(a.size());
  for (int y = 0; y < Height; ++y) {
    InterleavedLine(PixelData, y, a);
    InterleavedLine(SecondScreen, y, b);
    for (std::size_t x = 0; x < a.size(); ++x) {
      // The first screen's value is multiplied by colors and the second's added: with 16 colours,
      // values 3 and 5 give 53.
      mixed[x] = a[x] * static_cast<uint32_t>(colors) + b[x];
    }
    bmp->SetRow(y, mixed.data(), Width);
    first->SetRow(y, a.data(), Width);
    second->SetRow(y, b.data(), Width);
  }
  return bmp;
}

std::unique_ptr<TQoBitmap> TQoAtariSTBaseEngine::DecodeChunky(TQoChunkyPixel pixel,
                                                              bool byteSwapped) {
  if (Width <= 0 || Height <= 0) qo::RaiseInternalError();
  auto bmp = std::make_unique<TQoBitmap24>(Width, Height);
  std::size_t bytesPerPixel = 2;
  // RGB555 and RGB565 keep the default of 2 bytes.
  if (pixel == TQoChunkyPixel::RGB24 || pixel == TQoChunkyPixel::BGR24) bytesPerPixel = 3;
  if (pixel == TQoChunkyPixel::XRGB32) bytesPerPixel = 4;
  const std::size_t lineBytes = bytesPerPixel * static_cast<std::size_t>(Width);
  std::vector<uint32_t> values(static_cast<std::size_t>(Width));
  for (int y = 0; y < Height; ++y) {
    // Ptr is asked for exactly one line of bytesPerPixel * Width bytes; lines follow each other
    // with no padding.
    const uint8_t* p = PixelData.Ptr(static_cast<std::size_t>(y) * lineBytes, lineBytes);
    for (uint32_t& out : values) {
      switch (pixel) {
        case TQoChunkyPixel::RGB555:
        case TQoChunkyPixel::RGB565: {
          // byteSwapped reads the first byte as the high one (big-endian); otherwise the word is
          // little-endian.
          const uint32_t w = byteSwapped ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
          // Bytes F8 00 read big-endian give 0xF800, which in RGB565 is red 31, green 0 and blue
          // 0, so full red.
          out = pixel == TQoChunkyPixel::RGB555
                    ? Rgb(qo::WidenLevel((w >> 10) & 31, 5), qo::WidenLevel((w >> 5) & 31, 5),
                          qo::WidenLevel(w & 31, 5))
                    : Rgb(qo::WidenLevel((w >> 11) & 31, 5), qo::WidenLevel((w >> 5) & 63, 6),
                          qo::WidenLevel(w & 31, 5));
          break;
        }
        case TQoChunkyPixel::RGB24:
          out = Rgb(p[0], p[1], p[2]);
          break;
        case TQoChunkyPixel::BGR24:
          out = Rgb(p[2], p[1], p[0]);
          break;
        case TQoChunkyPixel::XRGB32:
          // The first byte of each 32-bit pixel is passed over.
          out = Rgb(p[1], p[2], p[3]);
          break;
      }
      p += bytesPerPixel;
    }
    bmp->SetRow(y, values.data(), Width);
  }
  return bmp;
}

std::unique_ptr<TQoBitmap> TQoAtariSTBaseEngine::DecodeChunky8(bool paletteReady) {
  if (Width <= 0 || Height <= 0) qo::RaiseInternalError();
  // The Falcon palette has 256 entries, one per byte value.
  if (!paletteReady) LoadFalconPalette(PaletteData, *Palette, 256);
  auto bmp = std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
  const auto width = static_cast<std::size_t>(Width);
  for (int y = 0; y < Height; ++y) {
    const uint8_t* p = PixelData.Ptr(static_cast<std::size_t>(y) * width, width);
    // Each byte is already a palette index, so a line is copied as it stands.
    std::copy_n(p, width, bmp->GetScanLine(y));
  }
  return bmp;
}

std::unique_ptr<TQoBitmap> TQoAtariSTBaseEngine::Decode() {
  // The low and medium codes share a routine; the depth the constructor set tells them apart.
  switch (Layout) {
    case kSTLayoutLow:
    case kSTLayoutMedium:
    case kSTLayoutHigh:
      return DecodeInterleaved(false);
    case kSTLayoutLowLinePlanar:
    case kSTLayoutMediumLinePlanar:
      return DecodeLinePlanar(false);
    case kSTLayoutLowPlanePlanar:
    case kSTLayoutMediumPlanePlanar:
      return DecodePlanePlanar(false);
    case kSTLayoutLowLinePalettes:
    case kSTLayoutMediumLinePalettes:
      return DecodeLinePalettes();
    case kSTLayoutLowTwoScreens:
    case kSTLayoutMediumTwoScreens:
      return DecodeTwoScreens();
    case kSTLayoutFalcon256:
      // The 256-colour Falcon layout loads its own palette first and then tells DecodeInterleaved
      // the palette is ready, so LoadIndexedPalette does not replace it.
      LoadFalconPalette(PaletteData, *Palette, 256);
      return DecodeInterleaved(true);
    case kSTLayoutRGB565:
      // These screens store each 16-bit word high byte first.
      return DecodeChunky(TQoChunkyPixel::RGB565, true);
    default:
      // Any other layout code raises.
      qo::RaiseInternalError();
  }
}

// DEGAS and its relatives: a resolution word, the palette, then the screen.

namespace {

// One accepted pairing of file length and resolution word, with the picture size it implies.
struct TQoDegasSize {
  int32_t FileSize;
  uint16_t Resolution;
  int32_t Width;
  int32_t Height;
  TQoExtensions Extensions;  // the extensions that rate 10
};

// clang-format off
constexpr TQoDegasSize kDegasSizes[] = {
    {32034, 0, 320, 200, ".pi1 .bil .pic"}, {32034, 1, 640, 200, ".pi2 .pic"},
    {32034, 2, 640, 400, ".pi3 .pic"},
    {32066, 0, 320, 200, ".pi1"}, {32066, 1, 640, 200, ".pi2"}, {32066, 2, 640, 400, ".pi3"},
    {32128, 0, 320, 200, ".pi1"}, {32128, 1, 640, 200, ".pi2"}, {32128, 2, 640, 400, ".pi3"},
    {38434, 4, 320, 240, ".pi1"},
    {44834, 0, 320, 280, ".pi1"},
    {116514, 0, 416, 560, ".pi1"},
    {64034, 0, 320, 400, ".pic"}, {64034, 1, 640, 400, ".pic"}, {64034, 2, 640, 800, ".pic"},
    {153634, 4, 640, 480, ".pi5"},
    {154114, 7, 320, 480, ".pi4"},
};
// clang-format on

}  // namespace

// Built at compile time as the union of every row's extensions, so any extension a row lists is
// claimed by the engine.
constinit const TQoExtensions TQoAtariSTDEGASEngine::Extensions =
    kQoExtensionUnion<kDegasSizes, &TQoDegasSize::Extensions>;

namespace {

constexpr int32_t kDegasEliteSize = 32066;
constexpr int32_t kTTLowSize = 153634;
constexpr int32_t kTT256Size = 154114;

// Several lengths repeat with other resolutions, so both must match; each pairing appears in only
// one row.
const TQoDegasSize* FindDegasSize(int32_t size, uint16_t resolution) {
  for (const TQoDegasSize& row : kDegasSizes) {
    if (row.FileSize == size && row.Resolution == resolution) return &row;
  }
  return nullptr;
}

// The palette test of a DEGAS file: by resolution, and 256 words for the TT's 8 planes.
bool DegasPaletteValid(const TQoAtariDegasHeader& header) {
  // Words 4 and 7 are the TT modes, which are not ST resolutions, so for them the palette words
  // themselves are checked.
  switch (header.Resolution) {
    case 4:
      return IsValidSTPalette(header.Palette, 16);
    case 7:
      return IsValidSTPalette(header.Palette, 256);
    default:
      return header.HasValidSTResolution();
  }
}

}  // namespace

uint8_t TQoAtariSTDEGASEngine::Detect(TQoLoadSource& source) {
  TQoAtariDegasHeader header;
  // A file too short for the header is rejected.
  if (!header.Read(source.Bytes(), 0)) return 0;
  const TQoDegasSize* row = FindDegasSize(source.Size, header.Resolution);
  if (!row || !DegasPaletteValid(header)) return 0;
  // Only the extensions of the matching row are passed to QoDetect.
  return QoDetect(source, {.Extensions = row->Extensions});
}

TQoAtariSTDEGASEngine::TQoAtariSTDEGASEngine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  TQoAtariDegasHeader header;
  // Detect already accepted this file, so a header or row that does not fit now raises.
  if (!header.Read(Bytes(), 0)) qo::RaiseInternalError();
  const TQoDegasSize* row = FindDegasSize(source.Size, header.Resolution);
  if (!row) qo::RaiseInternalError();
  const uint16_t resolution = header.Resolution;
  Width = row->Width;
  Height = row->Height;
  ModeName = "DEGAS";
  // The screen follows the resolution word and the palette: 2 + 16 * 2 = 34 bytes in, or 2 + 256 *
  // 2 = 514 for the 256-colour TT file.
  PixelData = Bytes().From(source.Size == kTT256Size ? 514 : 34);
  if (resolution == 4 || resolution == 7) {
    // The TT's 16- and 256-colour modes: its own palette words, no ST palette types.
    ColorDepth = resolution == 7 ? 8 : 4;
    // Both TT modes decode interleaved like ST low resolution, with 4 or 8 planes.
    Layout = kSTLayoutLow;
    PaletteData = header.Palette;
    // Word 4 also appears in the 38434-byte row, which is treated as an ST low-resolution screen
    // of 320 x 240 with STE detection.
    if (source.Size == kTTLowSize || source.Size == kTT256Size) {
      PlatformName = "Atari TT";
      DefaultExtension = source.Size == kTTLowSize ? ".pi5" : ".pi4";
      if (source.Size == kTT256Size) AspectIndex = kQoAspect2to1;  // the TT's 320 x 480 mode
    } else {
      SetSTLowAspect();
      DetectSTPalette(PaletteData, 16);
      DefaultExtension = ".pi1";
    }
    return;
  }
  // SetSTResolution overwrites the size with its preset, so the row's size is kept and restored: a
  // 44834-byte low-resolution file stays 320 x 280 instead of 320 x 200.
  const int32_t width = Width, height = Height;
  SetSTResolution(resolution);
  Width = width;
  Height = height;
  // High resolution keeps PaletteData empty, so LoadIndexedPalette falls back to the mono palette.
  if (resolution != kSTHighResolution) {
    PaletteData = header.Palette;
    DetectSTPalette(PaletteData, resolution == kSTLowResolution ? 16 : 4);
  }
  static constexpr const char* kExtensions[] = {".pi1", ".pi2", ".pi3"};
  // resolution is 0 to 2 here, because SetSTResolution raised on anything else.
  DefaultExtension = kExtensions[resolution];
  // The 32034-byte length is shared, so the extension decides between ColorSTar, PaintPro ST and
  // plain DEGAS.
  if (source.Size == 32034 && resolution == kSTLowResolution && source.Extension == ".bil") {
    ModeName = "ColorSTar";
    DefaultExtension = ".bil";
  } else if ((source.Size == 32034 && source.Extension == ".pic") || source.Size == 64034) {
    ModeName = "PaintPro ST";
    DefaultExtension = ".pic";
  } else if (source.Size == kDegasEliteSize) {
    ModeName += " Elite";
    TQoDegasCycleTrailer trailer;
    if (resolution == kSTLowResolution && trailer.Read(Bytes())) AddDegasCycleRanges(trailer);
  }
}

std::unique_ptr<TQoBitmap> TQoAtariSTDEGASEngine::Decode() {
  // The TT files use their own palette words, loaded here, and skip the base class's ST palette
  // loading.
  if (Source->Size == kTTLowSize || Source->Size == kTT256Size) {
    LoadTTPalette(PaletteData, *Palette, 1 << ColorDepth);
    return DecodeInterleaved(true);
  }
  return TQoAtariSTBaseEngine::Decode();
}

// NEOchrome: a 128-byte header, the screen, and for low resolution an optional raster
// file (.rst) that gives lines their own palettes.

uint8_t TQoAtariSTNEOchromeEngine::Detect(TQoLoadSource& source) {
  // Only two lengths are accepted: 32128 is the 128-byte header plus a 32000-byte screen, and
  // 128128 is the header plus 640 * 400 pixels at 4 planes (128000 bytes).
  TQoAtariNeoHeader header;
  if (!header.Read(source.Bytes())) return 0;
  if (source.Size == 32128) {
    if (header.Flag != 0 || header.Resolution > kSTHighResolution) return 0;
  } else if (source.Size == 128128) {
    // The large screen must carry the 0xBABE flag, resolution 0 and a valid palette, and, where it
    // gives a size, that size must be 640 x 400.
    if (header.Flag != 0xBABE || header.Resolution != 0 || !IsValidSTPalette(header.Palette, 16) ||
        (header.WidthWord != 0 && header.WidthWord != 640) ||
        (header.HeightWord != 0 && header.HeightWord != 400)) {
      return 0;
    }
  } else {
    return 0;
  }
  return QoDetect(source, {.Extensions = Extensions});
}

TQoAtariSTNEOchromeEngine::TQoAtariSTNEOchromeEngine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  TQoAtariNeoHeader header;
  if (!header.Read(Bytes())) qo::RaiseInternalError();
  ModeName = "NEOchrome";
  PixelData = Bytes().From(TQoAtariNeoHeader::kSize);
  if (source.Size == 128128) {
    // Low resolution supplies the 4 planes and the interleaved layout; the size is then replaced
    // by 640 x 400.
    SetSTResolution(kSTLowResolution);
    Width = 640;
    Height = 400;
    PaletteData = header.Palette;
    DetectSTPalette(PaletteData, 16);
    return;
  }
  SetSTResolution(header.Resolution);
  if (header.Resolution == kSTMediumResolution) {
    PaletteData = header.Palette;
    DetectSTPalette(PaletteData, 4);
  } else if (header.Resolution == kSTLowResolution) {
    // With a usable raster file, the header palette and cycle range are not read; line palettes
    // take their place.
    if (UseRasterCompanion()) return;
    PaletteData = header.Palette;
    DetectSTPalette(PaletteData, 16);
    ReadCycleRange(header);
  }
}

bool TQoAtariSTNEOchromeEngine::UseRasterCompanion() {
  const TQoByteView raster = Source->CompanionWithExtension(".rst");
  // The companion must be exactly 200 records of 34 bytes (6800 bytes); with any other size it is
  // ignored.
  if (raster.Size() != static_cast<std::size_t>(kRasterRecords * kRasterRecordBytes)) return false;
  AuxData = raster;
  Layout = kSTLayoutLowLinePalettes;
  // The STE palette type when any line needs the fourth bits.
  bool ste = false;
  for (int r = 0; r < kRasterRecords && !ste; ++r) {
    // Each record is a line word followed by 16 palette words; the scan stops at the first record
    // that needs STE bits.
    ste = HasSTEBits(AuxData.Sub(static_cast<std::size_t>(r) * kRasterRecordBytes + 2, 32), 16);
  }
  PaletteTypes = {ptAtariST, ptAtariSTE};
  PaletteType = ste ? ptAtariSTE : ptAtariST;
  PlatformName = ste ? "Atari STE" : "Atari ST";
  return true;
}

void TQoAtariSTNEOchromeEngine::ReadCycleRange(const TQoAtariNeoHeader& header) {
  // Both high bits must be set for the range to count; the speed is taken from the signed low
  // byte.
  if (!(header.CycleLimits & 0x8000) || !(header.CycleSpeed & 0x8000)) return;
  AddLimitsCycleRange(static_cast<uint8_t>(header.CycleLimits),
                      static_cast<int8_t>(header.CycleSpeed & 0xFF));
}

void TQoAtariSTNEOchromeEngine::GetLinePalette(int line, TQoPalette256& palette) {
  // The first record whose line word equals line wins; later records for the same line are never
  // read.
  for (int r = 0; r < kRasterRecords; ++r) {
    const TQoByteView record =
        AuxData.Sub(static_cast<std::size_t>(r) * kRasterRecordBytes, kRasterRecordBytes);
    if (record.BE16(0) == line) {
      // The 16 colours start after the record's 2-byte line word.
      LoadSTPalette(record.From(2), palette, 16, PaletteType);
      return;
    }
  }
  // No record for this line: it keeps the colours of the line above.
  while (palette.GetCount() < 16) palette.Add(0, 0, 0);
}

void RegisterAtariSTEngines(TQoEngineRegistry& registry) {
  // Registers each listed engine type with the registry in one template call.
  QoRegisterEngines<
      TQoAtariSTGFAArtist, TQoAtariSTDEGASEngine, TQoAtariSTSinbadSlideshowEngine,
      TQoAtariSTDEGASCompressedEngine, TQoAtariSTNEOchromeEngine,
      TQoAtariSTFullscreenConstructionKitEngine, TQoAtariSTCyberPaintCellEngine,
      TQoAtariSTCrackArtEngine, TQoAtariSTArtDirectorEngine, TQoAtariSTEZArtProfessionalEngine,
      TQoAtariSTDaliSD0Engine, TQoAtariSTDaliSD1Engine, TQoAtariSTDaliSD2Engine,
      TQoAtariSTDaliLPKEngine, TQoAtariSTDaliMPKEngine, TQoAtariSTDaliHPKEngine,
      TQoAtariSTZZROUGHEngine, TQoAtariSTImagicEngine, TQoAtariSTCOLRObjectEditorEngine,
      TQoAtariSTColorSTarObjectEngine, TQoAtariSTPabloPaintEngine, TQoAtariSTPaintworksEngine,
      TQoAtariSTGraphicsProcessorEngine, TQoAtariSTSyntheticArtsEngine, TQoAtariSTTinyEngine,
      TQoAtariSTGFAArtistEngine, TQoAtariSTPaletteMasterEngine, TQoAtariSTDUOEngine,
      TQoAtariSTDU2Engine, TQoAtariSTDGRAPHEngine, TQoAtariSTPL4Engine,
      TQoAtariSTHighresMediumEngine, TQoAtariSTMultiPalettePicture,
      TQoAtariSTFullscreenSlideshowEngine, TQoAtariSTPhotoChromeEngine,
      TQoAtariSTSpectrum512SPUEngine, TQoAtariSTSpectrum512SPSEngine,
      TQoAtariSTSpectrum512SPCEngine, TQoAtariSTSpectrum512SPXEngine, TQoAtariSTCanvasCPTEngine,
      TQoAtariSTCanvasFulEngine, TQoAtariSTComputerEyesEngine, TQoAtariSTUIMGEngine,
      TQoAtariSTImageManagerImEngine, TQoAtariSTImageManagerColEngine, TQoAtariSTDeskPicEngine,
      TQoAtariSTGEMBitImage, TQoAtariSTRGBIntermediateEngine, TQoAtariSTQuantumPaintEngine,
      TQoAtariSTDoodleEngine, TQoAtariSTMegaPaintEngine, TQoAtariSTPublicPainterEngine,
      TQoAtariSTCalamusRasterGraphicEngine, TQoAtariSTPaintShopDA4Engine,
      TQoAtariSTPaintShopPSCEngine, TQoAtariSTMonoSTarObjectEngine, TQoAtariSTSTADEngine,
      TQoAtariSTPicworks, TQoAtariSTDegasEliteIconEngine, TQoAtariSTDegasEliteBrushEngine,
      TQoAtariSTImgScanLabEngine, TQoAtariSTImageLabEngine, TQoAtariSTPrintTechnikEngine,
      TQoAtariFalconDelmPaintDelEngine, TQoAtariFalconDelmPaintDphEngine,
      TQoAtariFalconFuckpaintEngine, TQoAtariFalconXGAEngine, TQoAtariFalconTruePaintEngine,
      TQoAtariFalconDuneDG1GraphEngine, TQoAtariFalconDuneDC1GraphEngine,
      TQoAtariFalconTmSCranachEngine, TQoAtariFalconFunnyPaintEngine, TQoAtariFalconGodPaintEngine,
      TQoAtariFalconInShapeEngine, TQoAtariFalconPixArtEngine, TQoAtariFalconRembrandtEngine,
      TQoAtariFalconCOKEEngine, TQoAtariFalconEggPaintEngine, TQoAtariFalconSpookySpritesEngine,
      TQoAtariFalconIndyPaintEngine, TQoAtariFalconRagDEngine>(registry);
}
