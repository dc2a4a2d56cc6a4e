// Example pictures of the formats Orvalon reads, made from code: one at least for every
// platform module, so that the demo, the fuzzers' seeds and the benchmarks need nothing
// downloaded. Each is drawn from a shape (rings, stripes, blocks, letters) in its format's
// own terms: its bitmap, attribute and plane layout and its palette. The shape goes with
// the picture, so that a test can hold the decoded picture against it.

#include "cli/demo/QoDemoPictureSet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Shape = std::function<int(int x, int y)>;

// --- Shapes -----------------------------------------------------------------------------

// The ring (x, y) lies on around (cx, cy), rings `width` apart; `stretch` scales the
// vertical distance, for pixels that are not square.
int RingOf(int x, int y, double cx, double cy, double width, double stretch = 1) {
  const double dx = x - cx, dy = (y - cy) * stretch;
  return static_cast<int>(std::sqrt(dx * dx + dy * dy) / width);
}

// The diagonal stripe (x, y) lies on, stripes `width` pixels across a row.
int StripeOf(int x, int y, int width) {
  return (x + y) / width;
}

// The block (x, y) lies in, numbered along the diagonals so that neighbours differ.
int BlockOf(int x, int y, int width, int height) {
  return x / width + y / height;
}

// --- Layouts ----------------------------------------------------------------------------

// Where a pixel's value goes: the byte, and the shift of the value's lowest bit in it.
struct TBitPlace {
  std::size_t Byte;
  int Shift;
};

// Writes value(x, y), `bits` wide, of every pixel of a width x height picture into the
// byte and bits place(x, y) gives.
template <class Place, class Value>
void Plot(Bytes& bytes, int width, int height, int bits, Place place, Value value) {
  const unsigned mask = (1u << bits) - 1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const TBitPlace at = place(x, y);
      bytes[at.Byte] |=
          static_cast<uint8_t>((static_cast<unsigned>(value(x, y)) & mask) << at.Shift);
    }
  }
}

// Rows `rowBytes` apart from `start`, pixels of `bits` bits, the leftmost in the high bits.
auto RowsHighFirst(std::size_t start, std::size_t rowBytes, int bits) {
  return [=](int x, int y) {
    const int bit = x * bits;
    return TBitPlace{
        start + static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(bit / 8),
        8 - bits - bit % 8};
  };
}

// The same with the leftmost pixel in the low bits.
auto RowsLowFirst(std::size_t start, std::size_t rowBytes, int bits) {
  return [=](int x, int y) {
    const int bit = x * bits;
    return TBitPlace{
        start + static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(bit / 8),
        bit % 8};
  };
}

// Columns of eight one-bit pixels, `columnBytes` apart, a byte for each line.
auto ColumnsOfBytes(std::size_t columnBytes, bool leftmostLow) {
  return [=](int x, int y) {
    return TBitPlace{static_cast<std::size_t>(x / 8) * columnBytes + static_cast<std::size_t>(y),
                     leftmostLow ? x % 8 : 7 - x % 8};
  };
}

// Offset of pixel row y, column byte c, in the interleaved ZX Spectrum screen.
std::size_t ScreenOffset(int y, int c) {
  return static_cast<std::size_t>(((y >> 6) << 11) | ((y & 7) << 8) | (((y >> 3) & 7) << 5) | c);
}

auto ZxPlace(std::size_t start) {
  return [=](int x, int y) { return TBitPlace{start + ScreenOffset(y, x / 8), 7 - x % 8}; };
}

// A one-bit picture of `size` bytes: the pixels where ink(x, y) holds set.
template <class Place, class Ink>
Bytes Bitmap(std::size_t size, int width, int height, Place place, Ink ink) {
  Bytes bytes(size, 0);
  Plot(bytes, width, height, 1, place, [&](int x, int y) { return ink(x, y) ? 1 : 0; });
  return bytes;
}

// --- Ink and paper ----------------------------------------------------------------------

// The colour a pixel shows under a ZX attribute (ink or paper, bright ones 8-15; bright
// black is black).
int ZxColour(uint8_t attribute, bool ink) {
  const int colour = ink ? attribute & 7 : (attribute >> 3) & 7;
  return colour == 0 ? 0 : colour + (attribute & 0x40 ? 8 : 0);
}

uint8_t ZxAttribute(int ink, int paper, bool bright) {
  return static_cast<uint8_t>((bright ? 0x40 : 0) | paper << 3 | ink);
}

// The shape of a picture of ink and paper: the colour every pixel shows, attribute(x, y)
// being the attribute of the cell or line the pixel is in.
template <class Ink, class Attribute>
Shape InkPaperShape(Ink ink, Attribute attribute) {
  return [=](int x, int y) { return ZxColour(attribute(x, y), ink(x, y)); };
}

// The ZX screen's picture: rings of ink on black paper, each cell's ink the colour of
// the ring through its middle (so rings change colour at cell edges, as the machine's
// attributes make them), bright on the right half.
bool ZxRingInk(int x, int y) {
  const int ring = RingOf(x, y, 128, 96, 8);
  return ring < 11 && ring % 2 == 0;
}

uint8_t ZxRingAttribute(int x, int y) {
  const int column = x / 8, row = y / 8;
  const int ring = RingOf(8 * column + 4, 8 * row + 4, 128, 96, 8);
  return ZxAttribute(1 + ring / 2 % 7, 0, column >= 16);
}

const Shape kZxRingShape = InkPaperShape(ZxRingInk, ZxRingAttribute);

// The 768 attributes of a ZX screen, each from the cell's top left pixel.
template <class Attribute>
Bytes ZxAttributes(Attribute attribute) {
  Bytes attributes(768);
  for (int row = 0; row < 24; ++row) {
    for (int column = 0; column < 32; ++column)
      attributes[static_cast<std::size_t>(32 * row + column)] = attribute(8 * column, 8 * row);
  }
  return attributes;
}

Bytes ZxRingPixels() {
  return Bitmap(6144, 256, 192, ZxPlace(0), ZxRingInk);
}

// A Timex hi-colour screen (as on the Timex and the Element ZX): the pixels, then an
// attribute for every line of every column, both in the ZX screen's order.
template <class Ink, class Attribute>
Bytes TimexHiColour(Ink ink, Attribute attribute) {
  Bytes screen = Bitmap(12288, 256, 192, ZxPlace(0), ink);
  for (int y = 0; y < 192; ++y) {
    for (int c = 0; c < 32; ++c) screen[6144 + ScreenOffset(y, c)] = attribute(8 * c, y);
  }
  return screen;
}

// Diagonal stripes of ink 12 pixels across, every other one, for the screens of cells.
bool StripeInk(int x, int y) {
  return StripeOf(x, y, 12) % 2 == 0;
}

// Stripes whose ink changes every `band` lines (hi-colour screens show a line's own).
auto BandAttribute(int band) {
  return [=](int x, int y) { return ZxAttribute(1 + (y / band) % 7, 0, x >= 128); };
}

// --- Byte helpers -----------------------------------------------------------------------

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

void AppendBE16(Bytes& b, unsigned v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}

void AppendBE32(Bytes& b, uint32_t v) {
  AppendBE16(b, v >> 16);
  AppendBE16(b, v & 0xFFFF);
}

void AppendLE(Bytes& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutLE32(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

void AppendChunk(Bytes& b, const char* id, const Bytes& data) {
  b.insert(b.end(), id, id + 4);
  AppendBE32(b, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  if (data.size() & 1) b.push_back(0);
}

// A picture and the shape it was drawn from.
struct TDrawn {
  Bytes Data;
  int Width;
  int Height;
  Shape Drawn;
};

// --- Pictures with headers --------------------------------------------------------------

// An Amiga IFF ILBM: 128 x 64 in 4 planes, uncompressed, with a colour map of 16 greys
// to blues, showing rings of all 16 colours.
TDrawn AmigaIlbm() {
  constexpr int kWidth = 128, kHeight = 64, kPlanes = 4, kRowBytes = kWidth / 8;
  const Shape rings = [](int x, int y) { return RingOf(x, y, 64, 32, 5, 2) % 16; };
  Bytes bmhd;
  AppendBE16(bmhd, kWidth);
  AppendBE16(bmhd, kHeight);
  AppendBE32(bmhd, 0);
  for (uint8_t v : {uint8_t{kPlanes}, uint8_t{0}, uint8_t{0}, uint8_t{0}}) bmhd.push_back(v);
  AppendBE16(bmhd, 0);
  bmhd.push_back(10);
  bmhd.push_back(11);
  AppendBE16(bmhd, kWidth);
  AppendBE16(bmhd, kHeight);
  Bytes cmap;
  for (int i = 0; i < 16; ++i) {
    cmap.push_back(static_cast<uint8_t>(i * 8));
    cmap.push_back(static_cast<uint8_t>(i * 12));
    cmap.push_back(static_cast<uint8_t>(i * 17));
  }
  // Each line holds its planes one after the other.
  Bytes body(kRowBytes * kPlanes * kHeight, 0);
  for (int plane = 0; plane < kPlanes; ++plane) {
    Plot(body, kWidth, kHeight, 1, RowsHighFirst(plane * kRowBytes, kRowBytes * kPlanes, 1),
         [&](int x, int y) { return rings(x, y) >> plane; });
  }
  Bytes form = {'I', 'L', 'B', 'M'};
  AppendChunk(form, "BMHD", bmhd);
  AppendChunk(form, "CMAP", cmap);
  AppendChunk(form, "BODY", body);
  Bytes file = {'F', 'O', 'R', 'M'};
  AppendBE32(file, static_cast<uint32_t>(form.size()));
  file.insert(file.end(), form.begin(), form.end());
  return {file, kWidth, kHeight, rings};
}

// An Atari ST DEGAS low-resolution picture: resolution word, 16 palette words, 32000 bytes
// of planes interleaved a word at a time; diagonal blocks of the 16 colours.
TDrawn AtariDegas() {
  const Shape blocks = [](int x, int y) { return BlockOf(x, y, 20, 25) % 16; };
  Bytes file = {0, 0};
  for (unsigned i = 0; i < 16; ++i) AppendBE16(file, ((i / 2) << 8) | ((i % 8) << 4) | (7 - i / 2));
  file.resize(34 + 32000, 0);
  for (int plane = 0; plane < 4; ++plane) {
    const auto place = [plane](int x, int y) {
      return TBitPlace{static_cast<std::size_t>(34 + y * 160 + x / 16 * 8 + plane * 2 + x % 16 / 8),
                       7 - x % 8};
    };
    Plot(file, 320, 200, 1, place, [&](int x, int y) { return blocks(x, y) >> plane; });
  }
  return {file, 320, 200, blocks};
}

// A Commodore 64 Koala Painter file: load address 0x6000, 8000 bitmap bytes in character
// cells, 1000 screen and 1000 colour bytes, the background. Blocks of 4 x 4 cells, each a
// square of its own three colours on the black background: the outer ring in the screen
// byte's high nibble (bits 01), the inner in its low nibble (10), the middle in colour
// RAM (11).
TDrawn C64Koala() {
  const auto part = [](int x, int y) {
    // Multicolour pixels are two wide: 16 of them across and 32 lines make a square.
    const double u = std::abs(x % 16 - 7.5), v = std::abs((y % 32 - 15.5) / 2);
    const double d = std::max(u, v);
    return d > 7 ? 0 : d > 4.5 ? 1 : d > 2 ? 2 : 3;
  };
  const auto colours = [](int x, int y) {
    const int block = BlockOf(x, y, 16, 32);
    return std::array<int, 4>{0, 1 + block % 15, 1 + (block + 5) % 15, 1 + (block + 10) % 15};
  };
  const Shape blocks = [=](int x, int y) {
    return colours(x, y)[static_cast<std::size_t>(part(x, y))];
  };
  Bytes file(2 + 10001, 0);
  file[1] = 0x60;
  const auto place = [](int x, int y) {
    return TBitPlace{static_cast<std::size_t>(2 + ((y / 8) * 40 + x / 4) * 8 + y % 8),
                     6 - 2 * (x % 4)};
  };
  Plot(file, 160, 200, 2, place, part);
  for (int cell = 0; cell < 1000; ++cell) {
    const auto c = colours(cell % 40 * 4, cell / 40 * 8);
    file[static_cast<std::size_t>(8002 + cell)] = static_cast<uint8_t>(c[1] << 4 | c[2]);
    file[static_cast<std::size_t>(9002 + cell)] = static_cast<uint8_t>(c[3]);
  }
  file[10002] = 0;
  return {file, 160, 200, blocks};
}

// An MSX2 SCREEN 5 picture saved with BSAVE: 7 header bytes and 27136 bytes of VRAM,
// 256 x 212 pixels of 4 bits; blocks of colours 1-15 (0 is the transparent black, the same
// as 1 on the screen).
TDrawn MsxScreen5() {
  const Shape blocks = [](int x, int y) { return 1 + BlockOf(x, y, 16, 16) % 15; };
  Bytes file(7 + 27136, 0);
  file[0] = 0xFE;
  file[3] = 0xFF;
  file[4] = 0x69;
  Plot(file, 256, 212, 4, RowsHighFirst(7, 128, 4), blocks);
  return {file, 256, 212, blocks};
}

// SCREEN 8 as a paint program exports it raw: seven zero bytes where BSAVE puts its
// header, then the whole screen, a byte a pixel (GGGRRRBB): bands of green down the
// screen, of red across it.
TDrawn MsxRawScreen8() {
  const Shape bands = [](int x, int y) { return (y / 27) << 5 | (x / 32) << 2 | (y / 53); };
  Bytes file(7 + 54272, 0);
  Plot(file, 256, 212, 8, RowsHighFirst(7, 256, 8), bands);
  return {file, 256, 212, bands};
}

// A DVK KCGD picture: width and height words, rows of 4-bit pixels from the bottom (four
// to a little-endian word, high bits first), then 16 colours as numbers of the 64-cube.
TDrawn DvkPicture() {
  constexpr int kWidth = 320, kHeight = 200;
  const Shape rings = [](int x, int y) { return RingOf(x, y, 160, 100, 8) % 16; };
  Bytes file = {kWidth & 0xFF, kWidth >> 8, kHeight, 0};
  file.resize(4 + kWidth * kHeight / 2, 0);
  const auto place = [](int x, int y) {
    // Pixel k of a word sits at bits 12 - 4k: the first two in its high (second) byte.
    const int k = x % 4;
    return TBitPlace{
        static_cast<std::size_t>(4 + (kHeight - 1 - y) * kWidth / 2 + x / 4 * 2 + (k < 2 ? 1 : 0)),
        k % 2 == 0 ? 4 : 0};
  };
  Plot(file, kWidth, kHeight, 4, place, rings);
  for (int i = 0; i < 16; ++i) file.push_back(static_cast<uint8_t>(4 * i + 3));
  return {file, kWidth, kHeight, rings};
}

// An Elektronika KR-04 colour screen: "KR04", flags (colour, own palette), the blue,
// green and red levels of the four colours, width and height, rows of 2-bit pixels whose
// low bits fill a byte's low half and high bits its high half.
TDrawn Kr04Screen() {
  constexpr int kWidth = 256, kHeight = 128;
  const Shape blocks = [](int x, int y) { return BlockOf(x, y, 32, 32) % 4; };
  Bytes file = {'K',        'R',        '0',           '4',         3,       0b11100100,
                0b01111000, 0b00011011, kWidth & 0xFF, kWidth >> 8, kHeight, 0};
  file.resize(12 + kWidth * kHeight / 4, 0);
  for (int bit = 0; bit < 2; ++bit) {
    const auto place = [bit](int x, int y) {
      return TBitPlace{static_cast<std::size_t>(12 + y * kWidth / 4 + x / 4), x % 4 + 4 * bit};
    };
    Plot(file, kWidth, kHeight, 1, place, [&](int x, int y) { return blocks(x, y) >> bit; });
  }
  return {file, kWidth, kHeight, blocks};
}

// Letters of five by seven dots, for the text pictures.
bool LetterDot(char letter, int column, int row) {
  static constexpr struct {
    char Letter;
    uint8_t Rows[7];
  } kLetters[] = {{'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
                  {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
                  {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
                  {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
                  {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
                  {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}};
  if (column < 0 || column > 4 || row < 0 || row > 6) return false;
  for (const auto& l : kLetters) {
    if (l.Letter == letter) return (l.Rows[row] >> (4 - column)) & 1;
  }
  return false;
}

// A dot of a letter in a character of 8 x 16: the letter a column and a line in from the
// corner, each of its rows two lines tall.
bool GlyphDot(char letter, int column, int line) {
  return LetterDot(letter, column - 1, line < 1 ? -1 : (line - 1) / 2);
}

// An ArtWorx text picture for the IBM PC: a version byte, 64 palette entries (6-bit
// levels), a 16-line font of 256 characters, then 80 x 25 cells of character and colour.
// The font draws the letters of ORVALON twice as tall as wide; the text repeats the word
// in colours changing by rows on a black background.
TDrawn IbmAdf() {
  static const std::string kWord = "ORVALON ";
  const auto letterAt = [](int column, int row) {
    return kWord[static_cast<std::size_t>(column + row) % kWord.size()];
  };
  const auto foreground = [](int row) { return 9 + row / 3 % 7; };
  const Shape letters = [=](int x, int y) {
    const int column = x / 8, row = y / 16;
    const bool dot = GlyphDot(letterAt(column, row), x % 8, y % 16);
    return dot ? foreground(row) : 0;
  };
  Bytes file = {1};
  for (int i = 0; i < 64; ++i) {
    file.push_back(static_cast<uint8_t>(((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21));
    file.push_back(static_cast<uint8_t>(((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21));
    file.push_back(static_cast<uint8_t>((i & 1) * 42 + ((i >> 3) & 1) * 21));
  }
  for (int c = 0; c < 256; ++c) {
    for (int line = 0; line < 16; ++line) {
      uint8_t bits = 0;
      for (int column = 0; column < 8; ++column) {
        if (GlyphDot(static_cast<char>(c), column, line))
          bits |= static_cast<uint8_t>(0x80 >> column);
      }
      file.push_back(bits);
    }
  }
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      file.push_back(static_cast<uint8_t>(letterAt(column, row)));
      file.push_back(static_cast<uint8_t>(foreground(row)));
    }
  }
  return {file, 640, 400, letters};
}

// A PC-8000 graphics dump: "PC8", a mode byte, 6144 pattern bytes and 6144 colour bytes
// in the Graphics II order (character row, column, line). Diagonal stripes of ink (the
// high nibble of a colour byte is the paper: black, colour 1) whose colour changes with
// the blocks of the screen.
TDrawn Pc8000Dump() {
  const auto at = [](int x, int y) {
    return static_cast<std::size_t>(4 + (y / 8) * 256 + (x / 8) * 8 + y % 8);
  };
  const auto ink = [](int x, int y) { return 2 + BlockOf(x, y, 64, 48) % 14; };
  const Shape stripes = [=](int x, int y) { return StripeInk(x, y) ? ink(x, y) : 1; };
  Bytes file(4 + 2 * 6144, 0);
  file[0] = 'P', file[1] = 'C', file[2] = '8';
  Plot(
      file, 256, 192, 1,
      [&](int x, int y) {
        return TBitPlace{at(x, y), 7 - x % 8};
      },
      StripeInk);
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; x += 8)
      file[at(x, y) + 6144] = static_cast<uint8_t>(1 << 4 | ink(x, y));
  }
  return {file, 256, 192, stripes};
}

// A PlayStation TIM texture of 15-bit colours: the id, the mode, and one image block
// (its length, position, width and height, the pixels): red growing to the right, green
// downwards, in steps of 8 pixels, over a middle blue.
TDrawn PlayStationTim() {
  constexpr int kWidth = 128, kHeight = 64;
  const Shape gradient = [](int x, int y) { return x / 8 * 2 | (y / 8 * 4) << 5 | 16 << 10; };
  Bytes file;
  AppendLE(file, 0x10, 4);
  AppendLE(file, 2, 4);
  AppendLE(file, kWidth * kHeight * 2 + 12, 4);
  AppendLE(file, 0, 4);
  AppendLE(file, kWidth, 2);
  AppendLE(file, kHeight, 2);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) AppendLE(file, static_cast<uint32_t>(gradient(x, y)), 2);
  }
  return {file, kWidth, kHeight, gradient};
}

// A UKNC picture: a 128-byte header like a PC Paintbrush one (run-length coding, three
// planes of one bit, eight colours), then the runs line by line, plane by plane: blocks
// of the eight colours.
TDrawn UkncPicture() {
  constexpr int kWidth = 256, kHeight = 128, kLineBytes = kWidth / 8;
  const Shape blocks = [](int x, int y) { return BlockOf(x, y, 32, 16) % 8; };
  Bytes file(128, 0);
  file[0] = 10, file[1] = 3, file[2] = 1, file[3] = 1;
  const auto put16 = [&](std::size_t at, unsigned v) {
    file[at] = static_cast<uint8_t>(v), file[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  put16(8, kWidth - 1), put16(10, kHeight - 1), put16(12, 640), put16(14, 288);
  for (std::size_t i = 0; i < 8; ++i) {
    file[16 + 3 * i] = static_cast<uint8_t>(i & 1 ? 255 : 0);
    file[17 + 3 * i] = static_cast<uint8_t>(i & 2 ? 255 : 0);
    file[18 + 3 * i] = static_cast<uint8_t>(i & 4 ? 255 : 0);
  }
  file[64] = 70, file[65] = 3;
  put16(66, kLineBytes);
  put16(68, 2);
  for (int y = 0; y < kHeight; ++y) {
    for (int plane = 0; plane < 3; ++plane) {
      Bytes line(kLineBytes, 0);
      Plot(line, kWidth, 1, 1, RowsHighFirst(0, kLineBytes, 1),
           [&](int x, int) { return blocks(x, y) >> plane; });
      for (uint8_t byte : line) {
        if (byte >= 0xC0) file.push_back(0xC1);  // a byte that looks like a run is a run of one
        file.push_back(byte);
      }
    }
  }
  return {file, kWidth, kHeight, blocks};
}

// A Sega Master System screen saved as MSBMP: the text, then the video registers (mode 4,
// names at 0x3800, sprites at 0x3F00), 64 bytes of colour memory and 16 KiB of video
// memory with 16 tiles of one colour each laid out diagonally.
TDrawn SegaScreen() {
  const Shape tiles = [](int x, int y) { return BlockOf(x, y, 8, 8) / 2 % 16; };
  Bytes file = {'M', 'S', 'B', 'M', 'P', 0, 9, 0, 0};
  const std::string text = "Orvalon demo\r\n";
  file.reserve(file.size() + text.size() + 16 + 64 + 16384);
  file.insert(file.end(), text.begin(), text.end());
  file[7] = static_cast<uint8_t>(file.size()), file[8] = static_cast<uint8_t>(file.size() >> 8);
  const Bytes registers = {0x04, 0, 0x0E, 0, 0, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  file.insert(file.end(), registers.begin(), registers.end());
  for (int i = 0; i < 64; ++i)
    file.push_back(static_cast<uint8_t>(i < 16 ? (i * 5 + 3) & 0x3F : 0));
  Bytes vram(16384, 0);
  for (int tile = 0; tile < 16; ++tile) {
    for (int row = 0; row < 8; ++row) {
      for (int plane = 0; plane < 4; ++plane) {
        vram[static_cast<std::size_t>(tile * 32 + row * 4 + plane)] =
            tile & (1 << plane) ? 0xFF : 0;
      }
    }
  }
  for (int r = 0; r < 28; ++r) {
    for (int c = 0; c < 32; ++c)
      vram[0x3800 + static_cast<std::size_t>(r * 32 + c) * 2] =
          static_cast<uint8_t>(tiles(8 * c, 8 * r));
  }
  vram[0x3F00] = 208;  // no sprites
  file.insert(file.end(), vram.begin(), vram.end());
  return {file, 256, 192, tiles};
}

// An Agat picture: a 44-byte header with the length of the video memory, the memory
// (128 x 128 pixels of 4 bits), and a trailer naming the mode and the palette.
TDrawn AgatPicture() {
  const Shape blocks = [](int x, int y) { return BlockOf(x, y, 8, 8) % 16; };
  Bytes file(44 + 8192, 0);
  file[42] = 8192 & 0xFF, file[43] = 8192 >> 8;
  Plot(file, 128, 128, 4, RowsHighFirst(44, 64, 4), blocks);
  Bytes trailer(252, 0);
  trailer[0] = 0xD6, trailer[1] = 0xD2, trailer[2] = 0x50, trailer[3] = 0x85;
  file.insert(file.end(), trailer.begin(), trailer.end());
  return {file, 128, 128, blocks};
}

// A Vector-06C Rembrandt picture: the 16 colour registers (last first), columns, lines,
// then each line's four planes, the file padded to whole 256-byte records.
TDrawn VectorRembrandt() {
  constexpr int kColumns = 32, kLines = 256;
  const Shape rings = [](int x, int y) { return RingOf(x, y, 128, 128, 8) % 16; };
  Bytes file(19 + kColumns * 4 * kLines, 0);
  for (int i = 0; i < 16; ++i) {
    // Colour bytes are BBGGGRRR.
    file[static_cast<std::size_t>(15 - i)] =
        static_cast<uint8_t>((i & 3) << 6 | ((i * 3) & 7) << 3 | (7 - i / 2));
  }
  file[16] = kColumns, file[17] = kLines & 0xFF, file[18] = 15;
  for (int plane = 0; plane < 4; ++plane) {
    Plot(file, 8 * kColumns, kLines, 1, RowsHighFirst(19 + plane * kColumns, 4 * kColumns, 1),
         [&](int x, int y) { return rings(x, y) >> plane; });
  }
  file.resize((file.size() + 255) / 256 * 256, 0x1A);
  return {file, 8 * kColumns, kLines, rings};
}

// A Vector-06C GRF picture: the 16 colour registers, then the screen (four planes of
// 32 columns, each column bottom line first) in runs read forwards: a byte below 0x80
// repeats the next one, 0x80 + n leads n literal bytes, 0 ends the stream. Slanted bands
// of the 16 registers.
TDrawn VectorGrf() {
  const Shape bands = [](int x, int y) { return BlockOf(x, y, 16, 16) % 16; };
  Bytes screen(32768, 0);
  for (int plane = 0; plane < 4; ++plane) {
    // Plane 0 holds the high bit of a register number.
    const auto place = [plane](int x, int y) {
      return TBitPlace{static_cast<std::size_t>(plane * 8192 + x / 8 * 256 + 255 - y), 7 - x % 8};
    };
    Plot(screen, 256, 256, 1, place, [&](int x, int y) { return bands(x, y) >> (3 - plane); });
  }
  Bytes file;
  for (int i = 0; i < 16; ++i)
    file.push_back(static_cast<uint8_t>((i & 3) << 6 | (i * 5 & 7) << 3 | i / 2));
  std::size_t i = 0;
  auto runAt = [&](std::size_t at) {
    std::size_t run = 1;
    while (run < 0x7F && at + run < screen.size() && screen[at + run] == screen[at]) ++run;
    return run;
  };
  while (i < screen.size()) {
    const std::size_t run = runAt(i);
    if (run >= 3) {
      file.push_back(static_cast<uint8_t>(run));
      file.push_back(screen[i]);
      i += run;
      continue;
    }
    std::size_t n = 0;
    while (n < 0x7F && i + n < screen.size() && runAt(i + n) < 3) ++n;
    file.push_back(static_cast<uint8_t>(0x80 | n));
    file.insert(file.end(), screen.begin() + static_cast<std::ptrdiff_t>(i),
                screen.begin() + static_cast<std::ptrdiff_t>(i + n));
    i += n;
  }
  file.push_back(0);
  return {file, 256, 256, bands};
}

// A RISC OS sprite file with one mode 9 sprite (320 x 128, 4 bits a pixel, the leftmost
// pixel in the low nibble) in the desktop's default colours: the area header without its
// length word, then the sprite's header and its words.
TDrawn RiscOsSprite() {
  constexpr int kWords = 40, kLines = 128;
  const Shape rings = [](int x, int y) { return RingOf(x, y, 160, 64, 10, 2) % 16; };
  Bytes sprite(44 + kWords * 4 * kLines, 0);
  const std::string name = "rings";
  std::copy(name.begin(), name.end(), sprite.begin() + 4);
  PutLE32(sprite, 16, kWords - 1);
  PutLE32(sprite, 20, kLines - 1);
  PutLE32(sprite, 24, 0);
  PutLE32(sprite, 28, 31);
  PutLE32(sprite, 32, 44);
  PutLE32(sprite, 36, 44);
  PutLE32(sprite, 40, 9);
  Plot(sprite, kWords * 8, kLines, 4, RowsLowFirst(44, kWords * 4, 4), rings);
  PutLE32(sprite, 0, static_cast<uint32_t>(sprite.size()));
  Bytes file(12, 0);
  file.insert(file.end(), sprite.begin(), sprite.end());
  PutLE32(file, 0, 1);
  PutLE32(file, 4, 16);
  PutLE32(file, 8, static_cast<uint32_t>(file.size() + 4));
  return {file, kWords * 8, kLines, rings};
}

// A TI-99/4A bitmap screen's pattern table (6144 bytes, eight bytes for each character
// cell, row by row of 32 cells) in a TIFILES record: black rings on white without its
// colour table beside it.
TDrawn Ti99Patterns() {
  const auto ink = [](int x, int y) { return RingOf(x, y, 128, 96, 6) % 2 == 0; };
  const auto place = [](int x, int y) {
    return TBitPlace{static_cast<std::size_t>(((y / 8) * 32 + x / 8) * 8 + y % 8), 7 - x % 8};
  };
  Bytes file = {7, 'T', 'I', 'F', 'I', 'L', 'E', 'S'};
  file.resize(128, 0);
  file[8] = 0, file[9] = 6144 / 256;
  const Bytes patterns = Bitmap(6144, 256, 192, place, ink);
  file.insert(file.end(), patterns.begin(), patterns.end());
  return {file, 256, 192, [=](int x, int y) { return ink(x, y) ? 1 : 0; }};
}

// A Profi picture: a 128-byte header (width, height, kind 4 = pixel and attribute pairs,
// bytes a row), then rows of pixel bytes each followed by its attribute; the ZX rings.
TDrawn ProfiPicture() {
  const int width = 256, height = 192, rowBytes = width / 8 * 2;
  Bytes file(128 + static_cast<std::size_t>(rowBytes * height), 0);
  file[0] = static_cast<uint8_t>(width), file[1] = static_cast<uint8_t>(width >> 8);
  file[2] = static_cast<uint8_t>(height), file[4] = 4, file[6] = static_cast<uint8_t>(rowBytes);
  const auto pixel = [](int x, int y) {
    return TBitPlace{static_cast<std::size_t>(128 + y * rowBytes + x / 8 * 2), 7 - x % 8};
  };
  Plot(file, width, height, 1, pixel, ZxRingInk);
  for (int y = 0; y < height; ++y) {
    for (int c = 0; c < width / 8; ++c)
      file[static_cast<std::size_t>(128 + y * rowBytes + 2 * c + 1)] = ZxRingAttribute(8 * c, y);
  }
  return {file, width, height, kZxRingShape};
}

// A TRSE project picture for the Amstrad CPC in mode 0: the signature, the target's type
// and mode, a byte a pixel, and a footer whose colour list gives the 16 inks; checks of
// all 16.
TDrawn TrseCpcPicture() {
  const Shape checks = [](int x, int y) { return ((x / 10) ^ (y / 25)) & 15; };
  Bytes file = {'F', 'L', 'U', 'F', 'F', '6', '4', 0, 0, 0, 0, 24, 11};
  file.resize(13 + 160 * 200, 0);
  Plot(file, 160, 200, 8, RowsHighFirst(13, 160, 8), checks);
  Bytes footer(256, 0);
  footer[0] = 0x40, footer[1] = 0x45;
  for (int i = 0; i < 16; ++i)
    footer[192 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(i + 10);
  file.insert(file.end(), footer.begin(), footer.end());
  return {file, 160, 200, checks};
}

// A MAG picture of 16 colours, 64 x 32: the signature, machine and texts ended by 26,
// the header, a green-red-blue palette, flag A with every bit clear (so every flag nibble
// stays 0 and takes two literal bytes), an empty flag B and the pixel bytes.
TDrawn MagPicture() {
  const Shape rings = [](int x, int y) {
    return ((x - 32) * (x - 32) + (y - 16) * (y - 16) * 4) / 64 & 15;
  };
  Bytes file;
  for (char c : std::string("MAKI02  X68KOrvalon demo         Rings") + '\x1A') {
    file.push_back(static_cast<uint8_t>(c));
  }
  const int width = 64, height = 32, lineBytes = width / 2;
  const uint32_t flagA = 32 + 48, flagABytes = lineBytes / 4 * height / 8;
  const uint32_t pixelsAt = flagA + flagABytes;
  const uint32_t pixelBytes = static_cast<uint32_t>(lineBytes * height);
  file.insert(file.end(), {0, 0, 0, 0});
  for (uint32_t v : {0u, 0u, static_cast<uint32_t>(width - 1), static_cast<uint32_t>(height - 1)}) {
    AppendLE(file, v, 2);
  }
  for (uint32_t v : {flagA, pixelsAt, 0u, pixelsAt, pixelBytes}) AppendLE(file, v, 4);
  for (int i = 0; i < 16; ++i) {
    file.insert(file.end(), {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 16),
                             static_cast<uint8_t>(i * 8 + 64)});
  }
  file.insert(file.end(), flagABytes, 0);
  const std::size_t start = file.size();
  file.resize(start + pixelBytes, 0);
  Plot(file, width, height, 4, RowsHighFirst(start, lineBytes, 4), rings);
  return {file, width, height, rings};
}

// An ATM Turbo multicolour picture: 16 colours as green-red-blue digits 0-3, the size in
// cells and lines, the pixel bytes column after column, then (count, attribute) runs,
// here one attribute for every 8-line band of every column; the ZX rings.
TDrawn AtmTurboPicture() {
  const int columns = 32, rows = 192;
  Bytes file(132, 0);
  for (int i = 0; i < 16; ++i) {
    for (int d = 0; d < 3; ++d) {
      file[static_cast<std::size_t>(3 * i + d)] =
          static_cast<uint8_t>('0' + ((i >> d) & 1) * (1 + (i >> 3) * 2));
    }
  }
  file[130] = columns;
  file[131] = rows;
  const Bytes pixels = Bitmap(columns * rows, 256, 192, ColumnsOfBytes(rows, false), ZxRingInk);
  file.insert(file.end(), pixels.begin(), pixels.end());
  for (int c = 0; c < columns; ++c) {
    for (int band = 0; band < rows / 8; ++band) {
      file.push_back(8);
      file.push_back(ZxRingAttribute(8 * c, 8 * band));
    }
  }
  return {file, 256, 192, kZxRingShape};
}

// A SymbOS graphic: one raw 16-colour tile (a header of kind, bytes a line, width and
// height, then two pixels a byte) and the end mark.
TDrawn SymbOsPicture() {
  const int width = 64, height = 48;
  const Shape bands = [](int x, int y) { return BlockOf(x, y, 8, 6) & 15; };
  Bytes file = {0x40, 5};
  for (int v : {width / 2, width, height}) AppendLE(file, static_cast<uint32_t>(v), 2);
  const std::size_t start = file.size();
  file.resize(start + width / 2 * height, 0);
  Plot(file, width, height, 4, RowsHighFirst(start, width / 2, 4), bands);
  file.push_back(0);
  return {file, width, height, bands};
}

// Rings on a 512 x 256 one-bit screen whose rows lie 2048 bytes apart in eight blocks, as
// the CPC's CRTC addresses its lines (64 bytes a row in the FutureOS layout); pixels half
// as wide as high.
TDrawn CpcFutureOsRings() {
  const auto ink = [](int x, int y) {
    const int ring = RingOf(x / 2, y, 128, 128, 8);
    return ring < 15 && ring % 2 == 0;
  };
  const auto place = [](int x, int y) {
    return TBitPlace{static_cast<std::size_t>((y % 8) * 2048 + (y / 8) * 64 + x / 8), 7 - x % 8};
  };
  return {Bitmap(16384, 512, 256, place, ink), 512, 256,
          [=](int x, int y) { return ink(x, y) ? 1 : 0; }};
}

// A BBC Micro mode 1 screen dump (20 KB, no header): rings of the four colours in
// character cells of eight bytes, each byte four pixels of two bits (high bit at 7 - p,
// low bit at 3 - p).
TDrawn BbcMode1Dump() {
  const Shape rings = [](int x, int y) { return RingOf(x, y, 160, 128, 12, 1.2) % 4; };
  Bytes screen(20480, 0);
  for (int bit = 0; bit < 2; ++bit) {
    const auto place = [bit](int x, int y) {
      return TBitPlace{static_cast<std::size_t>((y / 8) * 640 + x / 4 * 8 + y % 8),
                       3 - x % 4 + 4 * bit};
    };
    Plot(screen, 320, 256, 1, place, [&](int x, int y) { return rings(x, y) >> bit; });
  }
  return {screen, 320, 256, rings};
}

// --- Plain screen memory, the size and extension telling the format ----------------------

// Diagonal stripes of one colour on a background of another, for one-bit screens.
TDrawn OneBitStripes(std::size_t size, int width, int height,
                     const std::function<TBitPlace(int, int)>& place) {
  const auto ink = [](int x, int y) { return StripeOf(x, y, 16) % 2 == 0; };
  return {Bitmap(size, width, height, place, ink), width, height,
          [=](int x, int y) { return ink(x, y) ? 1 : 0; }};
}

// Diagonal stripes of all colours a screen of `bits` bits a pixel shows, in turn.
Shape ColourStripes(int colours) {
  return [=](int x, int y) { return StripeOf(x, y, 16) % colours; };
}

// Apple II high resolution: 40 bytes a line of seven pixels each (bit 0 leftmost, bit 7
// the colour group, left clear here), lines interleaved in thirds and eighths.
TDrawn AppleHiresStripes() {
  return OneBitStripes(8192, 280, 192, [](int x, int y) {
    const int line = 0x400 * (y % 8) + 0x80 * (y / 8 % 8) + 0x28 * (y / 64);
    return TBitPlace{static_cast<std::size_t>(line + x / 7), x % 7};
  });
}

// BBC Micro mode 4: character cells of eight bytes, 40 to a row.
TDrawn BbcMode4Stripes() {
  return OneBitStripes(10240, 320, 256, [](int x, int y) {
    return TBitPlace{static_cast<std::size_t>((y / 8) * 320 + x / 8 * 8 + y % 8), 7 - x % 8};
  });
}

// Stripes on three planes of width x height, one after the other, each plane holding
// one bit of a pixel's colour: colourBit[k] is the bit plane k holds.
TDrawn ThreePlaneStripes(int width, int height, int stripeWidth, std::array<int, 3> colourBit) {
  const Shape stripes = [stripeWidth](int x, int y) {
    const int stripe = StripeOf(x, y, stripeWidth);
    return stripe % 2 ? 0 : 1 + stripe / 2 % 7;
  };
  const auto rowBytes = static_cast<std::size_t>(width / 8);
  const std::size_t planeBytes = rowBytes * static_cast<std::size_t>(height);
  Bytes planes(3 * planeBytes, 0);
  for (int plane = 0; plane < 3; ++plane) {
    Plot(planes, width, height, 1,
         RowsHighFirst(static_cast<std::size_t>(plane) * planeBytes, rowBytes, 1),
         [&](int x, int y) { return stripes(x, y) >> colourBit[static_cast<std::size_t>(plane)]; });
  }
  return {planes, width, height, stripes};
}

// Corvette: three planes of 512 x 256 one after the other; a pixel's colour is the first
// plane's bit plus 4 times the second's plus 2 times the third's.
TDrawn CorvetteStripes() {
  return ThreePlaneStripes(512, 256, 24, {0, 2, 1});
}

// Elektronika MS 0515 colour screen: lines of 40 (pixel byte, attribute) pairs.
TDrawn Ms0515Stripes() {
  const auto attribute = [](int x, int y) {
    return ZxAttribute(1 + BlockOf(x, y, 64, 40) % 7, 0, y >= 100);
  };
  Bytes screen(16000, 0);
  Plot(
      screen, 320, 200, 1,
      [](int x, int y) {
        return TBitPlace{static_cast<std::size_t>(y * 80 + x / 8 * 2), 7 - x % 8};
      },
      StripeInk);
  for (int y = 0; y < 200; ++y) {
    for (int c = 0; c < 40; ++c)
      screen[static_cast<std::size_t>(y * 80 + 2 * c + 1)] = attribute(8 * c, y);
  }
  return {screen, 320, 200, InkPaperShape(StripeInk, attribute)};
}

// Lvov: 64 bytes a line of four pixels each, pixel k's high bit at 7 - k, its low at 3 - k.
TDrawn LvovStripes() {
  const Shape stripes = ColourStripes(4);
  Bytes screen(16384, 0);
  for (int bit = 0; bit < 2; ++bit) {
    const auto place = [bit](int x, int y) {
      return TBitPlace{static_cast<std::size_t>(y * 64 + x / 4), 3 - x % 4 + 4 * bit};
    };
    Plot(screen, 256, 256, 1, place, [&](int x, int y) { return stripes(x, y) >> bit; });
  }
  return {screen, 256, 256, stripes};
}

// PMD 85: 64 bytes a line (48 shown), six pixels a byte from bit 0, the top two bits the
// colour attribute of the byte's lit pixels; the attribute alternates in bands.
TDrawn Pmd85Stripes() {
  const auto attribute = [](int, int y) { return y / 32 % 2; };
  Bytes screen(16384, 0);
  const auto place = [](int x, int y) {
    return TBitPlace{static_cast<std::size_t>(y * 64 + x / 6), x % 6};
  };
  Plot(screen, 288, 256, 1, place, StripeInk);
  Plot(
      screen, 288, 256, 2,
      [](int x, int y) {
        return TBitPlace{static_cast<std::size_t>(y * 64 + x / 6), 6};
      },
      attribute);
  return {screen, 288, 256,
          [=](int x, int y) { return StripeInk(x, y) ? 1 + attribute(x, y) : 0; }};
}

// PP-01: three planes of 256 x 256; the first plane gives a colour's bit 1, the second
// its bit 2, the third its bit 0.
TDrawn Pp01Stripes() {
  return ThreePlaneStripes(256, 256, 16, {1, 2, 0});
}

// SAM Coupé mode 3: 128 bytes a line of four 2-bit pixels, the leftmost in the high bits,
// then the four palette entries (colour codes 0-127).
TDrawn SamMode3Stripes() {
  const Shape stripes = ColourStripes(4);
  Bytes screen(24576, 0);
  Plot(screen, 512, 192, 2, RowsHighFirst(0, 128, 2), stripes);
  for (uint8_t code : {uint8_t{0x00}, uint8_t{0x1A}, uint8_t{0x49}, uint8_t{0x7F}})
    screen.push_back(code);
  return {screen, 512, 192, stripes};
}

// Sinclair QL mode 4: 128 bytes a line, a word for eight pixels: the first byte their
// green bits, the second their red bits.
TDrawn QlMode4Stripes() {
  const Shape stripes = ColourStripes(4);
  Bytes screen(32768, 0);
  for (int bit = 0; bit < 2; ++bit) {
    const auto place = [bit](int x, int y) {
      return TBitPlace{static_cast<std::size_t>(y * 128 + x / 8 * 2 + bit), 7 - x % 8};
    };
    Plot(screen, 512, 256, 1, place, [&](int x, int y) { return stripes(x, y) >> bit; });
  }
  return {screen, 512, 256, stripes};
}

// Scorpion GMX 640 x 200: 80 pixel bytes a line, the attributes of every byte 16 KiB on.
TDrawn GmxStripes() {
  const auto attribute = [](int x, int y) { return ZxAttribute(1 + y / 10 % 7, 0, x >= 320); };
  Bytes screen(32768, 0);
  Plot(
      screen, 640, 200, 1,
      [](int x, int y) {
        return TBitPlace{static_cast<std::size_t>(y * 80 + x / 8), 7 - x % 8};
      },
      StripeInk);
  for (int y = 0; y < 200; ++y) {
    for (int c = 0; c < 80; ++c)
      screen[static_cast<std::size_t>(16384 + y * 80 + c)] = attribute(8 * c, y);
  }
  return {screen, 640, 200, InkPaperShape(StripeInk, attribute)};
}

// --- The ZX Spectrum and its kin ---------------------------------------------------------

// Three separations of one picture, each a monochrome screen of one primary: a red, a
// green and a blue disc overlapping.
TDrawn ZxTricolour() {
  const auto disc = [](double cx, double cy) {
    return [=](int x, int y) { return RingOf(x, y, cx, cy, 56) == 0; };
  };
  const auto red = disc(104, 80), green = disc(152, 80), blue = disc(128, 120);
  const Bytes file =
      Concat({Bitmap(6144, 256, 192, ZxPlace(0), red), Bitmap(6144, 256, 192, ZxPlace(0), green),
              Bitmap(6144, 256, 192, ZxPlace(0), blue)});
  return {file, 256, 192,
          [=](int x, int y) { return red(x, y) * 4 + green(x, y) * 2 + blue(x, y); }};
}

// The screen inside a border of horizontal stripes (384 x 304, the screen at 64, 64):
// border bytes of two 8-pixel halves (bits 0-2 the left one's colour, 3-5 the right's),
// 24 a line above and below the screen, 8 a line (4 left, 4 right) beside it.
TDrawn ZxBorderScreen(const Bytes& screen) {
  const auto borderColour = [](int y) { return y / 8 % 8; };
  Bytes border(4224);
  for (std::size_t i = 0; i < border.size(); ++i) {
    const int y = i < 1536 ? static_cast<int>(i / 24)
                           : (i < 3072 ? 64 + static_cast<int>((i - 1536) / 8)
                                       : 256 + static_cast<int>((i - 3072) / 24));
    border[i] = static_cast<uint8_t>(borderColour(y) * 9);
  }
  const Shape shape = [=](int x, int y) {
    const bool inside = x >= 64 && x < 320 && y >= 64 && y < 256;
    return inside ? kZxRingShape(x - 64, y - 64) : borderColour(y);
  };
  return {Concat({screen, border}), 384, 304, shape};
}

// A character set of 16 x 4 colour cells, each cell's eight bytes followed by its
// attribute: a diamond of bright ink on black in every cell, the ink changing cell by cell.
TDrawn ZxCharacterCells() {
  const auto ink = [](int x, int y) {
    return std::abs(x % 8 * 2 - 7) + std::abs(y % 8 * 2 - 7) <= 6;
  };
  const auto attribute = [](int x, int y) {
    return ZxAttribute(1 + (x / 8 + y / 8 * 16) % 7, 0, true);
  };
  Bytes chr = {'c', 'h', 'r', '$', 16, 4, 9};
  chr.resize(7 + 64 * 9, 0);
  const auto place = [](int x, int y) {
    return TBitPlace{static_cast<std::size_t>(7 + (y / 8 * 16 + x / 8) * 9 + y % 8), 7 - x % 8};
  };
  Plot(chr, 128, 32, 1, place, ink);
  for (int cell = 0; cell < 64; ++cell)
    chr[static_cast<std::size_t>(7 + cell * 9 + 8)] = attribute(cell % 16 * 8, cell / 16 * 8);
  return {chr, 128, 32, InkPaperShape(ink, attribute)};
}

// ULAplus: the rings screen with 64 colour registers after it. The registers are all
// different (37 is odd), and an attribute picks register 16 * (bright + 2 * flash) plus
// the ink, or plus 8 and the paper.
TDrawn ZxUlaPlus(const Bytes& screen) {
  Bytes file = screen;
  for (int i = 0; i < 64; ++i) file.push_back(static_cast<uint8_t>(i * 37 + 11));
  const Shape registers = [](int x, int y) {
    const uint8_t attribute = ZxRingAttribute(x, y);
    const int group = 16 * (attribute >> 6);
    return ZxRingInk(x, y) ? group + (attribute & 7) : group + 8 + ((attribute >> 3) & 7);
  };
  return {file, 256, 192, registers};
}

// A picture of the ZX screen's size, 256 x 192.
TDrawn ScreenSized(const Bytes& data, const Shape& shape) {
  return {data, 256, 192, shape};
}

}  // namespace

std::vector<TQoDemoPicture> QoDemoPictures() {
  const Bytes pixels = ZxRingPixels();
  const Bytes screen = Concat({pixels, ZxAttributes(ZxRingAttribute)});
  // Every eleventh cell of the left half flashes: its ink shows the mix of ink and paper,
  // its paper black. (The mix of black and a bright colour is the colour, not bright.)
  const auto flashes = [](int x, int y) { return x < 128 && (y / 8 * 32 + x / 8) % 11 == 0; };
  const auto flashingAttribute = [=](int x, int y) {
    return static_cast<uint8_t>(ZxRingAttribute(x, y) | (flashes(x, y) ? 0x80 : 0));
  };
  const Bytes flashing = Concat({pixels, ZxAttributes(flashingAttribute)});
  const Shape flashingShape = [=](int x, int y) {
    return flashes(x, y) && ZxRingInk(x, y) ? 16 + kZxRingShape(x, y) : kZxRingShape(x, y);
  };
  // The Spectra interface's 64 colours read the bright bit as the paper's second level
  // (bright black is grey) and the flash bit as the ink's.
  const Shape spectraShape = [](int x, int y) {
    const uint8_t attribute = ZxRingAttribute(x, y);
    if (ZxRingInk(x, y)) return (attribute & 7) + (attribute & 0x80 ? 8 : 0);
    return 16 + ((attribute >> 3) & 7) + (attribute & 0x40 ? 8 : 0);
  };
  // Attributes alone: each cell ink and paper of one colour, sweeping across the screen.
  const auto sweep = [](int x, int y) {
    const int colour = 1 + BlockOf(x, y, 32, 24) % 7;
    return ZxAttribute(colour, colour, x >= 128);
  };
  const auto inkOnly = [](int x, int y) { return ZxRingInk(x, y) ? 1 : 0; };
  // A 48K snapshot: 27 bytes of registers, then memory from 0x4000, the screen first.
  Bytes sna(27, 0);
  sna.insert(sna.end(), screen.begin(), screen.end());
  sna.resize(49179, 0);

  // Each module's pictures: module, file name, and the picture with its shape.
  struct TEntry {
    const char* Module;
    const char* Name;
    TDrawn Picture;
  };
  const std::vector<TEntry> entries = {
      {"ZX Spectrum", "rings.scr", ScreenSized(screen, kZxRingShape)},
      {"ZX Spectrum", "rings.flash.scr", ScreenSized(flashing, flashingShape)},
      {"ZX Spectrum", "rings-mono.scr", ScreenSized(pixels, inkOnly)},
      {"ZX Spectrum", "sweep.atr",
       ScreenSized(ZxAttributes(sweep), InkPaperShape(ZxRingInk, sweep))},
      {"ZX Spectrum", "rings.rgb", ZxTricolour()},
      {"ZX Spectrum", "rings.bsc", ZxBorderScreen(screen)},
      {"ZX Spectrum", "cells.ch$", ZxCharacterCells()},
      {"ZX Spectrum snapshots", "rings.sna", ScreenSized(sna, kZxRingShape)},
      {"ULAplus", "rings-ulaplus.scr", ZxUlaPlus(screen)},
      {"Timex", "rings-hicolor.scr",
       ScreenSized(TimexHiColour(ZxRingInk, BandAttribute(6)),
                   InkPaperShape(ZxRingInk, BandAttribute(6)))},
      {"Spectra", "rings-spectra.bin", ScreenSized(screen, spectraShape)},
      {"Amiga", "rings.iff", AmigaIlbm()},
      {"Atari ST", "blocks.pi1", AtariDegas()},
      {"Commodore 64", "blocks.koa", C64Koala()},
      {"MSX", "blocks.sc5", MsxScreen5()},
      {"MSX", "bands-raw.sc8", MsxRawScreen8()},
      {"DVK", "rings-kcgd.pic", DvkPicture()},
      {"Elektronika KR-04", "blocks.krs", Kr04Screen()},
      {"IBM", "letters.adf", IbmAdf()},
      {"PC-8000", "stripes.vm2", Pc8000Dump()},
      {"PlayStation", "gradient.tim", PlayStationTim()},
      {"Agat", "blocks.fil", AgatPicture()},
      {"RISC OS", "rings.acorn", RiscOsSprite()},
      {"TI-99", "rings.tiap", Ti99Patterns()},
      {"Vector", "rings.rmb", VectorRembrandt()},
      {"Vector", "bands.grf", VectorGrf()},
      {"UKNC", "blocks-uknc.pcx", UkncPicture()},
      {"Sega Master System", "tiles.sbm", SegaScreen()},
      {"Amstrad CPC", "rings.hgb", CpcFutureOsRings()},
      {"Apple II", "stripes-hires.bin", AppleHiresStripes()},
      {"BBC Micro", "stripes-mode4.as4", BbcMode4Stripes()},
      {"BBC Micro", "rings-mode1.bin", BbcMode1Dump()},
      {"BK-0010", "stripes.bks", OneBitStripes(16384, 512, 256, RowsLowFirst(0, 64, 1))},
      {"Corvette", "stripes-corvette.pic", CorvetteStripes()},
      {"Elektronika MS 0515", "stripes-ms0515.scr", Ms0515Stripes()},
      {"Irisha", "stripes-irisha.pic", OneBitStripes(8000, 320, 200, RowsHighFirst(0, 40, 1))},
      {"Lvov", "stripes.lvs", LvovStripes()},
      {"Okean-240", "stripes.oks", OneBitStripes(16384, 512, 256, ColumnsOfBytes(256, true))},
      {"PMD 85", "stripes.85a", Pmd85Stripes()},
      {"PP-01", "stripes.01s", Pp01Stripes()},
      {"SAM Coupé", "stripes-mode3.ssx", SamMode3Stripes()},
      {"Sinclair QL", "stripes.qs4", QlMode4Stripes()},
      {"Specialist", "stripes.sps", OneBitStripes(12288, 384, 256, ColumnsOfBytes(256, false))},
      {"Element ZX", "stripes.thc",
       ScreenSized(TimexHiColour(StripeInk, BandAttribute(8)),
                   InkPaperShape(StripeInk, BandAttribute(8)))},
      {"Scorpion GMX", "stripes-gmx.c", GmxStripes()},
      {"Profi", "rings.grf", ProfiPicture()},
      {"TRSE", "checks-cpc.flf", TrseCpcPicture()},
      {"MAG", "rings.mag", MagPicture()},
      {"ATM Turbo", "rings-atm.grf", AtmTurboPicture()},
      {"SymbOS", "bands.sgx", SymbOsPicture()},
  };
  std::vector<TQoDemoPicture> pictures;
  for (const TEntry& e : entries) {
    pictures.push_back(
        {e.Module, e.Name, e.Picture.Data, e.Picture.Width, e.Picture.Height, e.Picture.Drawn});
  }
  return pictures;
}
