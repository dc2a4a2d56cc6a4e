/*
 * Decodes 16384-byte PMD 85 screen dumps, one engine per colouring scheme set by its format row.
 * Detect checks only the size and extension. The constructor takes its palette type from the
 * format row and sets a 288 x 256 geometry. Decode turns each byte's six low bits into pixels, and
 * its two top bits into the palette index those pixels light. For ColorAce it also reads the other
 * line of the pair.
 */
#include "platforms/PMD85/QoOpenPlatformPMD85.h"

#include <array>

#include "platforms/PMD85/QoPlatformPMD85.h"

namespace {

constexpr std::size_t kDumpSize = 16384;
constexpr std::size_t kRowBytes = 64;
constexpr int kVisibleBytes = 48;
constexpr int kLines = 256;

}  // namespace

uint8_t TQoPMD85Engine::Detect(TQoLoadSource& source, const TQoPMD85Format& format) {
  return QoDetect(source, {.Size = kDumpSize, .Extensions = format.Extensions});
}

TQoPMD85Engine::TQoPMD85Engine(TQoLoadSource& source, const TQoPMD85Format& format)
    : TQoSourceEngine(source, format.ClassName) {
  PlatformName = "PMD 85";
  DefaultExtension = std::string(format.Extensions.First());
  PaletteType = format.PaletteType;
  Description = std::string(" ") + QoPaletteTypeLabel(format.PaletteType) + " image";
  // ColorAce chooses among 8 colours, so it needs 3 bits; the other schemes use 2.
  ColorDepth = format.PaletteType == ptPMD85H ? 3 : 2;
  // Built on no data, an engine only tells its class.
  if (source.Bytes().Empty()) return;
  if (Detect(source, format) == 0) qo::RaiseInternalError();
  // Six pixels per visible byte: 48 * 6 = 288.
  Width = 6 * kVisibleBytes;
  Height = kLines;
}

std::unique_ptr<TQoBitmap> TQoPMD85Engine::Decode() {
  QoSetPMD85Palette(*Palette, PaletteType);
  const auto n = static_cast<uint32_t>(Palette->GetCount());
  const bool colorAce = PaletteType == ptPMD85H;
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  const TQoByteView dump = Bytes();
  std::array<uint32_t, 6 * kVisibleBytes> line{};
  for (int y = 0; y < Height; ++y) {
    const TQoByteView row = dump.Sub(static_cast<std::size_t>(y) * kRowBytes, kRowBytes);
    const TQoByteView other = dump.Sub(static_cast<std::size_t>(y ^ 1) * kRowBytes, kRowBytes);
    for (int c = 0; c < kVisibleBytes; ++c) {
      const uint8_t value = row.U8(static_cast<std::size_t>(c));
      const unsigned a = value >> 6;
      uint32_t lit = 0;
      if (colorAce) {
        lit = QoPMD85ColorAceIndex(a, other.U8(static_cast<std::size_t>(c)) >> 6);
      } else {
        // Three colours leave attributes 2 and 3 to fold back onto white and grey.
        lit = a + 1 < n ? a + 1 : a - 1;
      }
      for (int b = 0; b < 6; ++b) {
        // Bit 0 becomes the leftmost of the six pixels, and clear bits take index 0.
        line[static_cast<std::size_t>(6 * c + b)] = (value >> b) & 1u ? lit : 0u;
      }
    }
    bmp->SetRow(y, line.data(), Width);
  }
  return bmp;
}

void RegisterPMD85Engines(TQoEngineRegistry& registry) {
  QoRegisterEngines<TQoPMD85AEngine, TQoPMD85BEngine, TQoPMD85CEngine, TQoPMD85DEngine,
                    TQoPMD85EEngine, TQoPMD85FEngine, TQoPMD85HEngine>(registry);
}
