#pragma once
// Pictures the ST showed by switching between two screens every frame: the mix is the
// picture, the two screens its frames.

#include <vector>

#include "platforms/AtariST/QoOpenPlatformAtariST.h"

// DUO and its medium-resolution twin: one palette and two overscan screens.
struct TQoAtariSTDuoFormat : TQoRowFacts {
  std::size_t Size;
  std::size_t ShortSize;  // a second size without the trailing zeros; 0 for none
  int PaletteWords;
  std::size_t Screen1;
  std::size_t Screen2;
  uint16_t Resolution;
  int32_t Width;
  int32_t Height;
};

class TQoAtariSTDuoScreensEngine : public TQoAtariSTBaseEngine {
  QO_ROW_FAMILY_DECODED_BY_BASE(TQoAtariSTDuoScreensEngine, TQoAtariSTDuoFormat);
  static constexpr TQoToldBy ToldBy = tbSize;
};

QO_ROW_ENGINE(TQoAtariSTDUOEngine, TQoAtariSTDuoScreensEngine, TQoAtariSTDuoFormat, "DUO",
              ".du1 .duo", 113600, 0, 16, 32, 56816, kSTLowResolution, 416, 273);
QO_ROW_ENGINE(TQoAtariSTDU2Engine, TQoAtariSTDuoScreensEngine, TQoAtariSTDuoFormat,
              "DUO (medium resolution)", ".du2", 113600, 113576, 4, 8, 56792, kSTMediumResolution,
              832, 273);

class TQoAtariSTDGRAPHEngine : public TQoAtariSTBaseEngine {
  QO_ENGINE_CLASS(TQoAtariSTDGRAPHEngine, "D-GRAPH", ".p3c", tbSignature);

 private:
  TQoByteView blocks_[2];
  std::vector<uint8_t> screens_[2];
};

class TQoAtariSTPL4Engine : public TQoAtariSTBaseEngine {
  // Told by its length, or the length its LZ4 frame unpacks to.
  QO_ENGINE_CLASS(TQoAtariSTPL4Engine, "PL4", ".pl4", tbSize);

 private:
  std::vector<uint8_t> unpacked_;
};

class TQoAtariSTFullscreenSlideshowEngine : public TQoAtariSTBaseEngine {
  QO_ENGINE_CLASS(TQoAtariSTFullscreenSlideshowEngine, "Varnel Fullscreen Slideshow", ".pci",
                  tbSize);
};
