#pragma once
// The engines of the Scorpion GMX module.

#include <memory>

#include "color/QoAspect.h"
#include "engine/QoLoadSource.h"
#include "platforms/ScorpionGMX/QoPlatformScorpionGMX.h"
#include "platforms/ZxSpectrum/QoPlatformZxSpectrum.h"

// The two GMX screens: their rows differ in size, width and pixel shape, and in the
// layout that draws them.
class TQoScorpionGMXEngine : public TQoZxSizedEngine<TQoScorpionGMXEngine, TQoZxSpectrumEngine> {
  QO_ROW_FAMILY_DECODED_BY_BASE(TQoScorpionGMXEngine, TFormat);

  // 640 x 200: 80 pixel bytes a row in plain order, each with its own attribute.
  std::unique_ptr<TQoBitmap> DrawPixelsAndAttributes();
  // 160 x 200 after a header: attribute bytes only, each two pixels wide, paper then ink.
  std::unique_ptr<TQoBitmap> DrawAttributePairs();
};
using TQoScorpionGMXFormat = TQoScorpionGMXEngine::TFormat;

// clang-format off
QO_ROW_ENGINE(TQoScorpiorGMX640Engine, TQoScorpionGMXEngine, TQoScorpionGMXFormat, "Scorpion GMX 640x200 screen", ".c", kQoGMX640Bytes, 640, 200, 4, " image", &TQoScorpionGMXEngine::DrawPixelsAndAttributes, kQoAspect1to2);
QO_ROW_ENGINE(TQoScorpiorGMX160Engine, TQoScorpionGMXEngine, TQoScorpionGMXFormat, "Scorpion GMX 160x200 screen", ".c", kQoGMX160Bytes, 160, 200, 4, " image", &TQoScorpionGMXEngine::DrawAttributePairs, kQoAspect2to1, tbBoth);
// clang-format on

void RegisterScorpionGMXEngines(TQoEngineRegistry& registry);
