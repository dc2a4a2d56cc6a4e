#pragma once
// The engines of the Okean-240 module: colour and black-and-white screens, alone or two
// of them shown in turn.

#include <cstddef>
#include <memory>

#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"
#include "platforms/Okean240/QoPlatformOkean240.h"

struct TQoOkean240Format : TQoRowFacts {
  std::size_t Size;
  int Screens;  // 1 or 2, each 16384 bytes
  bool Color;   // 256 x 256 in four colours, with a palette byte after the screens
};

class TQoOkean240BaseEngine : public TQoSourceEngine {
  QO_ROW_FAMILY(TQoOkean240BaseEngine, TQoOkean240Format);
  static constexpr TQoExtensions Extensions = ".oks";
  static constexpr TQoToldBy ToldBy = tbSize;

  uint8_t PaletteByte = 0;

 private:
  const TQoOkean240Format& format_;
};

// clang-format off
QO_ROW_ENGINE(TQoOkean240Engine, TQoOkean240BaseEngine, TQoOkean240Format, "Okean-240 screen (colour)", {}, 16385, 1, true);
QO_ROW_ENGINE(TQoOkean240ExEngine, TQoOkean240BaseEngine, TQoOkean240Format, "Okean-240 two screens (colour)", {}, 32769, 2, true);
QO_ROW_ENGINE(TQoOkean240BWEngine, TQoOkean240BaseEngine, TQoOkean240Format, "Okean-240 screen (black and white)", {}, 16384, 1, false);
QO_ROW_ENGINE(TQoOkean240BWExEngine, TQoOkean240BaseEngine, TQoOkean240Format, "Okean-240 two screens (black and white)", {}, 32768, 2, false);
// clang-format on

void RegisterOkean240Engines(TQoEngineRegistry& registry);
