/*
 * Holds the shared readers and decoders for the Amiga picture formats: it splits IFF files into
 * chunks and parses the bitmap header, colour range and colour cycle chunks, the DEEP chunk set,
 * AMOS picture banks, sprite or icon banks and bank sets into views over the file's bytes. Those
 * parsed headers then drive the unpackers (VDAT columns, DEEP runs and deltas, AMOS run and point
 * streams, PCHG Huffman data), which fill byte buffers the caller allocates. QoReadPlanarRow turns
 * such planar buffers into one value per pixel, and the palette helpers (CMAP, AMOS colours, grey
 * ramp, half-brite) build the palettes that indexed bitmaps and the HAM row decoders read. Each
 * unpacker relies on the matching Read having succeeded first, because it trusts the offsets and
 * sizes that Read checked. Display-mode words are also turned into mode names and an aspect-table
 * index, and text chunks into UTF-8.
 */
#include "platforms/Amiga/QoPlatformAmiga.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>
#include <vector>

#include "base/QoErrors.h"
#include "color/QoAspect.h"
#include "color/QoPaletteTypes.h"
#include "engine/QoStreamReaders.h"

namespace {

// Each chunk starts with a 4-byte id and a 4-byte big-endian size, read at pos and pos + 4.
constexpr std::size_t kChunkHeader = 8;

// Built once on first use and shared; GetStdRGB takes a 12-bit index with red in the top nibble,
// as QoAmigaColor12 passes it.
const TQoPaletteRGB& Table444() {
  static const TQoPaletteRGB table(ptRGB444);
  return table;
}

// Indexed by a 9-bit value, red * 64 + green * 8 + blue, as the Atari ST case of QoLoadCMAPPalette
// computes it.
const TQoPaletteRGB& Table333() {
  static const TQoPaletteRGB table(ptRGB333);
  return table;
}

// Packs 0x00RRGGBB with no masking, so each component must already lie in 0..255.
uint32_t Quad(int r, int g, int b) {
  return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

}  // namespace

// Walks the chunks from start (12 skips the FORM header, as TQoDEEPChunks::Read passes) until
// fewer than 8 bytes remain, keeping them in file order, duplicates included.
std::vector<TQoIFFChunk> QoReadIFFChunks(TQoByteView data, std::size_t start) {
  std::vector<TQoIFFChunk> chunks;
  // A start past the end yields no chunks instead of underflowing remaining.
  if (start > data.Size()) return chunks;
  std::size_t pos = start;
  std::size_t remaining = data.Size() - start;
  while (remaining >= kChunkHeader) {
    const uint32_t id = data.BE32(pos);
    const uint32_t size = data.BE32(pos + 4);
    const bool planes = id == QoIFFId("BODY") || id == QoIFFId("ABIT");
    const bool body = planes || id == QoIFFId("DBOD");
    // A body that runs past the end, or a bitplane body whose length was never written,
    // is the rest of the data.
    const bool unpatched = planes && size == 0 && remaining > kChunkHeader;
    // The loop keeps remaining at 8 or more, so the subtraction cannot wrap. With 100 bytes left
    // and a size of 200, a body chunk is kept with its 92 bytes and marked cut (the flag
    // TQoDEEPChunks::Read checks), while any other chunk just ends the walk. A size-0 bitplane
    // body only counts as unpatched when bytes follow its header; with exactly 8 left it is an
    // ordinary empty chunk.
    if (size > remaining - kChunkHeader || unpatched) {
      if (body) {
        chunks.push_back(
            TQoIFFChunk{id, data.Sub(pos + kChunkHeader, remaining - kChunkHeader), true});
      }
      break;
    }
    chunks.push_back(TQoIFFChunk{id, data.Sub(pos + kChunkHeader, size)});
    pos += kChunkHeader + size;
    remaining -= kChunkHeader + size;
    // The pad byte after an odd size; a RAST chunk written without one is taken as it is.
    if (remaining > 3 && (size & 1u) && !data.Matches(pos, "RAST")) {
      ++pos;
      --remaining;
    }
  }
  return chunks;
}

// Needs more than the 12 bytes of FORM tag, size and form type; the FORM size itself is not
// checked against the file.
bool QoIsIFFForm(TQoByteView file, std::string_view formType) {
  return file.Size() > 12 && file.Matches(0, "FORM") && file.Matches(8, formType);
}

// Rejects any length other than kSize, then reads big-endian fields at fixed offsets; bytes 4 to 7
// and 12 to 13 are skipped.
bool TQoIFFBitmapHeader::Read(const TQoIFFChunk& chunk) {
  const TQoByteView d = chunk.Data;
  if (d.Size() != kSize) return false;
  Width = d.BE16(0);
  Height = d.BE16(2);
  Planes = d.U8(8);
  Masking = d.U8(9);
  Compression = d.U8(10);
  Flags = d.U8(11);
  XAspect = d.U8(14);
  YAspect = d.U8(15);
  PageWidth = d.BE16(16);
  PageHeight = d.BE16(18);
  return true;
}

// Exactly 8 bytes; the first word is skipped and the rate is read as a signed word.
bool TQoIFFColorRange::Read(const TQoIFFChunk& chunk) {
  const TQoByteView d = chunk.Data;
  if (d.Size() != 8) return false;
  Rate = static_cast<int16_t>(d.BE16(2));
  Flags = d.BE16(4);
  Low = d.U8(6);
  High = d.U8(7);
  return true;
}

// Only flag bits 0 and 1 may be set and bit 0 must be; Low < High rules out single-colour and
// reversed ranges.
bool TQoIFFColorRange::IsValid() const {
  // Rate 36 is what one paint program writes for a range it never animates.
  return (Flags & ~3u) == 0 && (Flags & 1u) && Rate != 0 && Rate != 36 && Low < High;
}

// Exactly 14 bytes: a signed direction word, start and end bytes, then 32-bit seconds and
// microseconds.
bool TQoIFFColorCycle::Read(const TQoIFFChunk& chunk) {
  const TQoByteView d = chunk.Data;
  if (d.Size() != 14) return false;
  Direction = static_cast<int16_t>(d.BE16(0));
  Start = d.U8(2);
  End = d.U8(3);
  Seconds = d.BE32(4);
  Microseconds = d.BE32(8);
  return true;
}

// Only directions 1 and -1 count, with a start below the end and a time other than zero.
bool TQoIFFColorCycle::IsValid() const {
  return (Direction == 1 || Direction == -1) && Start < End && (Seconds != 0 || Microseconds != 0);
}

// The result is a delay in 60ths of a second, 0 meaning no cycling. Rate 8192 is 30 steps per
// second and gives lround(16384 / 8192) = 2; rate 16384 rounds to 60 steps and gives 0; rate -1
// reads as 65535 and gives 0 too.
int32_t QoCycleDelayFromRate(int16_t rate) {
  // The rate counts 16384 for 60 steps per second. Read unsigned: a "negative" rate is
  // a huge one, far beyond what the display can show.
  const double r = static_cast<uint16_t>(rate);
  if (r <= 0) return 0;
  if (std::lround(r * 60.0 / 16384.0) >= 60) return 0;
  return std::max<int32_t>(1, static_cast<int32_t>(std::lround(16384.0 / r)));
}

// Works in doubles so seconds * 1e6 cannot overflow; 0 s and 500000 us give 30 ticks, a zero time
// still gives 1, and the result is capped at the int32 maximum.
int32_t QoCycleDelayFromTime(uint32_t seconds, uint32_t microseconds) {
  const double micro = static_cast<double>(seconds) * 1e6 + static_cast<double>(microseconds);
  const double ticks = std::round(micro * 60.0 / 1e6);
  if (ticks > 0x7FFFFFFF) return 0x7FFFFFFF;
  return std::max<int32_t>(1, static_cast<int32_t>(ticks));
}

// Fills one plane, column by column: the first word ends the command bytes that start at offset 2,
// and data words start there. Word n goes to column n / height and row n % height. Each output row
// holds every plane's row in turn, rowBytes apart, rows rowStride apart. Decoding stops once
// columns * height words are placed or a stream runs dry, leaving the rest of the plane as it was.
void QoUnpackVDAT(TQoByteView vdat, uint8_t* planes, std::size_t planesSize, int plane,
                  std::size_t rowBytes, int height, std::size_t rowStride) {
  if (vdat.Size() < 2 || height <= 0) return;
  const std::size_t commandEnd = vdat.BE16(0);
  if (commandEnd < 2 || commandEnd > vdat.Size()) return;
  std::size_t command = 2;
  std::size_t data = commandEnd;
  const std::size_t columns = rowBytes / 2;
  const std::size_t total = columns * static_cast<std::size_t>(height);
  std::size_t produced = 0;

  auto nextData = [&](uint16_t& word) {
    if (data + 2 > vdat.Size()) return false;
    // Copied as stored: the picture keeps its byte order.
    word = static_cast<uint16_t>(vdat.Data()[data] << 8 | vdat.Data()[data + 1]);
    data += 2;
    return true;
  };
  auto put = [&](uint16_t word) {
    const std::size_t column = produced / static_cast<std::size_t>(height);
    const std::size_t row = produced % static_cast<std::size_t>(height);
    // With a height of 200, words 0 to 199 fill bytes 0 and 1 of every row, and word 200 starts
    // column 1 at bytes 2 and 3.
    const std::size_t at =
        row * rowStride + static_cast<std::size_t>(plane) * rowBytes + 2 * column;
    // A word that lands outside the buffer is dropped but still counted, so later words keep their
    // column.
    if (at + 2 <= planesSize) {
      planes[at] = static_cast<uint8_t>(word >> 8);
      planes[at + 1] = static_cast<uint8_t>(word);
    }
    ++produced;
  };

  while (command < commandEnd && produced < total) {
    const auto cmd = static_cast<int8_t>(vdat.Data()[command++]);
    uint16_t word = 0;
    // Command 0 reads a count word and copies that many data words; a negative command copies -cmd
    // words. A count word of 0 copies nothing and decoding goes on.
    if (cmd == 0 || cmd < 0) {
      std::size_t count = 0;
      if (cmd == 0) {
        if (!nextData(word)) return;
        count = word;
      } else {
        count = static_cast<std::size_t>(-cmd);
      }
      for (std::size_t i = 0; i < count && produced < total; ++i) {
        if (!nextData(word)) return;
        put(word);
      }
    } else {
      // A positive command repeats the next data word cmd times, except 1, which takes its count
      // from a data word first; a count of 0 there ends decoding.
      std::size_t count = static_cast<std::size_t>(cmd);
      if (cmd == 1) {
        if (!nextData(word)) return;
        count = word;
        if (count == 0) return;
      }
      if (!nextData(word)) return;
      for (std::size_t i = 0; i < count && produced < total; ++i) put(word);
    }
  }
}

namespace {

// The eight pixels of a plane byte as eight lanes of one word: lane k (bits 8k..8k+7)
// holds bit 7 - k, the leftmost pixel in the lowest lane.
constexpr std::array<uint64_t, 256> kPlaneLanes = [] {
  std::array<uint64_t, 256> lanes{};
  for (int b = 0; b < 256; ++b) {
    for (int k = 0; k < 8; ++k)
      lanes[static_cast<std::size_t>(b)] |= static_cast<uint64_t>((b >> (7 - k)) & 1) << (8 * k);
  }
  return lanes;
}();

}  // namespace

// Builds each pixel's value from one bit per plane, plane p giving bit p. Row bytes of plane p
// start at rowStart + p * planeStride, and a row holds width / 8 bytes rounded up.
void QoReadPlanarRow(TQoByteView data, std::size_t rowStart, std::size_t planeStride, int planes,
                     int width, uint32_t* values) {
  // Cleared first because every plane group ORs into the values.
  std::fill(values, values + width, 0u);
  const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
  // Up to eight planes at a time gather in byte lanes, eight pixels a word, and are then
  // spread into the values once.
  std::vector<uint64_t> lanes(rowBytes);
  for (int group = 0; group < planes; group += 8) {
    std::fill(lanes.begin(), lanes.end(), 0u);
    for (int p = group; p < planes && p < group + 8; ++p) {
      const uint8_t* row = data.Ptr(rowStart + static_cast<std::size_t>(p) * planeStride, rowBytes);
      // Plane p sets bit p - group in each pixel's lane. With two planes both holding 0x10, pixel
      // 3 gets 1 from plane 0 and 2 from plane 1, so its value is 3.
      for (std::size_t i = 0; i < rowBytes; ++i) lanes[i] |= kPlaneLanes[row[i]] << (p - group);
    }
    for (int x = 0; x < width; ++x) {
      const uint64_t word = lanes[static_cast<std::size_t>(x) >> 3];
      // The group offset puts planes 8 and up into bits 8 and up of the value.
      values[x] |= static_cast<uint32_t>((word >> (8 * (x & 7))) & 0xFF) << group;
    }
  }
}

// Always leaves exactly count entries, black at first; only whole triples, at most count of them,
// are converted, so extra triples and a trailing partial triple are ignored.
void QoLoadCMAPPalette(TQoByteView cmap, TQoPalette256& palette, int count, TQoCMAPColors colors) {
  palette.Clear();
  for (int i = 0; i < count; ++i) palette.Add(0, 0, 0);
  const int n = std::min<int>(count, static_cast<int>(cmap.Size() / 3));
  for (int i = 0; i < n; ++i) {
    const std::size_t at = 3 * static_cast<std::size_t>(i);
    const uint8_t r = cmap.U8(at);
    const uint8_t g = cmap.U8(at + 1);
    const uint8_t b = cmap.U8(at + 2);
    TQoColor& entry = palette.GetPColor(i);
    switch (colors) {
      case TQoCMAPColors::AtariST:
        // Keeps each component's top 3 bits: 0xE0, 0x20, 0x00 gives 7 * 64 + 1 * 8 + 0 = 456.
        entry.SetStdRGB(Table333().GetStdRGB((r / 32) * 64 + (g / 32) * 8 + b / 32));
        break;
      case TQoCMAPColors::Amiga12:
        // Keeps each component's top nibble: 0xF0, 0x80, 0x10 gives 0xF81.
        entry.SetStdRGB(
            QoAmigaColor12(static_cast<uint32_t>((r / 16) * 256 + (g / 16) * 16 + b / 16)));
        break;
      case TQoCMAPColors::Full8:
        entry.SetStdRGB(r, g, b);
        break;
    }
  }
}

TQoStdRGBColor QoAmigaColor12(uint32_t rgb12) {
  // Bits above the lower 12 are masked off before the lookup.
  return Table444().GetStdRGB(static_cast<int>(rgb12 & 0xFFFu));
}

// Spreads count greys evenly from 0 to 255, rounding to the nearest: count 4 gives 0, 85, 170,
// 255. Count 1 gives a single black, and 0 leaves the palette empty.
void QoAmigaGreyRamp(TQoPalette256& palette, int count) {
  palette.Clear();
  for (int i = 0; i < count; ++i) {
    const auto level =
        static_cast<uint8_t>(count > 1 ? (i * 255 + (count - 1) / 2) / (count - 1) : 0);
    palette.Add(level, level, level);
  }
}

void QoSplit12(const TQoStdRGBColor& c, int& r, int& g, int& b) {
  // A 4-bit level n is stored as n * 17, whose top nibble is n again.
  r = c.R >> 4;
  g = c.G >> 4;
  b = c.B >> 4;
}

// Pads the palette to 64 entries with black, then sets entries 32 to 63 to entries 0 to 31 with
// each 12-bit component halved and rounded down (15 becomes 7). Entries past 64 are left alone.
void QoExtendHalfBrite(TQoPalette256& palette) {
  while (palette.GetCount() < 64) palette.Add(0, 0, 0);
  for (int i = 0; i < 32; ++i) {
    int r = 0, g = 0, b = 0;
    QoSplit12(palette.GetStdRGB(i), r, g, b);
    palette.GetPColor(32 + i).SetStdRGB(
        QoAmigaColor12(static_cast<uint32_t>((r / 2) << 8 | (g / 2) << 4 | (b / 2))));
  }
}

// Only the lower 6 bits count: the top two select between setting the colour from palette entry d
// and replacing blue, red or green with d. The colour carries from pixel to pixel, starting from
// entry 0 (black when the palette is empty), and an index past the palette gives black. Value 0x2F
// after black sets red to 15, giving 12-bit colour 0xF00.
void QoDecodeHam6Row(const uint32_t* values, int count, const TQoPalette256& palette,
                     uint32_t* out) {
  int r = 0, g = 0, b = 0;
  if (palette.GetCount() > 0) QoSplit12(palette.GetStdRGB(0), r, g, b);
  for (int x = 0; x < count; ++x) {
    const int v = static_cast<int>(values[x] & 63u);
    const int d = v & 15;
    switch (v >> 4) {
      case 0:
        if (d < palette.GetCount()) {
          QoSplit12(palette.GetStdRGB(d), r, g, b);
        } else {
          r = g = b = 0;
        }
        break;
      case 1:
        b = d;
        break;
      case 2:
        r = d;
        break;
      default:
        g = d;
        break;
    }
    const TQoStdRGBColor c = QoAmigaColor12(static_cast<uint32_t>(r << 8 | g << 4 | b));
    out[x] = Quad(c.R, c.G, c.B);
  }
}

// Only the lower 8 bits count: the top two select, and d is 6 bits. A modify replaces the top 6
// bits of the 8-bit component and keeps its lower 2, so b = 0x03 with value 0x7F becomes 0xFF.
// Palette colours are used at full 8-bit precision, with no 12-bit reduction.
void QoDecodeHam8Row(const uint32_t* values, int count, const TQoPalette256& palette,
                     uint32_t* out) {
  TQoStdRGBColor c;
  if (palette.GetCount() > 0) c = palette.GetStdRGB(0);
  int r = c.R, g = c.G, b = c.B;
  for (int x = 0; x < count; ++x) {
    const int v = static_cast<int>(values[x] & 255u);
    const int d = v & 63;
    switch (v >> 6) {
      case 0:
        if (d < palette.GetCount()) {
          c = palette.GetStdRGB(d);
          r = c.R;
          g = c.G;
          b = c.B;
        } else {
          r = g = b = 0;
        }
        break;
      case 1:
        b = (d << 2) | (b & 3);
        break;
      case 2:
        r = (d << 2) | (r & 3);
        break;
      default:
        g = (d << 2) | (g & 3);
        break;
    }
    out[x] = Quad(r, g, b);
  }
}

// Decodes outSize bytes bit by bit, most significant first, starting each code at the tree's last
// word. On a 1, a negative word moves back by w / 2 words (w = -4 steps back 2), and any other
// word is emitted as a byte before returning to the root. On a 0, the walk steps to the previous
// word, which is emitted when bit 8 is set and bit 15 clear. The result is false when the bits run
// out or the walk falls before word 0.
bool QoUnpackPCHGHuffman(TQoByteView tree, TQoByteView bits, std::size_t outSize,
                         std::vector<uint8_t>& out) {
  out.clear();
  const std::size_t words = tree.Size() / 2;
  // With no tree words, only a request for nothing succeeds.
  if (words == 0) return outSize == 0;
  // Every byte needs at least one bit: a size beyond that is a lie.
  if (outSize > bits.Size() * 8 || outSize > qo::kMaxAllocation) return false;
  out.reserve(outSize);
  auto word = [&](std::ptrdiff_t node) {
    return static_cast<int16_t>(tree.BE16(static_cast<std::size_t>(node) * 2));
  };
  const auto root = static_cast<std::ptrdiff_t>(words) - 1;
  std::ptrdiff_t node = root;
  std::size_t bit = 0;
  const std::size_t bitCount = bits.Size() * 8;
  while (out.size() < outSize) {
    if (bit >= bitCount) return false;
    const bool one = bits.Data()[bit >> 3] & (0x80u >> (bit & 7));
    ++bit;
    if (one) {
      const int16_t w = word(node);
      if (w < 0) {
        node += w / 2;
        if (node < 0) return false;
      } else {
        out.push_back(static_cast<uint8_t>(w));
        node = root;
      }
    } else {
      if (--node < 0) return false;
      const int16_t w = word(node);
      if ((static_cast<uint16_t>(w) & 0x8100u) == 0x0100u) {
        out.push_back(static_cast<uint8_t>(w));
        node = root;
      }
    }
  }
  return true;
}

// Rotates each 4-bit field left by one bit, then scales it by 17: 8 becomes 1 and then 17, and 1
// becomes 2 and then 34.
TQoStdRGBColor QoSTEColor(uint16_t word) {
  auto level = [](uint32_t n) { return static_cast<uint8_t>((((n * 2) & 15u) | (n >> 3)) * 17); };
  return TQoStdRGBColor{level((word >> 8) & 15u), level((word >> 4) & 15u), level(word & 15u)};
}

// Accepts FORM DEEP or TVPP. A second TVDC, DLOC, DGBL or DPEL rejects the file, while only the
// first DBOD is kept and the last ANNO and AUTH win. Sizes must lie in 1..2000, and only
// compression 0, 1 and 5 pass.
bool TQoDEEPChunks::Read(TQoByteView file) {
  if (!QoIsIFFForm(file, "DEEP") && !QoIsIFFForm(file, "TVPP")) return false;
  auto sane = [](uint16_t v) { return v >= 1 && v <= 2000; };
  for (const TQoIFFChunk& chunk : QoReadIFFChunks(file, 12)) {
    const TQoByteView d = chunk.Data;
    switch (chunk.Id) {
      case QoIFFId("TVDC"):
        if (TVDC.Present()) return false;
        TVDC = chunk;
        break;
      case QoIFFId("DLOC"):
        if (DLOC.Present() || d.Size() != 8) return false;
        DLOC = chunk;
        Width = d.BE16(0);
        Height = d.BE16(2);
        if (!sane(Width) || !sane(Height)) return false;
        break;
      case QoIFFId("DGBL"):
        if (DGBL.Present() || d.Size() != 8) return false;
        DGBL = chunk;
        DisplayWidth = d.BE16(0);
        DisplayHeight = d.BE16(2);
        Compression = d.BE16(4);
        XAspect = d.U8(6);
        YAspect = d.U8(7);
        if (!sane(DisplayWidth) || !sane(DisplayHeight)) return false;
        if (Compression != 0 && Compression != 1 && Compression != 5) return false;
        break;
      case QoIFFId("DPEL"): {
        if (DPEL.Present() || d.Size() <= 4) return false;
        DPEL = chunk;
        const uint32_t count = d.BE32(0);
        // Three elements need exactly 16 bytes: the count, then a type word and a depth word for
        // each, every depth being 8.
        if ((count != 3 && count != 4) || d.Size() != 4 * count + 4) return false;
        for (uint32_t i = 0; i < count; ++i) {
          const TQoDEEPElement e{d.BE16(4 + 4 * i), d.BE16(6 + 4 * i)};
          if (e.Depth != 8) return false;
          Elements.push_back(e);
        }
        break;
      }
      case QoIFFId("DBOD"):
        if (!DBOD.Present()) DBOD = chunk;
        break;
      case QoIFFId("ANNO"):
        ANNO = chunk;
        break;
      case QoIFFId("AUTH"):
        AUTH = chunk;
        break;
      default:
        break;
    }
  }
  if (!DGBL.Present() || !DPEL.Present() || !DLOC.Present()) return false;
  // Compression 5 needs a 16-word table, one word for each nibble value QoUnpackDEEPDeltas reads.
  if (Compression == 5 && TVDC.Size() != 32) return false;
  // A picture without its pixels is not shown; one cut short shows what it holds.
  return DBOD.Present() && !(DBOD.Cut && DBOD.Data.Empty());
}

// Control bytes below 128 copy control + 1 whole pixels; higher ones repeat the next pixel 257 -
// control times, so 0xFE gives 2 and 0x80 gives 129. Literals are clipped to the input left and
// the room in out, and the result is the byte count written, which falls short of outSize when
// input runs out.
std::size_t QoUnpackDEEPPixelRuns(TQoByteView body, std::size_t pixelBytes, uint8_t* out,
                                  std::size_t outSize) {
  if (pixelBytes == 0) return 0;
  TQoByteCursor in(body);
  std::size_t written = 0;
  uint8_t control = 0;
  while (written < outSize && in.TryNext(control)) {
    if (control < 128) {
      const std::size_t n =
          std::min({(control + std::size_t{1}) * pixelBytes, in.Remaining(), outSize - written});
      const uint8_t* literal = in.Take(n);
      std::copy(literal, literal + n, out + written);
      written += n;
    } else {
      if (!in.Has(pixelBytes)) break;
      const uint8_t* pixel = in.Take(pixelBytes);
      for (unsigned k = 257u - control; k > 0 && written < outSize; --k) {
        const std::size_t n = std::min(pixelBytes, outSize - written);
        std::copy(pixel, pixel + n, out + written);
        written += n;
      }
    }
  }
  return written;
}

// Each element of each row is coded separately, starting at a byte boundary with a value of 0.
// Every nibble, high one first, picks a table word. A non-zero low byte is added to the value
// modulo 256 (table word 5 read twice gives 5, then 10); word 0 makes the next nibble a count of
// further pixels that repeat the current value; any other word keeps the value. The output
// interleaves elements, pixel x of element e landing at x * elements + e, and decoding stops once
// the nibbles run out.
void QoUnpackDEEPDeltas(TQoByteView body, TQoByteView table, int width, int height, int elements,
                        uint8_t* out) {
  if (table.Size() < 32) return;
  std::size_t nibble = 0;  // position in nibbles, high nibble of each byte first
  const std::size_t nibbles = body.Size() * 2;
  auto next = [&](uint32_t& n) {
    if (nibble >= nibbles) return false;
    const uint8_t byte = body.Data()[nibble / 2];
    n = (nibble & 1) ? (byte & 15u) : (byte >> 4);
    ++nibble;
    return true;
  };
  const auto stride = static_cast<std::size_t>(elements);
  for (int y = 0; y < height; ++y) {
    for (int e = 0; e < elements; ++e) {
      nibble = (nibble + 1) & ~std::size_t{1};
      uint32_t value = 0;
      uint32_t repeat = 0;
      uint8_t* row = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * stride;
      for (int x = 0; x < width; ++x) {
        if (repeat > 0) {
          --repeat;
        } else {
          uint32_t i = 0;
          if (!next(i)) return;
          const uint16_t t = table.BE16(2 * i);
          if (t & 0xFFu) {
            value = (value + (t & 0xFFu)) & 0xFFu;
          } else if (t == 0) {
            if (!next(repeat)) return;
          }
        }
        row[static_cast<std::size_t>(x) * stride + static_cast<std::size_t>(e)] =
            static_cast<uint8_t>(value);
      }
    }
  }
}

// Words form: one 12-bit word per colour. AGAP form: each component joins a high-table nibble and
// a low-table nibble, so high 0x0F80 with low 0x0123 gives 0xF1, 0x82, 0x03. An index past either
// table gives a default colour.
TQoStdRGBColor TQoAMOSColors::At(int i) const {
  const std::size_t at = 2 * static_cast<std::size_t>(i);
  if (High.Empty()) return Words.Has(at, 2) ? QoAmigaColor12(Words.BE16(at)) : TQoStdRGBColor{};
  if (!High.Has(at, 2) || !Low.Has(at, 2)) return TQoStdRGBColor{};
  const uint16_t high = High.BE16(at);
  const uint16_t low = Low.BE16(at);
  auto component = [&](int shift) {
    return static_cast<uint8_t>(((high >> shift) & 15u) << 4 | ((low >> shift) & 15u));
  };
  return TQoStdRGBColor{component(8), component(4), component(0)};
}

// Always adds exactly count entries, defaults standing in past the tables.
void TQoAMOSColors::Load(int count, TQoPalette256& palette) const {
  palette.Clear();
  for (int i = 0; i < count; ++i) palette.Add(At(i));
}

// The high nibbles are 256 words after the 4-byte tag, and the low nibbles are the table's last
// 512 bytes; Words is cleared so At reads the AGAP form.
bool TQoAMOSColors::ReadAGAP(TQoByteView data, std::size_t at) {
  if (!data.Has(at, kAGAPTable) || !data.Matches(at, "AGAP")) return false;
  // The tag, the upper nibbles, two separator words, the lower nibbles.
  High = data.Sub(at + 4, 512);
  Low = data.Sub(at + kAGAPTable - 512, 512);
  Words = TQoByteView();
  return true;
}

namespace {

constexpr uint32_t kAMOSScreenTag = 0x12031990u;
constexpr uint32_t kAMOSPictureTag = 0x06071963u;

// Where a screen header can put the picture header (from the screen header's start), and
// what lies between: the classic screen with 32 colour words, the AGA screen with 256,
// and the AGA screen with an AGAP table (after the tag, with or without a colour count
// word). The planes word of the AGAP screens stands before the tag.
struct TAMOSScreenLayout {
  // Offset of the picture tag from the screen header's start.
  std::size_t PictureAt;
  int ColorWords;  // 0: an AGAP table
  // Upper limit on the picture's plane count for this layout.
  int MaxPlanes;
};

// Tried in order; the first layout with the picture tag at its offset is taken.
constexpr TAMOSScreenLayout kAMOSScreenLayouts[] = {
    {90, 32, 6}, {538, 256, 8}, {1056, 0, 8}, {1058, 0, 8}};

}  // namespace

// Needs "AmBk" and "Pac.Pic." and, at kScreen, either a screen header or a bare picture header. A
// screen supplies its colours, size, mode and plane count, and the planes must match the
// picture's. The picture header gives the row bytes, blocks, lines per block, planes and two
// stream offsets, all checked before any unpacking.
bool TQoAMOSPicture::Read(TQoByteView file) {
  const std::size_t size = file.Size();
  if (size <= kScreen + kPictureHeader || !file.Matches(0, "AmBk") ||
      !file.Matches(12, "Pac.Pic.")) {
    return false;
  }
  // A bank cut short by the end of the file shows what its streams still hold.
  if ((file.BE32(8) & 0x0FFFFFFFu) < size - 12) return false;
  int maxPlanes = 6;
  uint16_t screenPlanes = 0;
  if (file.BE32(kScreen) == kAMOSScreenTag) {
    HasScreen = true;
    const std::size_t s = kScreen;
    for (const TAMOSScreenLayout& layout : kAMOSScreenLayouts) {
      const std::size_t at = s + layout.PictureAt;
      if (!file.Has(at, kPictureHeader) || file.BE32(at) != kAMOSPictureTag) continue;
      if (layout.ColorWords > 0) {
        Colors.Words = file.Sub(s + 26, 2 * static_cast<std::size_t>(layout.ColorWords));
        screenPlanes = file.BE16(s + 24);
      } else {
        // The upper nibbles follow the tag (and a colour count word, when there is one),
        // two separator words follow them, and the lower nibbles end where the picture
        // header starts.
        if (!file.Matches(s + 24, "AGAP")) continue;
        Colors.Low = file.Sub(at - 512, 512);
        Colors.High = file.Sub(at - 512 - 4 - 512, 512);
        screenPlanes = file.BE16(s + 22);
      }
      Picture = at;
      maxPlanes = layout.MaxPlanes;
      break;
    }
    // When no layout has the picture tag at its offset, the screen is rejected.
    if (Picture == 0) return false;
    ScreenWidth = file.BE16(s + 4);
    ScreenHeight = file.BE16(s + 6);
    Mode = file.BE16(s + 20);
  } else if (file.BE32(kScreen) == kAMOSPictureTag) {
    // Saved without its screen: no mode and no colours.
    Picture = kScreen;
  } else {
    return false;
  }
  const std::size_t p = Picture;
  RowBytes = file.BE16(p + 8);
  Blocks = file.BE16(p + 10);
  LinesPerBlock = file.BE16(p + 12);
  Planes = file.BE16(p + 14);
  RunOffset = file.BE32(p + 16);
  PointOffset = file.BE32(p + 20);
  if (Planes < 1 || Planes > maxPlanes || (HasScreen && screenPlanes != Planes)) return false;
  if (RowBytes == 0 || Blocks == 0 || LinesPerBlock == 0) return false;
  // The unpacked planes must fit into one allocation.
  if (PlanarSize() > qo::kMaxAllocation) return false;
  if (!HasScreen) {
    // With no screen, the page is the picture itself, clamped to 16 bits.
    ScreenWidth = static_cast<uint16_t>(std::min<std::size_t>(8u * RowBytes, 0xFFFF));
    ScreenHeight = static_cast<uint16_t>(std::min<std::size_t>(Lines(), 0xFFFF));
  }
  const std::size_t limit = size - p;
  // Both streams must start after the picture header and inside the file, and they must differ.
  for (uint32_t offset : {RunOffset, PointOffset}) {
    if (offset <= kPictureHeader || offset >= limit) return false;
  }
  return RunOffset != PointOffset;
}

// Mode bit 0x8000 means hires and bit 0x0004 laced; bit 0x0800 means HAM for 6 or 8 planes, and 6
// planes without it mean half-brite. Mode 0x8804 with 6 planes gives hires, laced and HAM.
uint32_t TQoAMOSPicture::DisplayMode() const {
  uint32_t id = 0;
  if (Mode & 0x8000u) id |= kAmigaModeHiRes;
  if (Mode & 0x0004u) id |= kAmigaModeLace;
  if (Planes == 6) id |= (Mode & 0x0800u) ? kAmigaModeHam : kAmigaModeHalfBrite;
  if (Planes == 8 && (Mode & 0x0800u)) id |= kAmigaModeHam;
  return id;
}

bool TQoAMOSPicture::IsHam() const {
  return DisplayMode() & kAmigaModeHam;
}

// Three streams feed the planes: picture bytes from the header's end to the earlier offset, and
// run and point streams, the earlier of which ends where the later starts, the later running to
// the file's end. Each run bit, most significant first, says whether a new picture byte is read or
// the last one repeats, and each point bit says whether a new run byte is read. out must hold
// Planes * RowBytes * Height() bytes, and what is left when a stream runs dry stays as it was.
void QoUnpackAMOSPicture(TQoByteView file, const TQoAMOSPicture& h, uint8_t* out) {
  const std::size_t P = h.Picture;
  const std::size_t first = std::min(h.RunOffset, h.PointOffset);
  auto stream = [&](uint32_t offset) {
    const std::size_t end =
        offset == first ? P + std::max(h.RunOffset, h.PointOffset) : file.Size();
    return TQoByteCursor(file.Sub(P + offset, end - (P + offset)));
  };
  TQoByteCursor picture(
      file.Sub(P + TQoAMOSPicture::kPictureHeader, first - TQoAMOSPicture::kPictureHeader));
  TQoByteCursor runs = stream(h.RunOffset);
  TQoByteCursor points = stream(h.PointOffset);

  uint8_t value = 0, run = 0, point = 0;
  if (!picture.TryNext(value) || !runs.TryNext(run) || !points.TryNext(point)) return;
  // The first point bit is used up here: when set, the next run byte replaces the one just read,
  // so pointMask starts at the second bit.
  if ((point & 0x80u) && !runs.TryNext(run)) return;
  unsigned runMask = 0x80, pointMask = 0x40;
  const std::size_t rowBytes = h.RowBytes;
  const std::size_t planeSize = rowBytes * static_cast<std::size_t>(h.Height());
  for (std::size_t p = 0; p < h.Planes; ++p) {
    for (std::size_t j = 0; j < h.Blocks; ++j) {
      for (std::size_t c = 0; c < rowBytes; ++c) {
        for (std::size_t l = 0; l < h.LinesPerBlock; ++l) {
          if (runMask == 0) {
            if (pointMask == 0) {
              if (!points.TryNext(point)) return;
              pointMask = 0x80;
            }
            if ((point & pointMask) && !runs.TryNext(run)) return;
            pointMask >>= 1;
            runMask = 0x80;
          }
          if ((run & runMask) && !picture.TryNext(value)) return;
          const std::size_t y = j * h.LinesPerBlock + l;
          // Bytes go down one column of a block before moving right: with 8 lines per block, eight
          // bytes fill column c before c + 1.
          out[p * planeSize + y * rowBytes + c] = value;
          runMask >>= 1;
        }
      }
    }
  }
}

// Returns the bank's length in bytes, or 0 when it does not parse. Each sprite has a 10-byte
// header (words, height and planes words, then 4 bytes skipped) followed by 2 * words * height *
// planes bytes, so 2, 16 and 4 give 256 bytes. NonEmpty, MaxPlanes and Sprites grow in the object,
// so each bank is read into a new one, as the callers here do.
std::size_t TQoAMOSSpriteBank::ReadAt(TQoByteView file) {
  if (file.Size() <= 6) return 0;
  if (file.Matches(0, "AmIc")) {
    Icons = true;
  } else if (!file.Matches(0, "AmSp")) {
    return 0;
  }
  const uint16_t count = file.BE16(4);
  if (count == 0) return 0;
  std::size_t at = 6;
  for (uint16_t i = 0; i < count; ++i) {
    if (!file.Has(at, 10)) return 0;
    TQoAMOSSprite sprite;
    sprite.Words = file.BE16(at);
    sprite.Height = file.BE16(at + 2);
    sprite.Planes = file.BE16(at + 4);
    // Empty sprites skip the range checks but still take their data size from their fields.
    if (!sprite.Empty() &&
        (sprite.Words == 0 || sprite.Height == 0 || sprite.Planes < 1 || sprite.Planes > 6)) {
      return 0;
    }
    const std::size_t bytes =
        std::size_t{2} * sprite.Words * sprite.Height * static_cast<std::size_t>(sprite.Planes);
    if (!file.Has(at + 10, bytes)) return 0;
    sprite.Data = file.Sub(at + 10, bytes);
    at += 10 + bytes;
    if (!sprite.Empty()) {
      ++NonEmpty;
      MaxPlanes = std::max<int>(MaxPlanes, sprite.Planes);
    }
    Sprites.push_back(sprite);
  }
  if (NonEmpty == 0) return 0;
  // 32 colour words, or the AGAP table of AMOS Professional's AGA version.
  if (Colors.ReadAGAP(file, at)) return at + TQoAMOSColors::kAGAPTable;
  if (!file.Has(at, 64)) return 0;
  Colors.Words = file.Sub(at, 64);
  return at + 64;
}

bool TQoAMOSSpriteBank::Read(TQoByteView file) {
  // The whole file must be exactly one bank.
  return ReadAt(file) == file.Size() && !file.Empty();
}

// After "AmBs" and a count word, the banks follow one after another: an "AmBk" is as long as its
// masked length word plus 12, and anything else must parse as a sprite or icon bank. The banks
// must end exactly at the file's end, each one kept as a view into the file.
bool QoReadAMOSBankSet(TQoByteView file, std::vector<TQoByteView>& banks) {
  banks.clear();
  if (file.Size() <= 6 || !file.Matches(0, "AmBs")) return false;
  const uint16_t count = file.BE16(4);
  if (count == 0) return false;
  std::size_t at = 6;
  for (uint16_t i = 0; i < count; ++i) {
    const TQoByteView rest = file.From(at);
    std::size_t length = 0;
    if (rest.Matches(0, "AmBk")) {
      // At least a 20-byte header must be present before its length word is trusted.
      if (!rest.Has(0, 20)) return false;
      length = (rest.BE32(8) & 0x0FFFFFFFu) + std::size_t{12};
      if (!rest.Has(0, length)) return false;
    } else {
      TQoAMOSSpriteBank sprites;
      length = sprites.ReadAt(rest);
      if (length == 0) return false;
    }
    banks.push_back(rest.Sub(0, length));
    at += length;
  }
  return at == file.Size();
}

// Returns an empty string without a CAMG, else a monitor name from the monitor bits followed by a
// resolution: PAL with bits 0x8004 gives " PAL HiRes Laced". An unknown bit combination leaves
// just the monitor name.
std::string QoAmigaDisplayModeNames(bool hasCamg, uint32_t camg) {
  if (!hasCamg) return std::string();
  std::string names;
  const uint32_t monitor = camg & kAmigaMonitorMask;
  switch (monitor) {
    case kAmigaMonitorNTSC:
      names = " NTSC";
      break;
    case kAmigaMonitorPAL:
      names = " PAL";
      break;
    case kAmigaMonitorVGA:
      names = " VGA";
      break;
    case kAmigaMonitorA2024:
      names = " A2024";
      break;
    case kAmigaMonitorEURO72:
      names = " EURO72";
      break;
    case kAmigaMonitorEURO36:
      names = " EURO36";
      break;
    case kAmigaMonitorSUPER72:
      names = " SUPER72";
      break;
    case kAmigaMonitorDBLNTSC:
      names = " DBLNTSC";
      break;
    case kAmigaMonitorDBLPAL:
      names = " DBLPAL";
      break;
    default:
      break;
  }
  if (monitor == kAmigaMonitorDBLNTSC || monitor == kAmigaMonitorDBLPAL) {
    // On double-scan monitors bit 0x0001 tells laced from flicker-free, and no super-hires bit is
    // read.
    switch (camg & 0x8005u) {
      case 0:
        return names + " LoRes";
      case 4:
        return names + " LoRes NoFlicker";
      case 5:
        return names + " LoRes Laced";
      case 0x8000:
        return names + " HiRes";
      case 0x8004:
        return names + " HiRes NoFlicker";
      case 0x8005:
        return names + " HiRes Laced";
      default:
        return names;
    }
  }
  switch (camg & 0x8024u) {
    case 0:
      return names + " LoRes";
    case 4:
      return names + " LoRes Laced";
    case 0x8000:
      return names + " HiRes";
    case 0x8004:
      return names + " HiRes Laced";
    case 0x8020:
      return names + " SuperHiRes";
    case 0x8024:
      return names + " SuperHiRes Laced";
    default:
      return names;
  }
}

namespace {

// Aspect-table entries the Amiga modes use.
constexpr int k3to14 = 0, k1to4 = 1, k13to50 = 2, k3to7 = 5, k1to2 = 9, k13to25 = 10, k6to7 = 23,
              k1to1 = 28, k26to25 = 29, k12to7 = 43, k2to1 = 47, k52to25 = 48, k24to7 = 55,
              k104to25 = 57;

// A standard page size and the aspect entry it implies.
struct PageRule {
  uint16_t Width, Height;
  int Aspect;
};

// The standard page sizes of the NTSC and PAL displays in every resolution.
constexpr PageRule kNtscPages[] = {{1280, 400, k3to7}, {1280, 200, k3to14}, {640, 400, k6to7},
                                   {640, 200, k3to7},  {320, 400, k12to7},  {320, 200, k6to7}};
constexpr PageRule kPalPages[] = {{1280, 512, k13to25}, {1280, 256, k13to50}, {640, 512, k26to25},
                                  {640, 256, k13to25},  {320, 512, k52to25},  {320, 256, k26to25}};

// One group per monitor for Nearest, plus the full group used when the monitor is unknown.
constexpr int kNtscGroup[] = {k3to14, k3to7, k6to7, k12to7, k24to7};
constexpr int kPalGroup[] = {k13to50, k13to25, k26to25, k52to25, k104to25};
constexpr int kFullGroup[] = {k3to14, k1to4, k13to50, k3to7,  k1to2, k13to25,
                              k6to7,  k1to1, k26to25, k12to7, k2to1, k52to25};

// The first rule matching both page dimensions exactly, or -1.
int ByPage(std::span<const PageRule> rules, const TQoIFFBitmapHeader& h) {
  for (const PageRule& rule : rules) {
    if (rule.Width == h.PageWidth && rule.Height == h.PageHeight) return rule.Aspect;
  }
  return -1;
}

// The entry of the group whose pixel shape is nearest to the BMHD's, the earlier on a tie.
int Nearest(std::span<const int> group, const TQoIFFBitmapHeader& h) {
  // A zero aspect in the header gives no answer.
  if (h.XAspect == 0 || h.YAspect == 0) return -1;
  const double wanted = static_cast<double>(h.XAspect) / h.YAspect;
  int best = -1;
  double bestDistance = 0.0;
  for (int entry : group) {
    const TQoAspectEntry& e = QoAspectEntry(entry);
    // Compares the entry's H / V with the header's X / Y: a 10:11 header picks whichever entry in
    // the group lies closest to 0.909.
    const double distance = std::fabs(static_cast<double>(e.H) / e.V - wanted);
    if (best < 0 || distance < bestDistance) {
      best = entry;
      bestDistance = distance;
    }
  }
  return best;
}

// Uses only the resolution bits: each known combination maps to one shape, and any other gives -1.
int GenericMode(uint32_t camg) {
  switch (camg & 0x8024u) {
    case 0:
    case 0x8004:
      return k1to1;
    case 4:
      return k2to1;
    case 0x8000:
    case 0x8024:
      return k1to2;
    case 0x8020:
      return k1to4;
    default:
      return -1;
  }
}

// -1 stands for no answer, so a falls through to b.
int FirstOf(int a, int b) {
  return a >= 0 ? a : b;
}

}  // namespace

// Without a CAMG: the NTSC pages, then the PAL pages, then the nearest of the full group. With
// one: the monitor bits decide, and a known resolution combination maps straight to an entry. VGA
// and A2024 keep current, as does any case that finds nothing.
uint8_t QoAmigaAspectIndex(bool hasCamg, uint32_t camg, const TQoIFFBitmapHeader& h,
                           uint8_t current) {
  int aspect = -1;
  if (!hasCamg) {
    aspect = FirstOf(ByPage(kNtscPages, h), FirstOf(ByPage(kPalPages, h), Nearest(kFullGroup, h)));
  } else {
    const uint32_t hires = camg & 0x8024u;
    const uint32_t dbl = camg & 0x8005u;
    switch (camg & kAmigaMonitorMask) {
      case kAmigaMonitorDefault:
        aspect = FirstOf(ByPage(kNtscPages, h), ByPage(kPalPages, h));
        if (aspect < 0) aspect = FirstOf(GenericMode(camg), Nearest(kFullGroup, h));
        break;
      case kAmigaMonitorNTSC:
        // Any combination other than those listed falls back to the page size, then to the nearest
        // NTSC shape.
        if (hires == 0 || hires == 0x8004)
          aspect = k6to7;
        else if (hires == 4)
          aspect = k12to7;
        else if (hires == 0x8000 || hires == 0x8024)
          aspect = k3to7;
        else if (hires == 0x8020)
          aspect = k3to14;
        else
          aspect = FirstOf(ByPage(kNtscPages, h), Nearest(kNtscGroup, h));
        break;
      case kAmigaMonitorPAL:
        if (hires == 0 || hires == 0x8004)
          aspect = k26to25;
        else if (hires == 4)
          aspect = k52to25;
        else if (hires == 0x8000 || hires == 0x8024)
          aspect = k13to25;
        else if (hires == 0x8020)
          aspect = k13to50;
        else
          aspect = FirstOf(ByPage(kPalPages, h), Nearest(kPalGroup, h));
        break;
      case kAmigaMonitorDBLNTSC:
        // Double-scan reads bits 0x8005, where 5 alone is low resolution laced and gets the
        // tallest pixel shape.
        if (dbl == 0 || dbl == 0x8004)
          aspect = k6to7;
        else if (dbl == 4 || dbl == 0x8005)
          aspect = k12to7;
        else if (dbl == 5)
          aspect = k24to7;
        else if (dbl == 0x8000)
          aspect = k3to7;
        else
          aspect = FirstOf(ByPage(kNtscPages, h), Nearest(kNtscGroup, h));
        break;
      case kAmigaMonitorDBLPAL:
        if (dbl == 0 || dbl == 0x8004)
          aspect = k26to25;
        else if (dbl == 4 || dbl == 0x8005)
          aspect = k52to25;
        else if (dbl == 5)
          aspect = k104to25;
        else if (dbl == 0x8000)
          aspect = k13to25;
        else
          aspect = FirstOf(ByPage(kPalPages, h), Nearest(kPalGroup, h));
        break;
      case kAmigaMonitorVGA:
      case kAmigaMonitorA2024:
        break;
      default:
        aspect = GenericMode(camg);
        break;
    }
  }
  return aspect >= 0 ? static_cast<uint8_t>(aspect) : current;
}

namespace {

// Windows-1252 in 0x80-0x9F; the five holes keep their C1 code points.
constexpr std::array<uint16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes at most three bytes, which covers the code points passed here: bytes taken as they are,
// and table entries below 0x10000.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

// Trims bytes up to 32 (controls and space) from both ends, then maps each byte through the table
// for 0x80 to 0x9F and as its own code point otherwise, so 0xE9 becomes C3 A9. An all-blank input
// gives an empty string.
std::string QoAmigaText(TQoByteView bytes) {
  std::size_t first = 0;
  std::size_t last = bytes.Size();
  while (first < last && bytes.Data()[first] <= 32) ++first;
  while (last > first && bytes.Data()[last - 1] <= 32) --last;
  std::string text;
  for (std::size_t i = first; i < last; ++i) {
    const uint8_t c = bytes.Data()[i];
    AppendUtf8(text, (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : c);
  }
  return text;
}
