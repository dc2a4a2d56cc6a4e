#pragma once
// The engine of the UKNC module: three-plane pictures of the paint program.

#include "engine/QoLoadSource.h"
#include "engine/QoSourceEngine.h"
#include "platforms/UKNC/QoPlatformUKNC.h"

class TQoUKNCEngine : public TQoSourceEngine {
  QO_ENGINE_CLASS(TQoUKNCEngine, "UKNC Picture Composer I", ".pcx", tbSignature);

  TQoUKNCHeader Header;
};

void RegisterUKNCEngines(TQoEngineRegistry& registry);
