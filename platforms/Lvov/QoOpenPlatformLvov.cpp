/*
 * Loads Lvov screens. TQoLvovPicture parses the file once in Detect and again in the constructor,
 * which keeps the result in Picture for Decode. Decode builds the four-colour palette from the
 * picture's palette byte and takes four 2-bit pixels from each screen byte.
 */
#include "platforms/Lvov/QoOpenPlatformLvov.h"

#include <vector>

#include "base/QoErrors.h"

uint8_t TQoLvovEngine::Detect(TQoLoadSource& source) {
  TQoLvovPicture picture;
  if (!picture.Read(source.Bytes())) return 0;
  return QoDetect(source, {.Extensions = Extensions});
}

TQoLvovEngine::TQoLvovEngine(TQoLoadSource& source) : TQoSourceEngine(source, ClassName) {
  // A failed read raises an internal error before Width and Height are taken from the picture.
  if (!Picture.Read(source.Bytes())) qo::RaiseInternalError();
  PlatformName = "Lvov";
  DefaultExtension = Extensions.First();
  Width = Picture.Width;
  Height = Picture.Height;
  ColorDepth = 2;
  AspectIndex = 36;  // 7:5
  Description = " palette " + std::to_string(Picture.PaletteByte) + " image";
}

std::unique_ptr<TQoBitmap> TQoLvovEngine::Decode() {
  QoSetLvovPalette(*Palette, Picture.PaletteByte);
  PaletteColumns = 4;
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  // Four pixels per byte: a width of 256 gives 64 bytes a row.
  const std::size_t rowBytes = static_cast<std::size_t>(Width / 4);
  std::vector<uint32_t> row(static_cast<std::size_t>(Width));
  for (int y = 0; y < Height; ++y) {
    const TQoByteView bytes = Picture.Screen.Sub(static_cast<std::size_t>(y) * rowBytes, rowBytes);
    for (std::size_t x = 0; x < row.size(); ++x) {
      // Pixel x comes from byte x / 4 at position x % 4; x = 6 reads byte 1, position 2.
      row[x] = QoLvovPixel(bytes.U8(x / 4), static_cast<int>(x % 4));
    }
    bmp->SetRow(y, row.data(), Width);
  }
  return bmp;
}

void RegisterLvovEngines(TQoEngineRegistry& registry) {
  QoRegisterEngines<TQoLvovEngine>(registry);
}
