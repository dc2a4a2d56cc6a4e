#pragma once
// The engines of the Element ZX module.

#include <memory>

#include "color/QoAspect.h"
#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"
#include "platforms/ElementZX/QoPlatformElementZX.h"
#include "platforms/Timex/QoPlatformTimex.h"

class TQoElementZXEngine : public TQoSourceEngine {
 public:
  static constexpr TQoToldBy ToldBy = tbSize;
  TQoElementZXEngine(TQoLoadSource& source, const char* className);
};

// 512 pixels across the width of 256: each pixel half as wide as high.
constexpr uint8_t QoElementZXAspect(bool wide) {
  return wide ? kQoAspect1to2 : kQoAspect1to1;
}

// Two standard screens or two HRC pictures: shown alternately (the gigascreen palette of
// 256 mixes) or one over the other (the layer rule with the key byte after them).
struct TQoElementZXPairFormat : TQoRowFacts {
  bool Hrc;
  bool Layer;
  const char* Description;
};

class TQoElementZXPairEngine : public TQoElementZXEngine {
  QO_ROW_FAMILY(TQoElementZXPairEngine, TQoElementZXPairFormat);

 private:
  static std::size_t SizeOf(const TQoElementZXPairFormat& format);
  const TQoElementZXPairFormat& format_;
};

// The screens of one size in the board's colours: a Timex hi-colour screen, and the
// Radastan mode of 128 x 96 at four bits a pixel with 16 ULAplus colours after it.
class TQoElementZXSizedScreenEngine
    : public TQoZxSizedEngine<TQoElementZXSizedScreenEngine, TQoElementZXEngine> {
 public:
  TQoElementZXSizedScreenEngine(TQoLoadSource& source, const TFormat& format);

  std::unique_ptr<TQoBitmap> DrawTimexHiColor();
  std::unique_ptr<TQoBitmap> DrawRadastan();
};
using TQoElementZXSizedFormat = TQoElementZXSizedScreenEngine::TFormat;

QO_ROW_ENGINE(TQoElementZXTimexHiColorEngine, TQoElementZXSizedScreenEngine,
              TQoElementZXSizedFormat, "Timex HiColor screen", ".thc", kQoTimexScreenBytes, 256,
              192, 4, " Timex HiColor image", &TQoElementZXSizedScreenEngine::DrawTimexHiColor);
QO_ROW_ENGINE(TQoElementZXRadastanEngine, TQoElementZXSizedScreenEngine, TQoElementZXSizedFormat,
              "Radastan screen", ".rad", 64 * 96 + 16, 128, 96, 4, " Radastan image",
              &TQoElementZXSizedScreenEngine::DrawRadastan);

// An HRC picture: monochrome (the pixels alone) or with its attributes.
class TQoElementZXHRCEngine : public TQoElementZXEngine {
  QO_ENGINE_CLASS(TQoElementZXHRCEngine, "HRC screen", ".hrc", TQoElementZXEngine::ToldBy);
};

// An HRXC picture, or two laid one over the other.
struct TQoElementZXHRXCFormat : TQoRowFacts {
  bool Layer;
  const char* Description;
};

class TQoElementZXHRXCScreenEngine : public TQoElementZXEngine {
  QO_ROW_FAMILY(TQoElementZXHRXCScreenEngine, TQoElementZXHRXCFormat);

 private:
  const TQoElementZXHRXCFormat& format_;
};

// Planar screens of 1 to MaxPlanes planes, or 8 planes read as hold-and-modify.
struct TQoElementZXHGFXFormat : TQoRowFacts {
  int Width;
  int Height;
  int MaxPlanes;  // 0: hold-and-modify, 8 planes and 64 colours
};

class TQoElementZXHGFXScreenEngine : public TQoElementZXEngine {
  QO_ROW_FAMILY(TQoElementZXHGFXScreenEngine, TQoElementZXHGFXFormat);

  // The number of planes a file of this size has, or 0.
  static int PlanesOf(const TQoElementZXHGFXFormat& format, std::size_t size);

 private:
  std::unique_ptr<TQoBitmap> DecodeHoldAndModify();
  const TQoElementZXHGFXFormat& format_;
  int planes_ = 0;
};

// clang-format off
QO_ROW_ENGINE(TQoElementZXSCRGigaEngine, TQoElementZXPairEngine, TQoElementZXPairFormat, "Gigascreen", ".gsc", false, false, " gigascreen image");
QO_ROW_ENGINE(TQoElementZXSCRLayerEngine, TQoElementZXPairEngine, TQoElementZXPairFormat, "Layer screen", ".skl", false, true, " Layer image");
QO_ROW_ENGINE(TQoElementZXHRCGigaEngine, TQoElementZXPairEngine, TQoElementZXPairFormat, "HRC gigascreen", ".hgs", true, false, " HRC gigascreen image");
QO_ROW_ENGINE(TQoElementZXHRCLayerEngine, TQoElementZXPairEngine, TQoElementZXPairFormat, "HRC KLayer screen", ".hkl", true, true, " HRC KLayer image");
QO_ROW_ENGINE(TQoElementZXHRXCEngine, TQoElementZXHRXCScreenEngine, TQoElementZXHRXCFormat, "HRXC screen", ".hrx", false, " HRXC image");
QO_ROW_ENGINE(TQoElementZXHRXCLayerEngine, TQoElementZXHRXCScreenEngine, TQoElementZXHRXCFormat, "HRXC KLayer screen", ".xkl", true, " HRXC KLayer image");
QO_ROW_ENGINE(TQoElementZXHGFX256x192Engine, TQoElementZXHGFXScreenEngine, TQoElementZXHGFXFormat, "HGFX 256x192 screen", ".hgl", 256, 192, 8);
QO_ROW_ENGINE(TQoElementZXHGFX512x192Engine, TQoElementZXHGFXScreenEngine, TQoElementZXHGFXFormat, "HGFX 512x192 screen", ".hgh", 512, 192, 8);
QO_ROW_ENGINE(TQoElementZXHGFX512x384Engine, TQoElementZXHGFXScreenEngine, TQoElementZXHGFXFormat, "HGFX 512x384 screen", ".shr", 512, 384, 4);
QO_ROW_ENGINE(TQoElementZXHGFXHAM256x192Engine, TQoElementZXHGFXScreenEngine, TQoElementZXHGFXFormat, "HGFX HAM 256x192 screen", ".ham", 256, 192, 0);
QO_ROW_ENGINE(TQoElementZXHGFXHAM512x192Engine, TQoElementZXHGFXScreenEngine, TQoElementZXHGFXFormat, "HGFX HAM 512x192 screen", ".ham", 512, 192, 0);
// clang-format on

void RegisterElementZXEngines(TQoEngineRegistry& registry);
