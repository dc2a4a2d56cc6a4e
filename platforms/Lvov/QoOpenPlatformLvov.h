#pragma once
// The engine of the Lvov module: screens of four colours from a palette port byte.

#include <memory>

#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"
#include "platforms/Lvov/QoPlatformLvov.h"

class TQoLvovEngine : public TQoSourceEngine {
  QO_ENGINE_CLASS(TQoLvovEngine, "Lvov screen", ".lvs", tbSize);

  TQoLvovPicture Picture;
};

void RegisterLvovEngines(TQoEngineRegistry& registry);
