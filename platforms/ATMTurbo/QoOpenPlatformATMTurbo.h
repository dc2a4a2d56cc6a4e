/*
 * Declares the GRF engine: a ZX Spectrum engine holding the parsed picture that its constructor
 * fills and Decode reads.
 */
#pragma once
// The engine of the ATM Turbo module.

#include <memory>

#include "engine/QoLoadSource.h"
#include "platforms/ATMTurbo/QoPlatformATMTurbo.h"
#include "platforms/ZxSpectrum/QoPlatformZxSpectrum.h"

class TQoATMTurboMultiColorEngine : public TQoZxSpectrumEngine {
  QO_ENGINE_CLASS(TQoATMTurboMultiColorEngine, "ATM Turbo GRF picture", ".grf", tbSignature);

  TQoATMTurboPicture Picture;
};

void RegisterATMTurboEngines(TQoEngineRegistry& registry);
