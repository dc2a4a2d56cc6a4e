#pragma once
// The engines of the Timex module: hi-colour screens (alone or as an interlaced pair)
// and hi-res screens (alone or as two screens shown alternately).

#include <memory>

#include "color/QoAspect.h"
#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"
#include "platforms/Timex/QoPlatformTimex.h"

// A hi-res screen and its port byte.
inline constexpr std::size_t kQoTimexHiResBytes = kQoTimexScreenBytes + 1;

// The Timex screens, one or two of them a file: the row's size tells how many.
class TQoTimexScreenEngine : public TQoZxSizedEngine<TQoTimexScreenEngine, TQoSourceEngine> {
 public:
  TQoTimexScreenEngine(TQoLoadSource& source, const TFormat& format);

  // Hi-colour screens, one or two whose rows alternate.
  std::unique_ptr<TQoBitmap> DrawHiColor();
  // A hi-res screen in the colour pair of its port byte.
  std::unique_ptr<TQoBitmap> DrawHiRes();
  // Two hi-res screens, each in the colours of its port byte, shown alternately.
  std::unique_ptr<TQoBitmap> DrawHiResPair();

  TQoTimexHiResPort Ports[2];  // of the hi-res screens
};
using TQoTimexFormat = TQoTimexScreenEngine::TFormat;

// clang-format off
QO_ROW_ENGINE(TQoTimexEngine, TQoTimexScreenEngine, TQoTimexFormat, "Timex HiColor screen", ".scr", kQoTimexScreenBytes, 256, 192, 4, " HiColor image", &TQoTimexScreenEngine::DrawHiColor);
QO_ROW_ENGINE(TQoTimexInterlacedEngine, TQoTimexScreenEngine, TQoTimexFormat, "Timex HiColor interlaced screens", ".lce", 2 * kQoTimexScreenBytes, 256, 384, 4, " HiColor interlaced image", &TQoTimexScreenEngine::DrawHiColor, kQoAspect2to1);
// ".thr" is the Timex's own name for the file; a ".scr" of this size is written by the
// clones that took the mode over.
QO_ROW_ENGINE(TQoTimexBWEngine, TQoTimexScreenEngine, TQoTimexFormat, "Timex HiRes screen", ".scr .thr", kQoTimexHiResBytes, 512, 192, 1, " HiRes image", &TQoTimexScreenEngine::DrawHiRes, kQoAspect1to2);
QO_ROW_ENGINE(TQoTimexBWGigaEngine, TQoTimexScreenEngine, TQoTimexFormat, "Timex HiRes gigascreen", ".hgr", 2 * kQoTimexHiResBytes, 512, 192, 2, " HiRes image", &TQoTimexScreenEngine::DrawHiResPair, kQoAspect1to2);
// clang-format on

void RegisterTimexEngines(TQoEngineRegistry& registry);
