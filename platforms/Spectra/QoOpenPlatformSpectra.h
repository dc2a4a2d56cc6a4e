#pragma once
// The engines of the Spectra module: a dump with its mode trailer, and one engine per
// mode for dumps without one (a dump of a given size is offered by the four modes of its
// attribute layout).

#include <memory>

#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"
#include "platforms/Spectra/QoPlatformSpectra.h"

// Draws a Spectra screen in its mode.
class TQoBaseSpectraSourceEngine : public TQoSourceEngine {
 public:
  static constexpr TQoExtensions Extensions = ".bin";
  TQoBaseSpectraSourceEngine(TQoLoadSource& source, const char* className);
  std::unique_ptr<TQoBitmap> Decode() override;

  TQoSpectraMode Mode;

 protected:
  // Sets the picture's depth and description from Mode.
  void DescribeMode();
};

// A dump ending in the trailer that names its mode.
class TQoSpectraSourceEngine : public TQoBaseSpectraSourceEngine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoSpectraSourceEngine, "Spectra screen with a mode trailer",
                                  TQoBaseSpectraSourceEngine::Extensions, tbSignature);
};

// A dump without trailer, taken to be of the row's mode.
struct TQoSpectraFormat {
  const char* ClassName;
  uint8_t SpectraMode;
  const char* FormatName;
};

class TQoSpectraSourceBinEngine : public TQoBaseSpectraSourceEngine {
  QO_ROW_FAMILY_DECODED_BY_BASE(TQoSpectraSourceBinEngine, TQoSpectraFormat);
  // Told by the length the mode of its row makes.
  static constexpr TQoToldBy ToldBy = tbSize;
};

// Named cell width x attribute height x colours x attribute bytes.
// clang-format off
QO_ROW_ENGINE(TQoSpectraSource8x1x64x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 15, "Spectra 8x1 cells, 64 colours, two screens");
QO_ROW_ENGINE(TQoSpectraSource8x1x64x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 7, "Spectra 8x1 cells, 64 colours, one screen");
QO_ROW_ENGINE(TQoSpectraSource8x1x16x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 11, "Spectra 8x1 cells, 16 colours, two screens");
QO_ROW_ENGINE(TQoSpectraSource8x1x16x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 3, "Spectra 8x1 cells, 16 colours, one screen");
QO_ROW_ENGINE(TQoSpectraSource8x2x64x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 14, "Spectra 8x2 cells, 64 colours, two screens");
QO_ROW_ENGINE(TQoSpectraSource8x2x64x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 6, "Spectra 8x2 cells, 64 colours, one screen");
QO_ROW_ENGINE(TQoSpectraSource8x2x16x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 10, "Spectra 8x2 cells, 16 colours, two screens");
QO_ROW_ENGINE(TQoSpectraSource8x2x16x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 2, "Spectra 8x2 cells, 16 colours, one screen");
QO_ROW_ENGINE(TQoSpectraSource8x4x64x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 13, "Spectra 8x4 cells, 64 colours, two screens");
QO_ROW_ENGINE(TQoSpectraSource8x4x64x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 5, "Spectra 8x4 cells, 64 colours, one screen");
QO_ROW_ENGINE(TQoSpectraSource8x4x16x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 9, "Spectra 8x4 cells, 16 colours, two screens");
QO_ROW_ENGINE(TQoSpectraSource8x4x16x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 1, "Spectra 8x4 cells, 16 colours, one screen");
QO_ROW_ENGINE(TQoSpectraSource8x8x64x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 12, "Spectra 8x8 cells, 64 colours, two screens");
QO_ROW_ENGINE(TQoSpectraSource8x8x64x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 4, "Spectra 8x8 cells, 64 colours, one screen");
QO_ROW_ENGINE(TQoSpectraSource8x8x16x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 8, "Spectra 8x8 cells, 16 colours, two screens");
QO_ROW_ENGINE(TQoSpectraSource8x8x16x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 0, "Spectra 8x8 cells, 16 colours, one screen");
QO_ROW_ENGINE(TQoSpectraSource4x1x64x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 143, "Spectra 4x1 cells, 64 colours, two screens");
QO_ROW_ENGINE(TQoSpectraSource4x1x64x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 135, "Spectra 4x1 cells, 64 colours, one screen");
QO_ROW_ENGINE(TQoSpectraSource4x1x16x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 139, "Spectra 4x1 cells, 16 colours, two screens");
QO_ROW_ENGINE(TQoSpectraSource4x1x16x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 131, "Spectra 4x1 cells, 16 colours, one screen");
QO_ROW_ENGINE(TQoSpectraSource4x2x64x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 142, "Spectra 4x2 cells, 64 colours, two screens");
QO_ROW_ENGINE(TQoSpectraSource4x2x64x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 134, "Spectra 4x2 cells, 64 colours, one screen");
QO_ROW_ENGINE(TQoSpectraSource4x2x16x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 138, "Spectra 4x2 cells, 16 colours, two screens");
QO_ROW_ENGINE(TQoSpectraSource4x2x16x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 130, "Spectra 4x2 cells, 16 colours, one screen");
QO_ROW_ENGINE(TQoSpectraSource4x4x64x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 141, "Spectra 4x4 cells, 64 colours, two screens");
QO_ROW_ENGINE(TQoSpectraSource4x4x64x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 133, "Spectra 4x4 cells, 64 colours, one screen");
QO_ROW_ENGINE(TQoSpectraSource4x4x16x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 137, "Spectra 4x4 cells, 16 colours, two screens");
QO_ROW_ENGINE(TQoSpectraSource4x4x16x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 129, "Spectra 4x4 cells, 16 colours, one screen");
QO_ROW_ENGINE(TQoSpectraSource4x8x64x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 140, "Spectra 4x8 cells, 64 colours, two screens");
QO_ROW_ENGINE(TQoSpectraSource4x8x64x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 132, "Spectra 4x8 cells, 64 colours, one screen");
QO_ROW_ENGINE(TQoSpectraSource4x8x16x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 136, "Spectra 4x8 cells, 16 colours, two screens");
QO_ROW_ENGINE(TQoSpectraSource4x8x16x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, 128, "Spectra 4x8 cells, 16 colours, one screen");
// clang-format on

void RegisterSpectraEngines(TQoEngineRegistry& registry);
