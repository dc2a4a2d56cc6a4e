/*
 * Reads GEM bit images in the plain form and in the STTT, HyperPaint, XIMG, TIMG and Ventura
 * variants that TQoGEMImageHeader tells apart. Detect unpacks the data with no output to confirm
 * that it is whole. The constructor reads the header into header_, sets the size, depth, layout,
 * palette and platform for each variant, and then calls ChooseAspect. Decode unpacks once into
 * buffer_ through Unpack and routes by variant and plane count to the base engine's planar or
 * chunky decoders, or sends Ventura to the colour-run decoder.
 */
#include "platforms/AtariST/QoOpenPlatformAtariSTGEM.h"

#include <cmath>
#include <cstring>

#include "base/QoErrors.h"
#include "color/QoAspect.h"
#include "color/QoPaletteTypes.h"
#include "platforms/AtariST/QoPlatformAtariSTUnpack.h"

namespace {

// Guards the allocation that Unpack will make: the word-aligned buffer for all planes and lines
// must not exceed qo::kMaxAllocation.
bool PlaneDataFits(const TQoGEMImageHeader& header) {
  return QoGEMBufferBytes(header.LineWidth, header.Lines, header.Planes) <= qo::kMaxAllocation;
}

// Mirrors the byte so that bit i moves to bit 7 - i; for example 0x01 becomes 0x80 and 0x06
// becomes 0x60.
uint8_t ReverseBits(uint8_t v) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r << 1 | ((v >> i) & 1));
  return r;
}

}  // namespace

uint8_t TQoAtariSTGEMBitImage::Detect(TQoLoadSource& source) {
  const TQoByteView bytes = source.Bytes();
  TQoGEMImageHeader header;
  if (!header.Read(bytes)) return 0;
  const TQoByteView data = header.Data(bytes);
  if (header.Variant == TQoGEMVariant::Ventura) {
    // Ventura data holds colour runs of one colour per pixel, so the stream must yield at least
    // width x height pixels.
    const std::size_t pixels =
        static_cast<std::size_t>(header.LineWidth) * static_cast<std::size_t>(header.Lines);
    if (QoReadGEMColorRuns(data, pixels, nullptr) < pixels) return 0;
  } else if (!PlaneDataFits(header) ||
             !QoUnpackGEMLines(data, header.LineWidth, header.Lines, header.Planes,
                               header.PatternLength, nullptr)) {
    return 0;
  }
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAtariSTGEMBitImage::TQoAtariSTGEMBitImage(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  if (!header_.Read(Bytes())) qo::RaiseInternalError();
  // Ventura allows a pixel count of at most a third of the file size; the other variants are held
  // to the unpack buffer limit.
  const bool fits =
      header_.Variant == TQoGEMVariant::Ventura
          ? static_cast<std::size_t>(header_.LineWidth) * static_cast<std::size_t>(header_.Lines) <=
                Bytes().Size() / 3
          : PlaneDataFits(header_);
  if (!fits) qo::RaiseInternalError();
  Width = header_.LineWidth;
  Height = header_.Lines;
  ColorDepth = header_.Depth;
  ModeName = "GEM";
  // HyperPaint images keep each scan line's planes one after the other (line-planar);
  // STTT images keep the whole of each plane after the other (plane-planar), so the
  // unpacked lines are read as plane 0 of every line, then plane 1, and so on.
  static constexpr uint8_t kLinePlanar[] = {0, kSTLayoutHigh, kSTLayoutMediumLinePlanar, 0,
                                            kSTLayoutLowLinePlanar};
  // Both tables are indexed by depth: 1 gives the high layout, 2 medium and 4 low, and the other
  // slots hold 0.
  static constexpr uint8_t kPlanePlanar[] = {0, kSTLayoutHigh, kSTLayoutMediumPlanePlanar, 0,
                                             kSTLayoutLowPlanePlanar};
  switch (header_.Variant) {
    case TQoGEMVariant::Plain:
      // Plain images of up to four planes take ST aspects (medium for two planes, low otherwise);
      // deeper images are reported as Falcon.
      if (header_.Planes <= 4) {
        if (header_.Planes == 2) {
          SetSTMediumAspect();
        } else {
          SetSTLowAspect();
        }
        PlatformName = "Atari STE";
      } else {
        PlatformName = "Atari Falcon";
      }
      break;
    case TQoGEMVariant::STTT:
    case TQoGEMVariant::HyperPaint:
      Layout = (header_.Variant == TQoGEMVariant::STTT ? kPlanePlanar : kLinePlanar)[header_.Depth];
      if (header_.Depth == 2) {
        SetSTMediumAspect();
      } else {
        SetSTLowAspect();
      }
      PaletteData = header_.Palette;
      // Colors is the header's count of palette entries.
      DetectSTPalette(PaletteData, header_.Colors);
      break;
    case TQoGEMVariant::XIMG:
      PaletteData = header_.Palette;
      PlatformName = "Atari Falcon";
      break;
    case TQoGEMVariant::TIMG:
      PlatformName = "Atari Falcon";
      break;
    case TQoGEMVariant::Ventura:
      PlatformName = "Atari Falcon";
      break;
  }
  // Runs after the variant settings and changes AspectIndex only when both pixel dimensions in the
  // header are nonzero.
  ChooseAspect();
}

void TQoAtariSTGEMBitImage::ChooseAspect() {
  const double w = header_.PixelWidth, h = header_.PixelHeight;
  if (w == 0 || h == 0) return;
  AspectIndex = kQoAspect1to1Index;
  if (w == h) return;
  // Starts from 1:1 and keeps whichever entry's H/V lies closest to width/height; a ratio of 0.5
  // is 0.5 away from 1:1 and 0 away from an entry whose H/V is 0.5. Only a strictly smaller
  // distance replaces a choice, so ties keep the earlier one.
  const double ratio = w / h;
  double best = std::fabs(ratio - 1);
  for (const int index : {kQoAspect1to2, kQoAspect5to6, kQoAspect5to12, kQoAspect2to1}) {
    const TQoAspectEntry& entry = QoAspectEntry(index);
    const double distance = std::fabs(ratio - static_cast<double>(entry.H) / entry.V);
    if (distance < best) {
      best = distance;
      AspectIndex = static_cast<uint8_t>(index);
    }
  }
}

void TQoAtariSTGEMBitImage::Unpack() {
  // Unpacks only once; later Decode calls reuse buffer_.
  if (!buffer_.empty()) return;
  buffer_.assign(QoGEMBufferBytes(Width, Height, header_.Planes), 0);
  // A stream that stops early leaves the rest of the picture blank.
  QoUnpackGEMLines(header_.Data(Bytes()), Width, Height, header_.Planes, header_.PatternLength,
                   buffer_.data());
}

// Packs each line's plane bytes together with the padding dropped, then takes the first
// bytesPerPixel*Width bytes as that row's chunky pixels.
std::unique_ptr<TQoBitmap> TQoAtariSTGEMBitImage::DecodeChunkyBuffer(TQoChunkyPixel pixel,
                                                                     std::size_t bytesPerPixel) {
  // Chunky pixels run through the scan line's bytes as the file holds them: each plane
  // line's bytes without the word padding the unpacked buffer adds.
  const std::size_t planeBytes = (static_cast<std::size_t>(Width) + 7) / 8;
  // For example, width 100 with 16 planes gives 13 bytes per plane line and 208 gathered bytes per
  // line, of which the first 200 form the row.
  const std::size_t planeLine = QoGEMPlaneLineBytes(Width);
  const auto planes = static_cast<std::size_t>(header_.Planes);
  const std::size_t lineBytes = bytesPerPixel * static_cast<std::size_t>(Width);
  std::vector<uint8_t> line(planeBytes * planes);
  std::vector<uint8_t> chunky(lineBytes * static_cast<std::size_t>(Height));
  for (std::size_t y = 0; y < static_cast<std::size_t>(Height); ++y) {
    const uint8_t* source = buffer_.data() + y * planeLine * planes;
    for (std::size_t p = 0; p < planes; ++p) {
      std::memcpy(line.data() + p * planeBytes, source + p * planeLine, planeBytes);
    }
    std::memcpy(chunky.data() + y * lineBytes, line.data(), lineBytes);
  }
  // PixelData points at the local chunky copy only during DecodeChunky, and points back at buffer_
  // before chunky goes out of scope.
  PixelData = TQoByteView(chunky.data(), chunky.size());
  auto bmp = DecodeChunky(pixel, true);
  PixelData = TQoByteView(buffer_.data(), buffer_.size());
  return bmp;
}

// Colours come straight from the runs into a zero-filled array, so pixels past the end of the
// stream stay 0.
std::unique_ptr<TQoBitmap> TQoAtariSTGEMBitImage::DecodeColorRuns() {
  auto bmp = std::make_unique<TQoBitmap24>(Width, Height);
  const auto width = static_cast<std::size_t>(Width);
  std::vector<uint32_t> colors(width * static_cast<std::size_t>(Height), 0);
  QoReadGEMColorRuns(header_.Data(Bytes()), colors.size(), colors.data());
  for (int y = 0; y < Height; ++y) {
    bmp->SetRow(y, colors.data() + static_cast<std::size_t>(y) * width, Width);
  }
  return bmp;
}

std::unique_ptr<TQoBitmap> TQoAtariSTGEMBitImage::Decode() {
  // Ventura has no plane lines, so it skips Unpack entirely.
  if (header_.Variant == TQoGEMVariant::Ventura) return DecodeColorRuns();
  Unpack();
  PixelData = TQoByteView(buffer_.data(), buffer_.size());
  const int planes = header_.Planes;
  switch (header_.Variant) {
    case TQoGEMVariant::Plain:
      if (planes <= 4) {
        // Plain images of up to four planes use the system palette for that plane count.
        LoadSystemPalette(*Palette, planes);
        return DecodeLinePlanar(true);
      }
      if (planes == 8) {
        Palette->Clear();
        // Eight-plane plain images get a grey ramp addressed by reversed bits: index 1 reverses to
        // 0x80 and gives grey 127, and index 0 gives white, 255.
        for (int i = 0; i < 256; ++i) {
          const auto grey = static_cast<uint8_t>(255 - ReverseBits(static_cast<uint8_t>(i)));
          Palette->Add(grey, grey, grey);
        }
        return DecodeLinePlanar(true);
      }
      if (planes == 16) return DecodeChunkyBuffer(TQoChunkyPixel::RGB565, 2);
      if (planes == 24) return DecodeChunkyBuffer(TQoChunkyPixel::RGB24, 3);
      break;
    case TQoGEMVariant::STTT:
      // An 8-plane image shows its first four planes: the front half of its planes.
      LoadSTPalette(PaletteData, *Palette, header_.Colors, PaletteType);
      return DecodePlanePlanar(true);
    case TQoGEMVariant::HyperPaint:
      LoadSTPalette(PaletteData, *Palette, header_.Colors, PaletteType);
      return DecodeLinePlanar(true);
    case TQoGEMVariant::XIMG:
      if (planes == 16) return DecodeChunkyBuffer(TQoChunkyPixel::RGB565, 2);
      if (planes == 24) return DecodeChunkyBuffer(TQoChunkyPixel::RGB24, 3);
      if (planes == 32) return DecodeChunkyBuffer(TQoChunkyPixel::XRGB32, 4);
      // XIMG images of up to eight planes take the header's palette, loaded by LoadVDIPalette into
      // the cleared palette.
      if (planes <= 8) {
        Palette->Clear();
        LoadVDIPalette(PaletteData, *Palette, header_.Colors, false);
        return DecodeLinePlanar(true);
      }
      break;
    case TQoGEMVariant::TIMG:
      return DecodeLinePlanar(true);
    case TQoGEMVariant::Ventura:
      break;
  }
  // A plane count not handled above ends here, and because the constructor accepted the header
  // this is raised as an internal error.
  qo::RaiseInternalError();
}
