/*
 * Supplies the shared C64 helpers: the two 16-colour palettes, the aspect masks, the load-address
 * word, layout lookup and the word-count run reader. QoFindC64Layout matches whole files against a
 * layout table by size, load address and extension. QoFindC64PartLayout matches files cut short of
 * a layout's end, and QoC64WholeOfPart then pads such a file out to QoC64PartsEnd.
 * TQoC64WordCountReader yields one unpacked byte per ReadByte call, keeping a pending run between
 * calls.
 */
#include "platforms/Commodore64/QoPlatformCommodore64.h"

#include <algorithm>
#include <string_view>

#include "base/QoErrors.h"
#include "color/QoAspect.h"
#include "color/QoPaletteTypes.h"

namespace {

// The VIC-II's 16 colours as 0xRRGGBB: a darker, measured set and a lighter, brighter one.
constexpr std::array<uint32_t, 16> kDarkColors = {
    0x000000, 0xFFFFFF, 0x68372B, 0x70A4B2, 0x6F3D86, 0x588D43, 0x352879, 0xB8C76F,
    0x6F4F25, 0x433900, 0x9A6759, 0x444444, 0x6C6C6C, 0x9AD284, 0x6C5EB5, 0x959595};
constexpr std::array<uint32_t, 16> kLightColors = {
    0x000000, 0xFFFFFF, 0x880000, 0xAAFFEE, 0xCC44CC, 0x00CC55, 0x0000AA, 0xEEEE77,
    0xDD8855, 0x664400, 0xFF7777, 0x333333, 0x777777, 0xAAFF66, 0x0088FF, 0xBBBBBB};

}  // namespace

uint64_t QoC64HiresAspectMask() {
  // "0.7500 NTSC", "0.7617 NTSC (old)", "0.9077 PAL-N (Drean)", "0.9365 PAL", "1:1".
  return QoAspectBit(19) | QoAspectBit(20) | QoAspectBit(24) | QoAspectBit(kQoC64HiresAspect) |
         QoAspectBit(kQoAspect1to1Index);
}

uint64_t QoC64MulticolourAspectMask() {
  // "1:1", "1.5000 NTSC", "1.5234 NTSC (old)", "1.8154 PAL-N (Drean)", "1.8730 PAL", "2:1".
  return QoAspectBit(kQoAspect1to1Index) | QoAspectBit(39) | QoAspectBit(40) | QoAspectBit(44) |
         QoAspectBit(kQoC64MulticolourAspect) | QoAspectBit(kQoAspect2to1);
}

// Any other palette type raises an internal error before the palette is touched; otherwise the 16
// colours are added in VIC colour order, so palette index equals colour number.
void QoSetCommodore64Palette(TQoPalette256& palette, uint8_t paletteType) {
  const std::array<uint32_t, 16>* colors = nullptr;
  if (paletteType == ptCommandore64Dark) {
    colors = &kDarkColors;
  } else if (paletteType == ptCommandore64Light) {
    colors = &kLightColors;
  } else {
    qo::RaiseInternalError();
  }
  palette.Clear();
  for (uint32_t c : *colors) palette.Add(c);
}

// Gives the little-endian word at the start of the file, -1 when the file has fewer than two
// bytes; bytes 0x00 0x20 give 0x2000.
int32_t QoC64LoadAddress(TQoByteView file) {
  return file.Has(0, 2) ? file.LE16(0) : -1;
}

namespace {

bool LoadedAt(const TQoC64Layout& row, int32_t address) {
  return std::find(row.LoadAddresses.begin(), row.LoadAddresses.end(), address) !=
         row.LoadAddresses.end();
}

}  // namespace

// A negative offset marks an absent part; the result is the furthest byte any present part
// reaches, e.g. Bitmap 2 and Screen 8002 give max(2 + kQoC64BitmapSize, 8002 + kQoC64Cells), and 0
// when all are absent.
std::size_t QoC64PartsEnd(const TQoC64Parts& parts) {
  std::size_t end = 0;
  const auto reach = [&end](int32_t offset, std::size_t size) {
    if (offset >= 0) end = std::max(end, static_cast<std::size_t>(offset) + size);
  };
  reach(parts.Bitmap, kQoC64BitmapSize);
  reach(parts.Screen, kQoC64Cells);
  reach(parts.Color, kQoC64Cells);
  reach(parts.Background, 1);
  return end;
}

// Rows are tried in table order, and the first whose sizes and load addresses both fit wins. A row
// with a foreign extension and no OtherResult is skipped, so a later row may still match.
const TQoC64Layout* QoFindC64Layout(const TQoLoadSource& source, const TQoC64LayoutTable& table,
                                    uint8_t& result) {
  result = 0;
  const int32_t address = QoC64LoadAddress(source.Bytes());
  if (address < 0) return nullptr;
  for (std::size_t i = 0; i < table.Count; ++i) {
    const TQoC64Layout& row = table.Rows[i];
    const bool size = std::find(row.Sizes.begin(), row.Sizes.end(), source.Size) != row.Sizes.end();
    const bool loaded = LoadedAt(row, address) || LoadedAt(row, kQoC64NoLoadAddress);
    if (!size || !loaded) continue;
    if (row.OwnExtensions.Has(source.Extension)) {
      result = row.OwnResult;
    } else if (row.OtherResult != 0) {
      result = row.OtherResult;
    } else {
      continue;
    }
    return &row;
  }
  return nullptr;
}

const TQoC64Layout* QoFindC64PartLayout(const TQoLoadSource& source, const TQoC64LayoutTable& table,
                                        uint8_t& result) {
  result = 0;
  const int32_t address = QoC64LoadAddress(source.Bytes());
  // A load address of 0 is rejected here as well as a file too short to hold one.
  if (address <= 0 || !table.Partial) return nullptr;
  const auto size = static_cast<std::size_t>(source.Size);
  for (std::size_t i = 0; i < table.Count; ++i) {
    const TQoC64Layout& row = table.Rows[i];
    if (!LoadedAt(row, address) || row.Parts.Bitmap < 0) continue;
    // A file reaching the layout's end is not partial, and it must hold at least one full row of
    // bitmap cells past the bitmap offset.
    if (size >= QoC64PartsEnd(row.Parts)) continue;
    if (size < static_cast<std::size_t>(row.Parts.Bitmap) + kQoC64Columns * 8) continue;
    const bool own = row.OwnExtensions.Has(source.Extension);
    if (!own && row.OtherResult == 0) continue;
    result = kQoDetectSize | (own ? kQoDetectExtension : 0);
    return &row;
  }
  return nullptr;
}

std::vector<uint8_t> QoC64WholeOfPart(TQoByteView file, const TQoC64Parts& parts,
                                      const TQoC64PartColours& colours) {
  // kept is how many of the file's own bytes lie inside the padded copy.
  std::vector<uint8_t> whole = file.PaddedTo(QoC64PartsEnd(parts));
  const std::size_t kept = std::min(file.Size(), whole.size());
  // The colours come before the bitmap in some layouts; only a file that reaches
  // neither of them has none.
  const auto missing = [&](int32_t offset) {
    return offset < 0 || static_cast<std::size_t>(offset) >= kept;
  };
  if (missing(parts.Screen) && missing(parts.Color)) {
    // Every present part ends within QoC64PartsEnd, so the padded buffer always has room for
    // kQoC64Cells bytes at its offset.
    const auto fill = [&whole](int32_t offset, uint8_t value) {
      if (offset < 0) return;
      const auto at = whole.begin() + offset;
      std::fill(at, at + static_cast<std::ptrdiff_t>(kQoC64Cells), value);
    };
    fill(parts.Screen, colours.Screen);
    fill(parts.Color, colours.Color);
  }
  return whole;
}

TQoC64WordCountReader::TQoC64WordCountReader(TQoByteView data, std::size_t start, bool hasShort,
                                             uint8_t shortEscape, uint8_t longEscape)
    : Cursor(data, std::min(start, data.Size())),
      HasShort(hasShort),
      ShortEscape(shortEscape),
      LongEscape(longEscape) {}

// A pending run is served first. Otherwise a short escape reads a one-byte count (0 meaning 256),
// a long escape a little-endian word, then the value; long escape, 05 00, 41 yields five 0x41
// bytes, one now and RunCount 4.
bool TQoC64WordCountReader::ReadByte(uint8_t& value) {
  if (RunCount > 0) {
    --RunCount;
    value = RunByte;
    return true;
  }
  uint8_t byte = 0;
  // Once Ended is set, every later call fails even if data remains.
  if (Ended || !Cursor.TryNext(byte)) return false;
  int32_t count = 0;
  // The short escape is tested first, so if both escapes are equal the short form wins.
  if (HasShort && byte == ShortEscape) {
    uint8_t n = 0;
    if (Cursor.TryNext(n)) count = n == 0 ? 256 : n;
  } else if (byte == LongEscape) {
    uint8_t low = 0, high = 0;
    if (Cursor.TryNext(low) && Cursor.TryNext(high)) count = low | high << 8;
  } else {
    value = byte;
    return true;
  }
  // A long count of 0 is the end mark; a sequence cut off by the end of the data ends
  // the stream as well.
  if (count == 0 || !Cursor.TryNext(RunByte)) {
    Ended = true;
    return false;
  }
  RunCount = count - 1;
  value = RunByte;
  return true;
}
