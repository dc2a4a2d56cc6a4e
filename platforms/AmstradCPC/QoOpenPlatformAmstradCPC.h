#pragma once
// The engines of the Amstrad CPC module: screens of the three modes as the disc system
// saved them, overscan screens, FutureOS screens, Mode 5 pictures with colour changes per
// line, and the interlaced Perfect Pix pictures that mix an even and an odd screen.

#include <array>
#include <memory>
#include <vector>

#include "color/QoAspect.h"
#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"
#include "platforms/AmstradCPC/QoPlatformAmstradCPC.h"

class TQoBaseAmstradCPCSourceEngine : public TQoSourceEngine {
 public:
  TQoBaseAmstradCPCSourceEngine(TQoLoadSource& source, const char* className);

 protected:
  // The four measured palettes, ptCPCGateArray selected.
  void OfferCPCPaletteTypes();
};

// Where the inks of a screen come from.
enum class TQoCPCInkSource : uint8_t {
  PalFile,    // hardware numbers of a ".pal" companion
  Firmware,   // firmware numbers stored in the screen
  Hardware,   // hardware numbers stored in the screen
  PlusWords,  // CPC Plus colour words (file or ".kit" companion); exact colours
};

// A screen of one mode, standard or overscan.
struct TQoCPCScreenFormat : TQoRowFacts {
  int Mode;  // 0 .. 2
  bool Overscan;
};

// A standard (16 KiB) or overscan (32 KiB) screen of one mode; an overscan screen whose
// lines alternate between two modes (EGX) belongs to the engine of the coarser one. A
// standard screen is also taken as the bare 16 KiB of video memory, and saved short of
// its end (the rest of the screen in ink 0).
class TQoAmstradCPCScreenEngine : public TQoBaseAmstradCPCSourceEngine {
  QO_ROW_FAMILY(TQoAmstradCPCScreenEngine, TQoCPCScreenFormat);
  // Told by the disc header of a screen of the exact length, or the bare screen's size.
  static constexpr TQoToldBy ToldBy = tbBoth;

  int Mode = 0;
  bool Overscan = false;
  // The modes of even and odd lines: both Mode, except on an EGX overscan screen.
  std::array<int, 2> LineModes{};
  TQoCPCInkSource InkSource = TQoCPCInkSource::Firmware;
  std::array<uint8_t, 16> InkNumbers{};  // firmware or hardware numbers, by InkSource
  std::array<uint16_t, 16> PlusWords{};

 private:
  static uint8_t DetectScreen(TQoLoadSource& source, const TQoCPCScreenFormat& format);
  static uint8_t DetectOverscan(TQoLoadSource& source, const TQoCPCScreenFormat& format);
  void BuildPalette();

  TQoByteView screen_;           // the screen data: after the disc header, or the overscan body
  std::vector<uint8_t> filled_;  // a screen saved short, the rest in ink 0
  std::size_t lineBytes_ = 80;
};

// clang-format off
// Converters write the bare screen as ".scn" too.
QO_ROW_ENGINE(TQoAmstradCPCMode0SourceEngine, TQoAmstradCPCScreenEngine, TQoCPCScreenFormat, "Amstrad CPC screen (mode 0)", ".scr .scn", 0, false);
QO_ROW_ENGINE(TQoAmstradCPCMode0ExSourceEngine, TQoAmstradCPCScreenEngine, TQoCPCScreenFormat, "Amstrad CPC overscan screen (mode 0)", ".scr", 0, true);
QO_ROW_ENGINE(TQoAmstradCPCMode1SourceEngine, TQoAmstradCPCScreenEngine, TQoCPCScreenFormat, "Amstrad CPC screen (mode 1)", ".scr .scn", 1, false);
QO_ROW_ENGINE(TQoAmstradCPCMode1ExSourceEngine, TQoAmstradCPCScreenEngine, TQoCPCScreenFormat, "Amstrad CPC overscan screen (mode 1)", ".scr", 1, true);
QO_ROW_ENGINE(TQoAmstradCPCMode2SourceEngine, TQoAmstradCPCScreenEngine, TQoCPCScreenFormat, "Amstrad CPC screen (mode 2)", ".scr .scn", 2, false);
QO_ROW_ENGINE(TQoAmstradCPCMode2ExSourceEngine, TQoAmstradCPCScreenEngine, TQoCPCScreenFormat, "Amstrad CPC overscan screen (mode 2)", ".scr", 2, true);
// clang-format on

// FutureOS: a 512 x 256 monochrome screen, with or without a disc header.
class TQoAmstradCPCMode2HGBSourceEngine : public TQoBaseAmstradCPCSourceEngine {
  // Told by its length, and the disc header where it has one.
  QO_ENGINE_CLASS(TQoAmstradCPCMode2HGBSourceEngine, "FutureOS screen", ".hgb", tbSize);

 private:
  TQoByteView screen_;
};

// Mode 5: a mode 1 bitmap (".gfx") whose pens change colour per line and, for pen 0,
// per 48-pixel segment (".cm5").
class TQoAmstradCPCMode5SourceEngine : public TQoBaseAmstradCPCSourceEngine {
  // Only under its own name, with its companion of the right length.
  QO_ENGINE_CLASS(TQoAmstradCPCMode5SourceEngine, "Amstrad CPC Mode 5 picture", ".cm5", tbSize);
  static constexpr int32_t kColorFileSize = 2049;
  static constexpr int32_t kGfxFileSize = 18432;

 private:
  TQoByteView gfx_;
};

// A Perfect Pix mode: the number its description stores, 3 (R), 4 (B0) or 5 (B1), and
// how the picture is shown.
struct TQoPerfectPixFormat : TQoRowFacts {
  uint8_t ModeNumber;
  const char* ModeLetters;  // "R", "B0", "B1"
  uint8_t AspectIndex;
  uint64_t AspectMask;
};

// Perfect Pix: a ".pph" description with the inks, an even (".eve") and an odd (".odd")
// screen shown alternately. B1 has four inks, R and B0 sixteen.
class TQoAmstradCPCPerfectPixEngine : public TQoBaseAmstradCPCSourceEngine {
  QO_ROW_FAMILY(TQoAmstradCPCPerfectPixEngine, TQoPerfectPixFormat);
  // Told by the disc headers of the description and its two screens, of their exact
  // lengths.
  static constexpr TQoExtensions Extensions = ".pph";
  static constexpr TQoToldBy ToldBy = tbBoth;

  int32_t StoredWidth = 0;
  int32_t StoredHeight = 0;
  int Inks = 16;
  std::array<uint8_t, 16> InkNumbers{};  // firmware numbers
  TQoByteView Even;                      // rows of StoredWidth / 4 bytes
  TQoByteView Odd;

 private:
  // SourcePalette := the inks, Palette := all their pairs mixed.
  void BuildPalettes();
  // R: mode 0 pixels doubled, the two screens a column apart.
  std::unique_ptr<TQoBitmap> DecodeShifted();
  // B0 and B1: pairs of screen bytes as pixels of the given CPC mode.
  std::unique_ptr<TQoBitmap> DecodeMixed(int mode);

  const TQoPerfectPixFormat& format_;
};

QO_ROW_ENGINE(TQoAmstradCPCModeRSourceEngine, TQoAmstradCPCPerfectPixEngine, TQoPerfectPixFormat,
              "Perfect Pix picture (mode R)", {}, 3, "R", kQoAspect5to6,
              QoAspectBit(kQoAspect5to6));
QO_ROW_ENGINE(TQoAmstradCPCModeB0SourceEngine, TQoAmstradCPCPerfectPixEngine, TQoPerfectPixFormat,
              "Perfect Pix picture (mode B0)", {}, 4, "B0", kQoAspect5to3,
              QoAspectBit(kQoAspect5to3) | QoAspectBit(kQoAspect2to1));
QO_ROW_ENGINE(TQoAmstradCPCModeB1SourceEngine, TQoAmstradCPCPerfectPixEngine, TQoPerfectPixFormat,
              "Perfect Pix picture (mode B1)", {}, 5, "B1", kQoAspect5to6,
              QoAspectBit(kQoAspect5to6));

void RegisterAmstradCPCEngines(TQoEngineRegistry& registry);
