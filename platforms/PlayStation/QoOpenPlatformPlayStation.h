#pragma once
// The PlayStation module: TIM textures.

#include <memory>

#include "engine/QoLoadSource.h"
#include "platforms/PlayStation/QoPlatformPlayStation.h"

class TQoPlayStationSourceEngine : public TQoSourceEngine {
 public:
  static constexpr const char* ClassName = "TQoPlayStationSourceEngine";
  static constexpr const char* FormatName = "PlayStation TIM";
  static constexpr TQoExtensions Extensions = ".tim";
  static constexpr TQoToldBy ToldBy = tbSignature;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoPlayStationSourceEngine(TQoLoadSource& source);
  std::unique_ptr<TQoBitmap> Decode() override;

  TQoTimHeader Header;
};

void RegisterPlayStationEngines(TQoEngineRegistry& registry);
