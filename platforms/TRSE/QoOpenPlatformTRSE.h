#pragma once
// The TRSE module: FLUFF64 image-editor files for many target machines.

#include <memory>

#include "engine/QoLoadSource.h"
#include "platforms/TRSE/QoPlatformTRSE.h"

class TQoTRSEEngine : public TQoSourceEngine {
  QO_ENGINE_CLASS(TQoTRSEEngine, "TRSE FLUFF64 image", ".flf", tbSignature);

  TQoFluffHeader Header;

 private:
  void BuildPalette();
  std::unique_ptr<TQoBitmap> DecodeCells() const;
  std::unique_ptr<TQoBitmap> DecodeCharacters() const;
};

void RegisterTRSEEngines(TQoEngineRegistry& registry);
