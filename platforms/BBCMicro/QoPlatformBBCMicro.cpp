/*
 * Decodes BBC Micro screen memory and LdPic-packed pictures. QoBBCPixel pulls one pixel value out
 * of a packed byte. QoBBCScreenValues walks screen memory cell by cell through it into a row-major
 * grid of values. QoBBCFavouredBits runs the same walk under each packing to guess the bit depth.
 * The NuLA header functions stand apart, while an LdPic picture needs TQoBBCLdPicHeader::Read
 * before QoUnpackLdPic, which takes its field widths and column step from that header.
 */
#include "platforms/BBCMicro/QoPlatformBBCMicro.h"

#include <algorithm>
#include <cmath>

namespace {

uint32_t BitOf(uint8_t byte, int bit) {
  return (byte >> bit) & 1u;
}

// Swaps nibbles, then bit pairs, then single bits; for example 0x01 becomes 0x10, then 0x40, then
// 0x80.
uint8_t Reversed(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// The stream after the header: bytes bit-reversed, then their bits from bit 0 upwards;
// numbers least significant bit first.
struct TBitStream {
  TQoByteView Data;
  std::size_t Bit = 0;  // bits read so far

  bool Read(int count, uint32_t& value) {
    // A read that would pass the end fails before consuming anything, so Bit stays put; a count of
    // 0 succeeds with value 0.
    if (Bit + static_cast<std::size_t>(count) > Data.Size() * 8) return false;
    value = 0;
    for (int i = 0; i < count; ++i, ++Bit) {
      // Bit Bit%8 of the reversed byte is bit 7-Bit%8 of the stored one, so each stored byte is
      // consumed from its top bit down.
      value |= BitOf(Reversed(Data.U8(Bit / 8)), static_cast<int>(Bit % 8)) << i;
    }
    return true;
  }
};

}  // namespace

// p runs from 0 to 8/bits-1, and each pixel's bits are spread through the byte. For example, in
// 4-bit packing byte 0xAA gives pixel 0 the value 15 (bits 7, 5, 3 and 1, then masked) and pixel 1
// the value 0.
uint32_t QoBBCPixel(uint8_t byte, int bits, int p, uint32_t mask) {
  switch (bits) {
    case 1:
      return BitOf(byte, 7 - p);
    case 2:
      return BitOf(byte, 7 - p) * 2 + BitOf(byte, 3 - p);
    default:
      return (BitOf(byte, 7 - p) * 8 + BitOf(byte, 5 - p) * 4 + BitOf(byte, 3 - p) * 2 +
              BitOf(byte, 1 - p)) &
             mask;
  }
}

int QoBBCFavouredBits(TQoByteView screen, int columns) {
  const auto cells = static_cast<std::size_t>(columns);
  const uint8_t* bytes = screen.Ptr(0, cells * 8 * 32);
  int favoured = 0;
  double closest = 2.0, farthest = -1.0;  // beyond any difference of two rates
  for (int bits : {1, 2, 4}) {
    const int perByte = 8 / bits;
    // Pairs of neighbours inside bytes and across byte boundaries, and how many differ.
    std::size_t inside = 0, insideDiffer = 0, across = 0, acrossDiffer = 0;
    for (std::size_t y = 0; y < static_cast<std::size_t>(kQoBBCLines); ++y) {
      // Character row y/8 starts cells*8 bytes further on; line y%8 is that byte inside each cell,
      // whose cells lie 8 bytes apart.
      const uint8_t* line = bytes + (y / 8) * cells * 8 + y % 8;
      uint32_t left = 0;
      for (std::size_t c = 0; c < cells; ++c) {
        const uint8_t byte = line[c * 8];
        uint32_t pixel = QoBBCPixel(byte, bits, 0);
        // The first pixel of a byte is compared with the last pixel of the byte to its left, so
        // the leftmost cell has no across pair.
        if (c > 0) {
          ++across;
          acrossDiffer += pixel != left;
        }
        for (int p = 1; p < perByte; ++p) {
          const uint32_t next = QoBBCPixel(byte, bits, p);
          ++inside;
          insideDiffer += next != pixel;
          pixel = next;
        }
        left = pixel;
      }
    }
    const double insideRate = static_cast<double>(insideDiffer) / static_cast<double>(inside);
    const double acrossRate = static_cast<double>(acrossDiffer) / static_cast<double>(across);
    const double score = std::abs(acrossRate - insideRate);
    // Strict less-than keeps the earlier, fewer-bit packing on a tie; for example, scores 0.1, 0.3
    // and 0.05 favour 4.
    if (score < closest) {
      closest = score;
      favoured = bits;
    }
    farthest = std::max(farthest, score);
  }
  // Every packing alike (a blank screen): the data favours none.
  return closest < farthest ? favoured : 0;
}

// Bit 0 selects red, bit 1 green and bit 2 blue; for example, 6 gives 0x00FFFF.
uint32_t QoBBCColor(int number) {
  return (number & 1 ? 0xFF0000u : 0) | (number & 2 ? 0x00FF00u : 0) | (number & 4 ? 0x0000FFu : 0);
}

std::vector<uint32_t> QoBBCScreenValues(TQoByteView data, std::size_t at, int columns, int bits,
                                        uint32_t mask) {
  const int perByte = 8 / bits;
  const std::size_t width = static_cast<std::size_t>(columns * perByte);
  std::vector<uint32_t> values(width * kQoBBCLines);
  const std::size_t full = static_cast<std::size_t>(columns) * 8 * 32;
  // Only the bytes after at are decoded, none when at is at or past the end; the zero-initialised
  // vector supplies the rest.
  const std::size_t size = std::min(full, data.Size() > at ? data.Size() - at : 0);
  const uint8_t* screen = size > 0 ? data.Ptr(at, size) : nullptr;
  for (std::size_t n = 0; n < size; ++n) {
    const std::size_t row = n / (8 * static_cast<std::size_t>(columns));
    const std::size_t column = (n / 8) % static_cast<std::size_t>(columns);
    const std::size_t y = row * 8 + n % 8;
    uint32_t* out = values.data() + y * width + column * static_cast<std::size_t>(perByte);
    for (int p = 0; p < perByte; ++p) out[p] = QoBBCPixel(screen[n], bits, p, mask);
  }
  return values;
}

// The header must start 1, 2, with a width of 160 and a height of 256, where a byte of 0 means
// 256. Bytes 16..31 must hold colours 0..7 and the palette entries must number 0..15 in order. The
// file must then hold exactly 64 + 160*256/2 = 20544 bytes.
bool TQoBBCNulaHeader::Check(TQoByteView data) {
  if (data.Size() <= kSize || data.U8(0) != 1 || data.U8(1) != 2) return false;
  const int width = data.U8(2) ? data.U8(2) : 256;
  const int height = data.U8(3) ? data.U8(3) : 256;
  if (width != kWidth || height != kQoBBCLines) return false;
  for (std::size_t i = 16; i < 32; ++i) {
    if (data.U8(i) > 7) return false;
  }
  for (std::size_t i = 0; i < 16; ++i) {
    if (data.U8(32 + 2 * i) >> 4 != i) return false;
  }
  return data.Size() == kSize + static_cast<std::size_t>(width * height / 2);
}

void TQoBBCNulaHeader::ReadPalette(TQoByteView data, TQoPalette256& palette) {
  palette.Clear();
  for (std::size_t i = 0; i < 16; ++i) {
    const uint8_t a = data.U8(32 + 2 * i);
    const uint8_t b = data.U8(33 + 2 * i);
    // Multiplying by 17 spreads a 4-bit level over 0..255: 15 becomes 255 and 8 becomes 136.
    palette.Add(static_cast<uint8_t>((a & 15) * 17), static_cast<uint8_t>((b >> 4) * 17),
                static_cast<uint8_t>((b & 15) * 17));
  }
}

// Every header byte is stored bit-reversed. Read accepts value and run widths of 1..8, modes 0, 1,
// 2, 4 and 5 only, and a nonzero step.
bool TQoBBCLdPicHeader::Read(TQoByteView data) {
  if (data.Size() <= kSize) return false;
  ValueBits = Reversed(data.U8(0));
  Mode = Reversed(data.U8(1));
  // Two colour numbers a byte, from byte 9 down to byte 2.
  for (int i = 0; i < 8; ++i) {
    const uint8_t b = Reversed(data.U8(static_cast<std::size_t>(9 - i)));
    Colors[2 * i] = static_cast<uint8_t>((b >> 4) & 7);
    Colors[2 * i + 1] = static_cast<uint8_t>(b & 7);
  }
  Step = Reversed(data.U8(10));
  RunBits = Reversed(data.U8(11));
  const bool mode = Mode == 0 || Mode == 1 || Mode == 2 || Mode == 4 || Mode == 5;
  return ValueBits >= 1 && ValueBits <= 8 && mode && Step >= 1 && RunBits >= 1 && RunBits <= 8;
}

// Each unit is a flag bit, then a RunBits-wide run if the flag is set (otherwise run 1), then a
// ValueBits-wide value. Writes go down a column step bytes apart, starting at step-1. Once past
// the end, writing moves one column left, and it stops after column 0 is filled. For example, with
// step 8 it goes 7, 15, … 20479, then 6, 14, and so on. A zero run can only come from a set flag.
TQoBBCLdPicEnd QoUnpackLdPic(TQoByteView data, const TQoBBCLdPicHeader& header, uint8_t* screen) {
  TBitStream in{data.From(TQoBBCLdPicHeader::kSize)};
  TQoBBCLdPicEnd end;
  const std::size_t size = header.ScreenSize();
  const std::size_t step = static_cast<std::size_t>(header.Step);
  std::size_t p = step - 1;
  std::size_t column = p;
  for (;;) {
    uint32_t flag = 0, run = 1, value = 0;
    if (!in.Read(1, flag) || (flag && !in.Read(header.RunBits, run)) ||
        !in.Read(header.ValueBits, value)) {
      end.RanOut = true;
      break;
    }
    if (run == 0) {
      end.ZeroRun = true;
      break;
    }
    bool filled = false;
    while (run > 0) {
      if (screen) screen[p] = static_cast<uint8_t>(value);
      --run;
      p += step;
      if (p >= size) {
        if (column == 0) {
          filled = true;
          break;
        }
        p = --column;
      }
    }
    if (filled) {
      // Finished is false when the final run had values left over after the last column filled.
      end.Finished = run == 0;
      break;
    }
  }
  end.Position = p;
  // Rounds partly read bytes up.
  end.BytesRead = (in.Bit + 7) / 8;
  return end;
}
