#pragma once
// The engine of the Elektronika KR-04 module: black-and-white or four-colour pictures of
// any size, alone or two screens shown in turn.

#include <memory>

#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"
#include "platforms/ElektronikaKR04/QoPlatformElektronikaKR04.h"

class TQoKR04Engine : public TQoSourceEngine {
  QO_ENGINE_CLASS(TQoKR04Engine, "Elektronika KR-04 screen", ".krs", tbSignature);

  TQoKR04Header Header;
};

void RegisterElektronikaKR04Engines(TQoEngineRegistry& registry);
