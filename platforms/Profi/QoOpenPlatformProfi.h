/*
 * Declares the Profi GRF engine, a ZX Spectrum engine told by signature that keeps the parsed
 * header for Decode.
 */
#pragma once
// The engine of the Profi module.

#include <memory>

#include "engine/QoLoadSource.h"
#include "platforms/Profi/QoPlatformProfi.h"
#include "platforms/ZxSpectrum/QoPlatformZxSpectrum.h"

class TQoProfiEngine : public TQoZxSpectrumEngine {
  QO_ENGINE_CLASS(TQoProfiEngine, "Profi GRF picture", ".grf", tbSignature);

  TQoProfiHeader Header;
};

void RegisterProfiEngines(TQoEngineRegistry& registry);
