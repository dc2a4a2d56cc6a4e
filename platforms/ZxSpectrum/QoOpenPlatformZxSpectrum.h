#pragma once
// The engines of the ZX Spectrum module for plain screens and their simple variants.

#include <vector>

#include "color/QoAspect.h"
#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"
#include "platforms/ZxSpectrum/QoPlatformZxSpectrum.h"

// The 16-colour engines share the ZX palette types.
class TQoZxSpectrumPalettedEngine : public TQoZxSpectrumEngine {
 public:
  TQoZxSpectrumPalettedEngine(TQoLoadSource& source, const char* className);
};

// The colour screen: whole, cut to its top two thirds or its top third (each with its
// attributes), or saved short behind a +3DOS header for CODE at 16384, the rest of the
// screen left as BASIC leaves it.
class TQoZxSpectrumColorEngine : public TQoZxSpectrumPalettedEngine {
  // Told by its length, or by the +3DOS header of a screen saved short.
  QO_ENGINE_CLASS(TQoZxSpectrumColorEngine, "ZX Spectrum screen", ".scr", tbBoth);

 private:
  TQoZxScreenShape shape_;
  TQoByteView screen_;
  std::vector<uint8_t> filled_;  // a short screen with what it lacks filled in
};

class TQoZxSpectrumChrEngine : public TQoZxSpectrumPalettedEngine {
  QO_ENGINE_CLASS(TQoZxSpectrumChrEngine, "ZX Spectrum CHR$ picture", ".ch$", tbSignature);

 private:
  int columns_ = 0, rows_ = 0, kind_ = 0;
};

// RCS screen: a colour screen whose bitmap is kept cell column by cell column; also cut
// to its top two thirds (128 lines) or its top third (64 lines), and also the bitmap
// alone (its attributes kept in a file of their own). Told by its name alone.
class TQoZxSpectrumRcsEngine : public TQoZxSpectrumPalettedEngine {
  QO_ENGINE_CLASS(TQoZxSpectrumRcsEngine, "ZX Spectrum RCS screen", ".rcs", tbSize);

 private:
  TQoZxScreenShape shape_{.CellColumns = true};
  TQoByteView screen_;
  std::vector<uint8_t> filled_;  // a bitmap alone with the attributes BASIC starts with
};

// The screens told by their size alone, whose rows differ in their numbers and in the
// layout that draws them.
class TQoZxSpectrumSizedScreenEngine
    : public TQoZxSizedEngine<TQoZxSpectrumSizedScreenEngine, TQoZxSpectrumEngine> {
 public:
  QO_ROW_FAMILY_DECODED_BY_BASE(TQoZxSpectrumSizedScreenEngine, TFormat);

  // The layouts: the pixel rows alone, set pixels black; a set flash bit mixing ink and
  // paper instead of blinking; two screens whose rows alternate; attributes alone, each
  // cell a fixed checker of its ink and paper; three monochrome screens, one for each
  // primary; the screen framed by border cells 8 pixels wide.
  std::unique_ptr<TQoBitmap> DrawBitmapOnly();
  std::unique_ptr<TQoBitmap> DrawFlashColor();
  std::unique_ptr<TQoBitmap> DrawInterlaced();
  std::unique_ptr<TQoBitmap> DrawAttributesOnly();
  std::unique_ptr<TQoBitmap> DrawTricolor();
  std::unique_ptr<TQoBitmap> DrawBordered();
  // Multicolour (QoOpenPlatformZxSpectrumMulticolor.cpp): the pixels interleaved or line
  // after line, one attribute row for every line or two as the size gives; attributes
  // alone, two pixels each; 8 x 4 cells, framed when the picture is wider than a screen.
  std::unique_ptr<TQoBitmap> DrawMulticolor();
  std::unique_ptr<TQoBitmap> DrawLinearMulticolor();
  std::unique_ptr<TQoBitmap> DrawAttributePixels();
  std::unique_ptr<TQoBitmap> DrawMulticolor4();
  // Two monochrome screens shown alternately.
  std::unique_ptr<TQoBitmap> DrawMonoPair();

 private:
  std::unique_ptr<TQoBitmap> DrawMulticolorRows(bool linear);
};
using TQoZxScreenFormat = TQoZxSpectrumSizedScreenEngine::TFormat;

inline constexpr const char* kQoZxMulticolorDescription = " multicolor image";

// clang-format off
QO_ROW_ENGINE(TQoZxSpectrumBWEngine, TQoZxSpectrumSizedScreenEngine, TQoZxScreenFormat, "ZX Spectrum screen without attributes", ".scr", kZxScreenPixelBytes, 256, 192, 1, " image", &TQoZxSpectrumSizedScreenEngine::DrawBitmapOnly);
// A screen whose name ends in ".flash.scr" rates higher still.
QO_ROW_ENGINE(TQoZxSpectrumFlashColorEngine, TQoZxSpectrumSizedScreenEngine, TQoZxScreenFormat, "ZX Spectrum FlashColor screen", ".flash.scr .scr", kZxScreenBytes, 256, 192, 8, " FlashColor image", &TQoZxSpectrumSizedScreenEngine::DrawFlashColor);
QO_ROW_ENGINE(TQoZxSpectrumColorInterlacedEngine, TQoZxSpectrumSizedScreenEngine, TQoZxScreenFormat, "ZX Spectrum interlaced screens", ".lce", 2 * kZxScreenBytes, 256, 384, 4, " interlaced image", &TQoZxSpectrumSizedScreenEngine::DrawInterlaced, kQoAspect2to1);
QO_ROW_ENGINE(TQoZxSpectrumAtrEngine, TQoZxSpectrumSizedScreenEngine, TQoZxScreenFormat, "ZX Spectrum attributes", ".atr", kZxAttributeBytes, 256, 192, 4, " attr image", &TQoZxSpectrumSizedScreenEngine::DrawAttributesOnly);
// Which primary each screen carries depends on the program that wrote the file, told
// apart by the name: the default extension is the one the file bears.
QO_ROW_ENGINE(TQoZxSpectrumTricolorEngine, TQoZxSpectrumSizedScreenEngine, TQoZxScreenFormat, "ZX Spectrum tricolour screens", ".rgb .3", 3 * kZxScreenPixelBytes, 256, 192, 3, " tricolor image", &TQoZxSpectrumSizedScreenEngine::DrawTricolor);
QO_ROW_ENGINE(TQoZxSpectrumBscEngine, TQoZxSpectrumSizedScreenEngine, TQoZxScreenFormat, "ZX Spectrum screen with border (BSC)", ".bsc", kZxScreenBytes + kZxBorderBytes, 384, 304, 4, " image", &TQoZxSpectrumSizedScreenEngine::DrawBordered);
// clang-format on

void RegisterZxSpectrumEngines(TQoEngineRegistry& registry);
