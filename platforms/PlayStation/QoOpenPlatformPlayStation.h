/*
 * Declares the PlayStation TIM engine, told by signature, which keeps the parsed header from
 * construction for Decode.
 */
#pragma once
// The PlayStation module: TIM textures.

#include <memory>

#include "engine/QoLoadSource.h"
#include "platforms/PlayStation/QoPlatformPlayStation.h"

class TQoPlayStationSourceEngine : public TQoSourceEngine {
  QO_ENGINE_CLASS(TQoPlayStationSourceEngine, "PlayStation TIM", ".tim", tbSignature);

  TQoTimHeader Header;
};

void RegisterPlayStationEngines(TQoEngineRegistry& registry);
