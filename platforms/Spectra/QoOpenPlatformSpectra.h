/*
 * Declares the Spectra engines: a base class that draws a screen from its TQoSpectraMode, an
 * engine for dumps whose trailer names the mode, and a family of row engines, one per mode, for
 * bare dumps. The trailer engine is told by its signature, and the row engines by size, which each
 * row's mode fixes through DumpSize. Every derived class only sets Mode and leaves describing and
 * decoding to the base class. RegisterSpectraEngines lists the trailer engine and all 32 rows.
 */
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
  // Shared by both engine kinds; the trailer engine names it through this member in its class
  // macro.
  static constexpr TQoExtensions Extensions = ".bin";
  // Sets the platform name, the default extension and the 256 x 192 size; depth and description
  // wait until Mode is known.
  TQoBaseSpectraSourceEngine(TQoLoadSource& source, const char* className);
  // Reads Mode, so a derived constructor must set it before decoding.
  std::unique_ptr<TQoBitmap> Decode() override;

  // Filled by the derived constructors, either from the trailer or from the row's SpectraMode
  // byte; DescribeMode and Decode read it.
  TQoSpectraMode Mode;

 protected:
  // Sets the picture's depth and description from Mode.
  void DescribeMode();
};

// A dump ending in the trailer that names its mode.
class TQoSpectraSourceEngine : public TQoBaseSpectraSourceEngine {
  // Decoded by the base class. Its constructor returns early on an empty source, leaving Mode as
  // constructed, so that the class can be described without a picture.
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoSpectraSourceEngine, "Spectra screen with a mode trailer",
                                  TQoBaseSpectraSourceEngine::Extensions, tbSignature);
};

// A dump without trailer, taken to be of the row's mode.
struct TQoSpectraFormat : TQoRowFacts {
  // Copied into Mode.Byte by the constructor, and made into a TQoSpectraMode by Detect to get the
  // expected dump size.
  uint8_t SpectraMode;
};

// One class serves every row; its constructor and Detect take the row's TQoSpectraFormat.
class TQoSpectraSourceBinEngine : public TQoBaseSpectraSourceEngine {
  QO_ROW_FAMILY_DECODED_BY_BASE(TQoSpectraSourceBinEngine, TQoSpectraFormat);
  // Told by the length the mode of its row makes.
  static constexpr TQoToldBy ToldBy = tbSize;
};

// Named cell width x attribute height x colours x attribute bytes.
// clang-format off
QO_ROW_ENGINE(TQoSpectraSource8x1x64x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 8x1 cells, 64 colours, two screens", {}, 15);
// Each row is its own engine class built on TQoSpectraSourceBinEngine, and differs from the others
// only in name, description and final number. Across the table, a row named two screens has 8 more
// than its one-screen pair, and a row named 64 colours has 4 more than its 16-colour pair.
QO_ROW_ENGINE(TQoSpectraSource8x1x64x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 8x1 cells, 64 colours, one screen", {}, 7);
QO_ROW_ENGINE(TQoSpectraSource8x1x16x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 8x1 cells, 16 colours, two screens", {}, 11);
QO_ROW_ENGINE(TQoSpectraSource8x1x16x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 8x1 cells, 16 colours, one screen", {}, 3);
QO_ROW_ENGINE(TQoSpectraSource8x2x64x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 8x2 cells, 64 colours, two screens", {}, 14);
QO_ROW_ENGINE(TQoSpectraSource8x2x64x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 8x2 cells, 64 colours, one screen", {}, 6);
QO_ROW_ENGINE(TQoSpectraSource8x2x16x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 8x2 cells, 16 colours, two screens", {}, 10);
QO_ROW_ENGINE(TQoSpectraSource8x2x16x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 8x2 cells, 16 colours, one screen", {}, 2);
QO_ROW_ENGINE(TQoSpectraSource8x4x64x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 8x4 cells, 64 colours, two screens", {}, 13);
QO_ROW_ENGINE(TQoSpectraSource8x4x64x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 8x4 cells, 64 colours, one screen", {}, 5);
QO_ROW_ENGINE(TQoSpectraSource8x4x16x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 8x4 cells, 16 colours, two screens", {}, 9);
QO_ROW_ENGINE(TQoSpectraSource8x4x16x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 8x4 cells, 16 colours, one screen", {}, 1);
QO_ROW_ENGINE(TQoSpectraSource8x8x64x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 8x8 cells, 64 colours, two screens", {}, 12);
QO_ROW_ENGINE(TQoSpectraSource8x8x64x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 8x8 cells, 64 colours, one screen", {}, 4);
QO_ROW_ENGINE(TQoSpectraSource8x8x16x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 8x8 cells, 16 colours, two screens", {}, 8);
QO_ROW_ENGINE(TQoSpectraSource8x8x16x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 8x8 cells, 16 colours, one screen", {}, 0);
// Each row named for 4-pixel cells carries the number of its 8-pixel counterpart plus 128; for
// example, 143 here against 15 for 8x1, 64 colours, two screens.
QO_ROW_ENGINE(TQoSpectraSource4x1x64x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 4x1 cells, 64 colours, two screens", {}, 143);
QO_ROW_ENGINE(TQoSpectraSource4x1x64x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 4x1 cells, 64 colours, one screen", {}, 135);
QO_ROW_ENGINE(TQoSpectraSource4x1x16x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 4x1 cells, 16 colours, two screens", {}, 139);
QO_ROW_ENGINE(TQoSpectraSource4x1x16x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 4x1 cells, 16 colours, one screen", {}, 131);
QO_ROW_ENGINE(TQoSpectraSource4x2x64x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 4x2 cells, 64 colours, two screens", {}, 142);
QO_ROW_ENGINE(TQoSpectraSource4x2x64x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 4x2 cells, 64 colours, one screen", {}, 134);
QO_ROW_ENGINE(TQoSpectraSource4x2x16x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 4x2 cells, 16 colours, two screens", {}, 138);
QO_ROW_ENGINE(TQoSpectraSource4x2x16x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 4x2 cells, 16 colours, one screen", {}, 130);
QO_ROW_ENGINE(TQoSpectraSource4x4x64x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 4x4 cells, 64 colours, two screens", {}, 141);
QO_ROW_ENGINE(TQoSpectraSource4x4x64x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 4x4 cells, 64 colours, one screen", {}, 133);
QO_ROW_ENGINE(TQoSpectraSource4x4x16x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 4x4 cells, 16 colours, two screens", {}, 137);
QO_ROW_ENGINE(TQoSpectraSource4x4x16x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 4x4 cells, 16 colours, one screen", {}, 129);
QO_ROW_ENGINE(TQoSpectraSource4x8x64x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 4x8 cells, 64 colours, two screens", {}, 140);
QO_ROW_ENGINE(TQoSpectraSource4x8x64x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 4x8 cells, 64 colours, one screen", {}, 132);
QO_ROW_ENGINE(TQoSpectraSource4x8x16x2Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 4x8 cells, 16 colours, two screens", {}, 136);
QO_ROW_ENGINE(TQoSpectraSource4x8x16x1Engine, TQoSpectraSourceBinEngine, TQoSpectraFormat, "Spectra 4x8 cells, 16 colours, one screen", {}, 128);
// clang-format on

void RegisterSpectraEngines(TQoEngineRegistry& registry);
