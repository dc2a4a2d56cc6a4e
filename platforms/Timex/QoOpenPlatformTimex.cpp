#include "platforms/Timex/QoOpenPlatformTimex.h"

#include <algorithm>

#include "base/QoErrors.h"
#include "color/QoAspect.h"

namespace {

// The paper and ink of every attribute, as the ZX Spectrum shows them.
TQoZxCellColorTable StandardColorTable() {
  TQoZxCellColorTable table;
  for (int a = 0; a < 256; ++a) {
    table[static_cast<std::size_t>(a)] = QoZxStandardColors(static_cast<uint8_t>(a));
  }
  return table;
}

}  // namespace

TQoTimexScreenEngine::TQoTimexScreenEngine(TQoLoadSource& source, const TQoTimexFormat& format)
    : TQoZxSizedEngine(source, format) {
  PlatformName = "Timex";
  if (format.Draws == &TQoTimexScreenEngine::DrawHiColor) {
    PaletteType = SetDefaultSpectrumPaletteTypes();
    return;
  }
  const std::size_t screens = format.Size / kQoTimexHiResBytes;
  FrameCount = static_cast<int32_t>(screens);
  // A single hi-res screen under any name but the Timex's own comes from the clones.
  if (screens == 1 &&
      !(format.Extensions.Has(source.Extension) && source.Extension != format.Extensions.First())) {
    PlatformName = "EleMeNt ZX/MB03+";
    Description = " Timex HiRes image";
  }
  for (std::size_t s = 0; s < screens && source.Size != 0; ++s) {
    if (!Ports[s].Read(Bytes(), s * kQoTimexHiResBytes + kQoTimexScreenBytes)) {
      qo::RaiseInternalError();
    }
  }
}

std::unique_ptr<TQoBitmap> TQoTimexScreenEngine::DrawHiColor() {
  SetZxPalette16(*Palette, PaletteType);
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  const TQoZxCellColorTable colors = StandardColorTable();
  // Screen k gives picture row 16r + 2l + k, that is 2y + k, of an interlaced pair.
  const int screens = static_cast<int>(format_.Size / kQoTimexScreenBytes);
  for (int k = 0; k < screens; ++k) {
    QoDrawTimexHiColor(*bmp, Bytes().From(kQoTimexScreenBytes * static_cast<std::size_t>(k)),
                       colors, screens, k);
  }
  return bmp;
}

std::unique_ptr<TQoBitmap> TQoTimexScreenEngine::DrawHiRes() {
  Palette->Clear();
  Palette->Add(QoTimexFullColor(Ports[0].Paper));
  Palette->Add(QoTimexFullColor(Ports[0].Ink));
  auto bmp = std::make_unique<TQoBitmap1>(Width, Height, Palette.get());
  for (int y = 0; y < Height; ++y) QoTimexHiResRow(Bytes(), y, bmp->GetScanLine(y));
  return bmp;
}

std::unique_ptr<TQoBitmap> TQoTimexScreenEngine::DrawHiResPair() {
  const TQoByteView screens[2] = {Bytes().Sub(0, kQoTimexScreenBytes),
                                  Bytes().Sub(kQoTimexHiResBytes, kQoTimexScreenBytes)};
  // The eye sees the linear average of the two screens' colours; index a * 2 + b for
  // bit a of the first screen and bit b of the second.
  TQoPalette256 single[2];
  for (int s = 0; s < 2; ++s) {
    single[s].Add(QoTimexFullColor(Ports[s].Paper));
    single[s].Add(QoTimexFullColor(Ports[s].Ink));
  }
  Palette->Clear();
  for (int a = 0; a < 2; ++a) {
    for (int b = 0; b < 2; ++b) {
      const TQoLinRGBColor x = single[0].GetLinRGB(a), y = single[1].GetLinRGB(b);
      Palette->AddLinear(TQoLinRGBColor{(x.R + y.R) / 2, (x.G + y.G) / 2, (x.B + y.B) / 2});
    }
  }
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  TQoBitmap* frame1 = bmp->AddFrame(&single[0]);
  TQoBitmap* frame2 = bmp->AddFrame(&single[1]);
  uint8_t rows[2][64];
  for (int y = 0; y < Height; ++y) {
    QoTimexHiResRow(screens[0], y, rows[0]);
    QoTimexHiResRow(screens[1], y, rows[1]);
    for (int k = 0; k < 64; ++k) PlotPair1(*bmp, frame1, frame2, rows[0][k], rows[1][k], k, y);
  }
  return bmp;
}

void RegisterTimexEngines(TQoEngineRegistry& registry) {
  QoRegisterEngines<TQoTimexEngine, TQoTimexInterlacedEngine, TQoTimexBWEngine,
                    TQoTimexBWGigaEngine>(registry);
}
