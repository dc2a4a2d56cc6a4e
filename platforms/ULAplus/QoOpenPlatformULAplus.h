#pragma once
// The engines of the ULAplus module: a ZX Spectrum screen and a Timex hi-colour screen,
// each followed by its 64-byte ULAplus palette.

#include <memory>

#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"
#include "platforms/ULAplus/QoPlatformULAplus.h"

struct TQoUlaPlusFormat : TQoRowFacts {
  std::size_t PaletteAt;  // where the screen ends; the file is the screen and the palette
  bool HiColor;           // a Timex hi-colour screen, else a standard screen
};

class TQoBaseZxSpectrumUlaPlusEngine : public TQoSourceEngine {
  QO_ROW_FAMILY(TQoBaseZxSpectrumUlaPlusEngine, TQoUlaPlusFormat);
  static constexpr TQoToldBy ToldBy = tbSize;

  TQoUlaPlusPalette UlaPalette;

 private:
  const TQoUlaPlusFormat& format_;
};

QO_ROW_ENGINE(TQoZxSpectrumUlaPlusEngine, TQoBaseZxSpectrumUlaPlusEngine, TQoUlaPlusFormat,
              "ULAplus screen", ".scr", kZxScreenBytes, false);
QO_ROW_ENGINE(TQoTimexUlaPlusEngine, TQoBaseZxSpectrumUlaPlusEngine, TQoUlaPlusFormat,
              "Timex HiColor ULAplus screen", ".tcu .scr", 2 * kZxScreenPixelBytes, true);

void RegisterULAplusEngines(TQoEngineRegistry& registry);
