#pragma once
// The pixels of the viewer's own drawing, shared by every windowing system: the
// checkerboard behind the picture, the two ways the picture goes into the image view,
// the palette grid, the two screens of a flicker picture, and the colours of the
// window's dark mode. The picture itself is never recoloured.

#include <cstdint>
#include <memory>

#include "color/QoBitmap.h"
#include "color/QoColor.h"
#include "export/QoScaling.h"
#include "viewer/QoViewerLogic.h"

// Colours as 0x00RRGGBB.
struct TQoViewerColors {
  uint32_t Window;        // the form's background
  uint32_t Text;          // labels and check boxes
  uint32_t Field;         // the face of a drop-down list and its open list
  uint32_t FieldText;     // the text in them
  uint32_t GrayText;      // the palette display's frame and grid lines
  uint32_t PaletteFill;   // the palette display's background
  uint32_t CheckerDark;   // the top-left square of the checkerboard
  uint32_t CheckerLight;  // its neighbours
};
// The colours of the dark mode. In the light mode the system's own colours serve, and the
// checkerboard is #EEEEEE and white.
const TQoViewerColors& QoDarkViewerColors();
constexpr uint32_t kQoCheckerGrey = 0xEEEEEE, kQoCheckerWhite = 0xFFFFFF;

// Squares of 8 x 8 pixels from the top-left corner; the top-left square takes the first
// colour.
void QoDrawCheckerboard(TQoBitmap32& buffer, uint32_t first = kQoCheckerGrey,
                        uint32_t second = kQoCheckerWhite);
// The picture stretched into r of the buffer with nearest-neighbour sampling.
void QoStretchInto(TQoBitmap32& buffer, const TQoBitmap32& picture, const TQoRect& r);
// The picture copied unscaled to r's top-left corner.
void QoCopyInto(TQoBitmap32& buffer, const TQoBitmap32& picture, const TQoRect& r);

// The palette display's grid: cells of at least 5 pixels, at least one column and one row.
// The setters answer whether anything changed, so that a control redraws only then.
class TQoPaletteGridShape {
 public:
  int32_t CellSize() const { return cellSize_; }
  int32_t Columns() const { return columns_; }
  int32_t Rows() const { return rows_; }
  bool SetCellSize(int32_t size);
  bool SetGrid(int32_t columns, int32_t rows);
  // The grid's size with its closing line, inside the control's border.
  int32_t Width() const { return cellSize_ * columns_ + 1; }
  int32_t Height() const { return cellSize_ * rows_ + 1; }

 private:
  int32_t cellSize_ = 5, columns_ = 16, rows_ = 16;
};

// The palette display's drawing: fill, outer frame and a grid line every cellSize pixels
// in gridColor; when enabled, each cell either filled with its colour or, beyond the
// palette or for an excluded entry, crossed by its two diagonals.
std::unique_ptr<TQoBitmap32> QoRenderPaletteGrid(const TQoPalette256& palette,
                                                 const TQoPaletteGridShape& grid, bool enabled,
                                                 uint32_t gridColor, uint32_t fillColor = 0xFFFFFF);

// The palette display as every windowing system keeps it: its grid, its copy of the
// palette and the drawing made from them, once per change. The control answers the hooks.
class TQoPaletteDisplayState {
 public:
  virtual ~TQoPaletteDisplayState() = default;

  int32_t CellSize() const { return grid_.CellSize(); }
  int32_t Columns() const { return grid_.Columns(); }
  int32_t Rows() const { return grid_.Rows(); }
  const TQoPalette256& Palette() const { return palette_; }
  void SetCellSize(int32_t size);
  void SetGrid(int32_t columns, int32_t rows);
  void SetPalette(const TQoPalette256* palette);
  // The palette (nil for none) in its grid; the display is hidden without colours.
  void ShowPalette(const TQoPalette256* palette, const TQoGrid& grid);

 protected:
  // The grid changed: the control takes its new size and repaints.
  virtual void GridChanged() = 0;
  virtual void Repaint() = 0;
  virtual void SetShown(bool shown) = 0;

  const TQoPaletteGridShape& Grid() const { return grid_; }
  // The drawing (QoRenderPaletteGrid), made again only after a change or ForgetDrawing.
  const TQoBitmap32& Drawing(bool enabled, uint32_t gridColor, uint32_t fillColor);
  void ForgetDrawing() { drawing_.reset(); }

 private:
  TQoPaletteGridShape grid_;
  TQoPalette256 palette_;
  std::unique_ptr<TQoBitmap32> drawing_;
};

// Frames 0 and 1 of a picture with alternate screens, rendered (grey when asked) and
// stretched to width x height; false when the picture has fewer than two frames.
bool QoFlickerScreens(const TQoBitmap& decoded, bool gray, int32_t width, int32_t height,
                      std::unique_ptr<TQoBitmap32>& first, std::unique_ptr<TQoBitmap32>& second);
