#pragma once
// The engines of the SAM Coupé module: screen files of modes 1 to 4 (screen memory and
// CLUT), their ".ssx" cousins without the palette block (in modes 3 and 4 also split
// into the screen and a ".pal" file of the CLUT, or the bare screen memory alone, told by
// its size and shown in the power-on CLUT), the files that recolour the picture
// line by line through a table of line interrupts, interlaced mode 4 pairs and raw
// pictures of one SAM colour per pixel.

#include <array>
#include <cstddef>
#include <memory>

#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"
#include "platforms/SAMCoupe/QoPlatformSAMCoupe.h"

// How a file keeps its CLUT: behind a 40-byte palette block and 0xFF, as 16 (mode 3: 4)
// bare bytes, or behind a palette block followed by a table of line interrupts.
enum TQoSAMCoupeFileKind : uint8_t { kQoSAMPlainFile, kQoSAMSsxFile, kQoSAMLineChangeFile };

struct TQoSAMCoupeFormat : TQoRowFacts {
  TQoSAMCoupeFileKind Kind;
  int Mode;                  // 1 .. 4
  std::size_t AttributesAt;  // modes 1 and 2: where the attributes start
  std::size_t ClutAt;        // where the screen data ends and the CLUT starts
};

// What every SAM engine shares: the platform name and palettes of SAM colours.
class TQoSAMCoupeEngine : public TQoSourceEngine {
 public:
  TQoSAMCoupeEngine(TQoLoadSource& source, const char* className);

 protected:
  // Appends SAM colours to Palette, always or only when not there yet.
  void AddColor(uint8_t color, bool unique);
  void AddClut(TQoByteView clut, std::size_t n, bool unique);

  // The CLUT index of every pixel of line y of a screen in the layout of format.
  static void ClutIndicesOfLine(TQoByteView screen, const TQoSAMCoupeFormat& format, int y,
                                uint32_t* indices);
};

// A screen of one mode with its CLUT, in any of the three file kinds.
class TQoSAMCoupeScreenEngine : public TQoSAMCoupeEngine {
  QO_ROW_FAMILY(TQoSAMCoupeScreenEngine, TQoSAMCoupeFormat);
  // Told by its length and the palette block at its end.
  static constexpr TQoToldBy ToldBy = tbSize;

  TQoByteView Screen;  // the screen data
  TQoByteView Clut;    // 16 CLUT bytes (4 in mode 3 ".ssx" files), the ".pal" file's,
                       // or the power-on CLUT's
  TQoSAMCoupeLineTable LineChanges;

 private:
  const TQoSAMCoupeFormat& format_;
  std::unique_ptr<TQoBitmap> DecodeLineChanges();
};

// clang-format off
QO_ROW_ENGINE(TQoSAMCoupeMode1SS1Engine, TQoSAMCoupeScreenEngine, TQoSAMCoupeFormat, "SAM Coupé screen (mode 1)", ".ss1", kQoSAMPlainFile, 1, 6144, 6912);
QO_ROW_ENGINE(TQoSAMCoupeMode1SSXEngine, TQoSAMCoupeScreenEngine, TQoSAMCoupeFormat, "SAM Coupé screen with a bare palette (mode 1)", ".ssx", kQoSAMSsxFile, 1, 6144, 6912);
QO_ROW_ENGINE(TQoSAMCoupeMode1SS1PCHGEngine, TQoSAMCoupeScreenEngine, TQoSAMCoupeFormat, "SAM Coupé screen with line palettes (mode 1)", ".ss1", kQoSAMLineChangeFile, 1, 6144, 6912);
QO_ROW_ENGINE(TQoSAMCoupeMode2SS2Engine, TQoSAMCoupeScreenEngine, TQoSAMCoupeFormat, "SAM Coupé screen (mode 2)", ".ss2", kQoSAMPlainFile, 2, 8192, 14336);
QO_ROW_ENGINE(TQoSAMCoupeMode2SSXEngine, TQoSAMCoupeScreenEngine, TQoSAMCoupeFormat, "SAM Coupé screen with a bare palette (mode 2)", ".ssx", kQoSAMSsxFile, 2, 6144, 12288);
QO_ROW_ENGINE(TQoSAMCoupeMode2SS2PCHGEngine, TQoSAMCoupeScreenEngine, TQoSAMCoupeFormat, "SAM Coupé screen with line palettes (mode 2)", ".ss2", kQoSAMLineChangeFile, 2, 8192, 14336);
QO_ROW_ENGINE(TQoSAMCoupeMode3SS3Engine, TQoSAMCoupeScreenEngine, TQoSAMCoupeFormat, "SAM Coupé screen (mode 3)", ".ss3", kQoSAMPlainFile, 3, 0, 24576);
QO_ROW_ENGINE(TQoSAMCoupeMode3SSXEngine, TQoSAMCoupeScreenEngine, TQoSAMCoupeFormat, "SAM Coupé screen with a bare palette (mode 3)", ".ssx", kQoSAMSsxFile, 3, 0, 24576);
QO_ROW_ENGINE(TQoSAMCoupeMode3SS3PCHGEngine, TQoSAMCoupeScreenEngine, TQoSAMCoupeFormat, "SAM Coupé screen with line palettes (mode 3)", ".ss3", kQoSAMLineChangeFile, 3, 0, 24576);
QO_ROW_ENGINE(TQoSAMCoupeMode4SS4Engine, TQoSAMCoupeScreenEngine, TQoSAMCoupeFormat, "SAM Coupé screen (mode 4)", ".ss4 .scs4", kQoSAMPlainFile, 4, 0, 24576);
QO_ROW_ENGINE(TQoSAMCoupeMode4SSXEngine, TQoSAMCoupeScreenEngine, TQoSAMCoupeFormat, "SAM Coupé screen with a bare palette (mode 4)", ".ssx", kQoSAMSsxFile, 4, 0, 24576);
QO_ROW_ENGINE(TQoSAMCoupeModeSS4PCHGEngine, TQoSAMCoupeScreenEngine, TQoSAMCoupeFormat, "SAM Coupé screen with line palettes (mode 4)", ".ss4", kQoSAMLineChangeFile, 4, 0, 24576);
// clang-format on

// Two mode 4 screen files one after the other: the first gives the even lines, the
// second the odd ones.
class TQoSAMCoupeMode4InterlacedEngine : public TQoSAMCoupeEngine {
  QO_ENGINE_CLASS(TQoSAMCoupeMode4InterlacedEngine, "SAM Coupé interlaced screen (mode 4)",
                  ".lce .sl4", tbSize);

  TQoByteView Screens[2];
  TQoByteView Cluts[2];
};

// 512 x 192 bytes, each a SAM colour.
class TQoSAMCoupeModeRAWEngine : public TQoSAMCoupeEngine {
  QO_ENGINE_CLASS(TQoSAMCoupeModeRAWEngine, "SAM Coupé RAW screen", ".ssx", tbSize);
};

void RegisterSAMCoupeEngines(TQoEngineRegistry& registry);
