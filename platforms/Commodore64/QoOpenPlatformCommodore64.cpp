/*
 * Implements the single-screen Commodore 64 engines: detecting them from layout tables or packed
 * formats, pointing their parts at file data, and drawing the cells. A base constructor first sets
 * size and depth, then calls TakeTable. TakeTable uses FindRow to pick the row, names the engine
 * and calls the virtual UseParts. UseParts stores views into the file, into the rebuilt whole_ of
 * a partly saved picture, or, for packed formats, into unpacked_, which UnpackOnce fills on the
 * first Decode. Decode loads the palette and hands the views to one of the shared cell drawers.
 */
#include "platforms/Commodore64/QoOpenPlatformCommodore64.h"

#include "base/QoErrors.h"
#include "color/QoPaletteTypes.h"

namespace {

// Paint Magic's one colour for pair 11.
constexpr std::size_t kPmgColor = 8119;

// The screen and colour file pair of the PETSCII editor.
constexpr int32_t kScrColSize = 1002;
constexpr int32_t kScrAddress = 0x3000;
constexpr int32_t kColAddress = 0x3400;

// Logo-Painter: 50 rows of 40 character codes, then the 2048-byte character set; the
// longer files keep their four colours between the two.
constexpr std::size_t kLp3Codes = 2;
constexpr std::size_t kLp3Charset = 2050;
constexpr int32_t kLp3ColoredSize = 4174;

// A negative offset marks a part the layout lacks; it gives an empty view instead of a slice. With
// parts {2, -1, -1, -1}, only the bitmap is found, at byte 2.
TQoByteView PartOf(TQoByteView data, int32_t offset, std::size_t size) {
  return offset < 0 ? TQoByteView() : data.Sub(static_cast<std::size_t>(offset), size);
}

// Packed pictures start with the load address of the layout they unpack to and are
// shorter than it: a file a packed format takes is that, not a picture saved partly.
bool TakenAsPacked(const TQoLoadSource& source) {
  // Any non-zero rating from one of these five stream formats or seven frame formats counts as a
  // claim.
  for (const TQoC64PackedFormat* format :
       {&kQoC64JJFormat, &kQoC64GgFormat, &kQoC64AmiFormat, &kQoC64BdpFormat, &kQoC64DrpFormat}) {
    if (QoRateC64Packed(*format, source) != 0) return true;
  }
  for (const TQoC64FramePacked* format :
       {&kQoC64DrlPacked, &kQoC64FbiPacked, &kQoC64PppPacked, &kQoC64Fp2Packed, &kQoC64HimPacked,
        &kQoC64EcpPacked, &kQoC64UflPacked}) {
    if (QoRateC64FramePacked(*format, source) != 0) return true;
  }
  return false;
}

// The row of a layout table that takes the source: a whole file's, else that of a
// picture saved partly (part set).
const TQoC64Layout* FindRow(const TQoLoadSource& source, const TQoC64LayoutTable& table,
                            uint8_t& result, bool& part) {
  // part is reset first, so a caller can trust it even when no row matches.
  part = false;
  if (const TQoC64Layout* row = QoFindC64Layout(source, table, result)) return row;
  // Every file is asked this: the packed formats, which simulate their unpacking, only
  // when a row would take it as a part.
  const TQoC64Layout* row = QoFindC64PartLayout(source, table, result);
  // Clearing result makes Detect answer 0 for this table, so the table's engine declines a file
  // that a packed engine claims.
  if (row && TakenAsPacked(source)) {
    result = 0;
    return nullptr;
  }
  part = row != nullptr;
  return row;
}

}  // namespace

// The shared machinery.

TQoCommodore64CommonEngine::TQoCommodore64CommonEngine(TQoLoadSource& source, const char* className)
    : TQoSourceEngine(source, className) {
  // Every engine starts with the dark palette and the hires aspect; the multicolour base switches
  // the aspect before TakeTable.
  PlatformName = kQoCommodore64PlatformName;
  PaletteTypes = {ptCommandore64Dark, ptCommandore64Light};
  PaletteType = ptCommandore64Dark;
  SetHiresAspect();
}

void TQoCommodore64CommonEngine::SetHiresAspect() {
  AspectMask = QoC64HiresAspectMask();
  AspectIndex = kQoC64HiresAspect;
}

void TQoCommodore64CommonEngine::SetMulticolourAspect() {
  AspectMask = QoC64MulticolourAspectMask();
  AspectIndex = kQoC64MulticolourAspect;
}

void TQoCommodore64CommonEngine::LoadCommodore64Palette() {
  QoSetCommodore64Palette(*Palette, PaletteType);
  PaletteColumns = 16;
}

// A zero answer on a non-empty source raises before any view is read; on an empty source it only
// stops the constructor early.
bool TQoCommodore64CommonEngine::Accepted(uint8_t detectResult) const {
  if (detectResult != 0) return true;
  if (Source->Size != 0) qo::RaiseInternalError();
  return false;
}

uint8_t TQoCommodore64CommonEngine::Detect(TQoLoadSource& source, const TQoC64LayoutTable& table) {
  // A packed table has no rows, so the packed format alone rates the file.
  if (table.Packed) return QoRateC64Packed(*table.Packed, source);
  uint8_t result = 0;
  bool part = false;
  FindRow(source, table, result, part);
  return result;
}

void TQoCommodore64CommonEngine::TakeTable(const TQoC64LayoutTable& table) {
  // For packed formats, Accepted is called only for its raise; the parts wait for UnpackOnce,
  // because unpacking happens on Decode.
  if (table.Packed) {
    packed_ = table.Packed;
    ModeName = packed_->ModeName;
    DefaultExtension = packed_->DefaultExtension;
    Accepted(Detect(*Source, table));
    return;
  }
  uint8_t result = 0;
  bool part = false;
  const TQoC64Layout* row = FindRow(*Source, table, result, part);
  const bool accepted = Accepted(result);
  // row is null when not accepted, so the first row names an engine built for an empty source.
  const TQoC64Layout& named = accepted ? *row : table.Rows[0];
  ModeName = named.ModeName;
  DefaultExtension = named.DefaultExtension;
  if (!accepted) return;
  if (!part) {
    // A whole file's parts are views into Bytes() itself.
    UseParts(Bytes(), row->Parts);
    return;
  }
  // Saved again it would not be the program's file: it records no extension.
  Description = " partial image";
  DefaultExtension.clear();
  // whole_ is the full layout rebuilt from the part, with the table's Partial colours where
  // colours are missing. The views made next point into it, so it must not be reassigned while
  // they are used.
  whole_ = QoC64WholeOfPart(Bytes(), row->Parts, *table.Partial);
  UseParts(TQoByteView(whole_.data(), whole_.size()), row->Parts);
}

void TQoCommodore64CommonEngine::UnpackOnce() {
  // Engines without a packed format return at once. A filled buffer is never unpacked again, so
  // repeated Decodes share one buffer.
  if (!packed_ || !unpacked_.empty()) return;
  unpacked_ = QoUnpackC64Packed(*packed_, Bytes());
  UseParts(TQoByteView(unpacked_.data(), unpacked_.size()), packed_->Parts);
}

void TQoCommodore64CommonEngine::DrawMonoCells(TQoBitmap& bmp, TQoByteView data, int rows,
                                               int columns) {
  std::size_t i = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // Cell order: each cell's 8 line bytes are consecutive, so cell (r, c) starts at (r *
      // columns + c) * 8. With 40 columns, cell row 1 starts at byte 320.
      for (int line = 0; line < 8; ++line) PlotMono8(bmp, data.U8(i++), 0, 1, c, r * 8 + line);
    }
  }
}

void TQoCommodore64CommonEngine::DrawHiresCells(TQoBitmap& bmp, TQoByteView data,
                                                TQoByteView screen, int rows, int columns) {
  std::size_t i = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // One screen byte per cell, read row by row. PlotMono8 gets the low nibble for 0-bits and
      // the high nibble for 1-bits.
      const uint8_t s = screen.U8(static_cast<std::size_t>(r * columns + c));
      for (int line = 0; line < 8; ++line) {
        PlotMono8(bmp, data.U8(i++), s & 15u, s >> 4, c, r * 8 + line);
      }
    }
  }
}

namespace {

// Multicolour cells; colourOf gives the colour of pair 11 for a cell.
template <class ColourOf>
void DrawMulticolour(TQoBitmap& bmp, TQoByteView data, uint8_t background, TQoByteView screen,
                     int rows, ColourOf colourOf) {
  std::size_t i = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < kQoC64Columns; ++c) {
      const auto cell = static_cast<std::size_t>(r * kQoC64Columns + c);
      const uint8_t s = screen.U8(cell);
      // Index 0 to 3 is the bit pair's value. A byte 0x1B (00 01 10 11) gives its four
      // 2-pixel-wide pixels: the background, the high nibble, the low nibble, then colourOf.
      const uint32_t colours[4] = {background & 15u, static_cast<uint32_t>(s >> 4), s & 15u,
                                   colourOf(cell) & 15u};
      for (int line = 0; line < 8; ++line) {
        const uint8_t b = data.U8(i++);
        for (int pair = 0; pair < 4; ++pair) {
          // The shift 6 - 2 * pair takes bits 7-6 first, so the leftmost pixel comes from the top
          // pair. Each cell is 4 pixels wide.
          bmp.SetPixel(c * 4 + pair, r * 8 + line, colours[(b >> (6 - 2 * pair)) & 3]);
        }
      }
    }
  }
}

}  // namespace

void TQoCommodore64CommonEngine::DrawMulticolourCells(TQoBitmap& bmp, TQoByteView data,
                                                      uint8_t background, TQoByteView screen,
                                                      TQoByteView colour, int rows) {
  // Per-cell colour: the colour RAM byte at the same cell index as the screen byte.
  DrawMulticolour(bmp, data, background, screen, rows,
                  [&](std::size_t cell) { return colour.U8(cell); });
}

void TQoCommodore64CommonEngine::DrawMulticolourCells(TQoBitmap& bmp, TQoByteView data,
                                                      uint8_t background, TQoByteView screen,
                                                      uint8_t colour, int rows) {
  // The captured byte is returned for every cell, ignoring the index.
  DrawMulticolour(bmp, data, background, screen, rows, [colour](std::size_t) { return colour; });
}

// Text screens.

TQoCommodore64CommonTextEngine::TQoCommodore64CommonTextEngine(TQoLoadSource& source,
                                                               const char* className)
    : TQoCommodore64CommonEngine(source, className) {
  Width = 8 * kQoC64Columns;
  Height = 8 * kQoC64Rows;
  ColorDepth = 4;
}

void TQoCommodore64CommonTextEngine::UseParts(TQoByteView data, const TQoC64Parts& parts) {
  ScreenCodes = PartOf(data, parts.Screen, kQoC64Cells);
  ColorRam = PartOf(data, parts.Color, kQoC64Cells);
  // A layout with no background byte draws with colour 0.
  Background = parts.Background < 0 ? 0 : data.U8(static_cast<std::size_t>(parts.Background));
}

std::unique_ptr<TQoBitmap> TQoCommodore64CommonTextEngine::Decode() {
  LoadCommodore64Palette();
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  for (int r = 0; r < kQoC64Rows; ++r) {
    for (int c = 0; c < kQoC64Columns; ++c) {
      const auto cell = static_cast<std::size_t>(r * kQoC64Columns + c);
      // Each screen code selects an 8-byte glyph in the character ROM, so code n starts at byte 8
      // * n.
      const std::size_t glyph = 8u * ScreenCodes.U8(cell);
      const uint32_t ink = ColorRam.U8(cell) & 15u;
      for (int line = 0; line < 8; ++line) {
        PlotMono8(*bmp, kQoCommodore64Charset[glyph + static_cast<std::size_t>(line)],
                  Background & 15u, ink, c, r * 8 + line);
      }
    }
  }
  return bmp;
}

namespace {

// The ".col" file beside a ".scr" file, when it is one.
TQoByteView ColorFileOf(TQoLoadSource& source) {
  // All three must hold for the .scr: the size, the extension and its load address. Otherwise no
  // companion is looked up.
  if (source.Size != kScrColSize || source.Extension != ".scr" ||
      QoC64LoadAddress(source.Bytes()) != kScrAddress) {
    return TQoByteView();
  }
  const TQoByteView col = source.CompanionWithExtension(".col");
  // The .col must have the same size and its own load address. A mismatch makes Detect answer 0.
  if (col.Size() != static_cast<std::size_t>(kScrColSize) || QoC64LoadAddress(col) != kColAddress) {
    return TQoByteView();
  }
  return col;
}

}  // namespace

uint8_t TQoCommodore64ScrColEngine::Detect(TQoLoadSource& source) {
  return ColorFileOf(source).Empty() ? 0 : kQoC64Own;
}

TQoCommodore64ScrColEngine::TQoCommodore64ScrColEngine(TQoLoadSource& source)
    : TQoCommodore64CommonTextEngine(source, ClassName) {
  ModeName = "PETSCII Editor";
  DefaultExtension = Extensions.First();
  const TQoByteView col = ColorFileOf(source);
  // On an empty source, col is empty and Accepted returns false, so the views stay empty.
  if (!Accepted(col.Empty() ? 0 : kQoC64Own)) return;
  // Both files keep their cells after the 2-byte load address.
  ScreenCodes = Bytes().Sub(2, kQoC64Cells);
  ColorRam = col.Sub(2, kQoC64Cells);
}

// Two-colour bitmaps.

TQoCommodore64CommonHiResBWEngine::TQoCommodore64CommonHiResBWEngine(TQoLoadSource& source,
                                                                     const char* className)
    : TQoCommodore64CommonEngine(source, className) {
  // Mono engines swap the C64 palette types for the two black-and-white orders; Decode reads
  // PaletteType to pick one.
  PaletteTypes = {ptBW, ptWB};
  PaletteType = ptBW;
  Width = 8 * kQoC64Columns;
  Height = 8 * kQoC64Rows;
  ColorDepth = 1;
}

void TQoCommodore64CommonHiResBWEngine::UseParts(TQoByteView data, const TQoC64Parts& parts) {
  Bitmap = PartOf(data, parts.Bitmap, kQoC64BitmapSize);
}

std::unique_ptr<TQoBitmap> TQoCommodore64CommonHiResBWEngine::Decode() {
  SetMonoPalette(PaletteType == ptWB);
  auto bmp = std::make_unique<TQoBitmap1>(Width, Height, Palette.get());
  DrawMonoCells(*bmp, Bitmap, Height / 8, Width / 8);
  return bmp;
}

namespace {

// Star Painter's size in cells, when the file is exactly that picture.
bool ReadGRSize(const TQoLoadSource& source, int32_t& columns, int32_t& rows) {
  const TQoByteView bytes = source.Bytes();
  // Two bytes or fewer cannot hold a size and any cells. A 0 in either dimension gives an expected
  // size of 2, which is also declined.
  if (bytes.Size() <= 2) return false;
  columns = bytes.U8(0);
  rows = bytes.U8(1);
  // Exact size check: 40 columns by 25 rows needs 40 * 25 * 8 + 2 = 8002 bytes.
  return bytes.Size() == static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows) * 8 + 2;
}

}  // namespace

uint8_t TQoCommodore64HiResBWGREngine::Detect(TQoLoadSource& source) {
  int32_t columns = 0, rows = 0;
  if (!ReadGRSize(source, columns, rows)) return 0;
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoCommodore64HiResBWGREngine::TQoCommodore64HiResBWGREngine(TQoLoadSource& source)
    : TQoCommodore64CommonHiResBWEngine(source, ClassName) {
  // An empty list leaves the viewer no palette choice, matching Decode's fixed black on white.
  PaletteTypes.clear();
  ModeName = "Star Painter";
  DefaultExtension = Extensions.First();
  if (!Accepted(Detect(source))) return;
  int32_t columns = 0, rows = 0;
  // Detect has already checked the size, so the re-read here cannot fail.
  ReadGRSize(source, columns, rows);
  Width = 8 * columns;
  Height = 8 * rows;
  // The cells follow the two size bytes. Decode derives rows and columns back from Height / 8 and
  // Width / 8.
  Bitmap = Bytes().From(2);
}

std::unique_ptr<TQoBitmap> TQoCommodore64HiResBWGREngine::Decode() {
  // Black ink on white paper, whatever the viewer asks.
  SetMonoPalette(true);
  auto bmp = std::make_unique<TQoBitmap1>(Width, Height, Palette.get());
  DrawMonoCells(*bmp, Bitmap, Height / 8, Width / 8);
  return bmp;
}

// Multicolour bitmaps.

TQoCommodore64CommonLoResEngine::TQoCommodore64CommonLoResEngine(TQoLoadSource& source,
                                                                 const TQoC64LayoutTable& table)
    : TQoCommodore64CommonEngine(source, table.ClassName) {
  Width = 4 * kQoC64Columns;
  Height = 8 * kQoC64Rows;
  ColorDepth = 4;
  SetMulticolourAspect();
  // TakeTable comes last, after the size and aspect are set. During construction, its UseParts
  // call reaches this class's override.
  TakeTable(table);
}

void TQoCommodore64CommonLoResEngine::UseParts(TQoByteView data, const TQoC64Parts& parts) {
  Bitmap = PartOf(data, parts.Bitmap, kQoC64BitmapSize);
  Screen = PartOf(data, parts.Screen, kQoC64Cells);
  ColorRam = PartOf(data, parts.Color, kQoC64Cells);
  Background = parts.Background < 0 ? 0 : data.U8(static_cast<std::size_t>(parts.Background));
}

std::unique_ptr<TQoBitmap> TQoCommodore64CommonLoResEngine::Decode() {
  // For packed formats, the views are empty until this runs, so it must come before drawing.
  UnpackOnce();
  LoadCommodore64Palette();
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  DrawMulticolourCells(*bmp, Bitmap, Background, Screen, ColorRam);
  return bmp;
}

std::unique_ptr<TQoBitmap> TQoCommodore64LoResPmgEngine::Decode() {
  LoadCommodore64Palette();
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  // Paint Magic keeps one pair-11 colour at byte 8119 for the whole picture instead of a colour
  // RAM.
  DrawMulticolourCells(*bmp, Bitmap, Background, Screen, Bytes().U8(kPmgColor));
  return bmp;
}

TQoCommodore64LoResCleEngine::TQoCommodore64LoResCleEngine(TQoLoadSource& source)
    : TQoRowEngine(source) {
  // Two bits a pixel: the bitmap's pairs index straight into the four-entry palette built in
  // Decode.
  ColorDepth = 2;
}

std::unique_ptr<TQoBitmap> TQoCommodore64LoResCleEngine::Decode() {
  // The logo's four colours, for pairs 00, 01, 10 and 11, become a palette of four.
  LoadCommodore64Palette();
  const TQoByteView bytes = Bytes();
  const uint8_t pairs = bytes.U8(8002);
  // Pair 00 takes byte 8004, pairs 01 and 10 the nibbles of 8002, and pair 11 byte 8003. Each is
  // masked to a C64 colour number.
  const int colours[4] = {bytes.U8(8004) & 15, pairs >> 4, pairs & 15, bytes.U8(8003) & 15};
  TQoPalette256 four;
  for (int colour : colours) four.Add(Palette->GetStdRGB(colour));
  // The 16-colour palette is replaced by those four colours, so bitmap pairs index them directly.
  // The PaletteColumns of 4 overrides the 16 set by LoadCommodore64Palette.
  Palette->Assign(&four);
  PaletteColumns = 4;
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  for (int r = 0; r < kQoC64Rows; ++r) {
    for (int c = 0; c < kQoC64Columns; ++c) {
      for (int line = 0; line < 8; ++line) {
        // Cell order as in DrawMonoCells: 8 consecutive bytes per cell.
        const auto at = static_cast<std::size_t>((r * kQoC64Columns + c) * 8 + line);
        Plot2bpp(*bmp, Bitmap.U8(at), c, r * 8 + line);
      }
    }
  }
  return bmp;
}

TQoCommodore64LoResLp3Engine::TQoCommodore64LoResLp3Engine(TQoLoadSource& source)
    : TQoRowEngine(source) {
  // 50 character rows of 8 lines; the width stays the multicolour base's.
  Height = 400;
}

std::unique_ptr<TQoBitmap> TQoCommodore64LoResLp3Engine::Decode() {
  LoadCommodore64Palette();
  const TQoByteView bytes = Bytes();
  // Multicolour characters: pair 11 takes the colour RAM's three bits; files without
  // colours show the editor's own.
  uint32_t colours[4] = {0, 10, 2, 1};
  // Only the 4174-byte files hold colours, in bytes 2045 to 2048 between the codes and the
  // character set. A 4098-byte file keeps the defaults.
  if (bytes.Size() == static_cast<std::size_t>(kLp3ColoredSize)) {
    colours[0] = bytes.U8(2045) & 15u;
    colours[1] = bytes.U8(2047) & 15u;
    colours[2] = bytes.U8(2048) & 15u;
    // Masked to three bits, so pair 11 can only take colours 0 to 7.
    colours[3] = bytes.U8(2046) & 7u;
  }
  const TQoByteView codes = bytes.Sub(kLp3Codes, 50 * kQoC64Columns);
  const TQoByteView charset = bytes.Sub(kLp3Charset, kQoCommodore64CharsetSize);
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      const std::size_t code = codes.U8(static_cast<std::size_t>((y / 8) * kQoC64Columns + x / 4));
      // A code of up to 255 reaches glyph byte 2047 at most, inside the character set.
      const uint8_t glyph = charset.U8(code * 8 + static_cast<std::size_t>(y % 8));
      bmp->SetPixel(x, y, colours[(glyph >> (6 - 2 * (x % 4))) & 3]);
    }
  }
  return bmp;
}

// Hires bitmaps.

TQoCommodore64CommonHiResEngine::TQoCommodore64CommonHiResEngine(TQoLoadSource& source,
                                                                 const char* className)
    : TQoCommodore64CommonEngine(source, className) {
  Width = 8 * kQoC64Columns;
  Height = 8 * kQoC64Rows;
  ColorDepth = 4;
}

// Hires pictures use only a bitmap and a screen; colour RAM and background are ignored.
void TQoCommodore64CommonHiResEngine::UseParts(TQoByteView data, const TQoC64Parts& parts) {
  Bitmap = PartOf(data, parts.Bitmap, kQoC64BitmapSize);
  Screen = PartOf(data, parts.Screen, kQoC64Cells);
}

std::unique_ptr<TQoBitmap> TQoCommodore64CommonHiResEngine::Decode() {
  // Needed for the packed Doodle format, whose parts exist only after unpacking.
  UnpackOnce();
  LoadCommodore64Palette();
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  DrawHiresCells(*bmp, Bitmap, Screen);
  return bmp;
}

void RegisterCommodore64Engines(TQoEngineRegistry& registry) {
  // Registers every single-screen engine of this file and header, together with the FLI and
  // two-frame engines.
  QoRegisterEngines<
      TQoCommodore64ScrColEngine, TQoCommodore64PetEngine, TQoCommodore64PdrEngine,
      TQoCommodore64HiResBWEngine, TQoCommodore64HiResBWBSEngine, TQoCommodore64HiResBWGREngine,
      TQoCommodore64LoResEngine, TQoCommodore64LoResPmgEngine, TQoCommodore64LoResBdpEngine,
      TQoCommodore64LoResAmiEngine, TQoCommodore64LoResGgEngine, TQoCommodore64LoResDrpEngine,
      TQoCommodore64LoResCleEngine, TQoCommodore64LoResLp3Engine,
      TQoCommodore64LoResGigascreenEngine, TQoCommodore64LoResGigascreenDrlEngine,
      TQoCommodore64LoResGigascreenMleEngine, TQoCommodore64LoResFLIEngine,
      TQoCommodore64LoResFLICfliEngine, TQoCommodore64LoResFLIFbiEngine,
      TQoCommodore64LoResFLIFprEngine, TQoCommodore64LoResBFLIGigascreenEngine,
      TQoCommodore64LoResFLIGigascreenEngine, TQoCommodore64LoResFLIGigascreenPppEngine,
      TQoCommodore64LoResFLIGigascreenGunEngine, TQoCommodore64LoResFLIGigascreenFp2Engine,
      TQoCommodore64HiResEngine, TQoCommodore64HiResJJEngine, TQoCommodore64HiResUflEngine,
      TQoCommodore64LoHiResShpEngine, TQoCommodore64LoHiRes4btEngine,
      TQoCommodore64LoHiResClpEngine, TQoCommodore64HiResGigascreenEngine,
      TQoCommodore64HiResGigascreenIheEngine, TQoCommodore64HiResGigascreenIshEngine,
      TQoCommodore64HiResFLIEngine, TQoCommodore64HiResFLIHimEngine,
      TQoCommodore64HiResFLIGigascreenEngine, TQoCommodore64HiResFLIGigascreenEcpEngine>(registry);
}
