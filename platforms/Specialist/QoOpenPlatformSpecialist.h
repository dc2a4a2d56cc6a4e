#pragma once
// The engine of the Specialist module: screens of 384 x 256, black and white or coloured
// through colour codes.

#include <memory>

#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"
#include "platforms/Specialist/QoPlatformSpecialist.h"

class TQoSpecialistEngine : public TQoSourceEngine {
  QO_ENGINE_CLASS(TQoSpecialistEngine, "Specialist screen", ".sps", tbSize);

  TQoSpecialistPicture Picture;
};

void RegisterSpecialistEngines(TQoEngineRegistry& registry);
