/*
 * Reads KCGD colour board pictures. The header gives the size, a table of colours and the pixel
 * rows. Decoding maps each table entry through a 64-colour cube that follows the chosen DAC steps.
 * It then unpacks four 4-bit pixels from each 16-bit little-endian word, with the rows stored
 * bottom first.
 */
#include "platforms/DVK/QoOpenPlatformDVK.h"

#include <array>

#include "engine/QoFormatRow.h"

uint8_t TQoDVKEngine::Detect(TQoLoadSource& source) {
  return QoDetectByHeader<TQoDVKHeader>(source, {.Extensions = Extensions});
}

TQoDVKEngine::TQoDVKEngine(TQoLoadSource& source) : TQoSourceEngine(source, ClassName) {
  PlatformName = "DVK KCGD";
  DefaultExtension = Extensions.First();
  PaletteTypes = {ptColoredLinear, ptColoredEMUStudio};
  PaletteType = ptColoredEMUStudio;
  ColorDepth = 4;
  // Built on no data, an engine only tells its class.
  if (Bytes().Empty()) return;
  // The header is kept for Decode, which reads its Pixels, Colors and RowBytes.
  if (!Header.Read(Bytes())) qo::RaiseInternalError();
  Width = Header.Width;
  Height = Header.Height;
}

std::unique_ptr<TQoBitmap> TQoDVKEngine::Decode() {
  // Pixels stays empty when the engine was built on no data, so decoding that engine is an
  // internal error.
  if (Header.Pixels.Empty()) qo::RaiseInternalError();
  // The board's DAC: even steps, or the steps an emulator measured.
  TQoPalette256 cube;
  if (PaletteType == ptColoredLinear) {
    cube.SetRGB64();
  } else {
    cube.SetRGB64Levels(0, 128, 192, 255);
  }
  Palette->Clear();
  for (std::size_t i = 0; i < TQoDVKHeader::kColorCount; ++i) {
    // Each stored colour byte is an index into the 64-entry cube.
    Palette->Add(cube.GetStdRGB(Header.Colors.U8(i)));
  }
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  // Each word yields four pixels, so the 3 extra entries hold the spill of a last word that runs
  // past Width.
  std::array<uint32_t, TQoDVKHeader::kMaxWidth + 3> line{};
  for (int y = 0; y < Height; ++y) {
    // The bottom row comes first.
    const TQoByteView row = Header.Pixels.Sub(
        static_cast<std::size_t>(Height - 1 - y) * Header.RowBytes, Header.RowBytes);
    for (std::size_t w = 0; w < Header.RowBytes / 2; ++w) {
      const uint16_t word = row.LE16(2 * w);
      // The top nibble is the leftmost pixel: word 0x1234 gives pixels 1, 2, 3, 4.
      for (std::size_t k = 0; k < 4; ++k) line[4 * w + k] = (word >> (12 - 4 * k)) & 0x0Fu;
    }
    bmp->SetRow(y, line.data(), Width);
  }
  return bmp;
}

void RegisterDVKEngines(TQoEngineRegistry& registry) {
  QoRegisterEngines<TQoDVKEngine>(registry);
}
