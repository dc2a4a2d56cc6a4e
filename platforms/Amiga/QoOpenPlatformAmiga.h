#pragma once
// The engines of the Amiga module: the IFF base engine with its chunk references,
// palettes, pixel aspect, colour cycling and texts; the readers of per-line colour
// changes; the ILBM/ACBM, RGB8, RGBN, PBM, ANIM and DEEP engines, and the picture and
// sprite banks of AMOS BASIC.

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"
#include "engine/QoSubEngine.h"
#include "platforms/Amiga/QoPlatformAmiga.h"

// The own extensions of every IFF form: the generic one, and the names paint and animation
// programs give their files (".lbm" of the PC and Amiga paint programs, ".anim").
inline constexpr TQoExtensions kQoAmigaIFFExtensions = ".iff .lbm .ilbm .anim .anm";
// The own extension of the banks of AMOS BASIC.
inline constexpr TQoExtensions kQoAmigaAMOSExtensions = ".abk";

// A reader of per-line colour changes (PCHG, CTBL/BEAM, SHAM, RAST): before each row is
// decoded it sets the palette registers that row uses. It may write and add entries,
// never remove any.
class TQoAmigaBasePCHG {
 public:
  virtual ~TQoAmigaBasePCHG() = default;
  virtual void UpdateRow(int row, bool interlaced, TQoPalette256& palette,
                         const TQoPaletteRGB& table444) = 0;
};

// PCHG: a mask of the rows that change, then one record per flagged row of the registers
// 0-15 and 16-31 it loads with 12-bit colours, or, in chunks whose header flags them as
// 32-bit, of any register it loads with 8-bit components. The line data may be
// Huffman-packed. A short or broken chunk changes fewer rows or none.
class TQoAmigaPCHG : public TQoAmigaBasePCHG {
 public:
  TQoAmigaPCHG(const TQoIFFChunk& chunk, int height);
  void UpdateRow(int row, bool interlaced, TQoPalette256& palette,
                 const TQoPaletteRGB& table444) override;

 private:
  void UpdateLargeRow(TQoPalette256& palette);

  std::vector<uint8_t> rowFlags_;
  std::vector<uint8_t> unpacked_;
  TQoByteCursor changes_;
  bool large_ = false;
  bool usedUp_ = false;
};

// CTBL and BEAM: k colour words for every row in turn, for registers 0 to k - 1.
class TQoAmigaBEAM : public TQoAmigaBasePCHG {
 public:
  TQoAmigaBEAM(const TQoIFFChunk& chunk, int height);
  void UpdateRow(int row, bool interlaced, TQoPalette256& palette,
                 const TQoPaletteRGB& table444) override;

 private:
  std::size_t perRow_ = 0;
  TQoByteCursor words_;
};

// SHAM: a version word, then a CTBL-like table; an interlaced picture holds one table row
// for each pair of rows, which the odd row keeps.
class TQoAmigaSHAM : public TQoAmigaBasePCHG {
 public:
  TQoAmigaSHAM(const TQoIFFChunk& chunk, int height, bool interlaced);
  void UpdateRow(int row, bool interlaced, TQoPalette256& palette,
                 const TQoPaletteRGB& table444) override;

 private:
  std::size_t perRow_ = 0;
  TQoByteCursor words_;
};

// RAST: 34-byte records of a line number and the 16 STE colours of that line; a line
// without a record keeps the colours of the line above.
class TQoAmigaRAST : public TQoAmigaBasePCHG {
 public:
  TQoAmigaRAST(const TQoIFFChunk& chunk, int height);
  void UpdateRow(int row, bool interlaced, TQoPalette256& palette,
                 const TQoPaletteRGB& table444) override;

 private:
  TQoByteView data_;
  std::size_t records_ = 0;
};

// The kinds of line-change chunk, in the order their tests are tried.
enum class TQoAmigaLineChanges { None, PCHG, CTBL, SHAM, RAST };

class TQoAmigaIFFEngine : public TQoSourceEngine {
 public:
  // Told by a FORM of its type whose chunks pass their checks.
  static constexpr TQoExtensions Extensions = kQoAmigaIFFExtensions;
  static constexpr TQoToldBy ToldBy = tbSignature;
  TQoAmigaIFFEngine(TQoLoadSource& source, const char* className);

  // The chunks the engine needs, referring into the file data.
  TQoIFFChunk BMHDChunk, CAMGChunk, CMAPChunk, BodyChunk, ANNOChunk, AUTHChunk, CCRTChunk;
  TQoIFFChunk LineChangeChunk;  // at most one survives creation
  TQoAmigaLineChanges LineChangeKind = TQoAmigaLineChanges::None;
  std::vector<TQoIFFChunk> CRNGChunks;
  bool IsACBM = false;
  // Every line-change chunk met by the walk (the last of each kind), before the tests.
  TQoIFFChunk PCHGChunk, CTBLChunk, SHAMChunk, RASTChunk;

  TQoIFFBitmapHeader Header;
  uint32_t Camg = 0;  // valid when CAMGChunk is present

  bool HasCamg() const { return CAMGChunk.Present(); }
  bool Interlaced() const { return HasCamg() && (Camg & kAmigaModeLace); }
  int CMAPCount() const { return static_cast<int>(CMAPChunk.Size() / 3); }
  uint32_t Monitor() const { return Camg & kAmigaMonitorMask; }

 protected:
  // Walks the FORM and keeps the last of each chunk kind; CRNG chunks are collected in
  // file order (ILBM files stop at the first invalid one), the first valid CCRT is kept.
  // Raises without a usable BMHD or a body.
  void CollectChunks(bool stopAtInvalidRange);
  // InfoTitle from ANNO and AUTH.
  void SetTexts();
  // Display-mode names, then the kinds, then " image".
  void SetDescription(const std::string& kinds);
  // CRNG ranges (or the CCRT) that fit the CMAP, for pictures of up to 8 planes.
  void AddCycleRanges();
  void SelectAspect();
  // The planar data: the body in place or unpacked into an owned buffer of the size the
  // picture needs. Stored planes per row include the mask plane.
  TQoByteView PreparedBody(int storedPlanes);

  // The reader of the kept line-change chunk for a decode from the first row, or nil.
  std::unique_ptr<TQoAmigaBasePCHG> CreateLineChanges() const;

 private:
  std::vector<uint8_t> planeBuffer_;
  TQoByteView planeData_;
  bool bodyPrepared_ = false;
};

class TQoAmigaILBMEngine : public TQoAmigaIFFEngine {
  QO_ENGINE_CLASS(TQoAmigaILBMEngine, "IFF ILBM picture", TQoAmigaIFFEngine::Extensions,
                  TQoAmigaIFFEngine::ToldBy);

  bool IsHam6() const;
  bool IsHam8() const;
  bool IsHalfBrite() const;
  // Compression 2 with fewer than 5 planes: written by Atari ST paint programs.
  bool IsAtariSTMode() const { return Header.Compression == 2 && Header.Planes < 5; }

 private:
  // The first line-change chunk that passes its test survives; the others are dropped.
  void KeepLineChanges();
  // Where row y of plane 0 starts, and how far apart the planes of a row are.
  std::size_t RowStart(int y) const;
  std::size_t PlaneStride() const;
  std::unique_ptr<TQoBitmap> DecodeIndexed(TQoByteView data);
  std::unique_ptr<TQoBitmap> DecodeHam(TQoByteView data, bool ham8);
  std::unique_ptr<TQoBitmap> DecodeTrueColor(TQoByteView data);
};

// The run-length true-colour forms, which differ only in their numbers.
struct TQoAmigaRGBFormat : TQoRowFacts {
  const char* FormType;
  uint8_t Planes;      // what the BMHD says
  int32_t ColorDepth;  // what the picture holds
};

// RGB8 runs (bytes of red, green, blue and a count) or RGBN runs (a 12-bit colour word
// with a count in its low bits), by the row's plane count.
class TQoAmigaRGBRunEngine : public TQoAmigaIFFEngine {
  QO_ROW_FAMILY(TQoAmigaRGBRunEngine, TQoAmigaRGBFormat);

 private:
  const TQoAmigaRGBFormat& row_;
};

QO_ROW_ENGINE(TQoAmigaRGB8Engine, TQoAmigaRGBRunEngine, TQoAmigaRGBFormat, "IFF RGB8 picture", {},
              "RGB8", 25, 24);
QO_ROW_ENGINE(TQoAmigaRGBNEngine, TQoAmigaRGBRunEngine, TQoAmigaRGBFormat, "IFF RGBN picture", {},
              "RGBN", 13, 12);

class TQoAmigaPBMEngine : public TQoAmigaIFFEngine {
  QO_ENGINE_CLASS(TQoAmigaPBMEngine, "IFF PBM picture", TQoAmigaIFFEngine::Extensions,
                  TQoAmigaIFFEngine::ToldBy);
};

// An animation shown by its first frame, an ordinary ILBM picture in its own FORM.
class TQoAmigaANIMEngine : public TQoSourceEngineWithSubEngine {
  // Told by its first frame, an ILBM picture.
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAmigaANIMEngine, "IFF ANIM animation (first frame)",
                                  kQoAmigaIFFExtensions, tbSignature);
};

// IFF DEEP and TVPP: 24- or 32-bit pictures, stored, ByteRun1-packed or in nibble deltas.
class TQoAmigaDEEPEngine : public TQoAmigaIFFEngine {
  QO_ENGINE_CLASS(TQoAmigaDEEPEngine, "IFF DEEP picture", TQoAmigaIFFEngine::Extensions,
                  TQoAmigaIFFEngine::ToldBy);

 private:
  TQoByteView PixelBytes();

  TQoDEEPChunks chunks_;
  std::vector<uint8_t> pixels_;
  TQoByteView pixelData_;
  bool unpacked_ = false;
};

// A packed picture bank of AMOS BASIC: a screen of 1 to 6 planes, hold-and-modify and
// extra half-brite included, or of up to 8 planes (hold-and-modify too) on the AGA
// chipset. A bank saved without its screen takes the colours of a sprite or icon bank of
// the same name beside it, else a grey ramp.
class TQoAmigaAMOSEngine : public TQoAmigaIFFEngine {
  QO_ENGINE_CLASS(TQoAmigaAMOSEngine, "AMOS picture bank", kQoAmigaAMOSExtensions,
                  TQoAmigaIFFEngine::ToldBy);
  // A bank of a bank set, whose own sprite bank lends its colours to a bank saved
  // without its screen (empty colours: none).
  TQoAmigaAMOSEngine(TQoLoadSource& source, const TQoAMOSColors& setColors);

 private:
  // The colours a bank without a screen shows, or an empty table for a grey ramp.
  TQoAMOSColors CompanionColors();
  void LoadPalette(int count);

  TQoAMOSPicture picture_;
  TQoAMOSColors colors_;
  uint32_t displayMode_ = 0;
  std::vector<uint8_t> planes_;
  bool unpacked_ = false;
};

// An AMOS sprite or icon bank, every sprite on one sheet.
class TQoAmigaAMOSSpriteBankEngine : public TQoAmigaIFFEngine {
  QO_ENGINE_CLASS(TQoAmigaAMOSSpriteBankEngine, "AMOS sprite or icon bank", kQoAmigaAMOSExtensions,
                  TQoAmigaIFFEngine::ToldBy);

 private:
  TQoAMOSSpriteBank bank_;
  std::unique_ptr<TQoSpritePositions> positions_;  // with two sprites or more
};

// An AMOS bank set: its picture banks and sprite or icon banks shown by the engines
// above, the first as the set's picture; with more than one, every picture of the set
// (the first included) is a frame of its own size.
class TQoAmigaAMOSBankSetEngine : public TQoSourceEngineWithSubEngine {
  QO_ENGINE_CLASS(TQoAmigaAMOSBankSetEngine, "AMOS bank set", ".abk .abs", tbSignature);
  static constexpr std::string_view ClassExtension = ".abk";

 private:
  // The pictures after the first, each on a source of its own (the engines go first).
  std::vector<std::unique_ptr<TQoMemoryLoadSource>> sources_;
  std::vector<std::unique_ptr<TQoSourceEngine>> pictures_;
};

// A screen's bitplanes as programs keep them to copy straight into chip memory: no
// header, every plane whole, one after the other. Told by the length of the common
// low-resolution screens; the palette is a file named like it with ".plt", its colours as
// big-endian 12-bit words, or else a grey ramp.
struct TQoAmigaRawScreen {
  uint16_t Width;
  uint16_t Lines;
  uint8_t Planes;

  constexpr std::size_t PlaneSize() const { return std::size_t{Width} / 8 * Lines; }
  constexpr std::size_t Size() const { return PlaneSize() * Planes; }
};
// NTSC, overscanned NTSC and PAL heights, in 16 and 32 colours.
inline constexpr std::array<TQoAmigaRawScreen, 6> kQoAmigaRawScreens = {{
    {320, 200, 4},
    {320, 240, 4},
    {320, 256, 4},
    {320, 200, 5},
    {320, 240, 5},
    {320, 256, 5},
}};

class TQoAmigaRawBitplanesEngine : public TQoSourceEngine {
  QO_ENGINE_CLASS(TQoAmigaRawBitplanesEngine, "Raw bitplanes (low-resolution screen)", ".raw",
                  tbSize);

 private:
  TQoAmigaRawScreen screen_{};
};

void RegisterAmigaEngines(TQoEngineRegistry& registry);
