#pragma once
// The engines of the Corvette module: GRIN pictures packed (".grf"), plain (".pic") and
// as windows of any size (".win").

#include <memory>

#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"
#include "platforms/Corvette/QoPlatformCorvette.h"

// What the GRIN pictures share: the palette types and the drawing of three planes.
class TQoBaseCorvetteEngine : public TQoSourceEngine {
 public:
  TQoBaseCorvetteEngine(TQoLoadSource& source, const char* className);

 protected:
  // Draws Width x Height from three planes of rows of ceil(Width / 8) bytes, one after
  // the other; bytes past the end of planes read as 0. A pixel is plane 0 + plane 1 *
  // weight1 + plane 2 * weight2.
  std::unique_ptr<TQoBitmap> DrawPlanes(TQoByteView planes, uint32_t weight1, uint32_t weight2);
};

class TQoCorvetteGrfEngine : public TQoBaseCorvetteEngine {
  QO_ENGINE_CLASS(TQoCorvetteGrfEngine, "Corvette GRF picture", ".grf", tbSignature);
};

class TQoCorvettePicEngine : public TQoBaseCorvetteEngine {
  QO_ENGINE_CLASS(TQoCorvettePicEngine, "Corvette screen", ".pic", tbSize);
};

class TQoCorvetteWinEngine : public TQoBaseCorvetteEngine {
  QO_ENGINE_CLASS(TQoCorvetteWinEngine, "Corvette WIN picture", ".win", tbSignature);
};

void RegisterCorvetteEngines(TQoEngineRegistry& registry);
