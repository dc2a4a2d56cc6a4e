/*
 * Turns Vector-06C colour bytes into RGB under three palette types, checks the Karandash header
 * and the palette-change file, and unpacks three packed screens. Karandash and Draw streams are
 * read backwards by TBackwardStream into a TBackwardScreen filled from its last byte; GRF is read
 * forwards with a cursor. Each unpacker returns false unless the stream yields exactly
 * kQoVectorScreenSize bytes and is used up. QoUnpackVectorKarandash relies on a header whose Read
 * returned true.
 */
#include "platforms/Vector/QoPlatformVector.h"

#include <algorithm>

namespace {

// Red and green levels 0 to 7, blue levels 0 to 3, of the tables that are not even steps:
// an emulator's and a measured machine's.
constexpr uint8_t kEmuLevels8[8] = {0, 50, 92, 127, 159, 191, 223, 255};
constexpr uint8_t kEmuLevels4[4] = {0, 127, 191, 255};
constexpr uint8_t kVirtualLevels8[8] = {0, 38, 75, 113, 142, 180, 217, 255};
constexpr uint8_t kVirtualLevels4[4] = {0, 88, 167, 255};

// Packs the levels as 0x00RRGGBB.
uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

// The stream of a packed screen read from its end towards its start, between a lowest
// offset and one past the highest.
struct TBackwardStream {
  TQoByteView File;
  std::size_t Low = 0;
  std::size_t Pos = 0;  // one past the next byte to read

  std::size_t Left() const { return Pos - Low; }
  // Pos is one past the byte, so this reads File[Pos - 1]; callers check Left() first.
  uint8_t Next() { return File.U8(--Pos); }
};

// The screen filled from its last byte towards its first.
struct TBackwardScreen {
  uint8_t* Bytes = nullptr;
  std::size_t Pos = kQoVectorScreenSize;

  // False when the run does not fit.
  bool Put(uint8_t value, std::size_t count) {
    // Pos is the number of free bytes still before the filled tail, so this test stops the index
    // from wrapping below zero.
    if (count > Pos) return false;
    for (; count > 0; --count) Bytes[--Pos] = value;
    return true;
  }
};

}  // namespace

uint32_t QoVectorColor(uint8_t type, uint8_t color) {
  // Red is the low 3 bits, green the next 3, blue the top 2: 0xC7 gives r = 7, g = 0, b = 3.
  const unsigned r = color & 7u, g = (color >> 3) & 7u, b = color >> 6;
  switch (type) {
    case ptColoredLinear:
      // Rounds r * 255 / 7 to nearest: r = 3 gives 1537 / 14 = 109; blue steps by 85 to 255.
      return Rgb(static_cast<uint8_t>((r * 255 * 2 + 7) / 14),
                 static_cast<uint8_t>((g * 255 * 2 + 7) / 14), static_cast<uint8_t>(b * 85));
    case ptColoredEMU:
      return Rgb(kEmuLevels8[r], kEmuLevels8[g], kEmuLevels4[b]);
    case ptColoredVirtualVector:
      return Rgb(kVirtualLevels8[r], kVirtualLevels8[g], kVirtualLevels4[b]);
    default:
      qo::RaiseInternalError();
  }
}

void QoSetVectorPalette(TQoPalette256& palette, uint8_t type) {
  if (type == ptColoredLinear) {
    palette.SetRGB233();
    return;
  }
  palette.Clear();
  for (unsigned c = 0; c < 256; ++c) palette.Add(QoVectorColor(type, static_cast<uint8_t>(c)));
}

bool TQoVectorKarandashHeader::Read(TQoByteView file) {
  // The word at 0 is only checked to lie inside the screen.
  if (file.Size() < kSize || file.LE16(0) >= kQoVectorScreenSize) return false;
  // The stream's last byte sits at 64 plus the word at 2 and must lie inside the file.
  const std::size_t last = kSize + file.LE16(2);
  if (last >= file.Size() || !file.Matches(5, "T.288-31-25")) return false;
  for (std::size_t k = 0; k < 3; ++k) {
    // Each code has a 16-byte record from offset 16: the code, its count, then up to seven 16-bit
    // offsets.
    const std::size_t at = 16 + 16 * k;
    const std::size_t count = file.U8(at + 1);
    if (count > kMaxExceptions) return false;
    for (std::size_t i = 0; i < count; ++i) {
      const uint16_t offset = file.LE16(at + 2 + 2 * i);
      if (offset >= kQoVectorScreenSize) return false;
      // On false, Offsets, Codes and Counts may be partly written; the header is usable only after
      // true.
      Offsets[k][i] = offset;
    }
    Codes[k] = file.U8(at);
    Counts[k] = count;
  }
  StreamLast = last;
  Fill = file.U8(4);
  return true;
}

bool QoUnpackVectorKarandash(TQoByteView file, const TQoVectorKarandashHeader& header,
                             uint8_t* screen) {
  // Covers offsets 64 to StreamLast inclusive; Has confirms that range lies in the file.
  TBackwardStream in{file, TQoVectorKarandashHeader::kSize, header.StreamLast + 1};
  if (!file.Has(0, in.Pos)) return false;
  TBackwardScreen out{screen};
  while (out.Pos > 0) {
    if (in.Left() == 0) return false;
    const uint8_t byte = in.Next();
    bool fits = true;
    if (byte == header.Codes[0]) {
      fits = out.Put(header.Fill, 2);
    } else if (byte == header.Codes[1]) {
      if (in.Left() < 1) return false;
      fits = out.Put(in.Next(), 3);
    } else if (byte == header.Codes[2]) {
      if (in.Left() < 2) return false;
      // Read backwards, the count comes before the value it repeats.
      const uint8_t count = in.Next();
      if (count == 0) return false;
      fits = out.Put(in.Next(), count);
    } else {
      fits = out.Put(byte, 1);
    }
    if (!fits) return false;
  }
  // A code byte cannot stand for itself in the stream: its places are listed.
  for (std::size_t k = 0; k < 3; ++k) {
    for (std::size_t i = 0; i < header.Counts[k]; ++i)
      screen[header.Offsets[k][i]] = header.Codes[k];
  }
  return in.Left() == 0;
}

bool QoUnpackVectorDraw(TQoByteView file, uint8_t* screen) {
  constexpr std::size_t kStreamAt = 18;
  if (file.Size() <= kStreamAt) return false;
  TBackwardStream in{file, kStreamAt, file.Size()};
  while (in.Left() > 0 && file.U8(in.Pos - 1) == 0) --in.Pos;
  if (in.Left() == 0) return false;
  TBackwardScreen out{screen};
  while (out.Pos > 0) {
    // Any control byte needs at least one data byte after it.
    if (in.Left() < 2) return false;
    const uint8_t control = in.Next();
    if (control == 0) return false;
    if (control <= 128) {
      if (in.Left() < control || control > out.Pos) return false;
      // Cannot fail: control was checked against out.Pos above.
      for (unsigned i = 0; i < control; ++i) out.Put(in.Next(), 1);
    } else if (!out.Put(in.Next(), control - 128u)) {
      return false;
    }
  }
  return in.Left() == 0;
}

bool QoUnpackVectorGRF(TQoByteView file, uint8_t* screen) {
  TQoByteCursor in(file, kQoVectorGRFStreamAt);
  std::size_t produced = 0;
  for (;;) {
    uint8_t control = 0;
    // A stream that runs out before its end mark is no GRF picture.
    if (!in.ReadByte(control)) return false;
    if (control == 0) break;
    const std::size_t count = control & 0x7Fu;
    if (count > kQoVectorScreenSize - produced) return false;
    if (control >= 0x80) {
      const uint8_t* literals = in.TakePointer(count);
      if (!literals) return false;
      // With screen null only the stream's shape is checked.
      if (screen) std::copy(literals, literals + count, screen + produced);
    } else {
      uint8_t value = 0;
      if (!in.ReadByte(value)) return false;
      if (screen) std::fill(screen + produced, screen + produced + count, value);
    }
    produced += count;
  }
  return produced == kQoVectorScreenSize && in.Remaining() < kQoVectorGRFMaxPadding;
}

bool TQoVectorLineChanges::Read(TQoByteView file) {
  if (file.Empty()) return false;
  const std::size_t n = file.U8(0);
  // The size must be 1 + 510n: n = 2 needs 1021 bytes, n = 0 just the count byte.
  if (n > kMaxPerLine || file.Size() != 1 + 2 * kLines * n) return false;
  const TQoByteView pairs = file.From(1);
  for (std::size_t i = 0; i < pairs.Size(); i += 2) {
    // Every even byte of the pairs is a register number.
    if (pairs.U8(i) > 15) return false;
  }
  PerLine = n;
  Pairs = pairs;
  return true;
}
