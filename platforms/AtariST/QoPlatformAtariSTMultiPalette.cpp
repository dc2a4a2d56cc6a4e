/*
 * Works out which palette entry each colour register uses at each column of the Atari ST
 * multi-palette pictures, and unpacks their data: bit-plane lines, the SPS and SPC byte packers
 * and packed palettes, PhotoChrome's counted sections, and colours read bit by bit. The unpackers
 * stop quietly at the end of input or output and answer how much they produced, so callers judge
 * completeness from the counts. One TQoPhotoChromeReader reads its sections in order from a single
 * cursor, and each ReadSection leaves that cursor at the next section's start.
 */
#include "platforms/AtariST/QoPlatformAtariSTMultiPalette.h"

#include <algorithm>

// The columns at which the palette registers change follow the display routines' timing:
// one register is rewritten every few machine cycles, odd colours a little earlier than
// even ones, hence the 10c - 6(c and 1) terms.

int Spectrum512PaletteIndex(int c, int x) {
  // For c = 1, e is 4: columns 0..4 use entry 1, columns 5..164 use entry 17, and column 165
  // onward uses entry 33.
  const int e = 10 * c - 6 * (c & 1);
  if (x >= e + 161) return c + 32;
  if (x >= e + 1) return c + 16;
  return c;
}

// Registers 0..13 pass through four banks and registers 14 and 15 through three. For c = 2 the
// entry is 2 below column 8, 18 below 84, 34 below 196, then 50.
int PhotoChromePaletteIndex(int c, int x) {
  if (x < 4 * c) return c;
  if (c <= 13) {
    if (x < 4 * c + 76) return c + 16;
    if (x < 10 * c - 6 * (c & 1) + 176) return c + 32;
    return c + 48;
  }
  if (x < 4 * c + 92) return c + 16;
  return c + 32;
}

// There are two banks: c = 1 switches to entry 17 at column 76 + 4 = 80, and c = 8 switches to
// entry 24 at column 88 + 80 = 168.
int QuantumPaletteIndex(int c, int x) {
  const int b = c < 8 ? 76 : 88;
  return x < b + 10 * c - 6 * (c & 1) ? c : c + 16;
}

// Each register steps 4 entries every 80 columns from its own offset; any c above 2 takes the last
// case. For c = 0 the entry is 3 for columns 0..79 and 7 from 80; for c = 1 it is 0 below column 8
// and 4 from there.
int HighresMediumPaletteIndex(int c, int x) {
  switch (c) {
    case 0:
      return ((x + 80) / 80) * 4 - 1;
    case 1:
      return ((x + 72) / 80) * 4;
    case 2:
      return ((x + 40) / 80) * 4 + 1;
    default:
      return ((x + 32) / 80) * 4 + 2;
  }
}

// Plane word k of 16-pixel group g, at start + k * planeStride + g * groupStride, supplies bit k
// of each pixel, its most significant bit the leftmost pixel. The last group is cut to width, so
// with width 20 only 4 of its 16 values are written.
void QoReadPlaneLine(TQoByteView data, std::size_t start, std::size_t planeStride,
                     std::size_t groupStride, int planes, int width, uint8_t* values) {
  const std::size_t groups = (static_cast<std::size_t>(width) + 15) / 16;
  for (std::size_t g = 0; g < groups; ++g) {
    uint8_t group[16] = {};
    for (int k = 0; k < planes; ++k) {
      const uint16_t word =
          data.BE16(start + static_cast<std::size_t>(k) * planeStride + g * groupStride);
      for (int i = 0; i < 16; ++i) group[i] |= static_cast<uint8_t>(((word >> (15 - i)) & 1u) << k);
    }
    const std::size_t first = 16 * g;
    const std::size_t count = std::min<std::size_t>(16, static_cast<std::size_t>(width) - first);
    std::copy_n(group, count, values + first);
  }
}

namespace {

// The loop both packers share: each control byte says whether a literal or a run follows
// and how many bytes it gives.
template <class Kind>
std::size_t PlayControlBytes(TQoByteView in, uint8_t* out, std::size_t outSize, Kind kind) {
  TQoByteCursor cursor(in);
  std::size_t n = 0;
  uint8_t control = 0, value = 0;
  // Output stops at outSize even in the middle of a run. A control byte or literal missing from
  // the input ends decoding, and the count written so far is the answer.
  while (n < outSize && cursor.TryNext(control)) {
    const auto [run, count] = kind(control);
    if (run && !cursor.TryNext(value)) return n;
    for (int i = count; i > 0 && n < outSize; --i) {
      if (!run && !cursor.TryNext(value)) return n;
      out[n++] = value;
    }
  }
  return n;
}

struct TControl {
  bool Run;
  int Count;
};

}  // namespace

std::size_t DecodeSPSBytes(TQoByteView in, uint8_t* out, std::size_t outSize) {
  return PlayControlBytes(in, out, outSize, [](uint8_t c) {
    // Control bytes 128..255 copy c - 127 literals (1..128); bytes 0..127 repeat the next byte c +
    // 3 times (3..130).
    return c >= 128 ? TControl{false, c - 127} : TControl{true, c + 3};
  });
}

std::size_t DecodeSPCBytes(TQoByteView in, uint8_t* out, std::size_t outSize) {
  return PlayControlBytes(in, out, outSize, [](uint8_t c) {
    // Control bytes 128..255 repeat the next byte 258 - c times (130 down to 3); bytes 0..127 copy
    // c + 1 literals.
    return c >= 128 ? TControl{true, 258 - c} : TControl{false, c + 1};
  });
}

namespace {

void PutWord(uint8_t* out, std::size_t word, uint16_t value) {
  out[2 * word] = static_cast<uint8_t>(value >> 8);
  out[2 * word + 1] = static_cast<uint8_t>(value);
}

// Big-endian bits, most significant first.
struct TBitCursor {
  TQoByteView Data;
  std::size_t Bit = 0;

  bool Read(int count, uint32_t& value) {
    if (Bit + static_cast<std::size_t>(count) > Data.Size() * 8) return false;
    value = 0;
    for (int i = 0; i < count; ++i, ++Bit) {
      value = value << 1 | ((Data.Data()[Bit / 8] >> (7 - Bit % 8)) & 1u);
    }
    return true;
  }
};

}  // namespace

// Each palette is a 14-bit mask, with its top bit for register 1, followed by a 9-bit colour for
// each set bit; registers 0 and 15 are never written. A palette cut short is not counted, though
// the entries already read stay in out. bytesUsed rounds the bits read up to whole bytes.
int DecodeSPSPalettes(TQoByteView in, uint8_t* out, std::size_t* bytesUsed) {
  TBitCursor bits{in};
  int palettes = 0;
  for (; palettes < kQoSpectrum512Palettes; ++palettes) {
    uint32_t mask = 0;
    if (!bits.Read(14, mask)) break;
    bool complete = true;
    for (int c = 1; c <= 14 && complete; ++c) {
      if (!(mask & (1u << (14 - c)))) continue;
      uint32_t v = 0;
      complete = bits.Read(9, v);
      if (complete) {
        // The three 3-bit guns are spread into an ST word, so v = 0x15A gives 0x0532.
        PutWord(out, static_cast<std::size_t>(palettes) * 16 + static_cast<std::size_t>(c),
                static_cast<uint16_t>((v >> 6) << 8 | ((v << 1) & 0x70) | (v & 7)));
      }
    }
    if (!complete) break;
  }
  *bytesUsed = (bits.Bit + 7) / 8;
  return palettes;
}

// The mask is a 16-bit word whose bit c flags register c (0..14), and each colour word is copied
// unchanged. allValid turns false when any colour sets its top four bits.
int DecodeSPCPalettes(TQoByteView in, uint8_t* out, std::size_t* bytesUsed, bool* allValid) {
  TQoByteCursor cursor(in);
  *allValid = true;
  int palettes = 0;
  for (; palettes < kQoSpectrum512Palettes; ++palettes) {
    uint16_t mask = 0;
    if (!cursor.TryNextBE16(mask)) break;
    bool complete = true;
    for (int c = 0; c <= 14 && complete; ++c) {
      if (!(mask & (1u << c))) continue;
      uint16_t word = 0;
      complete = cursor.TryNextBE16(word);
      if (complete) {
        if (word & 0xF000) *allValid = false;
        PutWord(out, static_cast<std::size_t>(palettes) * 16 + static_cast<std::size_t>(c), word);
      }
    }
    if (!complete) break;
  }
  *bytesUsed = cursor.Pos;
  return palettes;
}

bool TQoPhotoChromeReader::StartSection(bool wordMode) {
  wordMode_ = wordMode;
  copy_ = repeat_ = 0;
  uint16_t n = 0;
  codes_ = cursor_.TryNextBE16(n) ? n : 0;
  return codes_ != 0;
}

bool TQoPhotoChromeReader::ReadItem(uint16_t& item) {
  if (wordMode_) return cursor_.TryNextBE16(item);
  uint8_t byte = 0;
  if (!cursor_.TryNext(byte)) return false;
  item = byte;
  return true;
}

// codes_ is spent before the code is read, so a broken code still uses one up. Code 0 reads a word
// count and an item to repeat; code 1 reads a word count of literals; codes 128..255 give 256 - a
// literals; codes 2..127 repeat the next item a times.
bool TQoPhotoChromeReader::ReadCode() {
  --codes_;
  uint8_t a = 0;
  uint16_t count = 0;
  if (!cursor_.TryNext(a)) return false;
  if (a == 0) {
    if (!cursor_.TryNextBE16(count) || !ReadItem(repeatItem_)) return false;
    repeat_ = count;
  } else if (a == 1) {
    if (!cursor_.TryNextBE16(count)) return false;
    copy_ = count;
  } else if (a >= 128) {
    copy_ = 256u - a;
  } else {
    if (!ReadItem(repeatItem_)) return false;
    repeat_ = a;
  }
  return true;
}

bool TQoPhotoChromeReader::Next(uint16_t& item) {
  for (;;) {
    if (copy_ > 0) {
      if (!ReadItem(item)) break;
      --copy_;
      return true;
    }
    if (repeat_ > 0) {
      --repeat_;
      item = repeatItem_;
      return true;
    }
    // Pending literals come first, then repeats, then new codes. A code whose count is 0 yields
    // nothing, and the next code is read.
    if (codes_ == 0 || !ReadCode()) break;
  }
  // The data ended: nothing more comes from this section.
  codes_ = copy_ = repeat_ = 0;
  return false;
}

// Skips the unread literals and every remaining code, so the cursor ends up past the section
// whatever the caller consumed. Repeats need no bytes to skip.
void TQoPhotoChromeReader::Drain() {
  const std::size_t itemBytes = wordMode_ ? 2 : 1;
  for (;;) {
    const std::size_t skip = std::min<std::size_t>(copy_ * itemBytes, cursor_.Remaining());
    cursor_.Pos += skip;
    copy_ = repeat_ = 0;
    if (codes_ == 0 || !ReadCode()) break;
  }
  codes_ = copy_ = repeat_ = 0;
}

// Writes at most count items, as big-endian words in word mode, and answers how many it wrote.
// Drain skips whatever a longer section holds beyond that.
std::size_t TQoPhotoChromeReader::ReadSection(bool wordMode, uint8_t* out, std::size_t count) {
  if (!StartSection(wordMode)) return 0;
  std::size_t n = 0;
  uint16_t item = 0;
  while (n < count && Next(item)) {
    if (wordMode) {
      PutWord(out, n, item);
    } else {
      out[n] = static_cast<uint8_t>(item);
    }
    ++n;
  }
  Drain();
  return n;
}

bool TQoMultiPaletteBitReader::ReadBits(int count, uint32_t& value) {
  // The position is read through a copy and stored back only on success, so a short read consumes
  // nothing.
  TBitCursor bits{data_, bit_};
  if (!bits.Read(count, value)) return false;
  bit_ = bits.Bit;
  return true;
}

bool TQoMultiPaletteBitReader::ReadColor(TQoLinRGBColor& color) {
  uint32_t r = 0, g = 0, b = 0;
  // Only modes 0, 1 and 3 are read; any other mode reads nothing and answers false.
  switch (paletteMode_) {
    case 0: {
      const auto levels = qo::DacLevels(3);
      if (!ReadBits(3, r) || !ReadBits(3, g) || !ReadBits(3, b)) return false;
      color = {levels[r], levels[g], levels[b]};
      return true;
    }
    case 1: {
      // The STE keeps the fourth bit of a gun as the nibble's most significant bit.
      const auto levels = qo::DacLevels(4);
      // The nibble's low three bits become the top of the level and bit 3 its lowest bit, so 9
      // gives 3 and 8 gives 1.
      auto level = [](uint32_t n) { return ((n & 7) << 1) | (n >> 3); };
      if (!ReadBits(4, r) || !ReadBits(4, g) || !ReadBits(4, b)) return false;
      color = {levels[level(r)], levels[level(g)], levels[level(b)]};
      return true;
    }
    case 3: {
      // Five bits a gun: the STE's four, plus one more per gun in bits 12..14.
      const auto levels = qo::DacLevels(5);
      uint32_t w = 0;
      if (!ReadBits(15, w)) return false;
      // Red takes bits 10..8 as its top three, then bit 11, with bit 14 lowest; green uses bits
      // 6..4, 7 and 13, and blue uses bits 2..0, 3 and 12.
      r = ((w >> 8) & 7) << 2 | ((w >> 11) & 1) << 1 | ((w >> 14) & 1);
      g = ((w >> 4) & 7) << 2 | ((w >> 7) & 1) << 1 | ((w >> 13) & 1);
      b = (w & 7) << 2 | ((w >> 3) & 1) << 1 | ((w >> 12) & 1);
      color = {levels[r], levels[g], levels[b]};
      return true;
    }
    default:
      return false;
  }
}

uint32_t QoLinearToRGBQuad(const TQoLinRGBColor& c) {
  return static_cast<uint32_t>(qo::LinearToSrgbByte(c.R)) << 16 |
         static_cast<uint32_t>(qo::LinearToSrgbByte(c.G)) << 8 | qo::LinearToSrgbByte(c.B);
}

// The two colours are averaged gun by gun in linear light, and only the result is converted to
// sRGB bytes.
uint32_t QoAverageLinear(const TQoLinRGBColor& a, const TQoLinRGBColor& b) {
  return QoLinearToRGBQuad({(a.R + b.R) / 2, (a.G + b.G) / 2, (a.B + b.B) / 2});
}
