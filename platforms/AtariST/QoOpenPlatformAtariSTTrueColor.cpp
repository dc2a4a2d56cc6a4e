// Digitiser, converter and greyscale pictures of the ST, TT and Falcon.

#include "platforms/AtariST/QoOpenPlatformAtariSTTrueColor.h"

#include <array>
#include <bit>
#include <vector>

#include "base/QoErrors.h"
#include "color/QoAspect.h"
#include "color/QoPaletteTypes.h"

namespace {

// Packs three 8-bit channels as 0xRRGGBB. There is no masking, so every caller passes values from
// 0 to 255.
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
  return r << 16 | g << 8 | b;
}

// The 4-plane values of line y of a low-resolution screen at offset of data.
void LowResolutionLine(TQoByteView data, std::size_t offset, int y, std::vector<uint32_t>& values) {
  // A low-resolution line is 160 bytes: 20 groups of 8 bytes, each group one big-endian word per
  // plane. Bit 15 of a word is the group's leftmost pixel, and plane k gives bit k of the value.
  // For example, words 0x8000, 0, 0x8000, 0 make pixel 0 of the group 1|4 = 5. values must hold
  // 320 entries.
  const std::size_t line = offset + static_cast<std::size_t>(y) * 160;
  for (std::size_t g = 0; g < 20; ++g) {
    std::array<uint16_t, 4> words{};
    for (std::size_t k = 0; k < 4; ++k) words[k] = data.BE16(line + 8 * g + 2 * k);
    for (int i = 0; i < 16; ++i) {
      uint32_t v = 0;
      for (std::size_t k = 0; k < 4; ++k) v |= ((words[k] >> (15 - i)) & 1u) << k;
      values[16 * g + static_cast<std::size_t>(i)] = v;
    }
  }
}

}  // namespace

// ComputerEyes: the digitiser scans column by column, so every plane is stored by
// columns of 200 values.

namespace {

constexpr std::array<TQoExtensions, 3> kComputerEyesExtensions = {".ce1", ".ce2", ".ce3"};

}  // namespace

constinit const TQoExtensions TQoAtariSTComputerEyesEngine::Extensions =
    kQoExtensionUnion<kComputerEyesExtensions>;

uint8_t TQoAtariSTComputerEyesEngine::Detect(TQoLoadSource& source) {
  TQoComputerEyesHeader header;
  if (!header.Read(source.Bytes())) return 0;
  // The mode read from the header picks the one extension accepted for the file.
  return QoDetect(source, {.Signed = true, .Extensions = kComputerEyesExtensions[header.Mode]});
}

TQoAtariSTComputerEyesEngine::TQoAtariSTComputerEyesEngine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  TQoComputerEyesHeader header;
  if (!header.Read(Bytes())) qo::RaiseInternalError();
  mode_ = header.Mode;
  PixelData = Bytes().From(TQoComputerEyesHeader::kData);
  // Mode 0 is 320×200 with 6 bits per channel, mode 1 is 640×200 with 15-bit words, and mode 2 is
  // 640×400 grey. The mode indexes these tables directly. Only mode 1, with its 200 wide lines, is
  // marked 1:2.
  static constexpr int32_t kWidths[] = {320, 640, 640};
  static constexpr int32_t kHeights[] = {200, 200, 400};
  static constexpr int32_t kDepths[] = {18, 15, 8};
  Width = kWidths[mode_];
  Height = kHeights[mode_];
  ColorDepth = kDepths[mode_];
  if (mode_ == 1) {
    AspectMask |= QoAspectBit(kQoAspect1to2);
    AspectIndex = kQoAspect1to2;
  }
  ModeName = "ComputerEyes";
  DefaultExtension = kComputerEyesExtensions[mode_].First();
}

std::unique_ptr<TQoBitmap> TQoAtariSTComputerEyesEngine::Decode() {
  std::vector<uint32_t> values(static_cast<std::size_t>(Width));
  if (mode_ == 2) {
    // 192 grey levels evenly spaced in the stored (sRGB) scale.
    Palette->Clear();
    // Dividing by 191 maps index 0 to black and 191 to white. Each sRGB step is turned into linear
    // light before AddLinear.
    for (int i = 0; i < 192; ++i) {
      const double v = qo::SrgbUnitToLinear(i / 191.0);
      Palette->AddLinear(TQoLinRGBColor{v, v, v});
    }
    auto bmp = std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
    // Each column holds its 200 even lines, then its 200 odd lines.
    for (int y = 0; y < Height; ++y) {
      // Each column takes 400 bytes. Even line y is at y/2 and odd line y at 200 + y/2. For
      // example, y = 5 and x = 3 read byte 3 × 400 + 202 = 1402.
      const std::size_t row = (y % 2 == 0 ? 0 : 200) + static_cast<std::size_t>(y / 2);
      for (std::size_t x = 0; x < values.size(); ++x) values[x] = PixelData.U8(x * 400 + row);
      bmp->SetRow(y, values.data(), Width);
    }
    return bmp;
  }
  auto bmp = std::make_unique<TQoBitmap24>(Width, Height);
  for (int y = 0; y < Height; ++y) {
    for (std::size_t x = 0; x < values.size(); ++x) {
      // Storage is by columns, so pixel (x, y) is entry x × 200 + y. Mode 0 keeps three 64000-byte
      // planes (red, green, then blue), each 6 bits widened to 8. Mode 1 keeps one word per entry
      // with red in bits 10 to 14. For example, w = 0x7C00 gives full red.
      const std::size_t at = x * 200 + static_cast<std::size_t>(y);
      if (mode_ == 0) {
        values[x] =
            Rgb(qo::WidenLevel(PixelData.U8(at), 6), qo::WidenLevel(PixelData.U8(64000 + at), 6),
                qo::WidenLevel(PixelData.U8(128000 + at), 6));
      } else {
        const uint16_t w = PixelData.BE16(2 * at);
        values[x] = Rgb(qo::WidenLevel((w >> 10) & 31, 5), qo::WidenLevel((w >> 5) & 31, 5),
                        qo::WidenLevel(w & 31, 5));
      }
    }
    bmp->SetRow(y, values.data(), Width);
  }
  return bmp;
}

// uConvert: a converter's container for every screen mode of the ST, TT and Falcon.

uint8_t TQoAtariSTUIMGEngine::Detect(TQoLoadSource& source) {
  TQoUIMGHeader header;
  if (!header.Read(source.Bytes())) return 0;
  // The accepted extension depends on the header. The string stays alive for the whole QoDetect
  // call that uses its c_str().
  const std::string extension = header.Extension();
  return QoDetect(source, {.Signed = true, .Extensions = extension.c_str()});
}

TQoAtariSTUIMGEngine::TQoAtariSTUIMGEngine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  if (!header_.Read(Bytes())) qo::RaiseInternalError();
  Width = static_cast<int32_t>(header_.Width);
  Height = static_cast<int32_t>(header_.Height);
  ColorDepth = header_.Depth;
  PaletteData = header_.Palette;
  PixelData = header_.Pixels;
  // Only an ST palette sets an ST aspect: depth 2 means medium, and depth 1 or 4 means low. Any
  // other depth is an internal error. TT and Falcon palettes only change the platform name.
  switch (header_.PaletteKind) {
    case TQoUIMGHeader::kSTPalette:
      // The ST resolution whose depth the picture has.
      if (header_.Depth == 2) {
        SetSTMediumAspect();
      } else if (header_.Depth == 1 || header_.Depth == 4) {
        SetSTLowAspect();
      } else {
        qo::RaiseInternalError();
      }
      DetectSTPalette(PaletteData, header_.Entries);
      break;
    case TQoUIMGHeader::kTTPalette:
      PlatformName = "Atari TT";
      break;
    default:
      PlatformName = "Atari Falcon";
      break;
  }
  ModeName = "uConvert";
  DefaultExtension = header_.Extension();
}

std::unique_ptr<TQoBitmap> TQoAtariSTUIMGEngine::Decode() {
  // A header with no palette leaves Palette untouched, which is why the indexed storages below
  // refuse that case.
  switch (header_.PaletteKind) {
    case TQoUIMGHeader::kSTPalette:
      LoadSTPalette(PaletteData, *Palette, header_.Entries, PaletteType);
      break;
    case TQoUIMGHeader::kTTPalette:
      LoadTTPalette(PaletteData, *Palette, header_.Entries);
      break;
    case TQoUIMGHeader::kFalconPalette:
      LoadFalconPalette(PaletteData, *Palette, header_.Entries);
      break;
    default:
      break;
  }
  const uint8_t d = header_.Depth;
  // Plane and byte storage need a palette. The RGB storages ignore it. Packed pixels accept only
  // ST or TT palettes, with depth 1 read as interleaved planes and depths 2, 4 and 8 as packed
  // rows. Every other combination falls through to an internal error.
  switch (header_.Storage) {
    case TQoUIMGHeader::kPlanes:
      if (header_.PaletteKind == TQoUIMGHeader::kNoPalette) break;
      return DecodeInterleaved(true);
    case TQoUIMGHeader::kBytes:
      if (header_.PaletteKind == TQoUIMGHeader::kNoPalette) break;
      return QoDecodePackedRows(PixelData, Width, Height, 8, d, Palette.get());
    case TQoUIMGHeader::kRGB565:
      return DecodeChunky(TQoChunkyPixel::RGB565, true);
    case TQoUIMGHeader::kRGB24:
      return DecodeChunky(TQoChunkyPixel::RGB24, false);
    case TQoUIMGHeader::kXRGB32:
      return DecodeChunky(TQoChunkyPixel::XRGB32, false);
    case TQoUIMGHeader::kPackedPixels:
      if (header_.PaletteKind != TQoUIMGHeader::kSTPalette &&
          header_.PaletteKind != TQoUIMGHeader::kTTPalette) {
        break;
      }
      if (d == 1) return DecodeInterleaved(true);
      if (d == 2 || d == 4 || d == 8) {
        return QoDecodePackedRows(PixelData, Width, Height, d, d, Palette.get());
      }
      break;
    default:
      break;
  }
  qo::RaiseInternalError();
}

// Image Manager: 128 or 256 pixels square, grey bytes or four byte planes.

uint8_t TQoAtariSTImageManagerEngine::Detect(TQoLoadSource& source,
                                             const TQoAtariImageManagerFormat& row) {
  // The file size alone decides between the two squares; any other size is rejected before the
  // extension is checked.
  if (source.Size != row.SmallSize && source.Size != row.LargeSize) return 0;
  return QoDetect(source, {.Extensions = row.Extensions});
}

TQoAtariSTImageManagerEngine::TQoAtariSTImageManagerEngine(TQoLoadSource& source,
                                                           const TQoAtariImageManagerFormat& row)
    : TQoAtariSTBaseEngine(source, row.ClassName, row.Extensions), planes_(row.Planes) {
  if (source.Size != row.SmallSize && source.Size != row.LargeSize) qo::RaiseInternalError();
  Width = Height = source.Size == row.SmallSize ? 128 : 256;
  // A nonzero planes_ means four byte planes and a 24-bit picture; zero means one byte of grey a
  // pixel.
  ColorDepth = planes_ ? 24 : 8;
  PixelData = Bytes();
  ModeName = "Atari Image Manager";
}

std::unique_ptr<TQoBitmap> TQoAtariSTImageManagerEngine::Decode() {
  if (!planes_) {
    SetGrayPalette(false);
    return DecodeChunky8(true);
  }
  // The first plane is not part of the colour; red, green and blue follow it.
  const std::size_t plane = static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
  auto bmp = std::make_unique<TQoBitmap24>(Width, Height);
  std::vector<uint32_t> values(static_cast<std::size_t>(Width));
  for (int y = 0; y < Height; ++y) {
    const std::size_t line = static_cast<std::size_t>(y) * values.size();
    for (std::size_t x = 0; x < values.size(); ++x) {
      values[x] = Rgb(PixelData.U8(plane + line + x), PixelData.U8(2 * plane + line + x),
                      PixelData.U8(3 * plane + line + x));
    }
    bmp->SetRow(y, values.data(), Width);
  }
  return bmp;
}

// DeskPic: interleaved planes of any size with a VDI palette behind them.

uint8_t TQoAtariSTDeskPicEngine::Detect(TQoLoadSource& source) {
  return QoDetectByHeader<TQoDeskPicHeader>(source, {.Extensions = Extensions});
}

TQoAtariSTDeskPicEngine::TQoAtariSTDeskPicEngine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  TQoDeskPicHeader header;
  if (!header.Read(Bytes())) qo::RaiseInternalError();
  Width = static_cast<int32_t>(header.Width);
  Height = static_cast<int32_t>(header.Height);
  ColorDepth = header.Planes;
  PixelData = header.Pixels;
  PaletteData = header.Palette;
  ModeName = "DeskPic";
}

std::unique_ptr<TQoBitmap> TQoAtariSTDeskPicEngine::Decode() {
  Palette->Clear();
  // Each plane doubles the palette entries: 4 planes load 16 VDI entries.
  LoadVDIPalette(PaletteData, *Palette, 1 << ColorDepth, true);
  return DecodeInterleaved(true);
}

// RGB Intermediate: three DEGAS screens whose colour indices are the red, green and blue
// levels of each pixel.

namespace {

// Each screen follows a 34-byte DEGAS header, so screen i starts at 34 + 32034i. The last one ends
// at byte 96102, the size Detect requires.
constexpr std::size_t kRGBIntermediateScreens[] = {34, 32068, 64102};

}  // namespace

uint8_t TQoAtariSTRGBIntermediateEngine::Detect(TQoLoadSource& source) {
  return QoDetect(source, {.Size = 96102, .Extensions = Extensions});
}

TQoAtariSTRGBIntermediateEngine::TQoAtariSTRGBIntermediateEngine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  Width = 320;
  Height = 200;
  ColorDepth = 12;
  PixelData = Bytes();
  PlatformName = "Atari STE";
  Description = " RGB Intermediate";
}

std::unique_ptr<TQoBitmap> TQoAtariSTRGBIntermediateEngine::Decode() {
  auto bmp = std::make_unique<TQoBitmap24>(Width, Height);
  std::vector<uint32_t> r(320), g(320), b(320), values(320);
  for (int y = 0; y < Height; ++y) {
    LowResolutionLine(PixelData, kRGBIntermediateScreens[0], y, r);
    LowResolutionLine(PixelData, kRGBIntermediateScreens[1], y, g);
    LowResolutionLine(PixelData, kRGBIntermediateScreens[2], y, b);
    for (std::size_t x = 0; x < values.size(); ++x)
      values[x] = Rgb(r[x] * 17, g[x] * 17, b[x] * 17);
    bmp->SetRow(y, values.data(), Width);
  }
  return bmp;
}

// IMG Scan: bare scanner bytes, 0 for white paper.

namespace {

struct TQoImgScanSize {
  int32_t FileSize, Width, Height;
  TQoExtensions Extension;
};

// One byte a pixel, so each file size is width × height. For example, 640 × 200 = 128000.
constexpr TQoImgScanSize kImgScanSizes[] = {
    {64000, 320, 200, ".rwl"}, {128000, 640, 200, ".raw"}, {256000, 640, 400, ".rwh"}};

// Rows are matched by exact file size; any other size gives nullptr, which Detect treats as no
// match.
const TQoImgScanSize* FindImgScanSize(int32_t size) {
  for (const TQoImgScanSize& row : kImgScanSizes) {
    if (row.FileSize == size) return &row;
  }
  return nullptr;
}

}  // namespace

constinit const TQoExtensions TQoAtariSTImgScanLabEngine::Extensions =
    kQoExtensionUnion<kImgScanSizes, &TQoImgScanSize::Extension>;

uint8_t TQoAtariSTImgScanLabEngine::Detect(TQoLoadSource& source) {
  const TQoImgScanSize* row = FindImgScanSize(source.Size);
  return row ? QoDetect(source, {.Extensions = row->Extension}) : 0;
}

TQoAtariSTImgScanLabEngine::TQoAtariSTImgScanLabEngine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  const TQoImgScanSize* row = FindImgScanSize(source.Size);
  if (!row) qo::RaiseInternalError();
  Width = row->Width;
  Height = row->Height;
  ColorDepth = 8;
  PixelData = Bytes();
  PlatformName = "Atari Falcon";
  ModeName = "IMG Scan";
  DefaultExtension = row->Extension.First();
}

std::unique_ptr<TQoBitmap> TQoAtariSTImgScanLabEngine::Decode() {
  SetGrayPalette(true);
  return DecodeChunky8(true);
}

// ImageLab and Print-Technik: grey levels a byte a pixel; Print-Technik's 128 are shown
// at twice their value.

uint8_t TQoAtariSTGreyScanEngine::Detect(TQoLoadSource& source, const TQoAtariGreyScanFormat& row) {
  TQoAtariGreyScanHeader header;
  if (!header.Read(source.Bytes(), row)) return 0;
  return QoDetect(source, {.Signed = true, .Extensions = row.Extensions});
}

TQoAtariSTGreyScanEngine::TQoAtariSTGreyScanEngine(TQoLoadSource& source,
                                                   const TQoAtariGreyScanFormat& row)
    : TQoAtariSTBaseEngine(source, row.ClassName, row.Extensions), levels_(row.Levels) {
  TQoAtariGreyScanHeader header;
  if (!header.Read(Bytes(), row)) qo::RaiseInternalError();
  Width = header.Width;
  Height = header.Height;
  // The depth is the bits needed for the highest level: 256 levels give 8 and 128 levels give 7.
  ColorDepth = std::bit_width(static_cast<unsigned>(levels_ - 1));
  PixelData = Bytes().From(header.Pixels);
  PlatformName = "Atari Falcon";
  // The mode name follows whichever extension list holds the source's extension. DefaultExtension
  // is changed only for the main list.
  ModeName = row.OtherExtensions.Has(source.Extension) ? row.OtherModeName : row.ModeName;
  if (row.Extensions.Has(source.Extension)) DefaultExtension = source.Extension;
}

std::unique_ptr<TQoBitmap> TQoAtariSTGreyScanEngine::Decode() {
  Palette->Clear();
  for (int level = 0; level < levels_; ++level) {
    // level × 256 / levels keeps 256 levels as they are and doubles 128 levels, so 127 becomes
    // 254.
    const auto v = static_cast<uint8_t>(level * 256 / levels_);
    Palette->Add(v, v, v);
  }
  return DecodeChunky8(true);
}
