#pragma once
// The engines of the Atari ST module: the family base with its screen layouts and
// palettes, DEGAS, NEOchrome, and the other uncompressed screens.

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"
#include "platforms/AtariST/QoPlatformAtariST.h"

// Screen layout codes: the row of the table decides the decoding, the code also tells
// the resolution it was written for (0-4 low, 5-9 medium, 10 high).
enum : uint8_t {
  kSTLayoutLow = 0,
  kSTLayoutLowLinePlanar = 1,
  kSTLayoutLowPlanePlanar = 2,
  kSTLayoutLowLinePalettes = 3,
  kSTLayoutLowTwoScreens = 4,
  kSTLayoutMedium = 5,
  kSTLayoutMediumLinePlanar = 6,
  kSTLayoutMediumPlanePlanar = 7,
  kSTLayoutMediumLinePalettes = 8,
  kSTLayoutMediumTwoScreens = 9,
  kSTLayoutHigh = 10,
  kSTLayoutFalcon256 = 11,
  kSTLayoutRGB565 = 12,
};

// The three ST resolutions as the resolution words of the files give them.
enum : uint16_t { kSTLowResolution = 0, kSTMediumResolution = 1, kSTHighResolution = 2 };

// The pixel encodings of chunky true-colour pictures.
enum class TQoChunkyPixel { RGB555, RGB565, RGB24, BGR24, XRGB32 };

class TQoAtariSTBaseEngine : public TQoSourceEngine {
 public:
  // Every class passes its own extensions: the first is the default extension it reports.
  TQoAtariSTBaseEngine(TQoLoadSource& source, const char* className, TQoExtensions extensions = {});

  std::unique_ptr<TQoBitmap> Decode() override;
  // Fills palette with the colours of one picture line; the base keeps it unchanged.
  virtual void GetLinePalette(int line, TQoPalette256& palette);

  uint8_t Layout = 0;
  TQoByteView PaletteData;  // palette words or entries
  TQoByteView AuxData;      // engine-specific second data
  TQoByteView PixelData;    // the (first) screen
  TQoByteView SecondScreen;
  int32_t LinePadding = 0;  // extra bytes after each line of the interleaved layout

  // The decoding routines; paletteReady skips loading the palette from PaletteData.
  std::unique_ptr<TQoBitmap> DecodeInterleaved(bool paletteReady);
  std::unique_ptr<TQoBitmap> DecodeLinePlanar(bool paletteReady);
  std::unique_ptr<TQoBitmap> DecodePlanePlanar(bool paletteReady);
  std::unique_ptr<TQoBitmap> DecodeLinePalettes();
  std::unique_ptr<TQoBitmap> DecodeTwoScreens();
  std::unique_ptr<TQoBitmap> DecodeChunky(TQoChunkyPixel pixel, bool byteSwapped);
  std::unique_ptr<TQoBitmap> DecodeChunky8(bool paletteReady);

 protected:
  void SetSTLowAspect();
  void SetSTMediumAspect();
  // Width, height, depth, layout and aspect of an ST resolution; others raise.
  void SetSTResolution(uint16_t resolution);
  // Offers ptAtariST and ptAtariSTE and selects the one the words need.
  void DetectSTPalette(TQoByteView words, int n);
  // Mono pictures without palette words show white paper and black ink.
  void LoadIndexedPalette();
  // DEGAS Elite's four animation channels: a channel switched off is passed over, the
  // first one that makes no sense ends the list.
  void AddDegasCycleRanges(const TQoDegasCycleTrailer& trailer);
  // NEOchrome's and Tiny's one range: the lowest colour in the high nibble of limits, the
  // highest in the low nibble, a signed speed whose sign gives the direction.
  void AddLimitsCycleRange(uint8_t limits, int8_t speed);
  // The picture for colours collected from line palettes into Palette: 24-bit when
  // there were too many (Palette empty), else 1, 4 or 8 bits by the count.
  std::unique_ptr<TQoBitmap> NewBitmapForCollectedPalette() const;

 private:
  enum class TQoPlaneOrder { Interleaved, LinePlanar, PlanePlanar };
  std::unique_ptr<TQoBitmap> NewBitmapForDepth() const;
  std::unique_ptr<TQoBitmap> DecodePlanes(TQoPlaneOrder order, bool paletteReady);
  // The values of line y of an interleaved screen in data, with the line padding.
  void InterleavedLine(TQoByteView data, int y, std::vector<uint32_t>& values) const;
};

class TQoAtariSTDEGASEngine : public TQoAtariSTBaseEngine {
 public:
  static constexpr const char* ClassName = "TQoAtariSTDEGASEngine";
  // Told by the resolution word and the length; each length and resolution has its
  // extensions.
  static constexpr const char* FormatName = "DEGAS / DEGAS Elite";
  static const TQoExtensions Extensions;
  static constexpr TQoToldBy ToldBy = tbSize;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoAtariSTDEGASEngine(TQoLoadSource& source);
  std::unique_ptr<TQoBitmap> Decode() override;
};

class TQoAtariSTNEOchromeEngine : public TQoAtariSTBaseEngine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariSTNEOchromeEngine, "NEOchrome", ".neo", tbSize);
  static constexpr int32_t kRasterRecords = 200;
  static constexpr int32_t kRasterRecordBytes = 34;
  void GetLinePalette(int line, TQoPalette256& palette) override;

 private:
  void ReadCycleRange(const TQoAtariNeoHeader& header);
  bool UseRasterCompanion();
};

// The uncompressed screens that differ only in numbers: size, signature, where palette
// and screen are, the resolution and the names.
struct TQoAtariSTScreenFormat : TQoRowFacts {
  int32_t FileSize;
  std::size_t SignatureOffset;
  std::string_view Signature;  // may hold zero bytes; empty for none
  std::size_t PaletteOffset;
  int PaletteWords;  // checked with IsValidSTPalette; 0 for monochrome
  std::size_t ScreenOffset;
  uint16_t Resolution;  // kSTLowResolution, ...; the size below may differ from it
  int32_t Width;
  int32_t Height;
  int32_t LinePadding;
  const char* ModeName;
  // tbBoth where detect validates a header too (11/9 instead of 10/8).
  TQoToldBy ToldBy;
};

// One engine for every row of that table.
class TQoAtariSTScreenEngine : public TQoAtariSTBaseEngine {
  QO_ROW_FAMILY_DECODED_BY_BASE(TQoAtariSTScreenEngine, TQoAtariSTScreenFormat);
};

// The Dali screens share their header: four zero bytes, palette at 4, screen at 128.
class TQoAtariSTDaliEngine : public TQoAtariSTScreenEngine {
 public:
  TQoAtariSTDaliEngine(TQoLoadSource& source, const TQoAtariSTScreenFormat& row);
};

// clang-format off
QO_ROW_ENGINE(TQoAtariSTGFAArtist, TQoAtariSTScreenEngine, TQoAtariSTScreenFormat, "GFA Artist", ".art", 32032, 0, {}, 0, 16, 32, kSTLowResolution, 320, 200, 0, "GFA Artist", tbSize);
QO_ROW_ENGINE(TQoAtariSTSinbadSlideshowEngine, TQoAtariSTScreenEngine, TQoAtariSTScreenFormat, "Sinbad Slideshow", ".ssb", 32768, 0, {}, 32000, 16, 0, kSTLowResolution, 320, 200, 0, "Sinbad Slideshow", tbSize);
QO_ROW_ENGINE(TQoAtariSTFullscreenConstructionKitEngine, TQoAtariSTScreenEngine, TQoAtariSTScreenFormat, "Fullscreen Construction Kit", ".kid", 63054, 0, "KD", 2, 16, 34, kSTLowResolution, 448, 274, 6, "Fullscreen Construction Kit", tbSize);
QO_ROW_ENGINE(TQoAtariSTDaliSD0Engine, TQoAtariSTDaliEngine, TQoAtariSTScreenFormat, "Dali (low resolution)", ".sd0", 32128, 0, std::string_view("\0\0\0\0", 4), 4, 16, 128, kSTLowResolution, 320, 200, 0, "Dali", tbSize);
QO_ROW_ENGINE(TQoAtariSTDaliSD1Engine, TQoAtariSTDaliEngine, TQoAtariSTScreenFormat, "Dali (medium resolution)", ".sd1", 32128, 0, std::string_view("\0\0\0\0", 4), 4, 4, 128, kSTMediumResolution, 640, 200, 0, "Dali", tbSize);
QO_ROW_ENGINE(TQoAtariSTDaliSD2Engine, TQoAtariSTDaliEngine, TQoAtariSTScreenFormat, "Dali (high resolution)", ".sd2", 32128, 0, std::string_view("\0\0\0\0", 4), 4, 0, 128, kSTHighResolution, 640, 400, 0, "Dali", tbSize);
QO_ROW_ENGINE(TQoAtariSTSyntheticArtsEngine, TQoAtariSTScreenEngine, TQoAtariSTScreenFormat, "Synthetic Arts", ".srt", 32038, 32000, std::string_view("JHSy\0\1", 6), 32006, 4, 0, kSTMediumResolution, 640, 200, 0, "Synthetic Arts", tbBoth);
// clang-format on

class TQoAtariSTCyberPaintCellEngine : public TQoAtariSTBaseEngine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariSTCyberPaintCellEngine, "Cyber Paint cell", ".cel",
                                  tbSignature);
};

class TQoAtariSTArtDirectorEngine : public TQoAtariSTBaseEngine {
  QO_ENGINE_CLASS(TQoAtariSTArtDirectorEngine, "Art Director", ".art", tbSize);
};

class TQoAtariSTGraphicsProcessorEngine : public TQoAtariSTBaseEngine {
 public:
  static constexpr const char* ClassName = "TQoAtariSTGraphicsProcessorEngine";
  // Told by the resolution word and the length; each resolution has its extension.
  static constexpr const char* FormatName = "Graphics Processor";
  static const TQoExtensions Extensions;
  static constexpr TQoToldBy ToldBy = tbSize;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoAtariSTGraphicsProcessorEngine(TQoLoadSource& source);
};

class TQoAtariSTCOLRObjectEditorEngine : public TQoAtariSTBaseEngine {
  // Only under its own name, with its palette companion.
  QO_ENGINE_CLASS(TQoAtariSTCOLRObjectEditorEngine, "C.O.L.R. Object Editor", ".mur", tbSize);
};

void RegisterAtariSTEngines(TQoEngineRegistry& registry);
