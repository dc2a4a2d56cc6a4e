#include "platforms/AppleII/QoOpenPlatformAppleII.h"

#include "color/QoAspect.h"

#include <vector>

#include "base/QoErrors.h"
#include "color/QoPaletteTypes.h"
#include "engine/QoFormatRow.h"

namespace {

constexpr int kLoResRows = 24;
constexpr int kLoResColumns = 40;
constexpr int kDoubleGroups = 20;

bool IsColor(TQoAppleIIScreenKind kind) {
  return kind != TQoAppleIIScreenKind::HiResMono && kind != TQoAppleIIScreenKind::DoubleHiResMono;
}

// The screen memory of a file: an exact dump as it is, otherwise a page as it is found;
// empty when the file is neither.
std::vector<uint8_t> ScreenOf(const TQoLoadSource& source, const TQoAppleIIScreenFormat& format) {
  const TQoByteView bytes = source.Bytes();
  if (bytes.Size() == format.DumpSize)
    return std::vector<uint8_t>(bytes.Data(), bytes.Data() + format.DumpSize);
  return QoAppleIIPageBytes(bytes, format.Page);
}

TQoByteView ViewOf(const std::vector<uint8_t>& screen) {
  return TQoByteView(screen.data(), screen.size());
}

// Whether a hi-res screen sets the group bit somewhere, as a colour picture does; the
// holes between rows do not count.
bool SetsGroupBit(TQoByteView screen) {
  for (int y = 0; y < kQoAppleIIHiResRows; ++y) {
    const uint8_t* row = screen.Ptr(QoAppleIIHiResRow(y), kQoAppleIIHiResRowBytes);
    for (int x = 0; x < kQoAppleIIHiResRowBytes; ++x) {
      if (row[x] & 0x80) return true;
    }
  }
  return false;
}

// The 20 group values of row y of a double hi-res screen.
void DoubleRowGroups(TQoByteView bytes, int y, uint32_t* groups) {
  const std::size_t row = QoAppleIIHiResRow(y);
  const uint8_t* first = bytes.Ptr(row, kQoAppleIIHiResRowBytes);
  const uint8_t* second = bytes.Ptr(kQoAppleIIHiResSize + row, kQoAppleIIHiResRowBytes);
  for (int k = 0; k < kDoubleGroups; ++k) groups[k] = QoAppleIIDoubleGroup(first, second, k);
}

}  // namespace

// Both an exact dump and a page are told by their length under any name, as disc tools
// and game sources keep screens without extension; the format's own extensions raise
// the claim.
uint8_t TQoAppleIIScreenEngine::Detect(TQoLoadSource& source,
                                       const TQoAppleIIScreenFormat& format) {
  uint8_t flags = 0;
  if (static_cast<std::size_t>(source.Size) == format.DumpSize) {
    const TQoExtensions dumpNames =
        format.PageNamesAfterFirst ? TQoExtensions(format.Extensions.First()) : format.Extensions;
    flags = QoDetect(source, {.Size = format.DumpSize, .Extensions = dumpNames});
  } else if (std::size_t offset = 0, length = 0;
             QoFindAppleIIPage(source.Bytes(), format.Page, offset, length)) {
    flags = QoDetect(source, {.Extensions = format.Extensions});
  }
  if (flags != 0 && format.Kind == TQoAppleIIScreenKind::HiResMono &&
      SetsGroupBit(ViewOf(ScreenOf(source, format)))) {
    return 0;
  }
  return flags;
}

TQoAppleIIScreenEngine::TQoAppleIIScreenEngine(TQoLoadSource& source,
                                               const TQoAppleIIScreenFormat& format)
    : TQoSourceEngine(source, format.ClassName),
      format_(format),
      screen_(ScreenOf(source, format)) {
  PlatformName = format.Platform;
  if (IsColor(format.Kind)) {
    for (int i = 0; i < kQoAppleIIPaletteTypeCount; ++i) AddPaletteType(QoAppleIIPaletteType(i));
    PaletteType = ptAppleIIWikipedia;
  }
  DefaultExtension = std::string(format.Extensions.First());
  Description = format.Description;
  Width = format.Width;
  Height = format.Height;
  ColorDepth = format.ColorDepth;
  AspectIndex = format.AspectIndex;
  AspectMask = format.AspectMask;
  if (screen_.empty()) qo::RaiseInternalError();
}

std::unique_ptr<TQoBitmap> TQoAppleIIScreenEngine::NewScreenBitmap() {
  if (!IsColor(format_.Kind)) {
    SetMonoPalette(false);
    return std::make_unique<TQoBitmap1>(Width, Height, Palette.get());
  }
  QoSetAppleIIPalette(*Palette, PaletteType);
  PaletteColumns = 16;
  return std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
}

std::unique_ptr<TQoBitmap> TQoAppleIIScreenEngine::Decode() {
  switch (format_.Kind) {
    case TQoAppleIIScreenKind::LoRes:
      return DecodeLoRes();
    case TQoAppleIIScreenKind::DoubleLoRes:
      return DecodeDoubleLoRes();
    case TQoAppleIIScreenKind::HiResMono:
    case TQoAppleIIScreenKind::HiResColor:
      return DecodeHiRes();
    case TQoAppleIIScreenKind::DoubleHiResColor:
    case TQoAppleIIScreenKind::DoubleHiResMono:
      return DecodeDoubleHiRes();
  }
  return nullptr;
}

// Low resolution: the rows one after the other in a dump, in the text page's order in a
// whole page.
std::unique_ptr<TQoBitmap> TQoAppleIIScreenEngine::DecodeLoRes() {
  std::unique_ptr<TQoBitmap> bmp = NewScreenBitmap();
  const bool page = screen_.size() != format_.DumpSize;
  std::vector<uint32_t> top(kLoResColumns);
  std::vector<uint32_t> bottom(kLoResColumns);
  for (int r = 0; r < kLoResRows; ++r) {
    const std::size_t start =
        page ? QoAppleIITextRow(r) : static_cast<std::size_t>(r * kLoResColumns);
    const uint8_t* bytes = ViewOf(screen_).Ptr(start, kLoResColumns);
    for (int x = 0; x < kLoResColumns; ++x) {
      const uint8_t v = bytes[x];
      top[static_cast<std::size_t>(x)] = v & 15u;
      bottom[static_cast<std::size_t>(x)] = v >> 4;
    }
    bmp->SetRow(2 * r, top.data(), kLoResColumns);
    bmp->SetRow(2 * r + 1, bottom.data(), kLoResColumns);
  }
  return bmp;
}

// Double low resolution: a dump holds colour numbers; whole pages hold memory, where the
// auxiliary page's nibbles reach the screen rotated left by one bit, as in double hi-res.
std::unique_ptr<TQoBitmap> TQoAppleIIScreenEngine::DecodeDoubleLoRes() {
  std::unique_ptr<TQoBitmap> bmp = NewScreenBitmap();
  const TQoByteView screen = ViewOf(screen_);
  const bool page = screen_.size() != format_.DumpSize;
  const std::size_t half = page ? format_.Page.PageSize / 2 : format_.DumpSize / 2;
  std::vector<uint32_t> top(static_cast<std::size_t>(Width));
  std::vector<uint32_t> bottom(static_cast<std::size_t>(Width));
  for (int r = 0; r < kLoResRows; ++r) {
    const std::size_t start =
        page ? QoAppleIITextRow(r) : static_cast<std::size_t>(r * kLoResColumns);
    const uint8_t* odd = screen.Ptr((page ? half : 0) + start, kLoResColumns);
    const uint8_t* even = screen.Ptr((page ? 0 : half) + start, kLoResColumns);
    for (int x = 0; x < kLoResColumns; ++x) {
      const unsigned evenTop = even[x] & 15u;
      const unsigned evenBottom = even[x] >> 4;
      top[static_cast<std::size_t>(2 * x)] = page ? QoAppleIIDoubleColor(evenTop) : evenTop;
      top[static_cast<std::size_t>(2 * x + 1)] = odd[x] & 15u;
      bottom[static_cast<std::size_t>(2 * x)] =
          page ? QoAppleIIDoubleColor(evenBottom) : evenBottom;
      bottom[static_cast<std::size_t>(2 * x + 1)] = odd[x] >> 4;
    }
    bmp->SetRow(2 * r, top.data(), Width);
    bmp->SetRow(2 * r + 1, bottom.data(), Width);
  }
  return bmp;
}

// High resolution: seven pixels a byte, bit 0 leftmost, as they are or in artefact colours.
std::unique_ptr<TQoBitmap> TQoAppleIIScreenEngine::DecodeHiRes() {
  const bool color = IsColor(format_.Kind);
  std::unique_ptr<TQoBitmap> bmp = NewScreenBitmap();
  const TQoByteView bytes = ViewOf(screen_);
  std::vector<uint32_t> values(static_cast<std::size_t>(Width));
  for (int y = 0; y < Height; ++y) {
    const uint8_t* row = bytes.Ptr(QoAppleIIHiResRow(y), kQoAppleIIHiResRowBytes);
    if (color) {
      QoAppleIIHiResColorRow(row, values.data());
    } else {
      for (int x = 0; x < Width; ++x) {
        values[static_cast<std::size_t>(x)] = (row[x / 7] >> (x % 7)) & 1u;
      }
    }
    bmp->SetRow(y, values.data(), Width);
  }
  return bmp;
}

// Double high resolution: 28 bits of the two banks a group, four a colour pixel.
std::unique_ptr<TQoBitmap> TQoAppleIIScreenEngine::DecodeDoubleHiRes() {
  const bool color = IsColor(format_.Kind);
  std::unique_ptr<TQoBitmap> bmp = NewScreenBitmap();
  const TQoByteView bytes = ViewOf(screen_);
  uint32_t groups[kDoubleGroups];
  std::vector<uint32_t> values(static_cast<std::size_t>(Width));
  for (int y = 0; y < Height; ++y) {
    DoubleRowGroups(bytes, y, groups);
    for (int x = 0; x < Width; ++x) {
      values[static_cast<std::size_t>(x)] =
          color ? QoAppleIIDoubleColor(groups[x / 7] >> (4 * (x % 7)))
                : (groups[x / 28] >> (x % 28)) & 1u;
    }
    bmp->SetRow(y, values.data(), Width);
  }
  return bmp;
}

void RegisterAppleIIEngines(TQoEngineRegistry& registry) {
  QoRegisterEngines<TQoAppleIILREngine, TQoAppleIIDLREngine, TQoAppleIIHRBWEngine,
                    TQoAppleIIHRColorEngine, TQoAppleIIeDHRColorEngine, TQoAppleIIeDHRBWEngine,
                    TQoAppleIIGS3200Engine, TQoAppleIIGS3201Engine, TQoAppleIIGSSh3Engine,
                    TQoAppleIIGSPntEngine, TQoAppleIIGSAPFEngine, TQoAppleIIMacEngine>(registry);
}
