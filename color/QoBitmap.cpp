/*
 * Holds bitmaps as bottom-up rows padded to 32-bit words, in 1, 4 and 8-bit indexed layouts and a
 * 24-bit blue-green-red layout, plus 32-bit pictures that every layout converts to. Allocate sizes
 * and zero-fills the shared buffer, and GetScanLine maps picture row y to stored row Height-1-y.
 * The row calls SetRun and GetRow, and ToBitmap32, pack or unpack whole bytes for the common
 * depths and fall back to the virtual GetPixel and SetPixel otherwise. QoCreateBitmapFor picks the
 * narrowest layout that holds a palette, and AddFrame uses it so that each frame matches its
 * palette.
 */
#include "color/QoBitmap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// Bytes per row of a DIB: rows padded to whole 32-bit words.
int32_t DibStride(int32_t width, int32_t bitsPerPixel) {
  // 15-bit pixels take 16 bits of storage; for example, width 3 at 24 bits gives 72 bits, which
  // round up to 96 bits, a stride of 12 bytes.
  const int64_t bits = static_cast<int64_t>(width) * (bitsPerPixel == 15 ? 16 : bitsPerPixel);
  return static_cast<int32_t>(((bits + 31) & ~int64_t{31}) / 8);
}

// The words of a width x height picture; raises when it is too large to hold.
std::size_t PixelCount(int32_t width, int32_t height) {
  // The limit is tested in 64 bits at four bytes per pixel, so a huge width times height is
  // refused rather than wrapped.
  if (width < 0 || height < 0 ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 > qo::kMaxAllocation) {
    throw EOutOfResources();
  }
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

}  // namespace

TQoBitmap32::TQoBitmap32(int32_t width, int32_t height)
    : Width(width), Height(height), Pixels(PixelCount(width, height), true) {}

// This differs from the constructor above only in the flag given to Pixels; ToBitmap32 uses it
// where every word is written straight afterwards.
TQoBitmap32::TQoBitmap32(int32_t width, int32_t height, TQoForOverwrite)
    : Width(width), Height(height), Pixels(PixelCount(width, height), false) {}

void TQoBitmapData::Allocate(int32_t width, int32_t height, int32_t bitsPerPixel) {
  // Both throws come before any field changes, so a refused size leaves the bitmap as it was.
  if (width < 0 || height < 0) throw EOutOfResources();
  const int32_t stride = DibStride(width, bitsPerPixel);
  const uint64_t bytes = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
  if (bytes > qo::kMaxAllocation) throw EOutOfResources();
  buffer_.assign(static_cast<std::size_t>(bytes), 0);
  Width = width;
  Height = height;
  Stride = stride;
  // A zero width or height leaves an empty buffer and a null Bits.
  Bits = buffer_.empty() ? nullptr : buffer_.data();
}

uint8_t* TQoBitmap::GetScanLine(int32_t y) {
  // y is not checked, so callers must keep 0 <= y < Height; with Height 10, y 0 is stored row 9.
  return Bits + static_cast<std::ptrdiff_t>(Height - 1 - y) * Stride;
}

const uint8_t* TQoBitmap::GetScanLine(int32_t y) const {
  return Bits + static_cast<std::ptrdiff_t>(Height - 1 - y) * Stride;
}

void TQoBitmap::InitIndexed(int32_t w, int32_t h, int32_t bitsPerPixel, const TQoPalette* palette) {
  // The bitmap always gets its own 256-entry palette, filled from the given one when there is one.
  Palette = std::make_unique<TQoPalette256>();
  if (palette) Palette->AssignColors(*palette);
  BitsPerPixel = bitsPerPixel;
  Allocate(w, h, bitsPerPixel);
}

TQoBitmap* TQoBitmap::AddFrame(const TQoPalette* palette) {
  if (!Frames) Frames = std::make_unique<TQoBitmapList>();
  // The Frames list holds the new frame, which gets this bitmap's size and the depth
  // QoCreateBitmapFor picks for the palette.
  return Frames->Add(QoCreateBitmapFor(Width, Height, palette));
}

void TQoBitmap::SetRow(int32_t y, const uint32_t* values, int32_t count) {
  SetRun(0, y, values, count);
}

void TQoBitmap::SetRun(int32_t x0, int32_t y, const uint32_t* values, int32_t count) {
  if (y < 0 || y >= Height || count <= 0) return;
  const int32_t begin = std::max(x0, 0);
  // The run is clipped to the row; with x0 -2, count 5 and Width 10, begin is 0, end is 3 and
  // values skips its first 2 entries. The sum is taken in 64 bits so it cannot overflow.
  const auto end = static_cast<int32_t>(std::min<int64_t>(int64_t{x0} + count, Width));
  if (begin >= end) return;
  values += begin - x0;
  const int32_t n = end - begin;
  uint8_t* row = GetScanLine(y);
  switch (BitsPerPixel) {
    case 8:
      for (int32_t i = 0; i < n; ++i) row[begin + i] = static_cast<uint8_t>(values[i]);
      break;
    case 4: {
      // A lone pixel in the low nibble at each end; the pairs between fill whole bytes.
      int32_t x = begin;
      const auto nibble = [&](int32_t at) {
        return static_cast<uint8_t>(values[at - begin] & 0x0F);
      };
      // With begin 3 and end 6, pixel 3 goes in the low nibble of byte 1, pixels 4 and 5 fill byte
      // 2, and nothing is left over.
      if (x & 1) {
        row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | nibble(x));
        ++x;
      }
      for (; x + 1 < end; x += 2)
        row[x >> 1] = static_cast<uint8_t>(nibble(x) << 4 | nibble(x + 1));
      // A trailing even pixel takes the high nibble and keeps the low one, which belongs to the
      // pixel after the run.
      if (x < end) row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | nibble(x) << 4);
      break;
    }
    case 1: {
      // Bit by bit up to a byte boundary and after the last whole byte; eight at a time
      // between.
      const auto setBit = [&](int32_t x) {
        const auto mask = static_cast<uint8_t>(0x80u >> (x & 7));
        uint8_t& cell = row[x >> 3];
        cell = static_cast<uint8_t>((values[x - begin] & 1) ? (cell | mask) : (cell & ~mask));
      };
      int32_t x = begin;
      for (; x < end && (x & 7); ++x) setBit(x);
      for (; x + 8 <= end; x += 8) {
        const uint32_t* v = values + (x - begin);
        uint32_t byte = 0;
        // Pixel values are packed into a byte with the leftmost pixel in the top bit, matching
        // GetPixel.
        for (int i = 0; i < 8; ++i) byte = byte << 1 | (v[i] & 1);
        row[x >> 3] = static_cast<uint8_t>(byte);
      }
      for (; x < end; ++x) setBit(x);
      break;
    }
    case 24: {
      uint8_t* out = row + static_cast<std::ptrdiff_t>(begin) * 3;
      for (int32_t i = 0; i < n; ++i, out += 3) {
        out[0] = static_cast<uint8_t>(values[i]);
        out[1] = static_cast<uint8_t>(values[i] >> 8);
        out[2] = static_cast<uint8_t>(values[i] >> 16);
      }
      break;
    }
    default:
      // Other depths go through SetPixel one pixel at a time.
      for (int32_t i = 0; i < n; ++i) SetPixel(begin + i, y, values[i]);
  }
}

void TQoBitmap::GetRow(int32_t y, uint32_t* values) const {
  // values must hold Width entries; a row outside the picture reads as all zeros.
  if (y < 0 || y >= Height) {
    std::fill(values, values + Width, 0u);
    return;
  }
  const uint8_t* row = GetScanLine(y);
  switch (BitsPerPixel) {
    case 8:
      for (int32_t x = 0; x < Width; ++x) values[x] = row[x];
      break;
    case 4:
      for (int32_t x = 0; x < Width; ++x)
        values[x] = (x & 1) ? row[x >> 1] & 0x0Fu : row[x >> 1] >> 4;
      break;
    case 1:
      for (int32_t x = 0; x < Width; ++x) values[x] = (row[x >> 3] >> (7 - (x & 7))) & 1u;
      break;
    case 24:
      for (int32_t x = 0; x < Width; ++x, row += 3) {
        values[x] =
            static_cast<uint32_t>(row[2]) << 16 | static_cast<uint32_t>(row[1]) << 8 | row[0];
      }
      break;
    default:
      for (int32_t x = 0; x < Width; ++x) values[x] = GetPixel(x, y);
  }
}

std::unique_ptr<TQoBitmap32> TQoBitmap::ToBitmap32() const {
  auto result = std::make_unique<TQoBitmap32>(Width, Height, TQoForOverwrite{});
  // One lookup per pixel: the palette's colours, opaque; indices beyond it are black.
  std::array<uint32_t, 256> colors;
  colors.fill(0xFF000000u);
  // Without a palette every index maps to opaque black.
  const int count = Palette ? std::min(Palette->GetCount(), 256) : 0;
  for (int i = 0; i < count; ++i) {
    colors[static_cast<std::size_t>(i)] = Palette->GetRGBQuad(i) | 0xFF000000u;
  }
  // At 4 bits a byte holds two pixels: one lookup gives both.
  std::vector<std::array<uint32_t, 2>> pairs;
  if (BitsPerPixel == 4) {
    pairs.resize(256);
    // The high nibble is the left pixel, so pairs[0x3A] is {colors[3], colors[10]}.
    for (std::size_t b = 0; b < 256; ++b) pairs[b] = {colors[b >> 4], colors[b & 0x0F]};
  }
  for (int32_t y = 0; y < Height; ++y) {
    uint32_t* row = result->ScanLine(y);
    const uint8_t* in = GetScanLine(y);
    // Straight from the rows for the indexed layouts; anything else pixel by pixel.
    switch (BitsPerPixel) {
      case 8:
        for (int32_t x = 0; x < Width; ++x) row[x] = colors[in[x]];
        break;
      case 4: {
        int32_t x = 0;
        // 8 bytes are the two 32-bit colours of one pair.
        for (; x + 1 < Width; x += 2) std::memcpy(row + x, pairs[in[x >> 1]].data(), 8);
        // With an odd width, the last pixel is the high nibble of the final byte.
        if (x < Width) row[x] = colors[in[x >> 1] >> 4];
        break;
      }
      case 1: {
        const uint32_t off = colors[0], on = colors[1];
        for (int32_t x = 0; x < Width; ++x) row[x] = (in[x >> 3] & (0x80 >> (x & 7))) ? on : off;
        break;
      }
      default:
        // Only the low byte of the value indexes the table.
        for (int32_t x = 0; x < Width; ++x) row[x] = colors[GetPixel(x, y) & 0xFF];
    }
  }
  return result;
}

TQoStdRGBColor TQoBitmap::GetStdRGBPixel(int32_t x, int32_t y) const {
  const uint32_t index = GetPixel(x, y);
  // An index with no palette entry gives a default-built colour.
  if (!Palette || index >= static_cast<uint32_t>(Palette->GetCount())) return TQoStdRGBColor{};
  return Palette->GetStdRGB(static_cast<int>(index));
}

// 1 bit per pixel, leftmost pixel in the most significant bit.

TQoBitmap1::TQoBitmap1(int32_t w, int32_t h, const TQoPalette* palette) {
  InitIndexed(w, h, 1, palette);
}

uint32_t TQoBitmap1::GetPixel(int32_t x, int32_t y) const {
  if (!Inside(x, y)) return 0;
  return (GetScanLine(y)[x >> 3] >> (7 - (x & 7))) & 1u;
}

void TQoBitmap1::SetPixel(int32_t x, int32_t y, uint32_t value) {
  if (!Inside(x, y)) return;
  uint8_t& cell = GetScanLine(y)[x >> 3];
  const auto mask = static_cast<uint8_t>(0x80u >> (x & 7));
  cell = static_cast<uint8_t>(value ? (cell | mask) : (cell & ~mask));
}

std::unique_ptr<TQoBitmap> TQoBitmap1::CreateEmpty(int32_t w, int32_t h) const {
  return std::make_unique<TQoBitmap1>(w, h, Palette.get());
}

// A monochrome bitmap answers black or white whatever its palette says.
TQoStdRGBColor TQoBitmap1::GetStdRGBPixel(int32_t x, int32_t y) const {
  // This ignores the palette: a set bit is white and a clear bit black.
  return GetPixel(x, y) ? TQoStdRGBColor{255, 255, 255} : TQoStdRGBColor{0, 0, 0};
}

// 4 bits per pixel, even pixels in the high nibble.

TQoBitmap4::TQoBitmap4(int32_t w, int32_t h, const TQoPalette* palette) {
  InitIndexed(w, h, 4, palette);
}

uint32_t TQoBitmap4::GetPixel(int32_t x, int32_t y) const {
  if (!Inside(x, y)) return 0;
  const uint8_t cell = GetScanLine(y)[x >> 1];
  return (x & 1) ? (cell & 0x0Fu) : (cell >> 4);
}

void TQoBitmap4::SetPixel(int32_t x, int32_t y, uint32_t value) {
  if (!Inside(x, y)) return;
  uint8_t& cell = GetScanLine(y)[x >> 1];
  const auto nibble = static_cast<uint8_t>(value & 0x0Fu);
  // An even x goes in the high nibble and an odd x in the low one; the other nibble is kept.
  cell = (x & 1) ? static_cast<uint8_t>((cell & 0xF0) | nibble)
                 : static_cast<uint8_t>((cell & 0x0F) | (nibble << 4));
}

std::unique_ptr<TQoBitmap> TQoBitmap4::CreateEmpty(int32_t w, int32_t h) const {
  return std::make_unique<TQoBitmap4>(w, h, Palette.get());
}

// 8 bits per pixel.

TQoBitmap8::TQoBitmap8(int32_t w, int32_t h, const TQoPalette* palette) {
  InitIndexed(w, h, 8, palette);
}

uint32_t TQoBitmap8::GetPixel(int32_t x, int32_t y) const {
  if (!Inside(x, y)) return 0;
  return GetScanLine(y)[x];
}

void TQoBitmap8::SetPixel(int32_t x, int32_t y, uint32_t value) {
  if (!Inside(x, y)) return;
  GetScanLine(y)[x] = static_cast<uint8_t>(value);
}

std::unique_ptr<TQoBitmap> TQoBitmap8::CreateEmpty(int32_t w, int32_t h) const {
  return std::make_unique<TQoBitmap8>(w, h, Palette.get());
}

// 24 bits per pixel, stored blue, green, red.

TQoBitmap24::TQoBitmap24(int32_t w, int32_t h) {
  BitsPerPixel = 24;
  Allocate(w, h, 24);
}

uint32_t TQoBitmap24::GetPixel(int32_t x, int32_t y) const {
  if (!Inside(x, y)) return 0;
  const uint8_t* p = GetScanLine(y) + static_cast<std::ptrdiff_t>(x) * 3;
  return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
}

void TQoBitmap24::SetPixel(int32_t x, int32_t y, uint32_t value) {
  if (!Inside(x, y)) return;
  uint8_t* p = GetScanLine(y) + static_cast<std::ptrdiff_t>(x) * 3;
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
}

std::unique_ptr<TQoBitmap> TQoBitmap24::CreateEmpty(int32_t w, int32_t h) const {
  return std::make_unique<TQoBitmap24>(w, h);
}

std::unique_ptr<TQoBitmap32> TQoBitmap24::ToBitmap32() const {
  auto result = std::make_unique<TQoBitmap32>(Width, Height, TQoForOverwrite{});
  for (int32_t y = 0; y < Height; ++y) {
    uint32_t* row = result->ScanLine(y);
    GetRow(y, row);
    // GetRow leaves the top byte zero, so each pixel is made fully opaque here.
    for (int32_t x = 0; x < Width; ++x) row[x] |= 0xFF000000u;
  }
  return result;
}

TQoStdRGBColor TQoBitmap24::GetStdRGBPixel(int32_t x, int32_t y) const {
  const uint32_t rgb = GetPixel(x, y);
  return TQoStdRGBColor{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                        static_cast<uint8_t>(rgb)};
}

std::unique_ptr<TQoBitmap> QoCreateBitmapFor(int32_t w, int32_t h, const TQoPalette* palette) {
  const int count = palette ? palette->GetCount() : 0;
  // A palette of 2 colours or fewer, even an empty one, gives 1 bit; 3 to 16 give 4 bits; 17 to
  // 256 give 8 bits; no palette or more than 256 colours give 24 bits.
  if (!palette || count > 256) return std::make_unique<TQoBitmap24>(w, h);
  if (count <= 2) return std::make_unique<TQoBitmap1>(w, h, palette);
  if (count <= 16) return std::make_unique<TQoBitmap4>(w, h, palette);
  return std::make_unique<TQoBitmap8>(w, h, palette);
}
