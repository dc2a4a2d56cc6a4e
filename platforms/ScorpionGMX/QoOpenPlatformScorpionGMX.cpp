/*
 * Decodes the two Scorpion GMX screens on the Spectrum sized-file engine: Detect adds a header
 * test for the 160-wide file to the shared size test, and each row entry names one of two draw
 * methods. Both draw methods load the 16-colour Spectrum palette before creating the bitmap that
 * points at it, then read the file row by row.
 */
#include "platforms/ScorpionGMX/QoOpenPlatformScorpionGMX.h"

#include "engine/QoFormatRow.h"

uint8_t TQoScorpionGMXEngine::Detect(TQoLoadSource& source, const TFormat& format) {
  // Only the format told by both size and header, the 160-wide one, must show the GMX160 header;
  // the 640-wide one goes by size alone.
  if (format.ToldBy == tbBoth && !QoIsGMX160Header(source.Bytes())) return 0;
  return QoDetectZxSized(source, format);
}

TQoScorpionGMXEngine::TQoScorpionGMXEngine(TQoLoadSource& source, const TFormat& format)
    : TQoZxSizedEngine(source, format) {
  PlatformName = "Scorpion GMX";
  PaletteType = SetDefaultSpectrumPaletteTypes();
}

std::unique_ptr<TQoBitmap> TQoScorpionGMXEngine::DrawPixelsAndAttributes() {
  SetZxPalette16(*Palette, PaletteType);
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  const std::size_t cells = kQoGMXRowBytes * static_cast<std::size_t>(Height);
  const uint8_t* pixels = Bytes().Ptr(0, cells);
  const uint8_t* attributes = Bytes().Ptr(kQoGMX640AttributesAt, cells);
  // Pixel bytes and attribute bytes pair one to one: byte at sits at column at % kQoGMXRowBytes,
  // row at / kQoGMXRowBytes, so at = 2 * kQoGMXRowBytes + 3 is column 3 of row 2, and PlotMono8
  // spreads it over 8 pixels.
  for (std::size_t at = 0; at < cells; ++at) {
    const TQoZxCellColors colors = StandardColors(attributes[at]);
    PlotMono8(*bmp, pixels[at], colors.Paper, colors.Ink, static_cast<int>(at % kQoGMXRowBytes),
              static_cast<int>(at / kQoGMXRowBytes));
  }
  return bmp;
}

std::unique_ptr<TQoBitmap> TQoScorpionGMXEngine::DrawAttributePairs() {
  SetZxPalette16(*Palette, PaletteType);
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  const uint8_t* data =
      Bytes().Ptr(kQoGMX160DataAt, kQoGMXRowBytes * static_cast<std::size_t>(Height));
  for (int y = 0; y < Height; ++y) {
    for (std::size_t x = 0; x < kQoGMXRowBytes; ++x) {
      const TQoZxCellColors colors = StandardColors(data[kQoGMXRowBytes * y + x]);
      // Byte x of a row covers pixels 2x and 2x + 1, paper on the left and ink on the right.
      bmp->SetPixel(static_cast<int>(2 * x), y, colors.Paper);
      bmp->SetPixel(static_cast<int>(2 * x + 1), y, colors.Ink);
    }
  }
  return bmp;
}

void RegisterScorpionGMXEngines(TQoEngineRegistry& registry) {
  QoRegisterEngines<TQoScorpiorGMX640Engine, TQoScorpiorGMX160Engine>(registry);
}
