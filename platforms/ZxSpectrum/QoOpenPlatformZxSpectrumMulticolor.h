#pragma once
// The ZX Spectrum engines past one attribute per 8 x 8 cell: multicolour screens, whose
// attributes change every line or few lines, and gigascreen pictures, two screens shown
// in alternate frames so that the eye mixes their colours.

#include <cstddef>
#include <string_view>

#include "color/QoAspect.h"
#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"
#include "platforms/ZxSpectrum/QoOpenPlatformZxSpectrum.h"

// Multicolour screens, whose attributes change every line or few lines, are screens of
// one size (QoOpenPlatformZxSpectrum.h): the pixels in the machine's interleaved order or
// line after line with a row of 32 attributes for every line or two after them; bytes
// that are attributes alone, each two pixels wide (paper, ink); or 8 x 4 cells, the top
// halves coloured by the standard attributes and the bottom halves by a second table,
// with or without the border of .bsc files after them.
// clang-format off
QO_ROW_ENGINE(TQoZxSpectrumMulticolorMLTEngine, TQoZxSpectrumSizedScreenEngine, TQoZxScreenFormat, "ZX Spectrum multicolour 8x1 (MLT)", ".mlt", 12288, 256, 192, 4, kQoZxMulticolorDescription, &TQoZxSpectrumSizedScreenEngine::DrawMulticolor);
QO_ROW_ENGINE(TQoZxSpectrumMulticolorMCEngine, TQoZxSpectrumSizedScreenEngine, TQoZxScreenFormat, "ZX Spectrum multicolour 8x1 (MC)", ".mc", 12288, 256, 192, 4, kQoZxMulticolorDescription, &TQoZxSpectrumSizedScreenEngine::DrawLinearMulticolor);
QO_ROW_ENGINE(TQoZxSpectrumMulticolor2Engine, TQoZxSpectrumSizedScreenEngine, TQoZxScreenFormat, "ZX Spectrum multicolour 8x2 (IFL)", ".ifl", 9216, 256, 192, 4, kQoZxMulticolorDescription, &TQoZxSpectrumSizedScreenEngine::DrawMulticolor);
QO_ROW_ENGINE(TQoZxSpectrumMulticolorMTLEngine, TQoZxSpectrumSizedScreenEngine, TQoZxScreenFormat, "ZX Spectrum attribute multicolour 8x1 (MTL)", ".mtl", 6144, 64, 192, 4, kQoZxMulticolorDescription, &TQoZxSpectrumSizedScreenEngine::DrawAttributePixels, kQoAspect4to1);
QO_ROW_ENGINE(TQoZxSpectrumMulticolor2AFLEngine, TQoZxSpectrumSizedScreenEngine, TQoZxScreenFormat, "ZX Spectrum attribute multicolour 8x2 (AFL)", ".afl", 3072, 64, 96, 4, kQoZxMulticolorDescription, &TQoZxSpectrumSizedScreenEngine::DrawAttributePixels, kQoAspect2to1);
// The framed form has always been named a plain image.
QO_ROW_ENGINE(TQoZxSpectrumBmc4Engine, TQoZxSpectrumSizedScreenEngine, TQoZxScreenFormat, "ZX Spectrum multicolour 8x4 with border (BMC4)", ".bmc4", 11904, 384, 304, 4, " image", &TQoZxSpectrumSizedScreenEngine::DrawMulticolor4);
QO_ROW_ENGINE(TQoZxSpectrumMc4Engine, TQoZxSpectrumSizedScreenEngine, TQoZxScreenFormat, "ZX Spectrum multicolour 8x4 (MC4)", ".mc4", 7680, 256, 192, 4, kQoZxMulticolorDescription, &TQoZxSpectrumSizedScreenEngine::DrawMulticolor4);
// clang-format on

// The base of the two-screen colour pictures: an 8-bit picture of the 256 mixes and two
// 4-bit frames, one per screen.
class TQoBaseZxSpectrumGigaEngine : public TQoZxSpectrumEngine {
 public:
  TQoBaseZxSpectrumGigaEngine(TQoLoadSource& source, const char* className);

 protected:
  // The mixes of the selected palette type and calculation, and the 16 colours of one
  // screen in SourcePalette.
  void BuildGigaPalette();
  // A picture of the engine's size after BuildGigaPalette, with its two frames.
  std::unique_ptr<TQoBitmap> NewGigaPicture(TQoBitmap*& frame1, TQoBitmap*& frame2);

  // Draws columns x lines cell bytes of both screens: pixelOf(screen, y, c) and
  // attributeOf(screen, y, c) give the bytes of screen 0 or 1 for pixel line y, column c.
  template <class PixelOf, class AttributeOf>
  void DrawGigaCells(TQoBitmap& bmp, TQoBitmap* frame1, TQoBitmap* frame2, int columns, int lines,
                     PixelOf pixelOf, AttributeOf attributeOf, int firstColumn = 0,
                     int firstLine = 0) const {
    for (int y = 0; y < lines; ++y) {
      for (int c = 0; c < columns; ++c) {
        const TQoZxCellColors a = StandardColors(attributeOf(0, y, c));
        const TQoZxCellColors b = StandardColors(attributeOf(1, y, c));
        PlotAttrPair(bmp, frame1, frame2, pixelOf(0, y, c), pixelOf(1, y, c), a.Paper, a.Ink,
                     b.Paper, b.Ink, firstColumn + c, firstLine + y);
      }
    }
  }
};

// The two-screen pictures told by their size.
class TQoZxSpectrumSizedGigaEngine
    : public TQoZxSizedEngine<TQoZxSpectrumSizedGigaEngine, TQoBaseZxSpectrumGigaEngine> {
 public:
  using TQoZxSizedEngine::TQoZxSizedEngine;

  // Two standard screens, pixels and 8 x 8 attributes each, one after the other.
  std::unique_ptr<TQoBitmap> DrawScreens();
  // Two attribute-only screens of 64 x 48, their bytes interleaved in pairs.
  std::unique_ptr<TQoBitmap> DrawAttributePairs();
};
using TQoZxGigaFormat = TQoZxSpectrumSizedGigaEngine::TFormat;

// clang-format off
QO_ROW_ENGINE(TQoZxSpectrumGigaEngine, TQoZxSpectrumSizedGigaEngine, TQoZxGigaFormat, "ZX Spectrum gigascreen", ".img", 2 * kZxScreenBytes, 256, 192, 8, " image", &TQoZxSpectrumSizedGigaEngine::DrawScreens);
QO_ROW_ENGINE(TQoZxSpectrumStlEngine, TQoZxSpectrumSizedGigaEngine, TQoZxGigaFormat, "ZX Spectrum attribute gigascreen (STL)", ".stl", 3072, 64, 48, 8, " image", &TQoZxSpectrumSizedGigaEngine::DrawAttributePairs);
// clang-format on

// The parts of a BSP file: "bsp", a flag byte (0x80 two screens, 0x40 border data after
// the screens), a byte not read, the border colours, title and author of 32 characters;
// with both flags the offset of the second screen's border data (a little-endian word).
struct TQoZxBspLayout {
  bool TwoScreens = false;
  std::size_t Screens = 0;  // the first screen; the second follows it
  // The border data of each screen: [Start, End) of the file, empty without border data.
  std::size_t BorderStart[2] = {0, 0};
  std::size_t BorderEnd[2] = {0, 0};
  uint8_t BorderColor[2] = {0, 0};  // the plain border of each screen
  // False when the bytes are no BSP file or the parts do not fit in them.
  bool Parse(TQoByteView bytes);
};

// One screen or two framed by a border, plain or drawn line by line from run lengths,
// with a title and an author.
class TQoZxSpectrumBspEngine : public TQoBaseZxSpectrumGigaEngine {
  QO_ENGINE_CLASS(TQoZxSpectrumBspEngine, "ZX Spectrum gigascreen with border (BSP)", ".bsp",
                  tbSignature);

 private:
  TQoZxBspLayout layout_;
};

// MultiArtist: two pixel screens and attribute rows every 2, 4 or 8 lines.
class TQoZxSpectrumGigaMGEngine : public TQoBaseZxSpectrumGigaEngine {
  // Told by its header and the length its attribute height makes; each height has its
  // extension.
  QO_ENGINE_CLASS(TQoZxSpectrumGigaMGEngine, "Multi-Artist gigascreen (MG2, MG4, MG8)",
                  ".mg8 .mg4 .mg2", tbBoth);

 private:
  int attributeHeight_ = 8;
};

// MultiArtist MG1: attributes every line in the middle 16 columns, 8 x 8 at the sides.
class TQoZxSpectrumGigaMG1Engine : public TQoBaseZxSpectrumGigaEngine {
  QO_ENGINE_CLASS(TQoZxSpectrumGigaMG1Engine, "Multi-Artist gigascreen (MG1)", ".mg1", tbBoth);
};

// A self-showing program: one 8 x 8 pattern for every cell and two attribute screens.
class TQoZxSpectrumHlrEngine : public TQoBaseZxSpectrumGigaEngine {
  QO_ENGINE_CLASS(TQoZxSpectrumHlrEngine, "ZX Spectrum attribute gigascreen (HLR)", ".hlr", tbBoth);
};

// Two monochrome screens shown alternately: white, grey and black.
QO_ROW_ENGINE(TQoZxSpectrumBWGigaEngine, TQoZxSpectrumSizedScreenEngine, TQoZxScreenFormat,
              "ZX Spectrum monochrome gigascreen", ".lcm", 2 * kZxScreenPixelBytes, 256, 192, 1,
              " image", &TQoZxSpectrumSizedScreenEngine::DrawMonoPair);
