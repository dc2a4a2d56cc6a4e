/*
 * Decodes PlayStation TIM textures through the TQoTimHeader parsed in the constructor. When the
 * colour lookup area has more than one row, each row is offered as a palette variant named "Clut
 * 1", "Clut 2" and so on. Decode then builds the palette from the chosen row for indexed modes.
 * For direct-colour modes it writes 24-bit pixels instead.
 */
#include "platforms/PlayStation/QoOpenPlatformPlayStation.h"

#include <algorithm>

#include "base/QoErrors.h"
#include "engine/QoFormatRow.h"

uint8_t TQoPlayStationSourceEngine::Detect(TQoLoadSource& source) {
  return QoDetectByHeader<TQoTimHeader>(source, {.Extensions = Extensions});
}

TQoPlayStationSourceEngine::TQoPlayStationSourceEngine(TQoLoadSource& source)
    : TQoSourceEngine(source, ClassName) {
  // Detect only accepts a readable header, so a failure here raises an internal error.
  if (!Header.Read(Bytes())) qo::RaiseInternalError();
  PlatformName = "PlayStation";
  DefaultExtension = Extensions.First();
  Width = Header.Width();
  Height = Header.Image.H;
  ColorDepth = Header.Depth();
  if (Header.HasClut && Header.Clut.H > 1) {
    auto variants = std::make_shared<TQoPaletteVariantList>();
    // There is one variant per lookup row, numbered from 1, and the first is selected by default.
    for (int i = 1; i <= Header.Clut.H; ++i) variants->push_back("Clut " + std::to_string(i));
    PaletteVariants = variants;
    PaletteVariant = variants->front();
  }
}

std::unique_ptr<TQoBitmap> TQoPlayStationSourceEngine::Decode() {
  const TQoByteView data = Bytes();
  const std::size_t pixels = Header.Image.DataAt();
  // The stored image width counts 16-bit units, so a line takes twice that many bytes.
  const std::size_t lineBytes = static_cast<std::size_t>(Header.Image.W) * 2;
  if (Header.HasClut) {
    std::size_t table = 0;
    if (PaletteVariants) {
      const auto& names = *PaletteVariants;
      const auto found = std::find(names.begin(), names.end(), PaletteVariant);
      if (found == names.end()) qo::RaiseInternalError();
      // The table index is the chosen name's position in the list; without variants, table 0 is
      // used.
      table = static_cast<std::size_t>(found - names.begin());
    }
    // Mode 8 holds 4-bit indexes and any other indexed mode 8-bit ones.
    const std::size_t colors = Header.Mode == 8 ? 16 : 256;
    const std::size_t perTable = Header.Clut.W;
    Palette->Clear();
    for (std::size_t i = 0; i < colors; ++i) {
      // A table narrower than the mode's colours leaves the rest black.
      Palette->Add(i < perTable
                       ? QoTimColor(data.LE16(Header.Clut.DataAt() + 2 * (table * perTable + i)))
                       : 0u);
    }
    auto bmp = QoCreateBitmapFor(Width, Height, Palette.get());
    for (int32_t y = 0; y < Height; ++y) {
      const std::size_t line = pixels + static_cast<std::size_t>(y) * lineBytes;
      for (std::size_t i = 0; i < lineBytes; ++i) {
        const uint8_t byte = data.U8(line + i);
        if (Header.Mode == 8) {
          // Each byte carries two 4-bit indexes, the low nibble first.
          Plot4bppLowFirst(*bmp, byte, static_cast<int>(i), y);
        } else {
          // In 8-bit mode each byte is one pixel's index, so the byte's position is its x.
          bmp->SetPixel(static_cast<int32_t>(i), y, byte);
        }
      }
    }
    return bmp;
  }
  Palette->Clear();
  auto bmp = std::make_unique<TQoBitmap24>(Width, Height);
  for (int32_t y = 0; y < Height; ++y) {
    for (int32_t x = 0; x < Width; ++x) {
      // Mode 2 stores one 16-bit colour per pixel, converted by QoTimColor.
      if (Header.Mode == 2) {
        bmp->SetPixel(x, y,
                      QoTimColor(data.LE16(pixels + static_cast<std::size_t>(y) * lineBytes +
                                           2 * static_cast<std::size_t>(x))));
      } else {
        // Three bytes a pixel, red first, running on across the lines' 16-bit units.
        const std::size_t at = pixels + (static_cast<std::size_t>(y) * Width + x) * 3;
        // For example, with Width 10, pixel (0, 1) starts 30 bytes into the pixel data.
        bmp->SetPixel(x, y,
                      static_cast<uint32_t>(data.U8(at)) << 16 |
                          static_cast<uint32_t>(data.U8(at + 1)) << 8 | data.U8(at + 2));
      }
    }
  }
  return bmp;
}

void RegisterPlayStationEngines(TQoEngineRegistry& registry) {
  QoRegisterEngines<TQoPlayStationSourceEngine>(registry);
}
