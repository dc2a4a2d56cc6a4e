#pragma once
// The engines of the Elektronika MS 0515 module: the 16000-byte screen in its two modes,
// 320 x 200 with an attribute byte for every eight pixels and 640 x 200 black and white.
// The file does not say which mode it was saved in, so both read it.

#include "engine/QoFormatRow.h"

struct TQoMS0515Format : TQoRowFacts {
  bool Mono;  // 640 x 200 one bit a pixel, else pixel and attribute byte pairs
};

class TQoMS0515ScreenEngine : public TQoSourceEngine {
  QO_ROW_FAMILY(TQoMS0515ScreenEngine, TQoMS0515Format);
  static constexpr TQoExtensions Extensions = ".scr";
  static constexpr TQoToldBy ToldBy = tbSize;

 private:
  const TQoMS0515Format& format_;
};

QO_ROW_ENGINE(TQoMS0515Engine, TQoMS0515ScreenEngine, TQoMS0515Format,
              "Elektronika MS 0515 screen (colour)", {}, false);
QO_ROW_ENGINE(TQoMS0515BWEngine, TQoMS0515ScreenEngine, TQoMS0515Format,
              "Elektronika MS 0515 screen (black and white)", {}, true);

void RegisterElectronikaMS0515Engines(TQoEngineRegistry& registry);
