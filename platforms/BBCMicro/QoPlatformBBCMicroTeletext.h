#pragma once
// MODE 7: the BBC Micro shows its teletext screen (1000 bytes at &7C00, 40 characters by
// 25 rows) through the SAA5050 character generator. The chip ignores bit 7, so codes
// 0x00-0x1F act as the control codes 0x80-0x9F; a control code shows as a space (or the
// held mosaic) and changes the colours, graphics, height, flashing or hold of the rest of
// its row. Characters are 5 x 9 dots in cells of 6 x 10 dots, shown with each dot doubled
// to 2 x 2 pixels and the diagonals rounded off with half dots: 12 x 20 pixels a cell.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/QoByteView.h"

inline constexpr int32_t kQoTeletextColumns = 40;
inline constexpr int32_t kQoTeletextRows = 25;
inline constexpr std::size_t kQoTeletextPageSize = 1000;
inline constexpr int32_t kQoTeletextCellWidth = 12;
inline constexpr int32_t kQoTeletextCellHeight = 20;
inline constexpr int32_t kQoTeletextWidth = kQoTeletextColumns * kQoTeletextCellWidth;  // 480
inline constexpr int32_t kQoTeletextHeight = kQoTeletextRows * kQoTeletextCellHeight;   // 500

// Whether a file of this size holds a teletext page as MODE 7 screens are saved: the
// 1000 bytes (or whole rows of 40 of them, from the top), the 1 KB the screen takes in
// memory (the last 24 bytes unseen), or a page a few bytes short of its last row.
bool QoTeletextPageSize(std::size_t size);

// Whether the bytes read as a teletext page rather than text, code or a table. A page sets
// its colours and graphics with control codes at the starts of its rows and never uses
// the codes the chip has no use for (0x0A, 0x0B, 0x0E, 0x0F, 0x1B) or the same code twice
// in a row; its text is 7-bit; no row is mostly control codes. Text files fail on their
// line feeds, binaries on their zeros and runs, tables on their row structure.
bool QoLooksLikeTeletextPage(TQoByteView page);

// What the chip shows in one cell once the control codes before it in its row are applied.
enum TQoTeletextHeight : uint8_t { thNormal, thUpperHalf, thLowerHalf };
struct TQoTeletextCell {
  uint8_t Code = 0x20;  // the 7-bit character (a mosaic's pattern with bit 5 set)
  bool Mosaic = false;  // drawn as a mosaic, not as a character
  bool Separated = false;
  bool Flash = false;
  uint8_t Foreground = 7;  // BBC colour numbers
  uint8_t Background = 0;
  TQoTeletextHeight Height = thNormal;
};

// The 1000 cells of a page (bytes past the end of the data show as spaces), row by row:
// every row starts in white characters on black, contiguous, normal height, steady, hold
// off. Codes that act at their own cell (background, hold, contiguous or separated,
// normal height, steady) apply before the cell is shown; the others (colours, flash,
// double height, release) after it. A row after a row with double height shows the
// lower halves of its own double-height characters and nothing of its normal ones.
std::vector<TQoTeletextCell> QoLayOutTeletextPage(TQoByteView page);

// Whether some flashing cell shows anything, so that the page has a second look.
bool QoTeletextFlashes(const std::vector<TQoTeletextCell>& cells);

// The kQoTeletextWidth x kQoTeletextHeight colour numbers of the cells, with the flashing
// ones shown (the first phase of the flash) or hidden (the second).
std::vector<uint32_t> QoRenderTeletext(const std::vector<TQoTeletextCell>& cells, bool flashShown);
