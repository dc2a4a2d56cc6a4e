/*
 * Reads pictures of the EleMeNt ZX clone's modes. Pairs of standard or HRC screens are shown
 * either alternately or layered through a key colour. Timex hi-colour and Radastan screens come in
 * one size each. HRC is 512 × 192, and HRXC adds a stored palette of 32 colours. HGFX stores bit
 * planes, and its 8-plane form is read as hold-and-modify. The exact file size selects each
 * format. Key bytes are range-checked in Detect and again in Decode. Row engines keep a reference
 * to their format, so the format must outlive them.
 */
#include "platforms/ElementZX/QoOpenPlatformElementZX.h"

#include <algorithm>

#include "base/QoErrors.h"
#include "color/QoAspect.h"
#include "color/QoPaletteTypes.h"
#include "platforms/Timex/QoPlatformTimex.h"
#include "platforms/ULAplus/QoPlatformULAplus.h"

namespace {

// A HAM pixel whose top two bits are clear picks one of 64 stored colours with its low six bits;
// the file holds 3 bytes each, 192 in all.
constexpr int kHamColors = 64;

}  // namespace

TQoElementZXEngine::TQoElementZXEngine(TQoLoadSource& source, const char* className)
    : TQoSourceEngine(source, className) {
  PlatformName = "EleMeNt ZX/MB03+";
}

// Two screens, alternating or layered.

std::size_t TQoElementZXPairEngine::SizeOf(const TQoElementZXPairFormat& format) {
  // A layered pair of standard screens takes 2 × kZxScreenBytes + 1, the last byte being the key;
  // an alternating pair has no key byte.
  return 2 * (format.Hrc ? kQoHrcBytes : kZxScreenBytes) + (format.Layer ? 1 : 0);
}

uint8_t TQoElementZXPairEngine::Detect(TQoLoadSource& source,
                                       const TQoElementZXPairFormat& format) {
  const std::size_t size = SizeOf(format);
  if (source.Bytes().Size() != size) return 0;
  // The key byte must be a colour index in 0..15.
  if (format.Layer && source.Bytes().U8(size - 1) > 15) return 0;
  return QoDetect(source, {.Size = size, .Extensions = format.Extensions});
}

TQoElementZXPairEngine::TQoElementZXPairEngine(TQoLoadSource& source,
                                               const TQoElementZXPairFormat& format)
    : TQoElementZXEngine(source, format.ClassName), format_(format) {
  QoDescribeZxPicture(*this, format.Extensions, format.Description, QoElementZXAspect(format.Hrc));
  Width = format.Hrc ? 512 : 256;
  Height = 192;
  // The layered picture keeps 16 colours, while the alternating pair joins two 4-bit indexes into
  // one 8-bit index.
  ColorDepth = format.Layer ? 4 : 8;
  FrameCount = 2;
}

std::unique_ptr<TQoBitmap> TQoElementZXPairEngine::Decode() {
  const std::size_t size = SizeOf(format_);
  const TQoByteView bytes = Bytes();
  if (bytes.Size() != size) qo::RaiseInternalError();
  // The second screen starts right after the first, so its offset is one screen's size.
  const std::size_t second = format_.Hrc ? kQoHrcBytes : kZxScreenBytes;
  auto pixelsOf = [&](std::size_t at) {
    return format_.Hrc ? QoElementHrcPixels(bytes.From(at), QoZxStandardColors)
                       : QoElementScreenPixels(bytes.From(at), QoZxStandardColors);
  };
  // Each vector holds one colour index per pixel, Width × Height long, at y × Width + x.
  const std::vector<uint8_t> first = pixelsOf(0), upper = pixelsOf(second);
  std::unique_ptr<TQoBitmap> bmp;
  if (format_.Layer) {
    const int key = bytes.U8(size - 1);
    if (key > 15) qo::RaiseInternalError();
    QoSetElementPalette16(*Palette);
    bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) {
        const std::size_t at = static_cast<std::size_t>(y * Width + x);
        bmp->SetPixel(x, y, QoElementLayer(first[at], upper[at], key));
      }
    }
  } else {
    QoSetElementGigaPalette(*Palette);
    PaletteColumns = 16;
    bmp = std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) {
        const std::size_t at = static_cast<std::size_t>(y * Width + x);
        // First 3 and upper 10 give 58, an entry of the 256-colour palette that combines the two
        // screens.
        bmp->SetPixel(x, y, first[at] * 16u + upper[at]);
      }
    }
  }
  return bmp;
}

// Screens of one size.

TQoElementZXSizedScreenEngine::TQoElementZXSizedScreenEngine(TQoLoadSource& source,
                                                             const TQoElementZXSizedFormat& format)
    : TQoZxSizedEngine(source, format) {
  // The Radastan mode came to other ZX Spectrum clones with the ULAplus.
  if (format.Draws == &TQoElementZXSizedScreenEngine::DrawRadastan) PlatformName = "ZX Spectrum";
}

std::unique_ptr<TQoBitmap> TQoElementZXSizedScreenEngine::DrawTimexHiColor() {
  QoSetElementPalette16(*Palette);
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  TQoZxCellColorTable colors;
  // All 256 attribute values are turned into ink and paper once, before drawing.
  for (int a = 0; a < 256; ++a) {
    colors[static_cast<std::size_t>(a)] = QoZxStandardColors(static_cast<uint8_t>(a));
  }
  QoDrawTimexHiColor(*bmp, Bytes(), colors);
  return bmp;
}

std::unique_ptr<TQoBitmap> TQoElementZXSizedScreenEngine::DrawRadastan() {
  const TQoByteView bytes = Bytes();
  // A Radastan file is its pixels followed by 16 palette bytes, so the palette starts 16 bytes
  // before the end of the format's size.
  const std::size_t pixelBytes = format_.Size - 16;
  Palette->Clear();
  // Each of the 16 bytes is read as a ULAplus colour in the ptV11 palette type.
  for (std::size_t i = 0; i < 16; ++i) Palette->Add(UlaPlusColour(bytes.U8(pixelBytes + i), ptV11));
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  for (int y = 0; y < Height; ++y) {
    // Each row is 64 bytes of two 4-bit pixels, copied as they are into the 4-bit scanline.
    const uint8_t* row = bytes.Ptr(64 * static_cast<std::size_t>(y), 64);
    std::copy(row, row + 64, bmp->GetScanLine(y));
  }
  return bmp;
}

// HRC: 512 x 192, monochrome or with an attribute per 8 x 4 pixels.

uint8_t TQoElementZXHRCEngine::Detect(TQoLoadSource& source) {
  const std::size_t size = source.Bytes().Size();
  // Only two sizes are taken: the pixels alone, or the pixels followed by their attributes.
  if (size != kQoHrcPixelBytes && size != kQoHrcBytes) return 0;
  return QoDetect(source, {.Size = size, .Extensions = Extensions});
}

TQoElementZXHRCEngine::TQoElementZXHRCEngine(TQoLoadSource& source)
    : TQoElementZXEngine(source, ClassName) {
  QoDescribeZxPicture(*this, Extensions, " HRC image", QoElementZXAspect(true));
  Width = 512;
  Height = 192;
  ColorDepth = Bytes().Size() == kQoHrcPixelBytes ? 1 : 4;
}

std::unique_ptr<TQoBitmap> TQoElementZXHRCEngine::Decode() {
  const TQoByteView bytes = Bytes();
  if (bytes.Size() == kQoHrcPixelBytes) {
    SetMonoPalette(true);
    auto bmp = std::make_unique<TQoBitmap1>(Width, Height, Palette.get());
    for (int y = 0; y < Height; ++y) {
      // 512 one-bit pixels make a 64-byte row, copied as they are.
      const uint8_t* row = bytes.Ptr(64 * static_cast<std::size_t>(y), 64);
      std::copy(row, row + 64, bmp->GetScanLine(y));
    }
    return bmp;
  }
  if (bytes.Size() != kQoHrcBytes) qo::RaiseInternalError();
  QoSetElementPalette16(*Palette);
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  const uint8_t* picture = bytes.Ptr(0, kQoHrcBytes);
  for (int y = 0; y < Height; ++y) {
    for (int j = 0; j < 64; ++j) {
      const TQoZxCellColors colors =
          QoZxStandardColors(picture[kQoHrcPixelBytes + 64 * (y / 4) + j]);
      PlotMono8(*bmp, picture[64 * y + j], colors.Paper, colors.Ink, j, y);
    }
  }
  return bmp;
}

// HRXC: the HRC layout with 16 inks and 16 papers of a stored palette.

uint8_t TQoElementZXHRXCScreenEngine::Detect(TQoLoadSource& source,
                                             const TQoElementZXHRXCFormat& format) {
  // A layered HRXC file holds two whole HRXC screens followed by the key byte.
  const std::size_t size = format.Layer ? 2 * kQoHrxcBytes + 1 : kQoHrxcBytes;
  if (source.Bytes().Size() != size) return 0;
  // The key must be one of the upper picture's 32 colour indexes.
  if (format.Layer && source.Bytes().U8(size - 1) >= 32) return 0;
  return QoDetect(source, {.Size = size, .Extensions = format.Extensions});
}

TQoElementZXHRXCScreenEngine::TQoElementZXHRXCScreenEngine(TQoLoadSource& source,
                                                           const TQoElementZXHRXCFormat& format)
    : TQoElementZXEngine(source, format.ClassName), format_(format) {
  QoDescribeZxPicture(*this, format.Extensions, format.Description, QoElementZXAspect(true));
  Width = 512;
  Height = 192;
  ColorDepth = 8;
  if (format.Layer) FrameCount = 2;
}

std::unique_ptr<TQoBitmap> TQoElementZXHRXCScreenEngine::Decode() {
  const TQoByteView bytes = Bytes();
  Palette->Clear();
  // The 32 colours of the lower picture, 3 bytes each (96 bytes), follow its HRC part; they become
  // entries 0–31.
  QoAddElementBGRColors(*Palette, bytes.Sub(kQoHrcBytes, 96), 32);
  // The upper picture's colours become entries 32-63.
  if (format_.Layer) QoAddElementBGRColors(*Palette, bytes.Sub(kQoHrxcBytes + kQoHrcBytes, 96), 32);
  const std::vector<uint8_t> lower = QoElementHrcPixels(bytes, QoHrxcColors);
  auto bmp = std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
  if (!format_.Layer) {
    // Without a layer, the indexes 0–31 of the lower picture are copied row by row.
    for (int y = 0; y < Height; ++y) std::copy_n(&lower[512u * y], 512, bmp->GetScanLine(y));
    return bmp;
  }
  // Where the upper picture shows its key index, the lower one shows through.
  const std::vector<uint8_t> upper = QoElementHrcPixels(bytes.From(kQoHrxcBytes), QoHrxcColors);
  const uint8_t key = bytes.U8(2 * kQoHrxcBytes);
  if (key >= 32) qo::RaiseInternalError();
  for (int y = 0; y < Height; ++y) {
    uint8_t* row = bmp->GetScanLine(y);
    for (std::size_t x = 0; x < 512; ++x) {
      const uint8_t t = upper[512u * y + x];
      // With key 5, an upper index of 7 becomes entry 39, while an upper index of 5 shows the
      // lower picture's index.
      row[x] = t == key ? lower[512u * y + x] : static_cast<uint8_t>(t + 32);
    }
  }
  return bmp;
}

// HGFX: bit planes, the palette after them; or 8 planes read as hold-and-modify.

int TQoElementZXHGFXScreenEngine::PlanesOf(const TQoElementZXHGFXFormat& format, std::size_t size) {
  const std::size_t plane =
      static_cast<std::size_t>(format.Width) * static_cast<std::size_t>(format.Height) / 8;
  // The HAM form is exactly 8 planes followed by 64 colours of 3 bytes each.
  if (format.MaxPlanes == 0) return size == 8 * plane + 3 * kHamColors ? 8 : 0;
  for (int n = 1; n <= format.MaxPlanes; ++n) {
    // For 256 × 192, one plane is 6144 bytes, so 4 planes with 16 colours make 24576 + 48 = 24624
    // bytes and give 4; the smallest matching plane count wins.
    if (size == plane * static_cast<std::size_t>(n) + 3 * (std::size_t{1} << n)) return n;
  }
  return 0;
}

uint8_t TQoElementZXHGFXScreenEngine::Detect(TQoLoadSource& source,
                                             const TQoElementZXHGFXFormat& format) {
  const std::size_t size = source.Bytes().Size();
  if (PlanesOf(format, size) == 0) return 0;
  return QoDetect(source, {.Size = size, .Extensions = format.Extensions});
}

TQoElementZXHGFXScreenEngine::TQoElementZXHGFXScreenEngine(TQoLoadSource& source,
                                                           const TQoElementZXHGFXFormat& format)
    : TQoElementZXEngine(source, format.ClassName), format_(format) {
  QoDescribeZxPicture(*this, format.Extensions,
                      format.MaxPlanes == 0 ? " HGFX HAM image" : " HGFX image",
                      QoElementZXAspect(format.Width == 512 && format.Height == 192));
  Width = format.Width;
  Height = format.Height;
  planes_ = PlanesOf(format, Bytes().Size());
  // Built on no data, planes_ stays 0 without error, and Decode then raises instead.
  if (planes_ == 0 && Bytes().Size() != 0) qo::RaiseInternalError();
  // The HAM form decodes to 24-bit colour rather than to palette indexes.
  ColorDepth = format.MaxPlanes == 0 ? 24 : planes_;
}

std::unique_ptr<TQoBitmap> TQoElementZXHGFXScreenEngine::Decode() {
  if (planes_ == 0) qo::RaiseInternalError();
  if (format_.MaxPlanes == 0) return DecodeHoldAndModify();
  const TQoByteView bytes = Bytes();
  const std::size_t plane = static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height) / 8;
  const uint8_t* planes = bytes.Ptr(0, plane * static_cast<std::size_t>(planes_));
  Palette->Clear();
  QoAddElementBGRColors(*Palette, bytes.From(plane * static_cast<std::size_t>(planes_)),
                        1 << planes_);
  std::unique_ptr<TQoBitmap> bmp;
  // The bitmap depth is 1 for one plane, 4 for two or four planes, and 8 for any other count.
  if (planes_ == 1) {
    bmp = std::make_unique<TQoBitmap1>(Width, Height, Palette.get());
  } else if (planes_ == 2 || planes_ == 4) {
    bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  } else {
    bmp = std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
  }
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      // Each plane is a linear bitmap with the top bit leftmost, and plane l gives bit l of the
      // pixel's value.
      const std::size_t at = (static_cast<std::size_t>(y) * Width + x) / 8;
      const int bit = 7 - (x & 7);
      uint32_t value = 0;
      for (int l = 0; l < planes_; ++l) {
        value |=
            static_cast<uint32_t>((planes[plane * static_cast<std::size_t>(l) + at] >> bit) & 1)
            << l;
      }
      bmp->SetPixel(x, y, value);
    }
  }
  return bmp;
}

std::unique_ptr<TQoBitmap> TQoElementZXHGFXScreenEngine::DecodeHoldAndModify() {
  const TQoByteView bytes = Bytes();
  const std::size_t plane = static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height) / 8;
  const uint8_t* planes = bytes.Ptr(0, 8 * plane);
  Palette->Clear();
  QoAddElementBGRColors(*Palette, bytes.From(8 * plane), kHamColors);
  auto bmp = std::make_unique<TQoBitmap24>(Width, Height);
  // The colour is carried from pixel to pixel and from the end of a row to the next.
  uint32_t red = 0, green = 0, blue = 0;
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * Width + x) / 8;
      const int bit = 7 - (x & 7);
      uint32_t v = 0;
      for (int l = 0; l < 8; ++l) {
        v |= static_cast<uint32_t>((planes[plane * static_cast<std::size_t>(l) + at] >> bit) & 1)
             << l;
      }
      // The top two bits choose the action: 0 loads a stored colour, while 1, 2 and 3 put the low
      // six bits into the top of blue, red or green and keep that component's low two bits. For
      // example, v = 0x45 makes blue 20 | (blue & 3).
      const uint32_t modified = (v & 63) << 2;
      switch (v >> 6) {
        case 0: {
          const TQoStdRGBColor c = Palette->GetStdRGB(static_cast<int>(v & 63));
          red = c.R;
          green = c.G;
          blue = c.B;
          break;
        }
        case 1:
          blue = modified | (blue & 3);
          break;
        case 2:
          red = modified | (red & 3);
          break;
        default:
          green = modified | (green & 3);
          break;
      }
      // The components are packed into one value as 0xRRGGBB.
      bmp->SetPixel(x, y, red << 16 | green << 8 | blue);
    }
  }
  return bmp;
}

void RegisterElementZXEngines(TQoEngineRegistry& registry) {
  QoRegisterEngines<
      TQoElementZXSCRGigaEngine, TQoElementZXSCRLayerEngine, TQoElementZXTimexHiColorEngine,
      TQoElementZXRadastanEngine, TQoElementZXHRCEngine, TQoElementZXHRCGigaEngine,
      TQoElementZXHRCLayerEngine, TQoElementZXHRXCEngine, TQoElementZXHRXCLayerEngine,
      TQoElementZXHGFX256x192Engine, TQoElementZXHGFX512x192Engine, TQoElementZXHGFX512x384Engine,
      TQoElementZXHGFXHAM256x192Engine, TQoElementZXHGFXHAM512x192Engine>(registry);
}
