/*
 * Declares the single engine for PC-8000 video memory dumps, taking ".vm2" and told by both size
 * and signature.
 */
#pragma once
// The PC-8000 module: bitmap screen dumps.

#include <memory>

#include "engine/QoLoadSource.h"
#include "platforms/PC8000/QoPlatformPC8000.h"

class TQoPC8000SourceEngine : public TQoSourceEngine {
  QO_ENGINE_CLASS(TQoPC8000SourceEngine, "PC-8000 video memory dump", ".vm2", tbBoth);
};

void RegisterPC8000Engines(TQoEngineRegistry& registry);
