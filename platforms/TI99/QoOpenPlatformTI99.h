#pragma once
// The engines of the TI-99/4A and Geneve 9640 module: bitmap and multicolour screens of
// the TMS9918A kept in TI files (with the colour table and an F18A palette beside them),
// the Geneve's run-length G6 and G7 pictures, and the pictures of its fractal program.

#include <memory>
#include <vector>

#include "engine/QoLoadSource.h"
#include "platforms/TI99/QoPlatformTI99.h"

// What the TMS9918A pictures share: the platform and the chip's three colour tables.
class TQoTIEngine : public TQoSourceEngine {
 public:
  TQoTIEngine(TQoLoadSource& source, const char* className);

 protected:
  void OfferTMS9918APalettes();
};

// Graphics II screens: ".tiap" patterns, an optional ".tiac" colour table and, with it,
// an optional ".tiam" F18A palette of 16 colours or of 16 colours for every line.
class TQoTi9918AEngine : public TQoTIEngine {
  // Only under its own name, a TIFILES file of the exact length; colours and palette in .tiac and
  // .tiam beside it.
  QO_ENGINE_CLASS(TQoTi9918AEngine, "TI-99/4A bitmap picture", ".tiap", tbBoth);

  TQoByteView Patterns;
  TQoByteView Colors;       // empty without ".tiac"
  TQoByteView F18APalette;  // 16 words, or 192 lines of 16 words; empty without ".tiam"
  bool LinePalettes = false;
};

// Multicolour screens: 64 x 48 blocks, and a second screen in ".tiac" shown alternately.
class TQoTi9918A6448Engine : public TQoTIEngine {
  // Only under its own name, a TIFILES file of the exact length.
  QO_ENGINE_CLASS(TQoTi9918A6448Engine, "TI-99/4A multicolour picture", ".tiap", tbBoth);

  TQoByteView Screens[2];  // the second empty for a single screen
};

// Geneve G6 (512 wide, 16 colours) and G7 (256 wide, SCREEN 8 colours) run pictures.
class TQoTiG67Engine : public TQoSourceEngine {
  // Told by its TIFILES header and its runs whatever its name; TI disk files copied to other
  // systems are often named .tfi.
  QO_ENGINE_CLASS(TQoTiG67Engine, "Geneve G6/G7 picture", ".tfi", tbSignature);

  TQoGeneveLayout Layout;

 private:
  TQoByteView data_;
};

// The fractal program's 512 x 212 pictures with their palette and title.
class TQoTiG6FractalEngine : public TQoSourceEngine {
  // Told by its TIFILES header and its runs whatever its name; TI disk files copied to other
  // systems are often named .tfi.
  QO_ENGINE_CLASS(TQoTiG6FractalEngine, "FRACTALS! picture", ".tfi", tbSignature);

 private:
  TQoFractalPicture picture_;  // the compacted sectors, owned here
};

void RegisterTI99Engines(TQoEngineRegistry& registry);
