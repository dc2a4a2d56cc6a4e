/*
 * Decodes one-bit Atari ST pictures through TQoAtariSTMonoEngine: each format's constructor calls
 * SetPicture with the size and row stride, and packed formats set Packed and supply Unpack. Decode
 * unpacks once into rows_, which is prefilled with Prefill, or otherwise reads PixelData as it is,
 * then copies each row's shown bytes into a one-bit bitmap. Each Detect checks the header and, for
 * packed data, that the stream fills the whole picture. The ColorSTar objects and DEGAS Elite
 * brushes build on the base engine instead.
 */
#include "platforms/AtariST/QoOpenPlatformAtariSTMono.h"

#include <algorithm>
#include <cstring>

#include "base/QoErrors.h"
#include "color/QoPaletteTypes.h"

namespace {

// Bytes needed for width pixels at one bit each, rounded up: 640 gives 80 and 641 gives 81.
std::size_t BytesFor(int32_t width) {
  return (static_cast<std::size_t>(width) + 7) / 8;
}

}  // namespace

// Stores the geometry first, then raises an internal error for a non-positive size, a stride
// shorter than the shown bytes, or rows totalling more than qo::kMaxAllocation.
void TQoAtariSTMonoEngine::SetPicture(int32_t width, int32_t height, std::size_t rowBytes) {
  Width = width;
  Height = height;
  ColorDepth = 1;
  Layout = kSTLayoutHigh;
  RowBytes = rowBytes;
  if (width <= 0 || height <= 0 || rowBytes < BytesFor(width) ||
      rowBytes * static_cast<std::size_t>(height) > qo::kMaxAllocation) {
    qo::RaiseInternalError();
  }
}

std::unique_ptr<TQoBitmap> TQoAtariSTMonoEngine::Decode() {
  const std::size_t size = RowBytes * static_cast<std::size_t>(Height);
  // Unpacks once into rows_, prefilled with Prefill so that any part a short stream never reaches
  // keeps that value.
  if (Packed && rows_.empty()) {
    rows_.assign(size, Prefill);
    Unpack(rows_.data());
  }
  // Unpacked formats are read straight from PixelData.
  const TQoByteView rows = Packed ? TQoByteView(rows_.data(), rows_.size()) : PixelData;
  LoadIndexedPalette();
  auto bmp = std::make_unique<TQoBitmap1>(Width, Height, Palette.get());
  const std::size_t shown = BytesFor(Width);
  // Bits beyond the width in the last byte are not part of the picture.
  const auto lastMask = static_cast<uint8_t>(0xFF00u >> ((Width - 1) % 8 + 1));
  for (int y = 0; y < Height; ++y) {
    uint8_t* line = bmp->GetScanLine(y);
    // Row y starts at y*RowBytes, so any stride bytes beyond the shown width are skipped.
    std::memcpy(line, rows.Ptr(static_cast<std::size_t>(y) * RowBytes, shown), shown);
    line[shown - 1] &= lastMask;
  }
  return bmp;
}

// Screens of rows and nothing else.

uint8_t TQoAtariSTMonoScreenEngine::Detect(TQoLoadSource& source,
                                           const TQoAtariSTMonoScreenFormat& row) {
  // Raw screens are told only by their exact size and extension.
  return QoDetect(source, {.Size = row.Size, .Extensions = row.Extensions});
}

TQoAtariSTMonoScreenEngine::TQoAtariSTMonoScreenEngine(TQoLoadSource& source,
                                                       const TQoAtariSTMonoScreenFormat& row)
    : TQoAtariSTMonoEngine(source, row.ClassName, row.Extensions) {
  // The stride equals the shown bytes, so these rows carry no padding.
  SetPicture(row.Width, row.Height, BytesFor(row.Width));
  SetSTLowAspect();
  PixelData = Bytes();
  ModeName = row.ModeName;
}

// PaintShop's packed pictures: a 14-byte header with the size, then line codes.

namespace {

struct TQoPaintShopHeader {
  int32_t Width = 0, Height = 0;
  bool Read(TQoByteView bytes) {
    // Needs more than 14 bytes, with tm89 at 0 and PS at 4; the width and height are stored minus
    // one at offsets 10 and 12, so 639 and 399 give 640 x 400.
    if (bytes.Size() <= 14 || !bytes.Matches(0, "tm89") || !bytes.Matches(4, "PS")) return false;
    Width = bytes.BE16(10) + 1;
    Height = bytes.BE16(12) + 1;
    return BytesFor(Width) * static_cast<std::size_t>(Height) <= qo::kMaxAllocation;
  }
};

}  // namespace

// Detect runs the line codes with no output to confirm that Height rows decode.
uint8_t TQoAtariSTPaintShopPSCEngine::Detect(TQoLoadSource& source) {
  TQoPaintShopHeader header;
  const TQoByteView bytes = source.Bytes();
  if (!header.Read(bytes) ||
      !QoDecodePaintShopLines(bytes.From(14), header.Height, BytesFor(header.Width), nullptr)) {
    return 0;
  }
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAtariSTPaintShopPSCEngine::TQoAtariSTPaintShopPSCEngine(TQoLoadSource& source)
    : TQoAtariSTMonoEngine(source, ClassName, Extensions) {
  TQoPaintShopHeader header;
  if (!header.Read(Bytes())) qo::RaiseInternalError();
  SetPicture(header.Width, header.Height, BytesFor(header.Width));
  SetSTLowAspect();
  Packed = true;
  ModeName = "PaintShop";
}

void TQoAtariSTPaintShopPSCEngine::Unpack(uint8_t* rows) {
  // The line codes start right after the 14-byte header.
  QoDecodePaintShopLines(Bytes().From(14), Height, RowBytes, rows);
}

// STAD: two escape bytes and a solid byte in the header; rows or byte columns.

namespace {

// Bytes 4, 5 and 6 of the header go to the reader, and the stream starts at 7.
TQoMonoRunReader StadReader(TQoByteView bytes) {
  return TQoMonoRunReader(TQoMonoRunReader::TQoKind::STAD, bytes.From(7), bytes.U8(4), bytes.U8(5),
                          bytes.U8(6));
}

// Places byte n of the stream: pM85 row by row, pM86 down the 80 byte columns.
std::size_t FillStad(TQoMonoRunReader& reader, bool columns, uint8_t* out) {
  // Stops after one screen even if data remains. For columns, byte n goes to row n % 400 and byte
  // column n / 400, so n = 401 lands at offset 81.
  std::size_t n = 0;
  uint8_t value = 0;
  while (n < kQoSTScreenBytes && reader.NextByte(value)) {
    if (out) out[columns ? (n % 400) * 80 + n / 400 : n] = value;
    ++n;
  }
  return n;
}

}  // namespace

uint8_t TQoAtariSTSTADEngine::Detect(TQoLoadSource& source) {
  const TQoByteView bytes = source.Bytes();
  // Either signature is taken; pM86 changes only where bytes are placed, so Detect counts them in
  // row order.
  if (bytes.Size() < 8 || (!bytes.Matches(0, "pM85") && !bytes.Matches(0, "pM86"))) return 0;
  TQoMonoRunReader reader = StadReader(bytes);
  // The stream must fill a whole screen.
  if (FillStad(reader, false, nullptr) < kQoSTScreenBytes) return 0;
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAtariSTSTADEngine::TQoAtariSTSTADEngine(TQoLoadSource& source)
    : TQoAtariSTMonoEngine(source, ClassName, Extensions) {
  // Only the minimum size is rechecked here; the picture is always 640 x 400 at 80 bytes per row.
  if (Bytes().Size() < 8) qo::RaiseInternalError();
  SetPicture(640, 400, 80);
  SetSTLowAspect();
  Packed = true;
  ModeName = "STAD";
}

void TQoAtariSTSTADEngine::Unpack(uint8_t* rows) {
  TQoMonoRunReader reader = StadReader(Bytes());
  // The signature chooses column order for pM86 and row order otherwise.
  FillStad(reader, Bytes().Matches(0, "pM86"), rows);
}

// Public Painter: an escape byte, the page size, the stream.

namespace {

// Byte 1 selects the page: 0 gives 400 lines and 0xC8 gives 800; any other value gives 0, which
// both Detect and the constructor refuse.
int32_t PublicPainterHeight(TQoByteView bytes) {
  if (bytes.Size() <= 2) return 0;
  if (bytes.U8(1) == 0) return 400;
  return bytes.U8(1) == 0xC8 ? 800 : 0;
}

TQoMonoRunReader PublicPainterReader(TQoByteView bytes) {
  // The escape byte is byte 0, and the stream starts at byte 2.
  return TQoMonoRunReader(TQoMonoRunReader::TQoKind::PublicPainter, bytes.From(2), bytes.U8(0));
}

}  // namespace

uint8_t TQoAtariSTPublicPainterEngine::Detect(TQoLoadSource& source) {
  // QoDetect matches on the extension alone with at least 3 bytes, but its flags are returned only
  // if the stream check below also passes.
  const uint8_t flags =
      QoDetect(source, {.MinSize = 3, .ExtensionOnly = true, .Extensions = Extensions});
  const TQoByteView bytes = source.Bytes();
  const int32_t height = PublicPainterHeight(bytes);
  if (!flags || height == 0) return 0;
  TQoMonoRunReader reader = PublicPainterReader(bytes);
  const std::size_t size = 80 * static_cast<std::size_t>(height);
  // The stream must fill exactly 80 bytes per line for the page height, for example 32000 bytes
  // for 400 lines.
  return QoFillLinear(reader, nullptr, size) == size ? flags : 0;
}

TQoAtariSTPublicPainterEngine::TQoAtariSTPublicPainterEngine(TQoLoadSource& source)
    : TQoAtariSTMonoEngine(source, ClassName, Extensions) {
  const int32_t height = PublicPainterHeight(Bytes());
  if (height == 0) qo::RaiseInternalError();
  SetPicture(640, height, 80);
  SetSTLowAspect();
  Packed = true;
  ModeName = "Public Painter";
}

void TQoAtariSTPublicPainterEngine::Unpack(uint8_t* rows) {
  TQoMonoRunReader reader = PublicPainterReader(Bytes());
  QoFillLinear(reader, rows, RowBytes * static_cast<std::size_t>(Height));
}

// Picworks: records of 8-byte blocks.

uint8_t TQoAtariSTPicworks::Detect(TQoLoadSource& source) {
  // The blocks are decoded with no output, so that malformed records reject the file.
  if (!QoDecodePicworksBlocks(source.Bytes(), nullptr)) return 0;
  return QoDetect(source, {.MinSize = 5, .Signed = true, .Extensions = Extensions});
}

TQoAtariSTPicworks::TQoAtariSTPicworks(TQoLoadSource& source)
    : TQoAtariSTMonoEngine(source, ClassName, Extensions) {
  SetPicture(640, 400, 80);
  SetSTLowAspect();
  Packed = true;
  // Rows that the blocks never reach stay with all bits set.
  Prefill = 0xFF;
  ModeName = "Picworks";
}

void TQoAtariSTPicworks::Unpack(uint8_t* rows) {
  QoDecodePicworksBlocks(Bytes(), rows);
}

// MegaPaint: signed width and height words; a negative width means packed rows.

namespace {

struct TQoMegaPaintHeader {
  int32_t Width = 0, Height = 0;
  bool Packed = false;
  // Width and height are signed words stored minus one. A negative width marks packed rows and its
  // magnitude is used, so -640 gives width 641, packed.
  bool Read(TQoByteView bytes) {
    if (bytes.Size() <= 4) return false;
    const auto w0 = static_cast<int16_t>(bytes.BE16(0));
    const auto h0 = static_cast<int16_t>(bytes.BE16(2));
    Packed = w0 < 0;
    Width = (w0 < 0 ? -w0 : w0) + 1;
    Height = h0 + 1;
    // A negative height word gives a Height of 0 or less, which is refused.
    return Height > 0 && BytesFor(Width) * static_cast<std::size_t>(Height) <= qo::kMaxAllocation;
  }
  std::size_t RowsBytes() const { return BytesFor(Width) * static_cast<std::size_t>(Height); }
};

TQoMonoRunReader MegaPaintReader(TQoByteView bytes) {
  return TQoMonoRunReader(TQoMonoRunReader::TQoKind::MegaPaint, bytes.From(4));
}

bool MegaPaintValid(TQoByteView bytes, const TQoMegaPaintHeader& header) {
  const std::size_t size = header.RowsBytes();
  // An unpacked file must be exactly the 4 header bytes plus the rows.
  if (!header.Packed) return bytes.Size() == 4 + size;
  TQoMonoRunReader reader = MegaPaintReader(bytes);
  // A packed file's stream must fill all the rows and leave no run unfinished.
  if (QoFillLinear(reader, nullptr, size) < size || reader.RunPending()) return false;
  // A file saved in whole blocks may end in fewer than 256 zero bytes.
  const std::size_t rest = reader.Remaining();
  if (rest == 0) return true;
  // Leftover bytes are allowed only when the file size is a multiple of 256, fewer than 256
  // remain, and every one of them is zero.
  if (bytes.Size() % 256 != 0 || rest >= 256) return false;
  for (std::size_t i = bytes.Size() - rest; i < bytes.Size(); ++i) {
    if (bytes.U8(i) != 0) return false;
  }
  return true;
}

}  // namespace

uint8_t TQoAtariSTMegaPaintEngine::Detect(TQoLoadSource& source) {
  TQoMegaPaintHeader header;
  const TQoByteView bytes = source.Bytes();
  if (!header.Read(bytes) || !MegaPaintValid(bytes, header)) return 0;
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAtariSTMegaPaintEngine::TQoAtariSTMegaPaintEngine(TQoLoadSource& source)
    : TQoAtariSTMonoEngine(source, ClassName, Extensions) {
  TQoMegaPaintHeader header;
  if (!header.Read(Bytes())) qo::RaiseInternalError();
  SetPicture(header.Width, header.Height, BytesFor(header.Width));
  Packed = header.Packed;
  // In unpacked files the rows start after the 4-byte header.
  PixelData = Bytes().From(4);
  ModeName = "MegaPaint";
}

void TQoAtariSTMegaPaintEngine::Unpack(uint8_t* rows) {
  TQoMonoRunReader reader = MegaPaintReader(Bytes());
  QoFillLinear(reader, rows, RowBytes * static_cast<std::size_t>(Height));
}

// Calamus raster graphics: a signature, the lengths and the size, then packed rows.

namespace {

struct TQoCalamusHeader {
  int32_t Width = 0, Height = 0;
  TQoByteView Packed;
  bool Read(TQoByteView bytes) {
    // Needs more than 42 bytes and the signature, and the length at offset 14 plus 24 must equal
    // the file size.
    if (bytes.Size() <= 42 || !bytes.Matches(0, "CALAMUSCRG")) return false;
    if (static_cast<uint64_t>(bytes.BE32(14)) + 24 != bytes.Size()) return false;
    const uint32_t width = bytes.BE32(20), height = bytes.BE32(24);
    const uint64_t packed = bytes.BE32(38);
    // Width and height must be nonzero and no more than 0x7FFFFFF0 so they fit int32_t; the packed
    // length at 38, held in 64 bits so the sum cannot wrap, must fit after the 42-byte header.
    if (width == 0 || height == 0 || width > 0x7FFFFFF0u || height > 0x7FFFFFF0u ||
        packed + 42 > bytes.Size()) {
      return false;
    }
    Width = static_cast<int32_t>(width);
    Height = static_cast<int32_t>(height);
    Packed = bytes.Sub(42, static_cast<std::size_t>(packed));
    return BytesFor(Width) * static_cast<std::size_t>(Height) <= qo::kMaxAllocation;
  }
};

}  // namespace

uint8_t TQoAtariSTCalamusRasterGraphicEngine::Detect(TQoLoadSource& source) {
  TQoCalamusHeader header;
  if (!header.Read(source.Bytes())) return 0;
  TQoMonoRunReader reader(TQoMonoRunReader::TQoKind::Calamus, header.Packed);
  const std::size_t size = BytesFor(header.Width) * static_cast<std::size_t>(header.Height);
  // The packed data must fill the picture exactly, with no shortfall, no open run and no bytes
  // left over.
  if (QoFillLinear(reader, nullptr, size) < size || reader.RunPending() ||
      reader.Remaining() != 0) {
    return 0;
  }
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAtariSTCalamusRasterGraphicEngine::TQoAtariSTCalamusRasterGraphicEngine(TQoLoadSource& source)
    : TQoAtariSTMonoEngine(source, ClassName, Extensions) {
  TQoCalamusHeader header;
  if (!header.Read(Bytes())) qo::RaiseInternalError();
  SetPicture(header.Width, header.Height, BytesFor(header.Width));
  Packed = true;
  ModeName = "Calamus Raster Graphic";
}

void TQoAtariSTCalamusRasterGraphicEngine::Unpack(uint8_t* rows) {
  TQoCalamusHeader header;
  // The header is read again because the engine keeps only the size; if it fails, the rows keep
  // their prefill.
  if (!header.Read(Bytes())) return;
  TQoMonoRunReader reader(TQoMonoRunReader::TQoKind::Calamus, header.Packed);
  QoFillLinear(reader, rows, RowBytes * static_cast<std::size_t>(Height));
}

// The STar objects: width - 1, height - 1 and the number of planes, then rows that
// always hold one word (per plane) more than a whole number of words needs.

namespace {

struct TQoSTarObject {
  int32_t Width = 0, Height = 0;
  std::size_t RowBytes = 0;
  // The object header at offset with its rows after it, ending the file.
  bool Read(TQoByteView bytes, std::size_t offset, uint16_t planes) {
    // The plane count at offset+4 must match the caller's: 1 for MonoSTar and 4 for ColorSTar.
    if (!bytes.Has(offset, 7) || bytes.BE16(offset + 4) != planes) return false;
    Width = bytes.BE16(offset) + 1;
    Height = bytes.BE16(offset + 2) + 1;
    // Each row holds (Width+16)/16 words per plane: width 640 gives 41 words, one more than
    // needed, while width 639 gives exactly 40.
    RowBytes = (static_cast<std::size_t>(Width) + 16) / 16 * 2 * planes;
    // The object must end the file exactly, with its 6 header bytes plus all its rows.
    return bytes.Size() - offset == RowBytes * static_cast<std::size_t>(Height) + 6;
  }
};

// ColorSTar's palette: sixteen decimal lines, each an ST palette word.
bool ReadColorSTarPalette(TQoByteView bytes, uint8_t* words, std::size_t& end) {
  TQoByteCursor cursor(bytes);
  for (std::size_t i = 0; i < 16; ++i) {
    uint32_t value = 0;
    // Each value must be at most 0x777 and is stored big-endian into words when given; end
    // receives the offset just past the sixteenth line.
    if (!ParseDecimalLine(cursor, value) || value > 0x777) return false;
    if (words) {
      words[2 * i] = static_cast<uint8_t>(value >> 8);
      words[2 * i + 1] = static_cast<uint8_t>(value);
    }
  }
  end = cursor.Pos;
  return true;
}

}  // namespace

uint8_t TQoAtariSTMonoSTarObjectEngine::Detect(TQoLoadSource& source) {
  TQoSTarObject object;
  if (!object.Read(source.Bytes(), 0, 1)) return 0;
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAtariSTMonoSTarObjectEngine::TQoAtariSTMonoSTarObjectEngine(TQoLoadSource& source)
    : TQoAtariSTMonoEngine(source, ClassName, Extensions) {
  TQoSTarObject object;
  if (!object.Read(Bytes(), 0, 1)) qo::RaiseInternalError();
  // RowBytes includes the extra word, so the Decode stride skips it.
  SetPicture(object.Width, object.Height, object.RowBytes);
  SetSTLowAspect();
  PixelData = Bytes().From(6);
  ModeName = "MonoSTar object";
}

uint8_t TQoAtariSTColorSTarObjectEngine::Detect(TQoLoadSource& source) {
  std::size_t end = 0;
  TQoSTarObject object;
  // The object header follows straight after the palette text.
  if (!ReadColorSTarPalette(source.Bytes(), nullptr, end) || !object.Read(source.Bytes(), end, 4)) {
    return 0;
  }
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAtariSTColorSTarObjectEngine::TQoAtariSTColorSTarObjectEngine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  std::size_t end = 0;
  TQoSTarObject object;
  if (!ReadColorSTarPalette(Bytes(), palette_, end) || !object.Read(Bytes(), end, 4)) {
    qo::RaiseInternalError();
  }
  SetSTResolution(kSTLowResolution);
  // Width 320 gives rows of 168 bytes against 160 shown, a padding of 8; width 319 gives 160 and
  // 160, a padding of 0.
  Width = object.Width;
  Height = object.Height;
  // Rows hold one group of four words more than the shown groups when the width is a
  // multiple of 16.
  LinePadding =
      static_cast<int32_t>(object.RowBytes - (static_cast<std::size_t>(Width) + 15) / 16 * 8);
  // The palette comes from palette_, which holds the words built from the text lines rather than
  // raw file bytes.
  PaletteData = TQoByteView(palette_, sizeof palette_);
  PaletteType = ptAtariST;
  PixelData = Bytes().From(end + 6);
  ModeName = "ColorSTar object";
}

// DEGAS Elite icons: C source text of the icon's words.

uint8_t TQoAtariSTDegasEliteIconEngine::Detect(TQoLoadSource& source) {
  TQoDegasIconText icon;
  // Needs more than 33 bytes and icon text that parses, with one word per 16 pixels in each row; a
  // 32 x 32 icon needs 64 words.
  if (source.Size <= 33 || !QoParseDegasIcon(source.Bytes(), icon, nullptr)) return 0;
  if (icon.Width == 0 || icon.Height == 0 ||
      (static_cast<uint64_t>(icon.Width) + 15) / 16 * icon.Height != icon.Size) {
    return 0;
  }
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAtariSTDegasEliteIconEngine::TQoAtariSTDegasEliteIconEngine(TQoLoadSource& source)
    : TQoAtariSTMonoEngine(source, ClassName, Extensions) {
  TQoDegasIconText icon;
  if (!QoParseDegasIcon(Bytes(), icon, nullptr) || icon.Width == 0 || icon.Height == 0 ||
      (static_cast<uint64_t>(icon.Width) + 15) / 16 * icon.Height != icon.Size) {
    qo::RaiseInternalError();
  }
  SetPicture(static_cast<int32_t>(icon.Width), static_cast<int32_t>(icon.Height),
             (static_cast<std::size_t>(icon.Width) + 15) / 16 * 2);
  Packed = true;
  ModeName = "DEGAS Elite";
  Description = " icon";
}

void TQoAtariSTDegasEliteIconEngine::Unpack(uint8_t* rows) {
  TQoDegasIconText icon;
  std::vector<uint16_t> words;
  if (!QoParseDegasIcon(Bytes(), icon, &words)) return;
  // Copies no more words than the rows can hold, and writes each word big-endian.
  const std::size_t count = std::min(words.size(), RowBytes * static_cast<std::size_t>(Height) / 2);
  for (std::size_t i = 0; i < count; ++i) {
    rows[2 * i] = static_cast<uint8_t>(words[i] >> 8);
    rows[2 * i + 1] = static_cast<uint8_t>(words[i]);
  }
}

// DEGAS Elite brushes: 8 x 8 bytes, one pixel each.

uint8_t TQoAtariSTDegasEliteBrushEngine::Detect(TQoLoadSource& source) {
  // Exactly 64 bytes, each of them 0 or 1, with at least one 1.
  if (source.Size != 64) return 0;
  const TQoByteView bytes = source.Bytes();
  bool any = false;
  for (std::size_t i = 0; i < 64; ++i) {
    const uint8_t b = bytes.U8(i);
    if (b > 1) return 0;
    any = any || b != 0;
  }
  if (!any) return 0;
  return QoDetect(source, {.Size = 64, .Signed = true, .Extensions = Extensions});
}

TQoAtariSTDegasEliteBrushEngine::TQoAtariSTDegasEliteBrushEngine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  Width = 8;
  Height = 8;
  ColorDepth = 1;
  Layout = kSTLayoutHigh;
  ModeName = "DEGAS Elite";
  Description = " brush";
}

std::unique_ptr<TQoBitmap> TQoAtariSTDegasEliteBrushEngine::Decode() {
  SetMonoPalette(false);
  auto bmp = std::make_unique<TQoBitmap1>(Width, Height, Palette.get());
  const TQoByteView bytes = Bytes();
  for (int y = 0; y < 8; ++y) {
    // Byte 8y+x holds the pixel value itself, either 0 or 1.
    for (int x = 0; x < 8; ++x) bmp->SetPixel(x, y, bytes.U8(static_cast<std::size_t>(8 * y + x)));
  }
  return bmp;
}
