/*
 * Decodes ArtWorx text-mode pictures into an 8-bit bitmap 640 pixels wide. Detect and the
 * constructor both require the layout check to pass, and the constructor derives the height from
 * the file size. Decode then rebuilds a 64-colour palette from the file and draws each 80-column
 * text row with the 16-line font read from the same file.
 */
#include "platforms/IBM/QoOpenPlatformIBM.h"

#include "base/QoErrors.h"
#include "color/QoColor.h"
#include "engine/QoFormatRow.h"

uint8_t TQoIBMADFEngine::Detect(TQoLoadSource& source) {
  if (!TQoArtWorxLayout::Check(source.Bytes())) return 0;
  // Nothing in the file marks it: only its name does.
  return QoDetect(source, {.Signed = true, .ExtensionOnly = true, .Extensions = Extensions});
}

TQoIBMADFEngine::TQoIBMADFEngine(TQoLoadSource& source) : TQoSourceEngine(source, ClassName) {
  // A source that fails the layout check raises an internal error, so the height below is only
  // computed for checked bytes.
  if (!TQoArtWorxLayout::Check(Bytes())) qo::RaiseInternalError();
  PlatformName = "IBM";
  ModeName = "ArtWorx";
  DefaultExtension = Extensions.First();
  ColorDepth = 6;
  Width = 640;
  // Each text row is 16 pixel lines high; a file the layout counts as 25 rows gives 400 lines.
  Height = TQoArtWorxLayout::Rows(Bytes().Size()) * 16;
}

std::unique_ptr<TQoBitmap> TQoIBMADFEngine::Decode() {
  const TQoByteView data = Bytes();
  Palette->Clear();
  for (std::size_t i = 0; i < 64; ++i) {
    const std::size_t at = TQoArtWorxLayout::kPaletteAt + 3 * i;
    // Each entry is three 6-bit levels, in red, green, blue order, widened to 8 bits.
    Palette->Add(qo::WidenLevel(data.U8(at), 6), qo::WidenLevel(data.U8(at + 1), 6),
                 qo::WidenLevel(data.U8(at + 2), 6));
  }
  auto bmp = std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
  const int32_t rows = Height / 16;
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t column = 0; column < 80; ++column) {
      const std::size_t cell = TQoArtWorxLayout::kScreenAt +
                               static_cast<std::size_t>(row) * TQoArtWorxLayout::kRowBytes +
                               2 * static_cast<std::size_t>(column);
      const uint8_t character = data.U8(cell);
      const uint8_t attribute = data.U8(cell + 1);
      // Ink from the bright half of the palette, paper from the first sixteen.
      const uint32_t ink = 48u + (attribute & 15u);
      // Attribute 0x1F, for example, gives paper 1 and ink 48 + 15 = 63.
      const uint32_t paper = attribute >> 4;
      for (int line = 0; line < 16; ++line) {
        const uint8_t bits =
            data.U8(TQoArtWorxLayout::kFontAt + character * 16u + static_cast<std::size_t>(line));
        PlotMono8(*bmp, bits, paper, ink, column, row * 16 + line);
      }
    }
  }
  return bmp;
}

void RegisterIBMEngines(TQoEngineRegistry& registry) {
  QoRegisterEngines<TQoIBMADFEngine>(registry);
}
