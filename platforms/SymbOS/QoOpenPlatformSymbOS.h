#pragma once
// The SymbOS module: tiled graphics files of four greys or sixteen colours.

#include <memory>

#include "engine/QoLoadSource.h"
#include "platforms/SymbOS/QoPlatformSymbOS.h"

class TQoSymbOS4Engine : public TQoSourceEngine {
  // Only under its own name.
  QO_ENGINE_CLASS(TQoSymbOS4Engine, "SymbOS graphic (SGX)", ".sgx", tbSignature);
};

void RegisterSymbOSEngines(TQoEngineRegistry& registry);
