/*
 * Decodes Profi GRF pictures, building on the ZX Spectrum engine. The constructor reads Header,
 * which gives the size, the colour flag, the data offset, the row stride and any palette bytes.
 * Decode copies black-and-white rows straight into a 1-bit bitmap. It plots colour rows as pairs
 * of pattern and attribute bytes, eight pixels to a cell.
 */
#include "platforms/Profi/QoOpenPlatformProfi.h"

#include <algorithm>

#include "base/QoErrors.h"
#include "color/QoAspect.h"
#include "engine/QoFormatRow.h"

uint8_t TQoProfiEngine::Detect(TQoLoadSource& source) {
  return QoDetectByHeader<TQoProfiHeader>(source, {.Extensions = Extensions});
}

TQoProfiEngine::TQoProfiEngine(TQoLoadSource& source) : TQoZxSpectrumEngine(source, ClassName) {
  PlatformName = "Profi";
  DefaultExtension = std::string(Extensions.First());
  AspectIndex = kQoAspect3to4;
  AspectMask |= QoAspectBit(kQoAspect3to4);
  if (source.Size == 0) return;  // an empty source only names the class
  if (!Header.Read(Bytes())) qo::RaiseInternalError();
  Width = Header.Width;
  Height = Header.Height;
  if (!Header.Colour) {
    ColorDepth = 1;
    Description = " B/W image";
  } else {
    ColorDepth = 4;
    Description = Header.PaletteBytes.Empty() ? " color image" : " palette image";
  }
}

std::unique_ptr<TQoBitmap> TQoProfiEngine::Decode() {
  // A zero width means the header was never read, as with an engine built on an empty source.
  if (Width == 0) qo::RaiseInternalError();
  const TQoByteView bytes = Bytes();
  // Cells round up to whole bytes: a width of 510 still takes 64.
  const std::size_t cells = (static_cast<std::size_t>(Width) + 7) / 8;
  if (!Header.Colour) {
    SetMonoPalette(false);
    auto bmp = std::make_unique<TQoBitmap1>(Width, Height, Palette.get());
    for (int y = 0; y < Height; ++y) {
      // Rows are RowBytes apart from DataAt, so any row padding is skipped.
      const uint8_t* row = bytes.Ptr(Header.DataAt + Header.RowBytes * y, cells);
      std::copy(row, row + cells, bmp->GetScanLine(y));
    }
    return bmp;
  }
  if (Header.PaletteBytes.Empty()) {
    // With no palette stored, the standard 16-colour Spectrum palette is used.
    SetSpectrumPalette16(205);
  } else {
    Palette->Clear();
    // A stored palette supplies exactly 16 entries, one byte each, converted by QoProfiColor.
    for (std::size_t i = 0; i < 16; ++i) Palette->Add(QoProfiColor(Header.PaletteBytes.U8(i)));
  }
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  for (int y = 0; y < Height; ++y) {
    // Each colour row holds a pattern byte and then an attribute byte for every cell.
    const uint8_t* row = bytes.Ptr(Header.DataAt + Header.RowBytes * y, 2 * cells);
    for (std::size_t c = 0; c < cells; ++c) {
      // The attribute byte gives paper and ink for the cell's clear and set bits.
      const TQoZxCellColors colors = QoZxExtendedColors(row[2 * c + 1]);
      PlotMono8(*bmp, row[2 * c], colors.Paper, colors.Ink, static_cast<int>(c), y);
    }
  }
  return bmp;
}

void RegisterProfiEngines(TQoEngineRegistry& registry) {
  QoRegisterEngines<TQoProfiEngine>(registry);
}
