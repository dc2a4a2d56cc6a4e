/*
 * Draws the viewer's own pixels into 32-bit buffers with alpha forced to opaque: the checkerboard,
 * the picture stretched or copied into a rectangle clipped to the buffer, the palette grid, and
 * the two flicker screens. TQoPaletteGridShape clamps the grid's size and reports changes.
 * TQoPaletteDisplayState uses those reports to drop its cached drawing and call the control's
 * hooks, and remakes the drawing lazily in Drawing.
 */
#include "viewer/QoViewPaint.h"

#include <algorithm>

const TQoViewerColors& QoDarkViewerColors() {
  static const TQoViewerColors dark{0x202020, 0xF0F0F0, 0x2B2B2B, 0xF0F0F0,
                                    0x8A8A8A, 0x2B2B2B, 0x3A3A3A, 0x2E2E2E};
  return dark;
}

void QoDrawCheckerboard(TQoBitmap32& buffer, uint32_t first, uint32_t second) {
  // Colours arrive as 0x00RRGGBB; the top byte is set so every square is opaque.
  const uint32_t a = 0xFF000000u | first, b = 0xFF000000u | second;
  for (int32_t y = 0; y < buffer.Height; ++y) {
    uint32_t* row = buffer.ScanLine(y);
    // At pixel (10, 3), i = 0 and x / 8 = 1, so the XOR is odd and the second colour is used; at
    // (10, 9) both are 1, giving the first colour.
    const int32_t i = y / 8;
    for (int32_t x = 0; x < buffer.Width; ++x) row[x] = ((i ^ (x / 8)) & 1) ? b : a;
  }
}

void QoStretchInto(TQoBitmap32& buffer, const TQoBitmap32& picture, const TQoRect& r) {
  if (r.Empty() || picture.Width <= 0 || picture.Height <= 0) return;
  // The loops run only over the part of r inside the buffer, while sampling still uses r's full
  // size.
  const int32_t y0 = std::max(r.Top, 0), y1 = std::min(r.Bottom, buffer.Height);
  const int32_t x0 = std::max(r.Left, 0), x1 = std::min(r.Right, buffer.Width);
  for (int32_t y = y0; y < y1; ++y) {
    // The product is taken in 64 bits before dividing; for r 200 high, a picture 100 high and y -
    // Top = 51, sy = 25.
    const auto sy =
        static_cast<int32_t>(static_cast<int64_t>(y - r.Top) * picture.Height / r.Height());
    const uint32_t* in = picture.ScanLine(sy);
    uint32_t* out = buffer.ScanLine(y);
    for (int32_t x = x0; x < x1; ++x) {
      out[x] = in[static_cast<int64_t>(x - r.Left) * picture.Width / r.Width()] | 0xFF000000u;
    }
  }
}

void QoCopyInto(TQoBitmap32& buffer, const TQoBitmap32& picture, const TQoRect& r) {
  // Rows and columns that fall outside the buffer are skipped one by one, so r may lie partly off
  // the buffer.
  for (int32_t y = 0; y < picture.Height; ++y) {
    const int32_t by = r.Top + y;
    if (by < 0 || by >= buffer.Height) continue;
    const uint32_t* in = picture.ScanLine(y);
    uint32_t* out = buffer.ScanLine(by);
    for (int32_t x = 0; x < picture.Width; ++x) {
      const int32_t bx = r.Left + x;
      if (bx >= 0 && bx < buffer.Width) out[bx] = in[x] | 0xFF000000u;
    }
  }
}

bool TQoPaletteGridShape::SetCellSize(int32_t size) {
  // Sizes below 5 become 5; an unchanged size answers false so no redraw follows.
  size = std::max(size, 5);
  if (size == cellSize_) return false;
  cellSize_ = size;
  return true;
}

bool TQoPaletteGridShape::SetGrid(int32_t columns, int32_t rows) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  if (columns == columns_ && rows == rows_) return false;
  columns_ = columns;
  rows_ = rows;
  return true;
}

std::unique_ptr<TQoBitmap32> QoRenderPaletteGrid(const TQoPalette256& palette,
                                                 const TQoPaletteGridShape& shape, bool enabled,
                                                 uint32_t gridColor, uint32_t fillColor) {
  const int32_t cs = shape.CellSize(), columns = shape.Columns(), rows = shape.Rows();
  const int32_t w = shape.Width(), h = shape.Height();
  auto picture = std::make_unique<TQoBitmap32>(w, h);
  std::fill(picture->Pixels.begin(), picture->Pixels.end(), 0xFF000000u | fillColor);
  const uint32_t grid = 0xFF000000u | gridColor;
  // Width is cs * columns + 1, so the last line lands on the last pixel; for cs 5 and 16 columns,
  // lines fall at x = 0, 5, ..., 80.
  for (int32_t x = 0; x < w; x += cs) {
    for (int32_t y = 0; y < h; ++y) picture->At(x, y) = grid;
  }
  for (int32_t y = 0; y < h; y += cs) {
    for (int32_t x = 0; x < w; ++x) picture->At(x, y) = grid;
  }
  if (!enabled) return picture;
  for (int32_t i = 0; i < columns * rows; ++i) {
    const int32_t x0 = (i % columns) * cs, y0 = (i / columns) * cs;
    if (i >= palette.GetCount() || palette.GetPColor(i).Excluded) {
      // k runs up to cs inclusive, so both diagonals reach the cell's far corners, which lie on
      // the grid lines.
      for (int32_t k = 0; k <= cs; ++k) {
        picture->At(x0 + k, y0 + k) = grid;
        picture->At(x0 + cs - k, y0 + k) = grid;
      }
    } else {
      const uint32_t colour = 0xFF000000u | palette.GetRGBQuad(i);
      // Only the interior is filled, from one pixel in, so the grid lines around the cell stay.
      for (int32_t y = y0 + 1; y < y0 + cs; ++y) {
        for (int32_t x = x0 + 1; x < x0 + cs; ++x) picture->At(x, y) = colour;
      }
    }
  }
  return picture;
}

void TQoPaletteDisplayState::SetCellSize(int32_t size) {
  if (!grid_.SetCellSize(size)) return;
  drawing_.reset();
  GridChanged();
}

void TQoPaletteDisplayState::SetGrid(int32_t columns, int32_t rows) {
  if (!grid_.SetGrid(columns, rows)) return;
  drawing_.reset();
  GridChanged();
}

void TQoPaletteDisplayState::SetPalette(const TQoPalette256* palette) {
  palette_.Assign(palette);
  drawing_.reset();
  Repaint();
}

void TQoPaletteDisplayState::ShowPalette(const TQoPalette256* palette, const TQoGrid& grid) {
  SetGrid(grid.Columns, grid.Rows);
  SetPalette(palette);
  // The visibility is set after the copy, from the palette now held.
  SetShown(palette_.GetCount() > 0);
}

const TQoBitmap32& TQoPaletteDisplayState::Drawing(bool enabled, uint32_t gridColor,
                                                   uint32_t fillColor) {
  // enabled and the colours take effect only when the drawing is made; a cached drawing is
  // returned as it is until a change or ForgetDrawing.
  if (!drawing_) drawing_ = QoRenderPaletteGrid(palette_, grid_, enabled, gridColor, fillColor);
  return *drawing_;
}

bool QoFlickerScreens(const TQoBitmap& decoded, bool gray, int32_t width, int32_t height,
                      std::unique_ptr<TQoBitmap32>& first, std::unique_ptr<TQoBitmap32>& second) {
  if (decoded.FrameCount() < 2 || width <= 0 || height <= 0) return false;
  std::unique_ptr<TQoBitmap32> screens[2];
  for (int k = 0; k < 2; ++k) {
    std::unique_ptr<TQoBitmap32> rgb = decoded.Frames->GetBitmap(k)->ToBitmap32();
    if (gray) QoConvertToGray(*rgb);
    // A frame is stretched only when its size differs from the target.
    if (rgb->Width != width || rgb->Height != height) rgb = QoStretchNearest(*rgb, width, height);
    screens[k] = std::move(rgb);
  }
  // The outputs are written only on success; on false the caller's pointers are left as they were.
  first = std::move(screens[0]);
  second = std::move(screens[1]);
  return true;
}
