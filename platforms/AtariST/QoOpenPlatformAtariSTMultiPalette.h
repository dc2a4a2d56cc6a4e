#pragma once
// The ST pictures with more colours than the 16 registers: the display routines that
// made them rewrote the palette on every line, or at fixed points along each line. The
// files hold an ordinary screen and tables of palette words; the engines work out which
// word is in effect at every pixel.

#include <vector>

#include "platforms/AtariST/QoOpenPlatformAtariST.h"
#include "platforms/AtariST/QoPlatformAtariSTMultiPalette.h"

// Spectrum 512: three 16-colour palettes per line (48 words), 199 lines (the first line
// of the screen is not shown). The screen is interleaved, or plane-planar of 199 lines.
class TQoAtariSTSpectrum512Engine : public TQoAtariSTBaseEngine {
 public:
  TQoAtariSTSpectrum512Engine(TQoLoadSource& source, const char* className,
                              TQoExtensions extensions);
  std::unique_ptr<TQoBitmap> Decode() override;

  bool Interleaved = true;

  // Calls visit(word) for the palette word that every pixel selects, line by line, until
  // visit answers false.
  template <class F>
  static void ForEachSelectedWord(TQoByteView pixels, TQoByteView palettes, bool interleaved,
                                  int height, F visit);

 protected:
  // Offers ptAtariST and ptAtariSTE; selects the STE when a word the picture shows
  // uses the fourth bits.
  void DetectSelectedSTE();
  // The values of line y of the shown screen.
  void ReadLine(int y, uint8_t* values) const;
  // The unpacked screen and palettes of the packed formats.
  std::vector<uint8_t> screen_;
  std::vector<uint8_t> palettes_;
};

class TQoAtariSTSpectrum512SPUEngine : public TQoAtariSTSpectrum512Engine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariSTSpectrum512SPUEngine, "Spectrum 512", ".spu", tbSize);
};

// Packed screen and bit-packed palettes; unpacked on the first decode.
class TQoAtariSTSpectrum512SPSEngine : public TQoAtariSTSpectrum512Engine {
  QO_ENGINE_CLASS(TQoAtariSTSpectrum512SPSEngine, "Spectrum 512 (smooshed)", ".sps", tbSignature);

 private:
  void Unpack();
};

class TQoAtariSTSpectrum512SPCEngine : public TQoAtariSTSpectrum512Engine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariSTSpectrum512SPCEngine, "Spectrum 512 (compressed)",
                                  ".spc", tbSignature);
};

// SPX: any number of lines, screen and palettes plain or packed (Pack-Ice in version 1,
// one SPX block for both in version 2).
class TQoAtariSTSpectrum512SPXEngine : public TQoAtariSTSpectrum512Engine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariSTSpectrum512SPXEngine, "Spectrum 512 (extended)", ".spx",
                                  tbSignature);
};

class TQoAtariSTPhotoChromeEngine : public TQoAtariSTBaseEngine {
  QO_ENGINE_CLASS(TQoAtariSTPhotoChromeEngine, "PhotoChrome", ".pcs", tbSize);

  static constexpr std::size_t kScreenBytes = 32000;
  static constexpr std::size_t kPaletteBytes = 19232;  // read 9616 words deep

 private:
  int screens_ = 1;
  std::vector<uint8_t> screen_[2];
  std::vector<uint8_t> palettes_[2];
};

class TQoAtariSTMultiPalettePicture : public TQoAtariSTBaseEngine {
  QO_ENGINE_CLASS(TQoAtariSTMultiPalettePicture, "Multi Palette Picture", ".mpp", tbSignature);

  // The geometry of one mode; Bytes are the palette stream and the screen of one screen.
  struct TQoModeGeometry {
    int Width, Height, ColorsPerLine, FirstRegister, FirstChange, BlackChange;
    std::size_t PaletteBytes(int paletteMode) const;
    std::size_t ScreenBytes() const;
    int Step(int j) const;
    int Mode;
  };
  static TQoModeGeometry Geometry(int mode);

 private:
  void ReadExtraHeader(TQoByteView extra);
  int mode_ = 0;
  int paletteMode_ = 0;
  int screens_ = 1;
  std::size_t dataOffset_ = 0;
};

class TQoAtariSTQuantumPaintEngine : public TQoAtariSTBaseEngine {
  QO_ENGINE_CLASS(TQoAtariSTQuantumPaintEngine, "QuantumPaint", ".pbx", tbSize);
  void GetLinePalette(int line, TQoPalette256& palette) override;

  static constexpr std::size_t kRasterRecords = 8;
  static constexpr std::size_t kRasterRecordBytes = 48;
  static constexpr std::size_t kSetWords = 6400;

 private:
  std::unique_ptr<TQoBitmap> DecodeSets();
  uint8_t mode_ = 0;
  int sets_ = 0;
  std::vector<uint8_t> unpacked_;  // palette part and screen of a packed file
};

class TQoAtariSTHighresMediumEngine : public TQoAtariSTBaseEngine {
  QO_ENGINE_CLASS(TQoAtariSTHighresMediumEngine, "HighresMedium", ".hrm", tbSize);
};

// GFA Artist's 1000-colour mode: a line palette every three lines, chosen as a variant.
class TQoAtariSTGFAArtistEngine : public TQoAtariSTBaseEngine {
  QO_ENGINE_CLASS(TQoAtariSTGFAArtistEngine, "GFA Artist (1000 colours)", ".art", tbSize);
  void GetLinePalette(int line, TQoPalette256& palette) override;
};

class TQoAtariSTPaletteMasterEngine : public TQoAtariSTBaseEngine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariSTPaletteMasterEngine, "PaletteMaster", ".art", tbSize);
  void GetLinePalette(int line, TQoPalette256& palette) override;
};

template <class F>
void TQoAtariSTSpectrum512Engine::ForEachSelectedWord(TQoByteView pixels, TQoByteView palettes,
                                                      bool interleaved, int height, F visit) {
  uint8_t values[320];
  for (int y = 0; y < height; ++y) {
    const auto line = static_cast<std::size_t>(y);
    if (interleaved) {
      QoReadPlaneLine(pixels, line * 160, 2, 8, 4, 320, values);
    } else {
      QoReadPlaneLine(pixels, line * 40, static_cast<std::size_t>(height) * 40, 2, 4, 320, values);
    }
    for (int x = 0; x < 320; ++x) {
      const auto entry = static_cast<std::size_t>(Spectrum512PaletteIndex(values[x], x));
      if (!visit(palettes.BE16(line * 96 + 2 * entry))) return;
    }
  }
}
