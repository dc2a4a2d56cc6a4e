#pragma once
// The engines of the ULAplus module: a ZX Spectrum screen and a Timex hi-colour screen,
// each followed by its 64-byte ULAplus palette.

#include <memory>

#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"
#include "platforms/ULAplus/QoPlatformULAplus.h"

struct TQoUlaPlusFormat {
  const char* ClassName;
  std::size_t PaletteAt;  // where the screen ends; the file is the screen and the palette
  bool HiColor;           // a Timex hi-colour screen, else a standard screen
  TQoExtensions Extensions;
  const char* FormatName;
};

class TQoBaseZxSpectrumUlaPlusEngine : public TQoSourceEngine {
  QO_ROW_FAMILY(TQoBaseZxSpectrumUlaPlusEngine, TQoUlaPlusFormat);
  static constexpr TQoToldBy ToldBy = tbSize;

  TQoUlaPlusPalette UlaPalette;

 private:
  const TQoUlaPlusFormat& format_;
};

QO_ROW_ENGINE(TQoZxSpectrumUlaPlusEngine, TQoBaseZxSpectrumUlaPlusEngine, TQoUlaPlusFormat,
              kZxScreenBytes, false, ".scr", "ULAplus screen");
QO_ROW_ENGINE(TQoTimexUlaPlusEngine, TQoBaseZxSpectrumUlaPlusEngine, TQoUlaPlusFormat,
              2 * kZxScreenPixelBytes, true, ".tcu .scr", "Timex HiColor ULAplus screen");

void RegisterULAplusEngines(TQoEngineRegistry& registry);
