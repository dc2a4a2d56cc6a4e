#pragma once
// The engines of the MSX module: BSAVE'd video RAM of SCREEN 2 to 12 (with interlaced
// page pairs and sprites), the COPY files, the run-length packed files, STP, the packed
// SCREEN 5 and desktop-publishing pages, and the V9990's pictures.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"
#include "platforms/MSX/QoPlatformMSX.h"

// What every MSX engine may find beside its picture: a companion palette file (".pl5"
// and the like, one or eight palettes of 32 bytes) and a ".pal" file of 16 colours.
class TQoBaseMSXEngine : public TQoSourceEngine {
 public:
  TQoBaseMSXEngine(TQoLoadSource& source, const char* className);

  TQoByteView CompanionPalette;  // the whole companion palette file
  TQoByteView PalEntries;        // the 16 entries of a ".pal" file

 protected:
  // Offers ptMSX9938 and ptMSX9958 and calls the platform "MSX2".
  void SetMSX2();
  // The YJK screens: the V9958's levels only, platform "MSX2+".
  void SetMSX2Plus();
  // Loads the companion palette with that extension when it is usable; with eight
  // palettes, the distinct valid ones become variants. records: 16, or 4 for SCREEN 6.
  bool FindCompanionPalette(const std::string& extension, int records);
  bool FindPalFile(const std::string& name);
  // The palette from the companion, the ".pal" file, the video RAM, or the defaults.
  void SelectMSXPalette(TQoByteView vram, std::size_t paletteAddress, bool msx2, int count);

 private:
  int companionRecords_ = 16;
};

// The screen-mode numbers the video RAM dumps use, and what the modes share.
struct TQoMSXScreenFormat : TQoRowFacts {
  int Screen;  // 2 .. 8, 10 (YJK with palette colours, also SCREEN 11) or 12 (YJK)
  int32_t Width;
  int32_t Height;  // SCREEN 12: at most this, as far as the VRAM reaches
  int Depth;
  std::array<int32_t, 4> ExactSizes;  // 0 ends it
  std::size_t MinimumVram;
  std::size_t PaletteAddress;
  std::size_t SpriteAttributes;
  std::size_t SpritePatterns;
  std::size_t SpritesAboveVram;    // sprites are drawn when the VRAM is larger than this
  const char* CompanionExtension;  // companion palette of ".srN" files, or nullptr
  // Names under which a whole screen behind an all-zero header is taken too: a paint
  // program's raw export writes seven zero bytes where BSAVE writes its header.
  TQoExtensions ZeroHeaderExtensions;
  // Sizes of the bare bitmap without any header, as programs keep it to copy it to the
  // video RAM themselves: 192 or 212 lines, or a whole page; 0 ends the list.
  std::array<int32_t, 3> BareSizes{};

  // Told by the BSAVE header, and by the size alone where a headerless export is taken.
  constexpr TQoToldBy ToldBy() const {
    return ZeroHeaderExtensions.Empty() && BareSizes[0] == 0 ? tbSignature : tbBoth;
  }
};

// Video RAM dumps: one engine for every row of the screen table.
class TQoSCEngine : public TQoBaseMSXEngine {
  QO_ROW_FAMILY(TQoSCEngine, TQoMSXScreenFormat);
  // Told by the BSAVE header of the video RAM dump.
  static constexpr TQoToldBy ToldBy = tbSignature;

  TQoByteView Vram;        // VRAM from address 0
  TQoByteView SecondPage;  // the VRAM of the interlaced partner, or empty
  bool ShowSprites = false;
  bool IsMSX2 = false;
  bool Bare = false;  // the bitmap without a header

  // Draws the sprites of vram over a picture of the given screen mode; the YJK screens
  // take the sprite colours from palette.
  static void DrawMSXSprites(TQoBitmap& bmp, TQoByteView vram, int screen, std::size_t attributes,
                             std::size_t patterns, const TQoPalette* palette = nullptr);

 private:
  const TQoMSXScreenFormat& format_;
  std::vector<uint8_t> filled_;  // a pattern screen saved short, the rest zero
  void FindSecondPage();
  std::unique_ptr<TQoBitmap> DecodeYJK();
  // One line of page values: indices, or at SCREEN 8 the bytes themselves.
  void DecodeLine(TQoByteView vram, int line, uint32_t* values) const;
};

// clang-format off
QO_ROW_ENGINE(TQoSC2Engine, TQoSCEngine, TQoMSXScreenFormat, "MSX SCREEN 2 dump", ".sc2 .s02 .sr2 .grp", 2, 256, 192, 4, {14343, 16391, 0, 0}, 0x3800, 0x1B80, 0x1B00, 0x3800, 16383, nullptr, "");
QO_ROW_ENGINE(TQoSC3Engine, TQoSCEngine, TQoMSXScreenFormat, "MSX SCREEN 3 dump", ".sc3 .s03 .sr3", 3, 64, 48, 4, {1543, 16391, 0, 0}, 1536, 0x2020, 0, 0, SIZE_MAX, nullptr, "");
QO_ROW_ENGINE(TQoSC4Engine, TQoSCEngine, TQoMSXScreenFormat, "MSX SCREEN 4 dump", ".sc4 .sr4", 4, 256, 192, 4, {14343, 16391, 0, 0}, 0x3800, 0x1B80, 0x1E00, 0x3800, 16383, nullptr, "");
QO_ROW_ENGINE(TQoSC5Engine, TQoSCEngine, TQoMSXScreenFormat, "MSX SCREEN 5 dump", ".sc5 .s05 .sr5 .ge5", 5, 256, 212, 4, {27143, 30375, 30471, 32775}, 0x6A00, 0x7680, 0x7600, 0x7800, 32767, ".pl5", "", {24576, 27136, 32768});
QO_ROW_ENGINE(TQoSC6Engine, TQoSCEngine, TQoMSXScreenFormat, "MSX SCREEN 6 dump", ".sc6 .s06 .sr6", 6, 512, 212, 2, {27143, 30351, 30375, 32775}, 0x6A00, 0x7680, 0x7600, 0x7800, 32767, ".pl6", "", {24576, 27136, 0});
QO_ROW_ENGINE(TQoSC7Engine, TQoSCEngine, TQoMSXScreenFormat, "MSX SCREEN 7 dump", ".sc7 .s07 .sr7 .ge7", 7, 512, 212, 4, {54279, 64167, 0, 0}, 0xD400, 0xFA80, 0xFA00, 0xF000, 64127, ".pl7", "", {49152, 54272, 0});
QO_ROW_ENGINE(TQoSC8Engine, TQoSCEngine, TQoMSXScreenFormat, "MSX SCREEN 8 dump", ".sc8 .s08 .sr8 .ge8 .pic", 8, 256, 212, 8, {54279, 64135, 0, 0}, 0xD400, 0, 0xFA00, 0xF000, 64127, nullptr, ".sc8 .pic", {49152, 54272, 0});
QO_ROW_ENGINE(TQoSCAEngine, TQoSCEngine, TQoMSXScreenFormat, "MSX SCREEN 10/11 dump", ".sca", 10, 256, 212, 14, {54279, 64167, 0, 0}, 0xD400, 0xFA80, 0xFA00, 0xF000, 64127, nullptr, "");
QO_ROW_ENGINE(TQoSCCEngine, TQoSCEngine, TQoMSXScreenFormat, "MSX SCREEN 12 dump", ".scc .srs .yjk .s12", 12, 256, 212, 15, {49159, 54279, 64167, 0}, 0xC000, 0xFA80, 0xFA00, 0xF000, 64127, nullptr, "");
// clang-format on

// Pictures of the COPY command and the packed files: a pixel stream of one screen mode.
struct TQoMSXStreamFormat : TQoRowFacts {
  int Screen;  // 5 .. 8, 10, 12
  int BitsPerPixel;
  int Depth;                       // the colour depth shown
  const char* CompanionExtension;  // nullptr for SCREEN 8
  uint8_t AspectIndex;
};

// COPY files: width and height words, then the pixels without line padding.
class TQoGLEngine : public TQoBaseMSXEngine {
  QO_ROW_FAMILY(TQoGLEngine, TQoMSXStreamFormat);
  // Told by the width and height words, and the length they make.
  static constexpr TQoToldBy ToldBy = tbBoth;

 private:
  const TQoMSXStreamFormat& format_;
};

// Packed files: a BLOAD header with marker 0xFD and a run-length stream of the screen.
class TQoSREngine : public TQoBaseMSXEngine {
  QO_ROW_FAMILY(TQoSREngine, TQoMSXStreamFormat);
  static constexpr TQoToldBy ToldBy = tbSignature;

 private:
  const TQoMSXStreamFormat& format_;
};

// clang-format off
QO_ROW_ENGINE(TQoGL5Engine, TQoGLEngine, TQoMSXStreamFormat, "MSX SCREEN 5 COPY picture", ".gl5 .sh5", 5, 4, 4, ".pl5", 34);
QO_ROW_ENGINE(TQoGL6Engine, TQoGLEngine, TQoMSXStreamFormat, "MSX SCREEN 6 COPY picture", ".gl6 .sh6", 6, 2, 2, ".pl6", 13);
QO_ROW_ENGINE(TQoGL7Engine, TQoGLEngine, TQoMSXStreamFormat, "MSX SCREEN 7 COPY picture", ".gl7 .sh7", 7, 4, 4, ".pl7", 13);
QO_ROW_ENGINE(TQoGL8Engine, TQoGLEngine, TQoMSXStreamFormat, "MSX SCREEN 8 COPY picture", ".gl8 .sh8", 8, 8, 8, nullptr, 34);
// SCREEN 10/11 COPY files take ".plb" beside ".glb" and ".shb", ".pla" otherwise.
QO_ROW_ENGINE(TQoGLAEngine, TQoGLEngine, TQoMSXStreamFormat, "MSX SCREEN 10/11 COPY picture", ".gla .sha .glb .shb", 10, 8, 12, ".pla", 34);
QO_ROW_ENGINE(TQoGLCEngine, TQoGLEngine, TQoMSXStreamFormat, "MSX SCREEN 12 COPY picture", ".glc .gls .shc", 12, 8, 15, nullptr, 34);
QO_ROW_ENGINE(TQoSR5Engine, TQoSREngine, TQoMSXStreamFormat, "MSX SCREEN 5 packed dump", ".sr5", 5, 4, 4, ".pl5", 34);
QO_ROW_ENGINE(TQoSR7Engine, TQoSREngine, TQoMSXStreamFormat, "MSX SCREEN 7 packed dump", ".sr7", 7, 4, 4, ".pl7", 13);
QO_ROW_ENGINE(TQoSR8Engine, TQoSREngine, TQoMSXStreamFormat, "MSX SCREEN 8 packed dump", ".sr8", 8, 8, 8, nullptr, 34);
// clang-format on

// SCREEN 6 black-and-white pictures: only the low bit of each 2-bit pixel counts.
class TQoSTPEngine : public TQoBaseMSXEngine {
  QO_ENGINE_CLASS(TQoSTPEngine, "MSX SCREEN 6 black-and-white COPY picture", ".stp", tbBoth);
};

// Packed SCREEN 5: bytes per line, height and stored lines, then masked groups of 64
// bytes, the lines below the stored ones as differences to the line above.
class TQoCMPEngine : public TQoBaseMSXEngine {
  // Told by the layout of its header and packed data.
  QO_ENGINE_CLASS(TQoCMPEngine, "MSX packed SCREEN 5 picture", ".cmp", tbSignature);
};

// Pages of the desktop-publishing programs: a 384-byte header, then run-length coded
// SCREEN 6 black-and-white pixels, 512 x 704.
class TQoPCTEngine : public TQoBaseMSXEngine {
  QO_ENGINE_CLASS(TQoPCTEngine, "Dynamic Publisher page", ".pct", tbSignature);
};

// V9990 pictures: palette, direct colour, YJK and YUV modes, raw or compressed.
class TQoG9BEngine : public TQoSourceEngine {
  QO_ENGINE_CLASS(TQoG9BEngine, "V9990 picture (G9B)", ".g9b", tbSignature);

  TQoG9BHeader Header;

 private:
  std::vector<uint8_t> unpacked_;  // the pixels of a compressed picture, unpacked once
  TQoByteView Pixels() const;
};

void RegisterMSXEngines(TQoEngineRegistry& registry);
