#pragma once
// The engines of the Agat module: picture files with a trailer that names the video
// mode, and the files without one, told apart only by their length.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "color/QoAspect.h"
#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"
#include "platforms/Agat/QoPlatformAgat.h"

// How the video memory is set up and drawn.
enum class TQoAgatSetup : uint8_t {
  Bits1,
  Bits2,
  Bits4,
  AppleHR,       // black and white unless a byte of the screen has bit 7 set
  AppleHRBW,     // always black and white
  AppleHRColor,  // always colour
  AppleLR,
  AppleDLR,
  AppleDHRColor,
  AppleDHRBW,
};

// A video mode: its set-up, picture size, screens and the order of its rows.
struct TQoAgatLayout {
  TQoAgatSetup Setup;
  int32_t Width;
  int32_t Height;
  int32_t Frames;  // 2: two screens, one in each half of the video memory
  uint8_t AspectIndex;
  bool Interleaved;  // even rows first, then the odd rows
};

// What every Agat engine shares: the set-ups of the video modes and their decoders.
class TQoAgatBaseSourceEngine : public TQoSourceEngine {
 public:
  // Told by the 44-byte header's length word, which must match the file's length.
  static constexpr TQoExtensions Extensions = ".fil";
  static constexpr TQoToldBy ToldBy = tbBoth;
  TQoAgatBaseSourceEngine(TQoLoadSource& source, const char* className);
  std::unique_ptr<TQoBitmap> Decode() override;

 protected:
  // Configures the engine for a layout with the trailer's palette kind (0 without one).
  void SetUp(const TQoAgatLayout& layout, uint8_t paletteKind);

  std::size_t VideoStart = kQoAgatHeaderSize;
  std::size_t VideoLength = 0;
  std::size_t TrailerStart = 0;  // 0 without a trailer
  bool LinePaletteMode = false;

 private:
  TQoAgatLayout layout_{};
  TQoByteView Video() const { return Bytes().Sub(VideoStart, VideoLength); }
  TQoByteView Trailer() const;
  // The palette of the selected type; its entry count.
  int BuildPalette();
  // Data row i of a screen for picture row y.
  int DataRow(int y) const;
  std::unique_ptr<TQoBitmap> DecodeMono(TQoByteView video);
  std::unique_ptr<TQoBitmap> DecodePair(TQoByteView video);
  std::unique_ptr<TQoBitmap> DecodeSingle(TQoByteView video);
  std::unique_ptr<TQoBitmap> DecodeLinePalettes(TQoByteView video);
  std::unique_ptr<TQoBitmap> DecodeApple(TQoByteView video);
};

// Files with a trailer: the mode byte chooses the layout.
class TQoAgatSourceEngine : public TQoAgatBaseSourceEngine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAgatSourceEngine, "Agat picture with a mode trailer",
                                  TQoAgatBaseSourceEngine::Extensions,
                                  TQoAgatBaseSourceEngine::ToldBy);
};

// A file without a trailer, of the one video memory length its row gives.
struct TQoAgatFixedFormat : TQoRowFacts {
  std::size_t DataLength;
  TQoAgatLayout Layout;
};

class TQoAgatSourceFixedEngine : public TQoAgatBaseSourceEngine {
  QO_ROW_FAMILY_DECODED_BY_BASE(TQoAgatSourceFixedEngine, TQoAgatFixedFormat);
};

QO_ROW_ENGINE(TQoAgatSource64x64x4Engine, TQoAgatSourceFixedEngine, TQoAgatFixedFormat,
              "Agat 64x64 16-colour screen", {}, 2048,
              {TQoAgatSetup::Bits4, 64, 64, 1, kQoAspect4to3, false});
QO_ROW_ENGINE(TQoAgatSource128x128x4Engine, TQoAgatSourceFixedEngine, TQoAgatFixedFormat,
              "Agat 128x128 16-colour screen", {}, 8192,
              {TQoAgatSetup::Bits4, 128, 128, 1, kQoAspect4to3, false});
QO_ROW_ENGINE(TQoAgatSource128x256x4Engine, TQoAgatSourceFixedEngine, TQoAgatFixedFormat,
              "Agat 128x256 16-colour screen", {}, 16384,
              {TQoAgatSetup::Bits4, 128, 256, 1, kQoAspect8to3, true});
QO_ROW_ENGINE(TQoAgatSource256x256x1Engine, TQoAgatSourceFixedEngine, TQoAgatFixedFormat,
              "Agat 256x256 monochrome screen", {}, 8192,
              {TQoAgatSetup::Bits1, 256, 256, 1, kQoAspect4to3, false});
QO_ROW_ENGINE(TQoAgatSource256x256x2Engine, TQoAgatSourceFixedEngine, TQoAgatFixedFormat,
              "Agat 256x256 4-colour screen", {}, 16384,
              {TQoAgatSetup::Bits2, 256, 256, 1, kQoAspect4to3, true});
QO_ROW_ENGINE(TQoAgatSource512x256x1Engine, TQoAgatSourceFixedEngine, TQoAgatFixedFormat,
              "Agat 512x256 monochrome screen", {}, 16384,
              {TQoAgatSetup::Bits1, 512, 256, 1, kQoAspect2to3, true});
QO_ROW_ENGINE(TQoAgatSource40x48x4EngineLR, TQoAgatSourceFixedEngine, TQoAgatFixedFormat,
              "Agat Apple II LR screen", {}, 1024,
              {TQoAgatSetup::AppleLR, 40, 48, 1, kQoAspect8to5, false});
QO_ROW_ENGINE(TQoAgatSource80x48x4EngineDLR, TQoAgatSourceFixedEngine, TQoAgatFixedFormat,
              "Agat Apple II DLR screen", {}, 2048,
              {TQoAgatSetup::AppleDLR, 80, 48, 1, kQoAspect4to5, false});
QO_ROW_ENGINE(TQoAgatSource280x192x4EngineHRBW, TQoAgatSourceFixedEngine, TQoAgatFixedFormat,
              "Agat Apple II HR screen (black and white)", {}, 8192,
              {TQoAgatSetup::AppleHRBW, 280, 192, 1, kQoAspect32to35, false});
QO_ROW_ENGINE(TQoAgatSource280x192x4EngineHRColor, TQoAgatSourceFixedEngine, TQoAgatFixedFormat,
              "Agat Apple II HR screen (colour)", {}, 8192,
              {TQoAgatSetup::AppleHRColor, 280, 192, 1, kQoAspect32to35, false});
QO_ROW_ENGINE(TQoAgatSource140x192x4EngineDHR, TQoAgatSourceFixedEngine, TQoAgatFixedFormat,
              "Agat Apple II DHR screen", {}, 16384,
              {TQoAgatSetup::AppleDHRColor, 140, 192, 1, kQoAspect64to35, false});
// clang-format on

void RegisterAgatEngines(TQoEngineRegistry& registry);
