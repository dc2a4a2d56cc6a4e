#pragma once
// The engine of the PP-01 module: 256 x 256 screens of three bit-planes in eight colours.

#include <memory>

#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"

class TQoPP01Engine : public TQoSourceEngine {
  QO_ENGINE_CLASS(TQoPP01Engine, "PP-01 screen", ".01s", tbSize);
};

void RegisterPP01Engines(TQoEngineRegistry& registry);
