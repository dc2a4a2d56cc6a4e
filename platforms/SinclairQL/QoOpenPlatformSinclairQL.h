#pragma once
// The Sinclair QL module: 32 KB screen dumps of mode 4 and mode 8, and PIC files.

#include <memory>

#include "engine/QoFormatRow.h"
#include "platforms/SinclairQL/QoPlatformSinclairQL.h"

// A screen dump: 256 lines of 128 bytes in one of the two modes.
struct TQoQLScreenFormat : TQoRowFacts {
  TQoQLLayout Layout;
  int32_t Width;
  int32_t ColorDepth;
  const char* Description;
  uint8_t AspectIndex;
};

class TQoSinclairQLScreenEngine : public TQoSourceEngine {
  QO_ROW_FAMILY(TQoSinclairQLScreenEngine, TQoQLScreenFormat);
  static constexpr TQoToldBy ToldBy = tbSize;

 private:
  const TQoQLScreenFormat& format_;
};

QO_ROW_ENGINE(TQoSinclairQL4Engine, TQoSinclairQLScreenEngine, TQoQLScreenFormat,
              "Sinclair QL screen (mode 4)", ".scr4 .qs4", kQoQLMode4, 512, 2, " QL mode 4 image",
              15);
QO_ROW_ENGINE(TQoSinclairQL8Engine, TQoSinclairQLScreenEngine, TQoQLScreenFormat,
              "Sinclair QL screen (mode 8)", ".scr8 .qs8", kQoQLMode8, 256, 3, " QL mode 8 image",
              35);

class TQoSinclairQLPICEngine : public TQoSourceEngine {
  QO_ENGINE_CLASS(TQoSinclairQLPICEngine, "Sinclair QL PIC file", ".pic", tbSignature);

  TQoQLPicHeader Header;
};

void RegisterSinclairQLEngines(TQoEngineRegistry& registry);
