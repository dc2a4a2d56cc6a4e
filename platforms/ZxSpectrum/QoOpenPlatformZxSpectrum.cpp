#include "platforms/ZxSpectrum/QoOpenPlatformZxSpectrum.h"
#include "color/QoAspect.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "base/QoErrors.h"
#include "color/QoPaletteTypes.h"
#include "platforms/ZxSpectrum/QoOpenPlatformZxSpectrumMulticolor.h"
#include "platforms/ZxSpectrum/QoOpenPlatformZxSpectrumNext.h"
#include "platforms/ZxSpectrum/QoOpenPlatformZxSpectrumSxg.h"

namespace {

// A third of a screen: 64 lines of 32 bytes and their 8 rows of 32 attributes.
constexpr std::size_t kThirdBytes = kZxScreenBytes / 3;
constexpr std::size_t kThirdPixelBytes = kZxScreenPixelBytes / 3;
// The attribute BASIC starts with and CLS spreads: paper 7, ink 0.
constexpr uint8_t kBasicAttribute = 0x38;
// The first character row is whole once its eighth line (7 * 256 bytes in) is there.
constexpr std::size_t kFirstCharacterRow = 7 * 256 + 32;
// The +3DOS header: file type (3 is CODE), data length and load address of the data.
constexpr std::size_t kPlus3Header = 128;
constexpr std::size_t kPlus3Type = 15;
constexpr std::size_t kPlus3Length = 16;
constexpr std::size_t kPlus3Load = 18;
constexpr uint16_t kScreenAddress = 16384;

// The thirds (with their attributes) a file of this size holds; 0 for any other size.
int ScreenThirds(std::size_t size) {
  return size != 0 && size % kThirdBytes == 0 && size <= kZxScreenBytes
             ? static_cast<int>(size / kThirdBytes)
             : 0;
}

// The thirds of bitmap alone a file of this size holds; 0 for any other size.
int BitmapThirds(std::size_t size) {
  return size != 0 && size % kThirdPixelBytes == 0 && size <= kZxScreenPixelBytes
             ? static_cast<int>(size / kThirdPixelBytes)
             : 0;
}

// A screen saved as +3DOS CODE at 16384 and cut short of its attributes' end (the
// loader leaves the rest as it was): the length of its data when that holds at least
// the first character row, else 0.
std::size_t Plus3ShortScreen(TQoByteView file) {
  if (file.Size() <= kPlus3Header || !QoIsPlus3DosHeader(file) || file.U8(kPlus3Type) != 3 ||
      file.LE16(kPlus3Load) != kScreenAddress) {
    return 0;
  }
  const std::size_t length = file.LE16(kPlus3Length);
  if (length != file.Size() - kPlus3Header) return 0;
  return length >= kFirstCharacterRow && length < static_cast<std::size_t>(kZxScreenBytes) ? length
                                                                                           : 0;
}

// A screen of `thirds` thirds (bitmap, then attributes) holding data from its start and,
// where data ends, what BASIC leaves: blank bitmap bytes, attributes of paper 7, ink 0.
std::vector<uint8_t> FilledScreen(TQoByteView data, int thirds) {
  const auto t = static_cast<std::size_t>(thirds);
  std::vector<uint8_t> screen = data.PaddedTo(t * kThirdBytes);
  const std::size_t attributes = std::max(data.Size(), t * kThirdPixelBytes);
  for (std::size_t i = attributes; i < screen.size(); ++i) screen[i] = kBasicAttribute;
  return screen;
}

}  // namespace

TQoZxSpectrumPalettedEngine::TQoZxSpectrumPalettedEngine(TQoLoadSource& source,
                                                         const char* className)
    : TQoZxSpectrumEngine(source, className) {
  PaletteType = SetDefaultSpectrumPaletteTypes();
}

// Screens told by their size.

uint8_t TQoZxSpectrumSizedScreenEngine::Detect(TQoLoadSource& source,
                                               const TQoZxScreenFormat& format) {
  const uint8_t flags = QoDetectZxSized(source, format);
  // A compound default extension (".flash.scr") in full rates as an inner extension.
  const std::string first(format.Extensions.First());
  if (flags && first.find('.', 1) != std::string::npos && QoNameEndsWith(source.Name, first)) {
    return flags | kQoDetectInnerExtension;
  }
  return flags;
}

TQoZxSpectrumSizedScreenEngine::TQoZxSpectrumSizedScreenEngine(TQoLoadSource& source,
                                                               const TQoZxScreenFormat& format)
    : TQoZxSizedEngine(source, format) {
  if (format.Draws == &TQoZxSpectrumSizedScreenEngine::DrawTricolor) {
    // Named by the program that wrote it: the extension the file bears is its default.
    for (const std::string& extension : format.Extensions.Items()) {
      if (QoExtensionFlags(source, TQoExtensions(std::string_view(extension)))) {
        DefaultExtension = extension;
        break;
      }
    }
    FrameCount = 3;
  } else if (format.Draws == &TQoZxSpectrumSizedScreenEngine::DrawMonoPair) {
    FrameCount = 2;
  } else if (format.Draws != &TQoZxSpectrumSizedScreenEngine::DrawBitmapOnly) {
    PaletteType = SetDefaultSpectrumPaletteTypes();
  }
}

std::unique_ptr<TQoBitmap> TQoZxSpectrumSizedScreenEngine::DrawBitmapOnly() {
  SetMonoPalette(true);
  auto bmp = std::make_unique<TQoBitmap1>(Width, Height, Palette.get());
  const TQoByteView bytes = Bytes();
  for (int y = 0; y < Height; ++y) {
    const uint8_t* row = bytes.Ptr(QoZxPixelOffset(y, 0), 32);
    std::copy(row, row + 32, bmp->GetScanLine(y));
  }
  return bmp;
}

std::unique_ptr<TQoBitmap> TQoZxSpectrumSizedScreenEngine::DrawFlashColor() {
  SetFlashColorPalette(*Palette, PaletteType);
  PaletteColumns = 16;
  auto bmp = std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
  // Clear flash: the pure colours (i * 17 is the mix of i with itself); set flash: ink
  // pixels show the mix of paper and ink, paper pixels black.
  DrawColorScreen(
      *bmp, 0, [](int y) { return y; }, 0,
      [](uint8_t attribute) {
        const TQoZxCellColors plain = StandardColors(attribute);
        if (attribute & 0x80) return TQoZxCellColors{0, plain.Paper * 16 + plain.Ink};
        return TQoZxCellColors{plain.Paper * 17, plain.Ink * 17};
      });
  return bmp;
}

std::unique_ptr<TQoBitmap> TQoZxSpectrumSizedScreenEngine::DrawInterlaced() {
  SetZxPalette16(*Palette, PaletteType);
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  for (int k = 0; k < 2; ++k) {
    // Row y = 8r + l of screen k becomes picture row 16r + 2l + k.
    DrawColorScreen(*bmp, static_cast<std::size_t>(k) * kZxScreenBytes,
                    [k](int y) { return 16 * (y >> 3) + 2 * (y & 7) + k; });
  }
  return bmp;
}

std::unique_ptr<TQoBitmap> TQoZxSpectrumSizedScreenEngine::DrawAttributesOnly() {
  SetZxPalette16(*Palette, PaletteType);
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  const TQoByteView bytes = Bytes();
  for (int y = 0; y < Height; ++y) {
    for (int c = 0; c < 32; ++c) {
      int ink = 0, paper = 0;
      SplitSpectrumAttribute(bytes.U8(static_cast<std::size_t>(32 * (y >> 3) + c)), ink, paper);
      PlotMono8(*bmp, (y & 1) ? 0xAA : 0x55, static_cast<uint32_t>(paper),
                static_cast<uint32_t>(ink), c, y);
    }
  }
  return bmp;
}

std::unique_ptr<TQoBitmap> TQoZxSpectrumSizedScreenEngine::DrawTricolor() {
  // Index = b0 * 2 + b1 * 4 + b2; the program named by the list's first extension puts
  // the primaries in another order than the other.
  static constexpr uint32_t kRgb[8] = {0x000000, 0x0000FF, 0xFF0000, 0xFF00FF,
                                       0x00FF00, 0x00FFFF, 0xFFFF00, 0xFFFFFF};
  static constexpr uint32_t kOther[8] = {0x000000, 0x00FF00, 0x0000FF, 0x00FFFF,
                                         0xFF0000, 0xFFFF00, 0xFF00FF, 0xFFFFFF};
  const uint32_t* colors = DefaultExtension == format_.Extensions.First() ? kRgb : kOther;
  Palette->Clear();
  for (int i = 0; i < 8; ++i) Palette->Add(colors[i]);
  PaletteColumns = 8;
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  const TQoByteView bytes = Bytes();
  for (int y = 0; y < Height; ++y) {
    for (int c = 0; c < 32; ++c) {
      const std::size_t at = QoZxPixelOffset(y, c);
      const uint8_t b0 = bytes.U8(at);
      const uint8_t b1 = bytes.U8(at + kZxScreenPixelBytes);
      const uint8_t b2 = bytes.U8(at + 2 * kZxScreenPixelBytes);
      for (int i = 0; i < 8; ++i) {
        const int bit = 7 - i;
        const uint32_t index = ((b0 >> bit) & 1) * 2 + ((b1 >> bit) & 1) * 4 + ((b2 >> bit) & 1);
        bmp->SetPixel(8 * c + i, y, index);
      }
    }
  }
  return bmp;
}

std::unique_ptr<TQoBitmap> TQoZxSpectrumSizedScreenEngine::DrawBordered() {
  SetZxPalette16(*Palette, PaletteType);
  auto bmp = std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
  // The screen, 64 pixels (8 columns) in from the left and the top.
  DrawColorScreen(
      *bmp, 0, [](int y) { return y + 64; }, 8);
  DrawZxBorder(*bmp, Bytes().Sub(kZxScreenBytes, kZxBorderBytes));
  return bmp;
}

// Colour screen.

uint8_t TQoZxSpectrumColorEngine::Detect(TQoLoadSource& source) {
  const TQoByteView file = source.Bytes();
  if (Plus3ShortScreen(file) > 0) {
    return QoDetect(source, {.Signed = true, .SizeFlag = false, .Extensions = Extensions});
  }
  // Headerless: the whole screen, or its top thirds as programs keep title pieces.
  if (ScreenThirds(file.Size()) == 0) return 0;
  return QoDetect(source, {.Size = file.Size(), .Extensions = Extensions});
}

TQoZxSpectrumColorEngine::TQoZxSpectrumColorEngine(TQoLoadSource& source)
    : TQoZxSpectrumPalettedEngine(source, ClassName) {
  DefaultExtension = std::string(Extensions.First());
  Width = 256;
  Height = 192;
  ColorDepth = 4;
  const TQoByteView file = Bytes();
  if (file.Empty()) return;  // an empty source only names the class
  const std::size_t length = Plus3ShortScreen(file);
  if (length > 0) {
    filled_ = FilledScreen(file.Sub(kPlus3Header, length), 3);
    screen_ = TQoByteView(filled_.data(), filled_.size());
    return;
  }
  shape_.Thirds = ScreenThirds(file.Size());
  if (shape_.Thirds == 0) qo::RaiseInternalError();
  Height = 64 * shape_.Thirds;
  screen_ = file;
}

std::unique_ptr<TQoBitmap> TQoZxSpectrumColorEngine::Decode() {
  SetZxPalette16(*Palette, PaletteType);
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  DrawColorScreen(
      *bmp, screen_, [](int y) { return y; }, 0, &StandardColors, shape_);
  return bmp;
}

// Character-set file: "chr$", width and height in cells, and the cell kind.

uint8_t TQoZxSpectrumChrEngine::Detect(TQoLoadSource& source) {
  const TQoByteView bytes = source.Bytes();
  if (source.Size < 8 || !bytes.Matches(0, "chr$")) return 0;
  const int64_t needed = int64_t{bytes.U8(4)} * bytes.U8(5) * bytes.U8(6) + 7;
  if (bytes.U8(4) == 0 || bytes.U8(5) == 0 || source.Size < needed) return 0;
  return QoDetect(source, {.Signed = true, .SizeFlag = false, .Extensions = Extensions});
}

TQoZxSpectrumChrEngine::TQoZxSpectrumChrEngine(TQoLoadSource& source)
    : TQoZxSpectrumPalettedEngine(source, ClassName) {
  DefaultExtension = std::string(Extensions.First());
  const TQoByteView bytes = Bytes();
  if (source.Size == 0) return;  // an empty source only names the class
  columns_ = bytes.U8(4);
  rows_ = bytes.U8(5);
  kind_ = bytes.U8(6);
  if (kind_ != 8 && kind_ != 9 && kind_ != 18) qo::RaiseInternalError();
  if (columns_ == 0 || rows_ == 0 || source.Size < columns_ * rows_ * kind_ + 7) {
    qo::RaiseInternalError();
  }
  Width = columns_ * 8;
  Height = rows_ * 8;
  ColorDepth = kind_ == 8 ? 1 : (kind_ == 9 ? 4 : 8);
  if (kind_ == 18) {
    // Two screens per cell, shown alternately: both ways of mixing are offered.
    FrameCount = 2;
    CalcModes = 3;
    CalcMode = 0;
  }
  if (kind_ == 8) PaletteTypes.clear();
}

std::unique_ptr<TQoBitmap> TQoZxSpectrumChrEngine::Decode() {
  std::unique_ptr<TQoBitmap> bmp;
  TQoBitmap* frame1 = nullptr;
  TQoBitmap* frame2 = nullptr;
  if (kind_ == 8) {
    SetMonoPalette(false);
    bmp = std::make_unique<TQoBitmap1>(Width, Height, Palette.get());
  } else if (kind_ == 9) {
    SetZxPalette16(*Palette, PaletteType);
    bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  } else {
    EnsureSourcePalette();
    QoBuildZxGigaPalette(*Palette, *SourcePalette, PaletteType, CalcMode);
    bmp = std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
    frame1 = bmp->AddFrame(SourcePalette.get());
    frame2 = bmp->AddFrame(SourcePalette.get());
  }
  TQoByteCursor cursor(Bytes().From(7));
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      const uint8_t* cell = cursor.Take(static_cast<std::size_t>(kind_));
      int ink = 1, paper = 0, inkB = 0, paperB = 0;
      if (kind_ >= 9) SplitSpectrumAttribute(cell[8], ink, paper);
      if (kind_ == 18) SplitSpectrumAttribute(cell[17], inkB, paperB);
      for (int l = 0; l < 8; ++l) {
        if (kind_ == 18) {
          PlotAttrPair(*bmp, frame1, frame2, cell[l], cell[9 + l], static_cast<uint32_t>(paper),
                       static_cast<uint32_t>(ink), static_cast<uint32_t>(paperB),
                       static_cast<uint32_t>(inkB), c, 8 * r + l);
        } else {
          PlotMono8(*bmp, cell[l], static_cast<uint32_t>(paper), static_cast<uint32_t>(ink), c,
                    8 * r + l);
        }
      }
    }
  }
  return bmp;
}

// RCS screen: the colour screen with its bitmap in cell columns, whole or cut to thirds.

uint8_t TQoZxSpectrumRcsEngine::Detect(TQoLoadSource& source) {
  const std::size_t size = source.Bytes().Size();
  if (ScreenThirds(size) == 0 && BitmapThirds(size) == 0) return 0;
  return QoDetect(source, {.Size = size, .ExtensionOnly = true, .Extensions = Extensions});
}

TQoZxSpectrumRcsEngine::TQoZxSpectrumRcsEngine(TQoLoadSource& source)
    : TQoZxSpectrumPalettedEngine(source, ClassName) {
  DefaultExtension = std::string(Extensions.First());
  Description = " RCS image";
  Width = 256;
  Height = 192;
  ColorDepth = 4;
  const TQoByteView file = Bytes();
  if (file.Empty()) return;  // an empty source only names the class
  screen_ = file;
  shape_.Thirds = ScreenThirds(file.Size());
  if (shape_.Thirds == 0) {
    // The bitmap alone: shown in the attributes a screen has before any are loaded.
    shape_.Thirds = BitmapThirds(file.Size());
    if (shape_.Thirds == 0) qo::RaiseInternalError();
    filled_ = FilledScreen(file, shape_.Thirds);
    screen_ = TQoByteView(filled_.data(), filled_.size());
  }
  Height = 64 * shape_.Thirds;
}

std::unique_ptr<TQoBitmap> TQoZxSpectrumRcsEngine::Decode() {
  SetZxPalette16(*Palette, PaletteType);
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  DrawColorScreen(
      *bmp, screen_, [](int y) { return y; }, 0, &StandardColors, shape_);
  return bmp;
}

void RegisterZxSpectrumEngines(TQoEngineRegistry& registry) {
  QoRegisterEngines<TQoZxSpectrumBWEngine, TQoZxSpectrumColorEngine, TQoZxSpectrumFlashColorEngine,
                    TQoZxSpectrumMulticolorMLTEngine, TQoZxSpectrumMulticolorMTLEngine,
                    TQoZxSpectrumMulticolorMCEngine, TQoZxSpectrumMulticolor2Engine,
                    TQoZxSpectrumMulticolor2AFLEngine, TQoZxSpectrumBWGigaEngine,
                    TQoZxSpectrumGigaEngine, TQoZxSpectrumColorInterlacedEngine,
                    TQoZxSpectrumGigaMGEngine, TQoZxSpectrumGigaMG1Engine, TQoZxSpectrumAtrEngine,
                    TQoZxSpectrumHlrEngine, TQoZxSpectrumStlEngine, TQoZxSpectrumTricolorEngine,
                    TQoZxSpectrumChrEngine, TQoZxSpectrumSxgEngine, TQoZxSpectrumBscEngine,
                    TQoZxSpectrumBmc4Engine, TQoZxSpectrumMc4Engine, TQoZxSpectrumBspEngine,
                    TQoZxSpectrumRcsEngine, TQoZxSpectrumNextNxiEngine, TQoZxSpectrumNextSl2Engine,
                    TQoZxSpectrumNextLoRes256Engine>(registry);
}
