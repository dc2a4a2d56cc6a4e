#pragma once
// The engine of the Irisha module: black-and-white screens of 320 x 200 or 640 x 200,
// rows of bytes, the most significant bit leftmost.

#include <memory>

#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"

class TQoIrishaEngine : public TQoSourceEngine {
  QO_ENGINE_CLASS(TQoIrishaEngine, "Irisha screen", ".pic", tbSize);
};

void RegisterIrishaEngines(TQoEngineRegistry& registry);
