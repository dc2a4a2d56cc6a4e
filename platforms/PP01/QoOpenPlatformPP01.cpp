/*
 * Decodes 24576-byte PP-01 screens made of three 8192-byte bit-planes, each 256 rows of 32 bytes.
 * Decode builds an eight-colour palette, then combines one bit from each plane into a 3-bit index
 * for every pixel.
 */
#include "platforms/PP01/QoOpenPlatformPP01.h"

#include <vector>

#include "base/QoErrors.h"

namespace {

constexpr std::size_t kPlaneSize = 8192;  // 256 rows of 32 bytes
constexpr std::size_t kRowBytes = 32;

}  // namespace

uint8_t TQoPP01Engine::Detect(TQoLoadSource& source) {
  return QoDetect(source, {.Size = 3 * kPlaneSize, .Extensions = Extensions});
}

TQoPP01Engine::TQoPP01Engine(TQoLoadSource& source) : TQoSourceEngine(source, ClassName) {
  // The size check is repeated so that no wrongly sized source reaches Decode.
  if (Detect(source) == 0) qo::RaiseInternalError();
  PlatformName = "PP01";
  DefaultExtension = Extensions.First();
  Width = 256;
  Height = 256;
  ColorDepth = 3;
}

std::unique_ptr<TQoBitmap> TQoPP01Engine::Decode() {
  // Index bit 0 blue, bit 1 red, bit 2 green.
  Palette->Clear();
  for (unsigned i = 0; i < 8; ++i) {
    Palette->AddUniqueLinear(
        TQoLinRGBColor{i & 2u ? 1.0 : 0.0, i & 4u ? 1.0 : 0.0, i & 1u ? 1.0 : 0.0});
  }
  PaletteColumns = 8;
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  const TQoByteView file = Bytes();
  std::vector<uint32_t> row(static_cast<std::size_t>(Width));
  for (int y = 0; y < Height; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * kRowBytes;
    for (std::size_t x = 0; x < row.size(); ++x) {
      // The most significant bit is the leftmost pixel of each byte.
      const unsigned shift = 7 - x % 8;
      const std::size_t byte = at + x / 8;
      // The first plane sets index bit 1, the second bit 2 and the third bit 0. For example, bits
      // 1, 0 and 1 give index 3.
      row[x] = ((file.U8(byte) >> shift) & 1u) * 2 +
               ((file.U8(kPlaneSize + byte) >> shift) & 1u) * 4 +
               ((file.U8(2 * kPlaneSize + byte) >> shift) & 1u);
    }
    bmp->SetRow(y, row.data(), Width);
  }
  return bmp;
}

void RegisterPP01Engines(TQoEngineRegistry& registry) {
  QoRegisterEngines<TQoPP01Engine>(registry);
}
