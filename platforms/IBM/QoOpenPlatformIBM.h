#pragma once
// The IBM module: ArtWorx text-mode pictures.

#include <memory>

#include "engine/QoLoadSource.h"
#include "platforms/IBM/QoPlatformIBM.h"

class TQoIBMADFEngine : public TQoSourceEngine {
  // Only under its own name: nothing in the file marks it.
  QO_ENGINE_CLASS(TQoIBMADFEngine, "ArtWorx ADF", ".adf", tbSize);
};

void RegisterIBMEngines(TQoEngineRegistry& registry);
