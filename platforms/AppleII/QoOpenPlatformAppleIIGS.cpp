// The IIgs super hi-res pictures and MacPaint pictures of the Apple module.

#include <string_view>

#include "base/QoErrors.h"
#include "color/QoAspect.h"
#include "engine/QoFormatRow.h"
#include "engine/QoStreamReaders.h"
#include "platforms/AppleII/QoOpenPlatformAppleII.h"

namespace {

// Decodes Apple IIGS super hi-res pictures in several layouts (plain or PackBytes-packed screen
// dumps, 3200-colour pictures with one palette per row, Paintworks, Apple Preferred Format) and
// MacPaint pictures. Each engine's Detect accepts a file only when its size, signature or parsed
// structure fits, often by checking that the packed data unpacks to exactly the expected length.
// The constructor sets the dimensions, depth and aspect. Decode then produces the bitmap. Most
// IIGS engines fill a TLines of 4-bit palette entries per row, using Fill320 for 320-mode rows,
// and pass it with a per-row palette callback to DecodeMultiPalette, which merges the row palettes
// into one bitmap.
constexpr std::size_t kScanLineControl = 32000;
constexpr std::size_t kScreenPalettes = 32256;
// A palette of 16 colours for each of the 200 rows.
constexpr std::size_t kRowPalettesSize = 32 * kQoAppleIIGSRows;
// Packed 3200-colour files must start with these four bytes; Detect checks them together with the
// minimum size.
constexpr std::string_view kPackedSignature("\xC1\xD0\xD0\x00", 4);
// The Paintworks palette is read from offset 0, and the packed rows begin at this offset.
constexpr std::size_t kPaintworksData = 546;
constexpr int kPaintworksRows = 396;
// The unpacked Paintworks data must come to exactly this many bytes, or Detect refuses the file.
constexpr std::size_t kPaintworksSize = kPaintworksRows * kQoAppleIIGSRowBytes;
constexpr int kMacWidth = 576;
constexpr int kMacHeight = 720;
// 576 / 8 gives 72 bytes a row, so 72 * 720 = 51840 bytes must come out of the MacPaint stream.
constexpr std::size_t kMacRowBytes = kMacWidth / 8;
constexpr std::size_t kMacPixelBytes = kMacRowBytes * kMacHeight;

// The palette entries of the four pixels of a 640-mode byte, left to right.
constexpr uint8_t k640Bases[4] = {8, 12, 0, 4};

// The 16 colours of the palette block at offset.
void BlockColors(TQoByteView bytes, std::size_t offset, bool reversed, uint32_t* colors) {
  // With reversed set, word 15 - i is read, so entry 0 comes from the last word of the 32-byte
  // block.
  for (int i = 0; i < 16; ++i) colors[i] = QoAppleIIGSBlockColor(bytes, offset, i, reversed);
}

}  // namespace

// Values holds Width entries per row in row-major order. Counts records how many entries each row
// actually received, and a row that was never filled stays at zero.
TQoAppleIIGSEngine::TLines::TLines(int32_t width, int32_t height)
    : Width(width),
      Height(height),
      Values(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)),
      Counts(static_cast<std::size_t>(height)) {}

// Defaults to a 320 x 200, 4-bit picture; engines for 640 mode or other sizes overwrite these
// values afterwards.
TQoAppleIIGSEngine::TQoAppleIIGSEngine(TQoLoadSource& source, const char* className)
    : TQoSourceEngine(source, className) {
  PlatformName = "Apple IIGS";
  Width = 320;
  Height = kQoAppleIIGSRows;
  ColorDepth = 4;
  AspectIndex = kQoAspect5to6;
  AspectMask |= QoAspectBit(kQoAspect5to6);
}

// Two pixels per byte, high nibble first. rowBytes rounds up, so a width of 321 takes 161 bytes.
// Rows that start beyond available keep a count of 0, and the last partial row gets fewer entries.
void TQoAppleIIGSEngine::Fill320(TLines& lines, const uint8_t* pixels, std::size_t available) {
  const std::size_t rowBytes = static_cast<std::size_t>(lines.Width + 1) / 2;
  for (int y = 0; y < lines.Height; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * rowBytes;
    if (start >= available) break;
    const std::size_t bytes = std::min(rowBytes, available - start);
    uint8_t* row = lines.Row(y);
    int32_t count = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
      const uint8_t b = pixels[start + i];
      // These guards drop the spare low nibble of an odd width's last byte.
      if (count < lines.Width) row[count++] = b >> 4;
      if (count < lines.Width) row[count++] = b & 15u;
    }
    lines.Counts[static_cast<std::size_t>(y)] = count;
  }
}

// Makes two passes over the rows. The first collects every row's 16 colours into Palette. If they
// overflow it, Palette is cleared, and an empty palette selects the 24-bit path, which writes RGB
// values directly. Otherwise the bitmap depth follows the colour count, and each row's entries are
// mapped to indices in the shared palette. Rows with no entries, or whose callback returns false,
// are skipped in both passes.
std::unique_ptr<TQoBitmap> TQoAppleIIGSEngine::DecodeMultiPalette(const TLines& lines,
                                                                  const TRowPalette& rowPalette,
                                                                  bool sort) {
  uint32_t colors[16];
  Palette->Clear();
  try {
    for (int y = 0; y < lines.Height; ++y) {
      if (!rowPalette(y, colors)) continue;
      for (uint32_t color : colors) Palette->AddUnique(color);
    }
  } catch (const ETooManyColors&) {
    Palette->Clear();
  }
  EnsureSourcePalette();

  std::vector<uint32_t> values(static_cast<std::size_t>(lines.Width));
  const int count = Palette->GetCount();
  if (count == 0) {
    auto bmp = std::make_unique<TQoBitmap24>(lines.Width, lines.Height);
    for (int y = 0; y < lines.Height; ++y) {
      const int32_t n = lines.Counts[static_cast<std::size_t>(y)];
      if (n == 0 || !rowPalette(y, colors)) continue;
      SourcePalette->Clear();
      for (uint32_t color : colors) SourcePalette->Add(color);
      const uint8_t* row = lines.Values.data() + static_cast<std::size_t>(y) * lines.Width;
      // Masking to 4 bits keeps the index inside the 16-colour row palette.
      for (int32_t x = 0; x < n; ++x) values[static_cast<std::size_t>(x)] = colors[row[x] & 15u];
      bmp->SetRow(y, values.data(), n);
    }
    return bmp;
  }

  // Sorting must come before the lookup below, because IndexOf returns positions in the sorted
  // palette.
  if (sort) Palette->SortByLuminance(0);
  std::unique_ptr<TQoBitmap> bmp;
  if (count < 2) {
    bmp = std::make_unique<TQoBitmap1>(lines.Width, lines.Height, Palette.get());
  } else if (count <= 16) {
    bmp = std::make_unique<TQoBitmap4>(lines.Width, lines.Height, Palette.get());
  } else {
    bmp = std::make_unique<TQoBitmap8>(lines.Width, lines.Height, Palette.get());
  }
  uint32_t lookup[16];
  for (int y = 0; y < lines.Height; ++y) {
    const int32_t n = lines.Counts[static_cast<std::size_t>(y)];
    if (n == 0 || !rowPalette(y, colors)) continue;
    // The lookup is rebuilt for every row, because each row may use a different block of 16
    // colours.
    for (int i = 0; i < 16; ++i) lookup[i] = static_cast<uint32_t>(Palette->IndexOf(colors[i]));
    const uint8_t* row = lines.Values.data() + static_cast<std::size_t>(y) * lines.Width;
    for (int32_t x = 0; x < n; ++x) values[static_cast<std::size_t>(x)] = lookup[row[x] & 15u];
    bmp->SetRow(y, values.data(), n);
  }
  return bmp;
}

// Screen dump. A stored dump is exactly the 32 KiB of screen memory; a packed one must
// unpack to exactly that.

uint8_t TQoAppleIIGS3200Engine::Detect(TQoLoadSource& source) {
  // A file of exactly the screen size is taken as stored. Anything else must unpack to exactly
  // that size.
  if (source.Size == static_cast<int32_t>(kQoAppleIIGSScreenSize)) {
    return QoDetect(source, {.Size = kQoAppleIIGSScreenSize, .Extensions = Extensions});
  }
  if (!QoPackBytesUnpacksTo(source.Bytes(), kQoAppleIIGSScreenSize)) return 0;
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAppleIIGS3200Engine::TQoAppleIIGS3200Engine(TQoLoadSource& source)
    : TQoAppleIIGSEngine(source, ClassName) {
  DefaultExtension = Extensions.First();
  Description = " multipalette image";
  const TQoByteView bytes = Bytes();
  // available_ counts the real screen bytes. The unpacked buffer is zero-filled first, so any
  // bytes never written read as zero.
  available_ = kQoAppleIIGSScreenSize;
  if (bytes.Size() != kQoAppleIIGSScreenSize) {
    unpacked_.assign(kQoAppleIIGSScreenSize, 0);
    available_ = QoUnpackPackBytes(bytes, unpacked_.data(), unpacked_.size());
  }
  const TQoByteView screen = Screen();
  int rows640 = 0;
  // Bit 7 of a row's scan-line control byte marks 640 mode. One such row makes the whole picture
  // 640 wide, and the depth drops to 2 only when every row is in 640 mode.
  for (int y = 0; y < kQoAppleIIGSRows; ++y) {
    if (screen.U8(kScanLineControl + static_cast<std::size_t>(y)) & 0x80) ++rows640;
  }
  if (rows640 > 0) {
    Width = 640;
    ColorDepth = rows640 == kQoAppleIIGSRows ? 2 : 4;
    AspectIndex = kQoAspect5to12;
    AspectMask = QoAspectBit(kQoAspect5to12) | QoAspectBit(kQoAspect1to2);
  }
}

TQoByteView TQoAppleIIGS3200Engine::Screen() const {
  // A stored dump is read straight from the file; a packed one from the unpacked buffer.
  if (unpacked_.empty()) return Bytes().Sub(0, kQoAppleIIGSScreenSize);
  return TQoByteView(unpacked_.data(), unpacked_.size());
}

std::unique_ptr<TQoBitmap> TQoAppleIIGS3200Engine::Decode() {
  const TQoByteView screen = Screen();
  // The clamp stops the control bytes and palettes that follow the pixels from being decoded as
  // pixels.
  const std::size_t available = std::min(available_, kQoAppleIIGSPixelBytes);
  TLines lines(Width, Height);
  if (Width == 320) {
    Fill320(lines, screen.Ptr(0, kQoAppleIIGSPixelBytes), available);
  } else {
    for (int y = 0; y < Height; ++y) {
      const std::size_t start = static_cast<std::size_t>(y) * kQoAppleIIGSRowBytes;
      if (start >= available) break;
      const std::size_t bytes = std::min<std::size_t>(kQoAppleIIGSRowBytes, available - start);
      // In a 640-wide picture a 320-mode row repeats each nibble: byte 0x3A gives 3, 3, 10, 10.
      const bool mode640 = screen.U8(kScanLineControl + static_cast<std::size_t>(y)) & 0x80;
      uint8_t* row = lines.Row(y);
      int32_t n = 0;
      for (std::size_t i = 0; i < bytes; ++i) {
        const uint8_t b = screen.U8(start + i);
        for (int k = 0; k < 4; ++k) {
          // A 640-mode byte 0xE4 has pairs 3, 2, 1, 0, which become entries 8+3=11, 12+2=14, 0+1=1
          // and 4+0=4.
          row[n++] = mode640 ? static_cast<uint8_t>(k640Bases[k] + ((b >> (6 - 2 * k)) & 3u))
                             : static_cast<uint8_t>(k < 2 ? b >> 4 : b & 15u);
        }
      }
      lines.Counts[static_cast<std::size_t>(y)] = n;
    }
  }
  return DecodeMultiPalette(lines, [&](int y, uint32_t* colors) {
    // The low nibble of the control byte selects one of the 16 palettes of 32 bytes each.
    const unsigned block = screen.U8(kScanLineControl + static_cast<std::size_t>(y)) & 15u;
    BlockColors(screen, kScreenPalettes + 32u * block, false, colors);
    return true;
  });
}

// 3200 colours. A stored picture is exactly its pixels and palettes; a packed one starts
// with its signature, and its pixels must unpack to a whole screen.

uint8_t TQoAppleIIGS3200ColorEngine::Detect(TQoLoadSource& source,
                                            const TQoAppleIIGS3200ColorFormat& format) {
  // A stored picture must be exactly its pixels plus one 32-byte palette for each row.
  if (!format.Packed) {
    return QoDetect(source, {.Size = kQoAppleIIGSPixelBytes + kRowPalettesSize,
                             .Extensions = format.Extensions});
  }
  // MinSize ensures at least one byte of packed data follows PixelsAt.
  const uint8_t flags = QoDetect(source, {.MinSize = format.PixelsAt + 1,
                                          .Signature = kPackedSignature,
                                          .Extensions = format.Extensions});
  if (flags == 0) return 0;
  if (!QoPackBytesUnpacksTo(source.Bytes().From(format.PixelsAt), kQoAppleIIGSPixelBytes)) {
    return 0;
  }
  return flags;
}

TQoAppleIIGS3200ColorEngine::TQoAppleIIGS3200ColorEngine(TQoLoadSource& source,
                                                         const TQoAppleIIGS3200ColorFormat& format)
    : TQoAppleIIGSEngine(source, format.ClassName), format_(format) {
  DefaultExtension = format.Extensions.First();
  Description = " multipalette image";
}

std::unique_ptr<TQoBitmap> TQoAppleIIGS3200ColorEngine::Decode() {
  const TQoByteView bytes = Bytes();
  TLines lines(Width, Height);
  if (format_.Packed) {
    std::vector<uint8_t> pixels(kQoAppleIIGSPixelBytes, 0);
    const std::size_t available =
        QoUnpackPackBytes(bytes.From(format_.PixelsAt), pixels.data(), pixels.size());
    Fill320(lines, pixels.data(), available);
  } else {
    Fill320(lines, bytes.Ptr(format_.PixelsAt, kQoAppleIIGSPixelBytes), kQoAppleIIGSPixelBytes);
  }
  return DecodeMultiPalette(lines, [&](int y, uint32_t* colors) {
    // The palettes are indexed by row number, and their colour words are read in reversed order.
    BlockColors(bytes, format_.PalettesAt + 32u * static_cast<std::size_t>(y), true, colors);
    return true;
  });
}

// Paintworks: a palette, then twice the screen's rows packed.

uint8_t TQoAppleIIGSPntEngine::Detect(TQoLoadSource& source) {
  const uint8_t flags =
      QoDetect(source, {.MinSize = kPaintworksData + 1, .Extensions = Extensions});
  if (flags == 0) return 0;
  // Unpacking to exactly the Paintworks size counts as the signature, so kQoDetectSignature is
  // added to the flags.
  if (!QoPackBytesUnpacksTo(source.Bytes().From(kPaintworksData), kPaintworksSize)) return 0;
  return flags | kQoDetectSignature;
}

TQoAppleIIGSPntEngine::TQoAppleIIGSPntEngine(TQoLoadSource& source)
    : TQoAppleIIGSEngine(source, ClassName) {
  DefaultExtension = Extensions.First();
  ModeName = "Paintworks";
  Height = kPaintworksRows;
}

std::unique_ptr<TQoBitmap> TQoAppleIIGSPntEngine::Decode() {
  const TQoByteView bytes = Bytes();
  Palette->Clear();
  // A single palette for all 396 rows, taken from the first 16 words of the file; this engine does
  // not use DecodeMultiPalette.
  for (int i = 0; i < 16; ++i) Palette->Add(QoAppleIIGSBlockColor(bytes, 0, i));
  std::vector<uint8_t> pixels(kPaintworksSize, 0);
  // The count returned is ignored; bytes missing from a short stream stay zero and show as palette
  // entry 0.
  QoUnpackPackBytes(bytes.From(kPaintworksData), pixels.data(), pixels.size());
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  std::vector<uint32_t> values(static_cast<std::size_t>(Width));
  for (int y = 0; y < Height; ++y) {
    const uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * kQoAppleIIGSRowBytes;
    for (int x = 0; x < Width; ++x) {
      // Even x takes the high nibble of byte x / 2, odd x the low nibble.
      const uint8_t b = row[x / 2];
      values[static_cast<std::size_t>(x)] = (x & 1) ? (b & 15u) : (b >> 4);
    }
    bmp->SetRow(y, values.data(), Width);
  }
  return bmp;
}

// Apple Preferred Format.

uint8_t TQoAppleIIGSAPFEngine::Detect(TQoLoadSource& source) {
  TQoAppleIIGSAPFInfo info;
  if (!QoParseAppleIIGSAPF(source.Bytes(), info)) return 0;
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAppleIIGSAPFEngine::TQoAppleIIGSAPFEngine(TQoLoadSource& source)
    : TQoAppleIIGSEngine(source, ClassName) {
  // Repeats the parse from Detect to fill Info; reaching here without a valid parse is an internal
  // error.
  if (!QoParseAppleIIGSAPF(Bytes(), Info)) qo::RaiseInternalError();
  Width = Info.PixelsPerLine;
  Height = Info.LineCount;
  if (Info.Mode640()) {
    ColorDepth = 2;
    AspectIndex = kQoAspect5to12;
    AspectMask = QoAspectBit(kQoAspect5to12) | QoAspectBit(kQoAspect1to2);
  }
  InfoTitle = Info.Note;
  Description = Info.MultiPalette() ? " APF multipalette image" : " APF image";
  // The default extension depends on whether a MULTIPAL block was found.
  DefaultExtension = Info.MultiPalette() ? ".32k" : ".shr";
}

std::unique_ptr<TQoBitmap> TQoAppleIIGSAPFEngine::Decode() {
  const TQoByteView bytes = Bytes();
  const bool mode640 = Info.Mode640();
  // In a single-palette picture each line's mode word must share these upper mode bits.
  const unsigned masterBits = Info.MasterMode & 0xF0u;
  const std::size_t lineBytes =
      mode640 ? (Info.PixelsPerLine + 3u) / 4 : (Info.PixelsPerLine + 1u) / 2;
  const TQoByteView packed = bytes.Sub(Info.PackedLines, static_cast<std::size_t>(Info.PackedSize));
  // Each directory entry is 4 bytes: a packed byte count, then the line's mode word.
  auto lineMode = [&](int y) {
    return bytes.LE16(Info.Directory + 4u * static_cast<std::size_t>(y) + 2);
  };

  TLines lines(Width, Height);
  std::vector<uint8_t> line(lineBytes);
  std::size_t offset = 0;
  for (int y = 0; y < Height; ++y) {
    const std::size_t count = bytes.LE16(Info.Directory + 4u * static_cast<std::size_t>(y));
    if (!Info.MultiPalette()) {
      const unsigned mode = lineMode(y);
      // A line whose mode bits differ, or that names a missing colour table, ends the picture; the
      // remaining rows keep a count of 0.
      if ((mode & 0xF0u) != masterBits || (mode & 15u) >= Info.TableCount) break;
    }
    // A line that claims bytes beyond the MAIN block ends the picture there.
    if (count > packed.Size() - offset) break;
    const std::size_t produced =
        QoUnpackPackBytes(packed.Sub(offset, count), line.data(), line.size());
    offset += count;
    uint8_t* row = lines.Row(y);
    int32_t n = 0;
    if (mode640) {
      for (std::size_t i = 0; i < produced; ++i) {
        for (int k = 0; k < 4 && n < Width; ++k) {
          row[n++] = static_cast<uint8_t>(k640Bases[k] + ((line[i] >> (6 - 2 * k)) & 3u));
        }
      }
    } else {
      for (std::size_t i = 0; i < produced; ++i) {
        if (n < Width) row[n++] = line[i] >> 4;
        if (n < Width) row[n++] = line[i] & 15u;
      }
    }
    lines.Counts[static_cast<std::size_t>(y)] = n;
    // A line that unpacks short is kept as far as it goes, and decoding stops after it.
    if (produced < line.size()) break;
  }

  // One colour table in 320 mode keeps the order the file gives its colours in.
  const bool sort = mode640 || Info.TableCount != 1;
  return DecodeMultiPalette(
      lines,
      [&](int y, uint32_t* colors) {
        if (Info.MultiPalette()) {
          BlockColors(bytes, Info.LinePalettes + 32u * static_cast<std::size_t>(y), false, colors);
          return true;
        }
        const unsigned table = lineMode(y) & 15u;
        if (table >= Info.TableCount) return false;
        BlockColors(bytes, Info.Tables + 32u * table, false, colors);
        return true;
      },
      sort);
}

// MacPaint.

uint8_t TQoAppleIIMacEngine::Detect(TQoLoadSource& source) {
  TQoMacPaintLayout layout;
  const TQoByteView bytes = source.Bytes();
  if (!QoParseMacPaint(bytes, layout)) return 0;
  // Every one of the picture's bytes must be readable from the PackBits data at DataStart.
  PackBitsReader reader(bytes, layout.DataStart);
  uint8_t value = 0;
  for (std::size_t i = 0; i < kMacPixelBytes; ++i) {
    if (!reader.ReadByte(value)) return 0;
  }
  // After the last picture byte, the reader's LiteralCount and RepeatCount must both be zero, or
  // the file is refused.
  if (reader.LiteralCount != 0 || reader.RepeatCount != 0) return 0;
  return QoDetect(source, {.Signed = layout.Header, .Extensions = Extensions});
}

TQoAppleIIMacEngine::TQoAppleIIMacEngine(TQoLoadSource& source)
    : TQoSourceEngine(source, ClassName) {
  if (!QoParseMacPaint(Bytes(), layout_)) qo::RaiseInternalError();
  PlatformName = "Apple Macintosh";
  ModeName = "MacPaint";
  DefaultExtension = Extensions.First();
  Width = kMacWidth;
  Height = kMacHeight;
  ColorDepth = 1;
}

std::unique_ptr<TQoBitmap> TQoAppleIIMacEngine::Decode() {
  SetMonoPalette(true);
  auto bmp = std::make_unique<TQoBitmap1>(Width, Height, Palette.get());
  // The reader starts at the data offset that QoParseMacPaint found in the constructor.
  PackBitsReader reader(Bytes(), layout_.DataStart);
  std::vector<uint32_t> values(static_cast<std::size_t>(Width));
  for (int y = 0; y < Height; ++y) {
    int32_t n = 0;
    uint8_t b = 0;
    // Each byte gives 8 pixels, most significant bit leftmost. Because 576 is a multiple of 8, a
    // row never overruns values.
    while (n < Width && reader.ReadByte(b)) {
      for (int bit = 7; bit >= 0; --bit) values[static_cast<std::size_t>(n++)] = (b >> bit) & 1u;
    }
    // If the stream ends early, a partial row is still written, and the rows after it are left
    // untouched.
    if (n > 0) bmp->SetRow(y, values.data(), n);
    if (n < Width) break;
  }
  return bmp;
}
