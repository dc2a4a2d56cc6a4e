#pragma once
// The engine of the DVK module: KCGD colour board pictures.

#include "engine/QoLoadSource.h"
#include "engine/QoSourceEngine.h"
#include "platforms/DVK/QoPlatformDVK.h"

class TQoDVKEngine : public TQoSourceEngine {
  QO_ENGINE_CLASS(TQoDVKEngine, "DVK KCGD picture", ".pic", tbSignature);

  TQoDVKHeader Header;
};

void RegisterDVKEngines(TQoEngineRegistry& registry);
