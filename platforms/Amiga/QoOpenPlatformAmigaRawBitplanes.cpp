// Raw bitplanes: screens kept as the planes the blitter copies into chip memory.

#include <vector>

#include "base/QoErrors.h"
#include "color/QoAspect.h"
#include "platforms/Amiga/QoOpenPlatformAmiga.h"

namespace {

// The screen whose planes fill the file exactly, or nullptr.
const TQoAmigaRawScreen* ScreenOfSize(const TQoLoadSource& source) {
  // Screens are tried in table order and the first whose Size() equals the file's byte count is
  // taken, so of two screens with the same size only the earlier can ever match.
  for (const TQoAmigaRawScreen& screen : kQoAmigaRawScreens) {
    if (static_cast<std::size_t>(source.Size) == screen.Size()) return &screen;
  }
  return nullptr;
}

}  // namespace

// Detection rests on the size alone: a file that matches no screen gets 0 without QoDetect being
// asked.
uint8_t TQoAmigaRawBitplanesEngine::Detect(TQoLoadSource& source) {
  const TQoAmigaRawScreen* screen = ScreenOfSize(source);
  return screen ? QoDetect(source, {.Size = screen->Size(), .Extensions = Extensions}) : 0;
}

TQoAmigaRawBitplanesEngine::TQoAmigaRawBitplanesEngine(TQoLoadSource& source)
    : TQoSourceEngine(source, ClassName) {
  PlatformName = "Amiga";
  ModeName = "raw bitplanes";
  DefaultExtension = Extensions.First();
  const TQoAmigaRawScreen* screen = ScreenOfSize(source);
  // Only an empty source may match no screen here; it leaves the engine without dimensions, while
  // any other unmatched size raises an internal error.
  if (!screen) {
    if (source.Size != 0) qo::RaiseInternalError();
    return;
  }
  screen_ = *screen;
  Width = screen_.Width;
  Height = screen_.Lines;
  ColorDepth = screen_.Planes;
  // The display's pixel shape for a page of this size (PAL or NTSC low resolution).
  TQoIFFBitmapHeader page;
  page.Width = page.PageWidth = screen_.Width;
  page.Height = page.PageHeight = screen_.Lines;
  page.Planes = screen_.Planes;
  // No display mode is known, so the index comes from the page size through the NTSC and PAL page
  // tables, falling back to the current index.
  AspectIndex = QoAmigaAspectIndex(false, 0, page, AspectIndex);
  AspectMask |= QoAspectBit(AspectIndex);
}

std::unique_ptr<TQoBitmap> TQoAmigaRawBitplanesEngine::Decode() {
  const int count = 1 << screen_.Planes;
  const TQoByteView plt = Source->CompanionWithExtension(".plt");
  // Each colour is one big-endian 12-bit word; for 5 planes 32 colours need 64 bytes, and a
  // shorter .plt is ignored entirely for a grey ramp.
  if (plt.Size() >= 2 * static_cast<std::size_t>(count)) {
    Palette->Clear();
    for (int i = 0; i < count; ++i)
      Palette->Add(QoAmigaColor12(plt.BE16(2 * static_cast<std::size_t>(i))));
  } else {
    QoAmigaGreyRamp(*Palette, count);
  }
  PaletteColumns = 16;
  std::unique_ptr<TQoBitmap> bmp = QoCreateBitmapFor(Width, Height, Palette.get());
  const TQoByteView planes = Bytes();
  // Each plane row is one bit per pixel, so 320 pixels give 40 bytes; row y of plane p starts at p
  // * PlaneSize() + y * 40.
  const std::size_t rowBytes = std::size_t{screen_.Width} / 8;
  std::vector<uint32_t> values(static_cast<std::size_t>(Width));
  for (int y = 0; y < Height; ++y) {
    QoReadPlanarRow(planes, static_cast<std::size_t>(y) * rowBytes, screen_.PlaneSize(),
                    screen_.Planes, Width, values.data());
    bmp->SetRow(y, values.data(), Width);
  }
  return bmp;
}
