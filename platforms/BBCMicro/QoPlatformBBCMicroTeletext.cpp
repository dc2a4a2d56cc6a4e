#include "platforms/BBCMicro/QoPlatformBBCMicroTeletext.h"

#include <algorithm>
#include <array>

namespace {

// The SAA5050's English character set, 0x20 to 0x7F: each character 9 rows of 5 dots from
// the top ('#' lit). Capitals and figures take the first 7 rows, the descenders of g, j,
// p, q, y and of the comma and semicolon the last 2. The English set puts its own signs
// where ASCII has others: 0x23 pound, 0x5B left arrow, 0x5C one half, 0x5D right arrow,
// 0x5E up arrow, 0x5F the hash sign, 0x60 a long dash, 0x7B one quarter, 0x7C a double
// bar, 0x7D three quarters, 0x7E division sign, 0x7F a block.
constexpr const char* kGlyphs[96] = {
    "..... ..... ..... ..... ..... ..... ..... ..... .....",  // 0x20 space
    "..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#.. ..... .....",  // 0x21 !
    ".#.#. .#.#. .#.#. ..... ..... ..... ..... ..... .....",  // 0x22 "
    "..##. .#..# .#... ####. .#... .#... ##### ..... .....",  // 0x23 pound
    ".###. #.#.# #.#.. .###. ..#.# #.#.# .###. ..... .....",  // 0x24 $
    "##... ##..# ...#. ..#.. .#... #..## ...## ..... .....",  // 0x25 %
    ".#... #.#.. #.#.. .#... #.#.# #..#. .##.# ..... .....",  // 0x26 &
    "..#.. ..#.. ..#.. ..... ..... ..... ..... ..... .....",  // 0x27 '
    "...#. ..#.. .#... .#... .#... ..#.. ...#. ..... .....",  // 0x28 (
    ".#... ..#.. ...#. ...#. ...#. ..#.. .#... ..... .....",  // 0x29 )
    "..#.. #.#.# .###. ..#.. .###. #.#.# ..#.. ..... .....",  // 0x2A *
    "..... ..#.. ..#.. ##### ..#.. ..#.. ..... ..... .....",  // 0x2B +
    "..... ..... ..... ..... ..... ..#.. ..#.. .#... .....",  // 0x2C ,
    "..... ..... ..... .###. ..... ..... ..... ..... .....",  // 0x2D -
    "..... ..... ..... ..... ..... ..... ..#.. ..... .....",  // 0x2E .
    "..... ....# ...#. ..#.. .#... #.... ..... ..... .....",  // 0x2F /
    "..#.. .#.#. #...# #...# #...# .#.#. ..#.. ..... .....",  // 0x30 0
    "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###. ..... .....",  // 0x31 1
    ".###. #...# ....# ..##. .#... #.... ##### ..... .....",  // 0x32 2
    "##### ....# ...#. ..##. ....# #...# .###. ..... .....",  // 0x33 3
    "...#. ..##. .#.#. #..#. ##### ...#. ...#. ..... .....",  // 0x34 4
    "##### #.... ####. ....# ....# #...# .###. ..... .....",  // 0x35 5
    "..##. .#... #.... ####. #...# #...# .###. ..... .....",  // 0x36 6
    "##### ....# ...#. ..#.. .#... .#... .#... ..... .....",  // 0x37 7
    ".###. #...# #...# .###. #...# #...# .###. ..... .....",  // 0x38 8
    ".###. #...# #...# .#### ....# ...#. .##.. ..... .....",  // 0x39 9
    "..... ..... ..#.. ..... ..... ..... ..#.. ..... .....",  // 0x3A :
    "..... ..... ..#.. ..... ..... ..#.. ..#.. .#... .....",  // 0x3B ;
    "...#. ..#.. .#... #.... .#... ..#.. ...#. ..... .....",  // 0x3C <
    "..... ..... ##### ..... ##### ..... ..... ..... .....",  // 0x3D =
    ".#... ..#.. ...#. ....# ...#. ..#.. .#... ..... .....",  // 0x3E >
    ".###. #...# ...#. ..#.. ..#.. ..... ..#.. ..... .....",  // 0x3F ?
    ".###. #...# #.### #.#.# #.### #.... .###. ..... .....",  // 0x40 @
    "..#.. .#.#. #...# #...# ##### #...# #...# ..... .....",  // 0x41 A
    "####. #...# #...# ####. #...# #...# ####. ..... .....",  // 0x42 B
    ".###. #...# #.... #.... #.... #...# .###. ..... .....",  // 0x43 C
    "####. #...# #...# #...# #...# #...# ####. ..... .....",  // 0x44 D
    "##### #.... #.... ####. #.... #.... ##### ..... .....",  // 0x45 E
    "##### #.... #.... ####. #.... #.... #.... ..... .....",  // 0x46 F
    ".###. #...# #.... #.... #..## #...# .#### ..... .....",  // 0x47 G
    "#...# #...# #...# ##### #...# #...# #...# ..... .....",  // 0x48 H
    ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###. ..... .....",  // 0x49 I
    "....# ....# ....# ....# ....# #...# .###. ..... .....",  // 0x4A J
    "#...# #..#. #.#.. ##... #.#.. #..#. #...# ..... .....",  // 0x4B K
    "#.... #.... #.... #.... #.... #.... ##### ..... .....",  // 0x4C L
    "#...# ##.## #.#.# #.#.# #...# #...# #...# ..... .....",  // 0x4D M
    "#...# #...# ##..# #.#.# #..## #...# #...# ..... .....",  // 0x4E N
    ".###. #...# #...# #...# #...# #...# .###. ..... .....",  // 0x4F O
    "####. #...# #...# ####. #.... #.... #.... ..... .....",  // 0x50 P
    ".###. #...# #...# #...# #.#.# #..#. .##.# ..... .....",  // 0x51 Q
    "####. #...# #...# ####. #.#.. #..#. #...# ..... .....",  // 0x52 R
    ".###. #...# #.... .###. ....# #...# .###. ..... .....",  // 0x53 S
    "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..... .....",  // 0x54 T
    "#...# #...# #...# #...# #...# #...# .###. ..... .....",  // 0x55 U
    "#...# #...# #...# .#.#. .#.#. ..#.. ..#.. ..... .....",  // 0x56 V
    "#...# #...# #...# #.#.# #.#.# #.#.# .#.#. ..... .....",  // 0x57 W
    "#...# #...# .#.#. ..#.. .#.#. #...# #...# ..... .....",  // 0x58 X
    "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#.. ..... .....",  // 0x59 Y
    "##### ....# ...#. ..#.. .#... #.... ##### ..... .....",  // 0x5A Z
    "..... ..#.. .#... ##### .#... ..#.. ..... ..... .....",  // 0x5B left arrow
    ".#... ##... .#... .#... ###.. ..##. ....# ...#. ..###",  // 0x5C one half
    "..... ..#.. ...#. ##### ...#. ..#.. ..... ..... .....",  // 0x5D right arrow
    "..#.. .###. #.#.# ..#.. ..#.. ..#.. ..#.. ..... .....",  // 0x5E up arrow
    ".#.#. .#.#. ##### .#.#. ##### .#.#. .#.#. ..... .....",  // 0x5F #
    "..... ..... ..... ##### ..... ..... ..... ..... .....",  // 0x60 long dash
    "..... ..... .###. ....# .#### #...# .#### ..... .....",  // 0x61 a
    "#.... #.... ####. #...# #...# #...# ####. ..... .....",  // 0x62 b
    "..... ..... .#### #.... #.... #.... .#### ..... .....",  // 0x63 c
    "....# ....# .#### #...# #...# #...# .#### ..... .....",  // 0x64 d
    "..... ..... .###. #...# ##### #.... .###. ..... .....",  // 0x65 e
    "..##. .#... .#... ###.. .#... .#... .#... ..... .....",  // 0x66 f
    "..... ..... .#### #...# #...# #...# .#### ....# .###.",  // 0x67 g
    "#.... #.... ####. #...# #...# #...# #...# ..... .....",  // 0x68 h
    "..#.. ..... .##.. ..#.. ..#.. ..#.. .###. ..... .....",  // 0x69 i
    "..#.. ..... ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. .#...",  // 0x6A j
    ".#... .#... .#..# .#.#. .##.. .#.#. .#..# ..... .....",  // 0x6B k
    ".##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###. ..... .....",  // 0x6C l
    "..... ..... ##.#. #.#.# #.#.# #.#.# #.#.# ..... .....",  // 0x6D m
    "..... ..... ####. #...# #...# #...# #...# ..... .....",  // 0x6E n
    "..... ..... .###. #...# #...# #...# .###. ..... .....",  // 0x6F o
    "..... ..... ####. #...# #...# #...# ####. #.... #....",  // 0x70 p
    "..... ..... .#### #...# #...# #...# .#### ....# ....#",  // 0x71 q
    "..... ..... .#.## .##.. .#... .#... .#... ..... .....",  // 0x72 r
    "..... ..... .#### #.... .###. ....# ####. ..... .....",  // 0x73 s
    ".#... .#... ###.. .#... .#... .#... ..##. ..... .....",  // 0x74 t
    "..... ..... #...# #...# #...# #...# .#### ..... .....",  // 0x75 u
    "..... ..... #...# #...# .#.#. .#.#. ..#.. ..... .....",  // 0x76 v
    "..... ..... #...# #...# #.#.# #.#.# .#.#. ..... .....",  // 0x77 w
    "..... ..... #...# .#.#. ..#.. .#.#. #...# ..... .....",  // 0x78 x
    "..... ..... #...# #...# #...# #...# .#### ....# .###.",  // 0x79 y
    "..... ..... ##### ...#. ..#.. .#... ##### ..... .....",  // 0x7A z
    ".#... ##... .#... .#... ###.. ..#.# ..### ....# ....#",  // 0x7B one quarter
    ".#.#. .#.#. .#.#. .#.#. .#.#. .#.#. .#.#. ..... .....",  // 0x7C double bar
    "##... ..#.. .#... ..#.. ##... ..#.# ..### ....# ....#",  // 0x7D three quarters
    "..... ..#.. ..... ##### ..... ..#.. ..... ..... .....",  // 0x7E division sign
    "##### ##### ##### ##### ##### ##### ##### ##### #####",  // 0x7F block
};

constexpr int kDotColumns = 6;
constexpr int kDotRows = 10;
using TGlyphLines = std::array<uint16_t, kQoTeletextCellHeight>;  // bit 11 = leftmost pixel

// A character's 10 rows of 6 dots (bit 5 = leftmost): the cell keeps its top row and its
// left column blank, so that characters stand apart.
std::array<uint8_t, kDotRows> Dots(int code) {
  std::array<uint8_t, kDotRows> rows{};
  const char* art = kGlyphs[code - 0x20];
  for (int row = 0; row < 9; ++row) {
    for (int dot = 0; dot < 5; ++dot) {
      if (art[row * 6 + dot] == '#') rows[static_cast<std::size_t>(row + 1)] |= 1u << (4 - dot);
    }
  }
  return rows;
}

// The chip's character rounding: each dot is shown 2 x 2 pixels; on the upper line of a
// dot row it looks at the row above, on the lower line at the row below, and where a dot
// meets a dot of that row only diagonally it fills half a dot into the corner between
// them, so that slopes and curves come out smooth.
TGlyphLines Rounded(const std::array<uint8_t, kDotRows>& rows) {
  TGlyphLines lines{};
  const auto dot = [](uint8_t row, int c) {
    return c >= 0 && c < kDotColumns && ((row >> (kDotColumns - 1 - c)) & 1u) != 0;
  };
  for (int y = 0; y < kQoTeletextCellHeight; ++y) {
    const int r = y / 2;
    const uint8_t a = rows[static_cast<std::size_t>(r)];
    const int other = y % 2 == 0 ? r - 1 : r + 1;
    const uint8_t b = other >= 0 && other < kDotRows ? rows[static_cast<std::size_t>(other)] : 0;
    uint16_t line = 0;
    const auto light = [&line](int pixel) { line |= static_cast<uint16_t>(1u << (11 - pixel)); };
    for (int c = 0; c < kDotColumns; ++c) {
      if (!dot(a, c)) continue;
      light(2 * c);
      light(2 * c + 1);
      if (!dot(a, c + 1) && dot(b, c + 1) && !dot(b, c)) light(2 * c + 2);
      if (!dot(a, c - 1) && dot(b, c - 1) && !dot(b, c)) light(2 * c - 1);
    }
    lines[static_cast<std::size_t>(y)] = line;
  }
  return lines;
}

const std::array<TGlyphLines, 96>& Glyphs() {
  static const std::array<TGlyphLines, 96> glyphs = [] {
    std::array<TGlyphLines, 96> table{};
    for (int code = 0x20; code < 0x80; ++code) {
      table[static_cast<std::size_t>(code - 0x20)] = Rounded(Dots(code));
    }
    return table;
  }();
  return glyphs;
}

// A line of a mosaic: two columns of three blocks, 3, 4 and 3 dot rows high; code bits
// 0 to 4 and 6 light them left to right, top to bottom. Separated mosaics leave a dot's
// gap at the left and the foot of every block.
uint16_t MosaicLine(uint8_t code, bool separated, int y) {
  const int band = y < 6 ? 0 : (y < 14 ? 1 : 2);
  const int bandEnd = band == 0 ? 6 : (band == 1 ? 14 : 20);
  if (separated && y >= bandEnd - 2) return 0;
  const int bits = (code & 0x1F) | ((code & 0x40) >> 1);
  uint16_t line = 0;
  if (bits & (1 << (2 * band))) line |= separated ? 0x3C0 : 0xFC0;
  if (bits & (1 << (2 * band + 1))) line |= separated ? 0x00F : 0x03F;
  return line;
}

// The 12-pixel line y of a cell as it is shown, before flashing.
uint16_t CellLine(const TQoTeletextCell& cell, int y) {
  int source = y;
  if (cell.Height == thUpperHalf) source = y / 2;
  if (cell.Height == thLowerHalf) source = kQoTeletextCellHeight / 2 + y / 2;
  const int code = cell.Code & 0x7F;
  if (code < 0x20) return 0;  // a control code shows as a space
  if (cell.Mosaic) return MosaicLine(static_cast<uint8_t>(code), cell.Separated, source);
  return Glyphs()[static_cast<std::size_t>(code - 0x20)][static_cast<std::size_t>(source)];
}

bool Visible(const TQoTeletextCell& cell) {
  if (cell.Foreground == cell.Background) return false;
  for (int y = 0; y < kQoTeletextCellHeight; ++y) {
    if (CellLine(cell, y) != 0) return true;
  }
  return false;
}

}  // namespace

bool QoTeletextPageSize(std::size_t size) {
  constexpr std::size_t row = kQoTeletextColumns;
  if (size == 1024) return true;
  return size >= row && size <= kQoTeletextPageSize && (size % row == 0 || size % row >= row - 4);
}

bool QoLooksLikeTeletextPage(TQoByteView page) {
  const std::size_t size = std::min(page.Size(), kQoTeletextPageSize);
  if (size == 0) return false;
  const uint8_t* bytes = page.Ptr(0, size);
  constexpr std::size_t row = kQoTeletextColumns;
  int misused = 0, colours = 0, rowsWithCodes = 0, rowsLedByCodes = 0, busyRows = 0;
  int text = 0, highText = 0;
  for (std::size_t start = 0; start < size; start += row) {
    const std::size_t end = std::min(size, start + row);
    bool graphics = false, led = false;
    int codes = 0, previous = -1;
    for (std::size_t i = start; i < end; ++i) {
      const int c = bytes[i] & 0x7F;
      if (c < 0x20) {
        ++codes;
        led = led || i - start < 3;
        // The box codes only subtitles and news flashes use, the codes the chip ignores,
        // and a code repeated where once does: line feeds, zeros, runs of small numbers.
        if (c == 0x0A || c == 0x0B || c == 0x0E || c == 0x0F || c == 0x1B || c == previous) {
          ++misused;
        }
        if (c >= 0x01 && c <= 0x07) {
          ++colours;
          graphics = false;
        } else if (c >= 0x11 && c <= 0x17) {
          ++colours;
          graphics = true;
        }
      } else if (c != 0x20 && !(graphics && (c & 0x20))) {
        // A character shown as text: pages write it in 7 bits.
        ++text;
        highText += bytes[i] >> 7;
      }
      previous = c;
    }
    rowsWithCodes += codes > 0;
    rowsLedByCodes += led;
    busyRows += codes > static_cast<int>(row) / 2;
  }
  const int misuseAllowed = std::max(2, static_cast<int>(size / 200));
  return misused <= misuseAllowed && colours >= 2 && rowsLedByCodes * 5 >= rowsWithCodes * 3 &&
         highText <= text / 8 + 4 && busyRows <= 1;
}

std::vector<TQoTeletextCell> QoLayOutTeletextPage(TQoByteView page) {
  std::vector<TQoTeletextCell> cells(kQoTeletextPageSize);
  bool aboveDouble = false, aboveLower = false;
  for (int row = 0; row < kQoTeletextRows; ++row) {
    const bool lower = aboveDouble && !aboveLower;
    bool anyDouble = false;
    uint8_t foreground = 7, background = 0, held = 0x20;
    bool graphics = false, separated = false, flash = false, doubled = false, hold = false;
    bool heldSeparated = false;
    for (int column = 0; column < kQoTeletextColumns; ++column) {
      const std::size_t at = static_cast<std::size_t>(row * kQoTeletextColumns + column);
      const uint8_t code = at < page.Size() ? static_cast<uint8_t>(page.U8(at) & 0x7F) : 0x20;
      // Codes that act at their own cell.
      switch (code) {
        case 0x09:  // steady
          flash = false;
          break;
        case 0x0C:  // normal height; a change of size forgets the held mosaic
          if (doubled) held = 0x20;
          doubled = false;
          break;
        case 0x19:  // contiguous mosaics
          separated = false;
          break;
        case 0x1A:  // separated mosaics
          separated = true;
          break;
        case 0x1C:  // black background
          background = 0;
          break;
        case 0x1D:  // new background: the foreground colour
          background = foreground;
          break;
        case 0x1E:  // hold mosaics
          hold = true;
          break;
        default:  // conceal (0x18) is shown revealed; the rest act after their cell
          break;
      }
      TQoTeletextCell& cell = cells[at];
      cell.Foreground = foreground;
      cell.Background = background;
      cell.Flash = flash;
      cell.Height = doubled ? (lower ? thLowerHalf : thUpperHalf) : thNormal;
      anyDouble = anyDouble || doubled;
      if (code < 0x20) {
        // A control code shows as a space, or under hold as the last mosaic.
        if (hold && graphics) {
          cell.Code = held;
          cell.Mosaic = true;
          cell.Separated = heldSeparated;
        }
      } else if (graphics && (code & 0x20)) {
        cell.Code = code;
        cell.Mosaic = true;
        cell.Separated = separated;
        held = code;
        heldSeparated = separated;
      } else {
        cell.Code = code;  // a character, or a capital blasting through the graphics
      }
      // The lower row of a double-height pair shows only the lower halves.
      if (lower && !doubled) {
        cell.Code = 0x20;
        cell.Mosaic = false;
      }
      // Codes that act after their cell.
      if (code >= 0x01 && code <= 0x07) {
        foreground = code;
        if (graphics) held = 0x20;
        graphics = false;
      } else if (code >= 0x11 && code <= 0x17) {
        foreground = static_cast<uint8_t>(code - 0x10);
        graphics = true;
      } else if (code == 0x08) {
        flash = true;
      } else if (code == 0x0D) {
        if (!doubled) held = 0x20;
        doubled = true;
      } else if (code == 0x1F) {
        hold = false;
      }
    }
    aboveLower = lower;
    aboveDouble = anyDouble;
  }
  return cells;
}

bool QoTeletextFlashes(const std::vector<TQoTeletextCell>& cells) {
  return std::any_of(cells.begin(), cells.end(),
                     [](const TQoTeletextCell& cell) { return cell.Flash && Visible(cell); });
}

std::vector<uint32_t> QoRenderTeletext(const std::vector<TQoTeletextCell>& cells, bool flashShown) {
  std::vector<uint32_t> values(static_cast<std::size_t>(kQoTeletextWidth) * kQoTeletextHeight);
  const std::size_t count = std::min(cells.size(), kQoTeletextPageSize);
  for (std::size_t n = 0; n < count; ++n) {
    const TQoTeletextCell& cell = cells[n];
    const std::size_t x0 = (n % kQoTeletextColumns) * kQoTeletextCellWidth;
    const std::size_t y0 = (n / kQoTeletextColumns) * kQoTeletextCellHeight;
    const bool hidden = cell.Flash && !flashShown;
    for (int y = 0; y < kQoTeletextCellHeight; ++y) {
      const uint16_t line = hidden ? 0 : CellLine(cell, y);
      uint32_t* out = values.data() + (y0 + static_cast<std::size_t>(y)) * kQoTeletextWidth + x0;
      for (int x = 0; x < kQoTeletextCellWidth; ++x) {
        out[x] = (line >> (kQoTeletextCellWidth - 1 - x)) & 1u ? cell.Foreground : cell.Background;
      }
    }
  }
  return values;
}
