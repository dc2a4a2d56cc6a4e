#pragma once
// The engines of the BK-0010/0011 module: screen dumps in colour and in black and white,
// alone or in pairs shown alternately, with the BK-0011 palette numbers after them, one
// for the screen or one for each line; and screens saved as binary files.

#include <cstddef>

#include "engine/QoFormatRow.h"
#include "platforms/BK0010/QoPlatformBK0010.h"

// How the screens of a file are drawn.
enum TQoBK0010Layout : uint8_t {
  kQoBKColor,         // one colour screen, one palette number (or palette 0)
  kQoBKLinePalettes,  // one colour screen, a palette number for every line
  kQoBKColorPair,     // two colour screens, a palette number for each
  kQoBKMono,          // one black-and-white screen
  kQoBKMonoPair,      // two black-and-white screens
};

struct TQoBK0010Format : TQoRowFacts {
  TQoBK0010Layout Layout;
  std::size_t Size;          // the exact file size
  bool LoadHeader;           // the screen follows a load address and length
  std::size_t PaletteCount;  // palette numbers after the screens; none means palette 0
  constexpr TQoToldBy ToldBy() const { return LoadHeader ? tbBoth : tbSize; }
};

class TQoBaseBK0010SourceEngine : public TQoSourceEngine {
  QO_ROW_FAMILY(TQoBaseBK0010SourceEngine, TQoBK0010Format);

  TQoByteView Screens[2];
  TQoBK0010PaletteNumbers Numbers;

 private:
  const TQoBK0010Format& format_;
  std::unique_ptr<TQoBitmap> DecodeLinePalettes();
  std::unique_ptr<TQoBitmap> DecodeColorPair();
  std::unique_ptr<TQoBitmap> DecodeMonoPair();
};

// clang-format off
QO_ROW_ENGINE(TQoBK0010BKSSourceEngine, TQoBaseBK0010SourceEngine, TQoBK0010Format, "BKS screen", ".bks", kQoBKColor, 16385, false, 1);
QO_ROW_ENGINE(TQoBK0010BKSPCHGSourceEngine, TQoBaseBK0010SourceEngine, TQoBK0010Format, "BKS screen with line palettes", ".bks", kQoBKLinePalettes, 16640, false, 256);
QO_ROW_ENGINE(TQoBK0010BKSExSourceEngine, TQoBaseBK0010SourceEngine, TQoBK0010Format, "BKS two-screen picture", ".bks", kQoBKColorPair, 32770, false, 2);
QO_ROW_ENGINE(TQoBK0010BKSBWSourceEngine, TQoBaseBK0010SourceEngine, TQoBK0010Format, "BKS screen (black and white)", ".bks", kQoBKMono, 16384, false, 0);
QO_ROW_ENGINE(TQoBK0010BKSBWExSourceEngine, TQoBaseBK0010SourceEngine, TQoBK0010Format, "BKS two-screen picture (black and white)", ".bks", kQoBKMonoPair, 32768, false, 0);
QO_ROW_ENGINE(TQoBK0010PICSourceEngine, TQoBaseBK0010SourceEngine, TQoBK0010Format, "BK-0011 screen dump", ".pic", kQoBKColor, 16384, false, 0);
QO_ROW_ENGINE(TQoBK0010BINSourceEngine, TQoBaseBK0010SourceEngine, TQoBK0010Format, "BK-0011 screen with load header", ".bin", kQoBKColor, 16388, true, 0);
QO_ROW_ENGINE(TQoBK0010BINBWSourceEngine, TQoBaseBK0010SourceEngine, TQoBK0010Format, "BK-0011 screen with load header (black and white)", ".bin", kQoBKMono, 16388, true, 0);
// clang-format on

void RegisterBK0010Engines(TQoEngineRegistry& registry);
