/*
 * Decodes Sinclair QL pictures: bare 32 KB screen dumps in mode 4 or mode 8, and PIC files whose
 * header gives size, line length and layout. Both engines go through DecodeLines, and differ only
 * in where the first line starts and how far apart lines lie. The screen engines take their facts
 * from the format row; the PIC engine takes them from kPicModes, indexed by the header's layout.
 */
#include "platforms/SinclairQL/QoOpenPlatformSinclairQL.h"

#include <iterator>
#include <vector>

#include "base/QoErrors.h"
#include "color/QoAspect.h"

namespace {

// 256 lines of 128 bytes fill exactly 32768 bytes, the size Detect asks for.
constexpr std::size_t kScreenSize = 32768;
constexpr std::size_t kScreenLineBytes = 128;
constexpr int32_t kScreenLines = 256;

// Decodes lines of `layout` into an indexed picture over palette, or a true-colour one.
std::unique_ptr<TQoBitmap> DecodeLines(TQoByteView data, std::size_t first, std::size_t stride,
                                       TQoQLLayout layout, int32_t width, int32_t height,
                                       TQoPalette256& palette) {
  QoQLPalette(layout, palette);
  // GD2 modes 32 and 33 give colours, not palette indices, so they go pixel by pixel into a 24-bit
  // bitmap; the others fill whole rows of an indexed one.
  const bool trueColor = layout == kQoQLGD2Mode32 || layout == kQoQLGD2Mode33;
  std::unique_ptr<TQoBitmap> bmp = trueColor ? std::make_unique<TQoBitmap24>(width, height)
                                             : QoCreateBitmapFor(width, height, &palette);
  std::vector<uint32_t> values(static_cast<std::size_t>(width));
  for (int32_t y = 0; y < height; ++y) {
    QoQLLine(data, first + static_cast<std::size_t>(y) * stride, layout, width, values.data());
    if (trueColor) {
      for (int32_t x = 0; x < width; ++x) bmp->SetPixel(x, y, values[static_cast<std::size_t>(x)]);
    } else {
      bmp->SetRow(y, values.data(), width);
    }
  }
  return bmp;
}

// What a PIC file's layout gives the picture, by TQoQLLayout: the 8-colour modes have wide
// pixels.
struct TQoQLPicMode {
  int32_t ColorDepth;
  const char* Description;
  uint8_t AspectIndex;
};
constexpr TQoQLPicMode kPicModes[] = {
    {2, " QL mode 4 image", kQoAspect1to1},    {4, " QL mode 8 image", kQoAspect2to1},
    {4, " GD2 mode 8 image", kQoAspect2to1},   {8, " GD2 mode 16 image", kQoAspect1to1},
    {16, " GD2 mode 32 image", kQoAspect1to1}, {16, " GD2 mode 33 image", kQoAspect1to1}};
// One entry per layout up to kQoQLGD2Mode33, looked up by the header's layout value.
static_assert(std::size(kPicModes) == kQoQLGD2Mode33 + 1);

}  // namespace

uint8_t TQoSinclairQLScreenEngine::Detect(TQoLoadSource& source, const TQoQLScreenFormat& format) {
  const uint8_t flags = QoDetect(source, {.Size = kScreenSize, .Extensions = format.Extensions});
  // Both modes fill the same 32 KB, so the size alone cannot tell them apart: a dump that
  // never sets a flash bit but draws is a mode 8 picture, unless its name says mode 4.
  if (flags && format.Layout == kQoQLMode8 &&
      !qo::rows::TQoSinclairQL4Engine.Extensions.Has(source.Extension) &&
      QoQLLooksLikeMode8(source.Bytes())) {
    // Mode 4 keeps only the size-based flags, so on such a dump the mode 8 engine reports the
    // stronger match.
    return flags | kQoDetectSignature;
  }
  return flags;
}

TQoSinclairQLScreenEngine::TQoSinclairQLScreenEngine(TQoLoadSource& source,
                                                     const TQoQLScreenFormat& format)
    : TQoSourceEngine(source, format.ClassName), format_(format) {
  PlatformName = "Sinclair QL";
  Width = format.Width;
  // The height is fixed at 256 lines for both modes.
  Height = kScreenLines;
  ColorDepth = format.ColorDepth;
  Description = format.Description;
  DefaultExtension = std::string(format.Extensions.First());
  AspectIndex = format.AspectIndex;
  AspectMask |= QoAspectBit(AspectIndex);
}

std::unique_ptr<TQoBitmap> TQoSinclairQLScreenEngine::Decode() {
  return DecodeLines(Bytes(), 0, kScreenLineBytes, format_.Layout, Width, Height, *Palette);
}

uint8_t TQoSinclairQLPICEngine::Detect(TQoLoadSource& source) {
  return QoDetectByHeader<TQoQLPicHeader>(source, {.Extensions = Extensions});
}

TQoSinclairQLPICEngine::TQoSinclairQLPICEngine(TQoLoadSource& source)
    : TQoSourceEngine(source, ClassName) {
  // Detect accepted this header, so a failed read here is an internal error.
  if (!Header.Read(Bytes())) qo::RaiseInternalError();
  PlatformName = "Sinclair QL";
  DefaultExtension = Extensions.First();
  const TQoQLPicMode& mode = kPicModes[Header.Layout];
  Width = Header.Width;
  Height = Header.Height;
  ColorDepth = mode.ColorDepth;
  Description = mode.Description;
  AspectIndex = mode.AspectIndex;
  AspectMask |= QoAspectBit(AspectIndex);
}

std::unique_ptr<TQoBitmap> TQoSinclairQLPICEngine::Decode() {
  // Pixels start right after the header, each line taking Header.LineBytes bytes rather than a
  // count derived from the width.
  return DecodeLines(Bytes(), TQoQLPicHeader::kSize, Header.LineBytes, Header.Layout, Width, Height,
                     *Palette);
}

void RegisterSinclairQLEngines(TQoEngineRegistry& registry) {
  QoRegisterEngines<TQoSinclairQL4Engine, TQoSinclairQL8Engine, TQoSinclairQLPICEngine>(registry);
}
