#pragma once
// The packed ST screens: each engine unpacks one screen (Paintworks two stacked ones)
// into a buffer of its own and then decodes it like the plain screens.

#include <vector>

#include "platforms/AtariST/QoOpenPlatformAtariST.h"
#include "platforms/AtariST/QoPlatformAtariSTUnpack.h"

// Unpacks on the first decode and keeps the screen for later decodes.
class TQoAtariSTUnpackingEngine : public TQoAtariSTBaseEngine {
 public:
  using TQoAtariSTBaseEngine::TQoAtariSTBaseEngine;
  std::unique_ptr<TQoBitmap> Decode() override;

 protected:
  // Fills the zeroed screen buffer of ScreenBytes bytes.
  virtual void Unpack(uint8_t* screen) = 0;
  std::size_t ScreenBytes = kQoSTScreenBytes;
  void UseScreen();  // PixelData := the buffer
  std::vector<uint8_t> Screen;
};

// DEGAS Elite compressed: unpacked at once, with the cycle data after the screen.
class TQoAtariSTDEGASCompressedEngine : public TQoAtariSTBaseEngine {
  // Told by the resolution word with its packed flag, and data that unpacks to one screen.
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariSTDEGASCompressedEngine, "DEGAS Elite (compressed)",
                                  ".pc1 .pc2 .pc3", tbSize);

 private:
  std::vector<uint8_t> screen_;
};

class TQoAtariSTTinyEngine : public TQoAtariSTUnpackingEngine {
 public:
  static constexpr const char* ClassName = "TQoAtariSTTinyEngine";
  // Told by the mode byte and data that unpacks to one screen.
  static constexpr const char* FormatName = "Tiny Stuff";
  static const TQoExtensions Extensions;
  static constexpr TQoToldBy ToldBy = tbSize;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoAtariSTTinyEngine(TQoLoadSource& source);

 protected:
  void Unpack(uint8_t* screen) override;
};

class TQoAtariSTCrackArtEngine : public TQoAtariSTUnpackingEngine {
  QO_ENGINE_CLASS(TQoAtariSTCrackArtEngine, "Crack Art", ".ca1 .ca2 .ca3", tbSignature);

 protected:
  void Unpack(uint8_t* screen) override;

 private:
  bool packed_ = false;
};

class TQoAtariSTEZArtProfessionalEngine : public TQoAtariSTUnpackingEngine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariSTEZArtProfessionalEngine, "EZ-Art Professional", ".eza",
                                  tbSignature);

 protected:
  void Unpack(uint8_t* screen) override;
};

// Dali's packed screens: the same file serves all three resolutions; the extension tells
// which one the picture is.
struct TQoDaliPackedFormat : TQoRowFacts {
  uint16_t Resolution;
  int PaletteWords;
};

class TQoAtariSTDaliPKEngine : public TQoAtariSTUnpackingEngine {
  QO_ROW_FAMILY_DECODED_BY_BASE(TQoAtariSTDaliPKEngine, TQoDaliPackedFormat);
  static constexpr TQoToldBy ToldBy = tbSignature;

 protected:
  void Unpack(uint8_t* screen) override;
};

QO_ROW_ENGINE(TQoAtariSTDaliLPKEngine, TQoAtariSTDaliPKEngine, TQoDaliPackedFormat,
              "Dali packed (low resolution)", ".lpk", 0, 16);
QO_ROW_ENGINE(TQoAtariSTDaliMPKEngine, TQoAtariSTDaliPKEngine, TQoDaliPackedFormat,
              "Dali packed (medium resolution)", ".mpk", 1, 4);
QO_ROW_ENGINE(TQoAtariSTDaliHPKEngine, TQoAtariSTDaliPKEngine, TQoDaliPackedFormat,
              "Dali packed (high resolution)", ".hpk", 2, 2);

class TQoAtariSTZZROUGHEngine : public TQoAtariSTUnpackingEngine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariSTZZROUGHEngine, "ZZ ROUGH", ".rgh", tbSignature);

 protected:
  void Unpack(uint8_t* screen) override;
};

class TQoAtariSTImagicEngine : public TQoAtariSTUnpackingEngine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariSTImagicEngine, "Imagic", ".ic1 .ic2 .ic3", tbSignature);

 protected:
  void Unpack(uint8_t* screen) override;
};

class TQoAtariSTPaintworksEngine : public TQoAtariSTUnpackingEngine {
  // Its kind (screen, clip art or page) and resolution give the extension.
  QO_ENGINE_CLASS(TQoAtariSTPaintworksEngine, "Paintworks",
                  ".sc0 .sc1 .sc2 .cl0 .cl1 .cl2 .pg0 .pg1 .pg2", tbSignature);

 protected:
  void Unpack(uint8_t* screen) override;

 private:
  bool packed_ = false;
};

// Canvas: a picture block (palette, resolution, packed groups), for CPT files with an
// optional ".hbl" file of line palettes, for FUL files with the line palettes in front.
class TQoAtariCanvasEngine : public TQoAtariSTUnpackingEngine {
 public:
  TQoAtariCanvasEngine(TQoLoadSource& source, const char* className, TQoExtensions extensions);
  std::unique_ptr<TQoBitmap> Decode() override;
  void GetLinePalette(int line, TQoPalette256& palette) override;

  // Line-palette data: 50 group words (0xFFFF: the group keeps the palette above), then
  // the present groups' 16 level triples, stored from the end backwards. False when the
  // data is not such a set; otherwise the palette of each group and the data's length.
  static bool ReadLinePalettes(TQoByteView data, std::array<TQoByteView, 50>* groups,
                               std::size_t* length);

 protected:
  void Unpack(uint8_t* screen) override;
  // Sets up the picture of the block at blockOffset, with line palettes when given.
  void SetUp(std::size_t blockOffset, TQoByteView linePalettes);

 private:
  int planes_ = 4;
  std::size_t block_ = 0;
  std::array<TQoByteView, 50> groups_{};
  bool hasLinePalettes_ = false;
};

class TQoAtariSTCanvasCPTEngine : public TQoAtariCanvasEngine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariSTCanvasCPTEngine, "Canvas", ".cpt", tbSignature);
};

class TQoAtariSTCanvasFulEngine : public TQoAtariCanvasEngine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariSTCanvasFulEngine, "Canvas fullscreen", ".ful",
                                  tbSignature);
};

class TQoAtariSTPabloPaintEngine : public TQoAtariSTBaseEngine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariSTPabloPaintEngine, "Pablo Paint", ".pa3 .ppp",
                                  tbSignature);
};
