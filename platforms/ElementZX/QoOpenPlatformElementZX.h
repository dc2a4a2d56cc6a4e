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
struct TQoElementZXPairFormat {
  const char* ClassName;
  bool Hrc;
  bool Layer;
  TQoExtensions Extensions;
  const char* Description;
  const char* FormatName;
};

class TQoElementZXPairEngine : public TQoElementZXEngine {
 public:
  static uint8_t Detect(TQoLoadSource& source, const TQoElementZXPairFormat& format);
  TQoElementZXPairEngine(TQoLoadSource& source, const TQoElementZXPairFormat& format);
  std::unique_ptr<TQoBitmap> Decode() override;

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

inline constexpr TQoElementZXSizedFormat kQoElementZXTimexHiColorFormat{
    "TQoElementZXTimexHiColorEngine",
    "Timex HiColor screen",
    ".thc",
    kQoTimexScreenBytes,
    256,
    192,
    4,
    " Timex HiColor image",
    &TQoElementZXSizedScreenEngine::DrawTimexHiColor};
inline constexpr TQoElementZXSizedFormat kQoElementZXRadastanFormat{
    "TQoElementZXRadastanEngine",
    "Radastan screen",
    ".rad",
    64 * 96 + 16,
    128,
    96,
    4,
    " Radastan image",
    &TQoElementZXSizedScreenEngine::DrawRadastan};

using TQoElementZXTimexHiColorEngine =
    TQoRowEngine<TQoElementZXSizedScreenEngine, kQoElementZXTimexHiColorFormat>;
using TQoElementZXRadastanEngine =
    TQoRowEngine<TQoElementZXSizedScreenEngine, kQoElementZXRadastanFormat>;

// An HRC picture: monochrome (the pixels alone) or with its attributes.
class TQoElementZXHRCEngine : public TQoElementZXEngine {
  QO_ENGINE_CLASS(TQoElementZXHRCEngine, "HRC screen", ".hrc", TQoElementZXEngine::ToldBy);
};

// An HRXC picture, or two laid one over the other.
struct TQoElementZXHRXCFormat {
  const char* ClassName;
  bool Layer;
  TQoExtensions Extensions;
  const char* Description;
  const char* FormatName;
};

class TQoElementZXHRXCScreenEngine : public TQoElementZXEngine {
 public:
  static uint8_t Detect(TQoLoadSource& source, const TQoElementZXHRXCFormat& format);
  TQoElementZXHRXCScreenEngine(TQoLoadSource& source, const TQoElementZXHRXCFormat& format);
  std::unique_ptr<TQoBitmap> Decode() override;

 private:
  const TQoElementZXHRXCFormat& format_;
};

// Planar screens of 1 to MaxPlanes planes, or 8 planes read as hold-and-modify.
struct TQoElementZXHGFXFormat {
  const char* ClassName;
  int Width;
  int Height;
  int MaxPlanes;  // 0: hold-and-modify, 8 planes and 64 colours
  TQoExtensions Extensions;
  const char* FormatName;
};

class TQoElementZXHGFXScreenEngine : public TQoElementZXEngine {
 public:
  static uint8_t Detect(TQoLoadSource& source, const TQoElementZXHGFXFormat& format);
  TQoElementZXHGFXScreenEngine(TQoLoadSource& source, const TQoElementZXHGFXFormat& format);
  std::unique_ptr<TQoBitmap> Decode() override;

  // The number of planes a file of this size has, or 0.
  static int PlanesOf(const TQoElementZXHGFXFormat& format, std::size_t size);

 private:
  std::unique_ptr<TQoBitmap> DecodeHoldAndModify();
  const TQoElementZXHGFXFormat& format_;
  int planes_ = 0;
};

// clang-format off
inline constexpr TQoElementZXPairFormat kQoElementZXSCRGigaFormat{
    "TQoElementZXSCRGigaEngine", false, false, ".gsc", " gigascreen image", "Gigascreen"};
inline constexpr TQoElementZXPairFormat kQoElementZXSCRLayerFormat{
    "TQoElementZXSCRLayerEngine", false, true, ".skl", " Layer image", "Layer screen"};
inline constexpr TQoElementZXPairFormat kQoElementZXHRCGigaFormat{
    "TQoElementZXHRCGigaEngine", true, false, ".hgs", " HRC gigascreen image", "HRC gigascreen"};
inline constexpr TQoElementZXPairFormat kQoElementZXHRCLayerFormat{
    "TQoElementZXHRCLayerEngine", true, true, ".hkl", " HRC KLayer image", "HRC KLayer screen"};
inline constexpr TQoElementZXHRXCFormat kQoElementZXHRXCFormat{
    "TQoElementZXHRXCEngine", false, ".hrx", " HRXC image", "HRXC screen"};
inline constexpr TQoElementZXHRXCFormat kQoElementZXHRXCLayerFormat{
    "TQoElementZXHRXCLayerEngine", true, ".xkl", " HRXC KLayer image", "HRXC KLayer screen"};
inline constexpr TQoElementZXHGFXFormat kQoElementZXHGFX256x192Format{
    "TQoElementZXHGFX256x192Engine", 256, 192, 8, ".hgl", "HGFX 256x192 screen"};
inline constexpr TQoElementZXHGFXFormat kQoElementZXHGFX512x192Format{
    "TQoElementZXHGFX512x192Engine", 512, 192, 8, ".hgh", "HGFX 512x192 screen"};
inline constexpr TQoElementZXHGFXFormat kQoElementZXHGFX512x384Format{
    "TQoElementZXHGFX512x384Engine", 512, 384, 4, ".shr", "HGFX 512x384 screen"};
inline constexpr TQoElementZXHGFXFormat kQoElementZXHGFXHAM256x192Format{
    "TQoElementZXHGFXHAM256x192Engine", 256, 192, 0, ".ham", "HGFX HAM 256x192 screen"};
inline constexpr TQoElementZXHGFXFormat kQoElementZXHGFXHAM512x192Format{
    "TQoElementZXHGFXHAM512x192Engine", 512, 192, 0, ".ham", "HGFX HAM 512x192 screen"};
// clang-format on

using TQoElementZXSCRGigaEngine = TQoRowEngine<TQoElementZXPairEngine, kQoElementZXSCRGigaFormat>;
using TQoElementZXSCRLayerEngine = TQoRowEngine<TQoElementZXPairEngine, kQoElementZXSCRLayerFormat>;
using TQoElementZXHRCGigaEngine = TQoRowEngine<TQoElementZXPairEngine, kQoElementZXHRCGigaFormat>;
using TQoElementZXHRCLayerEngine = TQoRowEngine<TQoElementZXPairEngine, kQoElementZXHRCLayerFormat>;
using TQoElementZXHRXCEngine = TQoRowEngine<TQoElementZXHRXCScreenEngine, kQoElementZXHRXCFormat>;
using TQoElementZXHRXCLayerEngine =
    TQoRowEngine<TQoElementZXHRXCScreenEngine, kQoElementZXHRXCLayerFormat>;
using TQoElementZXHGFX256x192Engine =
    TQoRowEngine<TQoElementZXHGFXScreenEngine, kQoElementZXHGFX256x192Format>;
using TQoElementZXHGFX512x192Engine =
    TQoRowEngine<TQoElementZXHGFXScreenEngine, kQoElementZXHGFX512x192Format>;
using TQoElementZXHGFX512x384Engine =
    TQoRowEngine<TQoElementZXHGFXScreenEngine, kQoElementZXHGFX512x384Format>;
using TQoElementZXHGFXHAM256x192Engine =
    TQoRowEngine<TQoElementZXHGFXScreenEngine, kQoElementZXHGFXHAM256x192Format>;
using TQoElementZXHGFXHAM512x192Engine =
    TQoRowEngine<TQoElementZXHGFXScreenEngine, kQoElementZXHGFXHAM512x192Format>;

void RegisterElementZXEngines(TQoEngineRegistry& registry);
