// The Falcon engines: 256-colour plane dumps, RGB565 pictures and their packers.

#include "platforms/AtariST/QoOpenPlatformAtariFalcon.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/QoErrors.h"
#include "color/QoAspect.h"
#include "color/QoPaletteTypes.h"
#include "engine/QoStreamReaders.h"

TQoAtariFalconEngine::TQoAtariFalconEngine(TQoLoadSource& source, const char* className,
                                           TQoExtensions extensions)
    : TQoAtariSTBaseEngine(source, className, extensions) {
  PlatformName = "Atari Falcon";
}

// Each call adds the aspect to AspectMask and makes it the current AspectIndex, so the mask
// gathers every aspect offered while the last call decides which one is chosen.
void TQoAtariFalconEngine::SetAspect(uint8_t index) {
  AspectMask |= QoAspectBit(index);
  AspectIndex = index;
}

// Reads ColorDepth, Width and Height, so callers must set those first. At most one of the two
// tests can match; any other shape keeps the aspect it had.
void TQoAtariFalconEngine::SetFalconAspect() {
  if (ColorDepth == 2 && Width == 640 && Height == 200) SetAspect(kQoAspect1to2);
  if (ColorDepth == 8 && Width == 320 && Height == 480) SetAspect(kQoAspect2to1);
}

// Returns false when buffer_ already has exactly this size, and callers unpack only on true. A
// second Decode therefore reuses the bytes unpacked by the first. On true the buffer is
// zero-filled and PixelData is pointed at it, so the decoders read the unpacked bytes instead of
// the file.
bool TQoAtariFalconEngine::EnsureBuffer(std::size_t size) {
  if (buffer_.size() == size) return false;
  // Sizes above kQoFalconMaxBuffer are an internal error; Spooky Sprites detection checks the same
  // limit, so such files are turned away before this.
  if (size > kQoFalconMaxBuffer) qo::RaiseInternalError();
  buffer_.assign(size, 0);
  PixelData = TQoByteView(buffer_.data(), buffer_.size());
  return true;
}

namespace {

// The 8-plane interleaved line of a 320-pixel picture.
constexpr std::size_t kQuarterLine = 320;
// One quarter picture holds 320 x 240 = 76800 bytes.
constexpr std::size_t kQuarterLines = 240;

}  // namespace

// DelmPaint.

uint8_t TQoAtariFalconDelmPaintEngine::Detect(TQoLoadSource& source,
                                              const TQoAtariFalconDelmPaintFormat& row) {
  // A null output makes the unpacker only check that the listed blocks (and the trailing one, if
  // the row asks for it) unpack.
  if (!QoUnpackDelmPaintBlocks(source.Bytes(), row.ListedBlocks, row.TrailingBlock, nullptr)) {
    return 0;
  }
  return QoDetect(source, {.Extensions = row.Extensions});
}

TQoAtariFalconDelmPaintEngine::TQoAtariFalconDelmPaintEngine(
    TQoLoadSource& source, const TQoAtariFalconDelmPaintFormat& row)
    : TQoAtariFalconEngine(source, row.ClassName, row.Extensions) {
  std::vector<uint8_t> unpacked;
  // Detection already accepted this file, so a failure here is an internal error rather than a
  // rejection.
  if (!QoUnpackDelmPaintBlocks(Bytes(), row.ListedBlocks, row.TrailingBlock, &unpacked)) {
    qo::RaiseInternalError();
  }
  ColorDepth = 8;
  Layout = kSTLayoutFalcon256;
  ModeName = "DelmPaint";
  // The first 1024 bytes are the 256 four-byte palette entries; the pixels follow them.
  const uint8_t* pixels = unpacked.data() + 1024;
  if (row.Quarters) {
    // Top left, top right, bottom left, bottom right, each 240 lines of 320 pixels.
    Width = 640;
    Height = 480;
    // 1024 + 4 * 76800 = 308224 bytes: the palette, then 480 output rows of 640 bytes each.
    buffer_.assign(1024 + 4 * kQuarterLine * kQuarterLines, 0);
    std::memcpy(buffer_.data(), unpacked.data(), 1024);
    for (std::size_t y = 0; y < 480; ++y) {
      const std::size_t top = y < kQuarterLines ? 0 : 2 * kQuarterLines;
      const std::size_t line = y % kQuarterLines;
      uint8_t* out = buffer_.data() + 1024 + y * 2 * kQuarterLine;
      // Each 320-byte line is copied whole, so the two halves sit side by side in one 640-byte
      // output row.
      std::memcpy(out, pixels + (top + line) * kQuarterLine, kQuarterLine);
      std::memcpy(out + kQuarterLine, pixels + (top + kQuarterLines + line) * kQuarterLine,
                  kQuarterLine);
    }
  } else {
    Width = 320;
    Height = 240;
    // Keeps the palette and all 240 lines, 1024 + 76800 = 77824 bytes. A smaller Height set below
    // only limits what the decoder reads.
    buffer_.assign(unpacked.begin(), unpacked.begin() + 1024 + 240 * kQuarterLine);
    // Pictures of the ST's 200 lines leave the Falcon's last 40 empty.
    const uint8_t* bottom = buffer_.data() + 1024 + 200 * kQuarterLine;
    if (std::all_of(bottom, bottom + 40 * kQuarterLine, [](uint8_t b) { return b == 0; })) {
      Height = 200;
    }
  }
  // Both views point into buffer_, which the engine owns, not into the file bytes.
  const TQoByteView data(buffer_.data(), buffer_.size());
  PaletteData = data.Sub(0, 1024);
  PixelData = data.From(1024);
}

// Fuckpaint, XGA and FTC: bare screens of the sizes of their rows.

namespace {

// Returns the first row whose FileSize equals the file size, or null. For example, 77824 bytes
// gives 320 x 240 with ".pi4".
const TQoFalconScreenSize* FindSize(std::span<const TQoFalconScreenSize> sizes, int32_t size) {
  for (const TQoFalconScreenSize& row : sizes) {
    if (row.FileSize == size) return &row;
  }
  return nullptr;
}

}  // namespace

uint8_t TQoAtariFalconBareScreenEngine::Detect(TQoLoadSource& source,
                                               const TQoAtariFalconBareScreenFormat& row) {
  const TQoFalconScreenSize* size = FindSize(row.Sizes, source.Size);
  // Length alone decides for 16-bit screens. 8-bit ones also need a valid 256-entry Falcon palette
  // at the start. The extension offered is the matching size's own, so a 308224-byte file is
  // matched as ".pi7".
  if (!size || (row.ColorDepth == 8 && !IsValidFalconPalette(source.Bytes(), 256))) return 0;
  return QoDetect(source, {.Extensions = size->Extension});
}

TQoAtariFalconBareScreenEngine::TQoAtariFalconBareScreenEngine(
    TQoLoadSource& source, const TQoAtariFalconBareScreenFormat& row)
    : TQoAtariFalconEngine(source, row.ClassName, row.Extensions) {
  const TQoFalconScreenSize* size = FindSize(row.Sizes, source.Size);
  if (!size) qo::RaiseInternalError();
  Width = size->Width;
  Height = size->Height;
  ColorDepth = row.ColorDepth;
  ModeName = row.ModeName;
  // The size decides the default: in the XGA table, 184320 bytes gives ".ftc" and the other sizes
  // ".xga".
  DefaultExtension = size->Extension.First();
  if (ColorDepth == 8) {
    Layout = kSTLayoutFalcon256;
    // The 8-bit sizes are 1024 palette bytes plus one byte per pixel, for example 65024 = 1024 +
    // 320 * 200.
    PaletteData = Bytes().Sub(0, 1024);
    PixelData = Bytes().From(1024);
  } else {
    Layout = kSTLayoutRGB565;
    PixelData = Bytes();
    // The RGB565 sizes are two bytes per pixel, for example 368640 = 384 * 480 * 2. That shape
    // gets the Falcon's wide 2:1 pixels.
    if (Width == 384 && Height == 480) SetAspect(kQoAspect2to1);
  }
}

// TruePaint and Prism Paint: a VDI palette, then planes, plain or PackBits by plane lines.

uint8_t TQoAtariFalconTruePaintEngine::Detect(TQoLoadSource& source) {
  return QoDetectByHeader<TQoTruePaintHeader>(source, {.Extensions = Extensions});
}

TQoAtariFalconTruePaintEngine::TQoAtariFalconTruePaintEngine(TQoLoadSource& source)
    : TQoAtariFalconEngine(source, ClassName, Extensions) {
  if (!header_.Read(Bytes())) qo::RaiseInternalError();
  Width = header_.Width;
  Height = header_.Height;
  ColorDepth = header_.Planes;
  PaletteData = header_.Palette;
  PixelData = header_.Pixels;
  // Must come after Width, Height and ColorDepth are set, since it tests them.
  SetFalconAspect();
  // Only an exact ".tpi" names TruePaint; every other extension, not only ".pnt", is taken as
  // Prism Paint.
  if (source.Extension == ".tpi") {
    ModeName = "TruePaint";
  } else {
    ModeName = "Prism Paint";
    DefaultExtension = ".pnt";
  }
}

std::unique_ptr<TQoBitmap> TQoAtariFalconTruePaintEngine::Decode() {
  Palette->Clear();
  // Loads header_.Colors VDI entries into the palette cleared just before.
  LoadVDIPalette(PaletteData, *Palette, header_.Colors, true);
  if (!header_.Packed) return DecodeInterleaved(true);
  // A stream that ends early leaves the rest of the picture at colour 0.
  const std::size_t size = QoAtariPlaneBytes(header_.Width, header_.Height, header_.Planes);
  // The packed stream is unpacked once into a buffer sized for all planes; DecodeLinePlanar then
  // reads it from PixelData, which EnsureBuffer points at the buffer.
  if (EnsureBuffer(size)) QoUnpackPackBits(header_.Pixels, buffer_.data(), buffer_.size());
  return DecodeLinePlanar(true);
}

// DuneGraph: 256 colours, plain (DG1, DC1 type 0) or in runs of 1-, 2- or 4-byte values
// filling the planes one after the other (DC1).

uint8_t TQoAtariFalconDuneGraphEngine::Detect(TQoLoadSource& source,
                                              const TQoAtariFalconDuneGraphFormat& row) {
  TQoDuneGraphHeader header;
  if (!header.Read(source.Bytes(), row.Compressed)) return 0;
  // The header read succeeding is what marks the file; the match is reported as signed.
  return QoDetect(source, {.Signed = true, .Extensions = row.Extensions});
}

TQoAtariFalconDuneGraphEngine::TQoAtariFalconDuneGraphEngine(
    TQoLoadSource& source, const TQoAtariFalconDuneGraphFormat& row)
    : TQoAtariFalconEngine(source, row.ClassName, row.Extensions) {
  if (!header_.Read(Bytes(), row.Compressed)) qo::RaiseInternalError();
  Width = header_.Width;
  Height = header_.Height;
  ColorDepth = 8;
  Layout = kSTLayoutFalcon256;
  PaletteData = header_.Palette;
  PixelData = header_.Data;
  ModeName = "DuneGraph";
}

std::unique_ptr<TQoBitmap> TQoAtariFalconDuneGraphEngine::Decode() {
  // Packing 0 covers DG1 and DC1 type 0; the base decoder reads header_.Data as Falcon 256-colour
  // planes.
  if (header_.Packing == 0) return TQoAtariFalconEngine::Decode();
  LoadFalconPalette(PaletteData, *Palette, 256);
  if (EnsureBuffer(header_.BufferSize())) {
    // The runs fill whole planes one after the other, hence the plane-by-plane decode below rather
    // than the interleaved one.
    QoPlayDuneGraphRuns(header_.Data, header_.Packing, buffer_.data(), buffer_.size());
  }
  return DecodePlanePlanar(true);
}

// TmS Cranach: mono rows, 256 colours with a palette of three 256-byte gun tables, or RGB.

uint8_t TQoAtariFalconTmSCranachEngine::Detect(TQoLoadSource& source) {
  return QoDetectByHeader<TQoCranachHeader>(source, {.Extensions = Extensions});
}

TQoAtariFalconTmSCranachEngine::TQoAtariFalconTmSCranachEngine(TQoLoadSource& source)
    : TQoAtariFalconEngine(source, ClassName, Extensions) {
  TQoCranachHeader header;
  if (!header.Read(Bytes())) qo::RaiseInternalError();
  Width = header.Width;
  Height = header.Height;
  ColorDepth = header.Planes;
  // The pixels start at the header's own length rather than at a fixed offset.
  PixelData = Bytes().From(header.HeaderLength);
  ModeName = "TmS Cranach";
}

std::unique_ptr<TQoBitmap> TQoAtariFalconTmSCranachEngine::Decode() {
  switch (ColorDepth) {
    case 1:
      SetMonoPalette(true);  // white paper, black ink
      return QoDecodePackedRows(PixelData, Width, Height, 1, 1, Palette.get());
    case 8: {
      const TQoByteView bytes = Bytes();
      Palette->Clear();
      for (std::size_t i = 0; i < 256; ++i) {
        // Entry i takes byte i of each of the three 256-byte tables at 36, 292 and 548. For
        // example, entry 5 reads bytes 41, 297 and 553.
        Palette->Add(bytes.U8(36 + i), bytes.U8(292 + i), bytes.U8(548 + i));
      }
      return QoDecodePackedRows(PixelData, Width, Height, 8, 8, Palette.get());
    }
    case 24:
      return DecodeChunky(TQoChunkyPixel::RGB24, false);
    default:
      // Any depth other than 1, 8 and 24 is an internal error.
      qo::RaiseInternalError();
  }
}

// Funny Paint: planes with a VDI palette behind them, or RGB565.

uint8_t TQoAtariFalconFunnyPaintEngine::Detect(TQoLoadSource& source) {
  return QoDetectByHeader<TQoFunnyPaintHeader>(source, {.Extensions = Extensions});
}

TQoAtariFalconFunnyPaintEngine::TQoAtariFalconFunnyPaintEngine(TQoLoadSource& source)
    : TQoAtariFalconEngine(source, ClassName, Extensions) {
  TQoFunnyPaintHeader header;
  if (!header.Read(Bytes())) qo::RaiseInternalError();
  Width = header.Width;
  Height = header.Height;
  ColorDepth = header.Planes;
  PaletteData = header.Palette;
  PixelData = Bytes().From(TQoFunnyPaintHeader::kPixels);
  SetFalconAspect();
  ModeName = "Funny Paint";
}

std::unique_ptr<TQoBitmap> TQoAtariFalconFunnyPaintEngine::Decode() {
  if (ColorDepth == 16) return DecodeChunky(TQoChunkyPixel::RGB565, true);
  if (ColorDepth == 1) {
    SetMonoPalette(true);  // white paper, black ink
  } else {
    Palette->Clear();
    // 1 << ColorDepth entries, for example 16 for 4 planes.
    LoadVDIPalette(PaletteData, *Palette, 1 << ColorDepth, true);
  }
  return DecodeInterleaved(true);
}

// The plain 16-bit pictures.

uint8_t TQoAtariFalconHighColorEngine::Detect(TQoLoadSource& source,
                                              const TQoAtariFalconHighColorFormat& row) {
  TQoAtariFalconHighColorHeader header;
  if (!header.Read(source.Bytes(), row)) return 0;
  // Rows without a signature, such as GodPaint, are told by their header fields alone and are not
  // reported as signed.
  return QoDetect(source, {.Signed = !row.Signature.empty(), .Extensions = row.Extensions});
}

TQoAtariFalconHighColorEngine::TQoAtariFalconHighColorEngine(
    TQoLoadSource& source, const TQoAtariFalconHighColorFormat& row)
    : TQoAtariFalconEngine(source, row.ClassName, row.Extensions) {
  TQoAtariFalconHighColorHeader header;
  if (!header.Read(Bytes(), row)) qo::RaiseInternalError();
  Width = header.Width;
  Height = header.Height;
  ColorDepth = 16;
  Layout = kSTLayoutRGB565;
  PixelData = Bytes().From(header.Pixels);
  ModeName = header.Other ? row.OtherModeName : row.ModeName;
}

// InShape: mono rows, grey bytes, RGB or XRGB.

uint8_t TQoAtariFalconInShapeEngine::Detect(TQoLoadSource& source) {
  return QoDetectByHeader<TQoInShapeHeader>(source, {.Extensions = Extensions});
}

TQoAtariFalconInShapeEngine::TQoAtariFalconInShapeEngine(TQoLoadSource& source)
    : TQoAtariFalconEngine(source, ClassName, Extensions) {
  TQoInShapeHeader header;
  if (!header.Read(Bytes())) qo::RaiseInternalError();
  // Header types 0..5 map to depths; types 2 and 3 give 0, and any type above 5 is clamped to
  // index 5 (32 bits). For example, type 4 gives 24. Depth 0 reaches Decode's default and raises.
  static constexpr int32_t kDepths[] = {1, 8, 0, 0, 24, 32};
  Width = header.Width;
  Height = header.Height;
  ColorDepth = kDepths[std::min<std::size_t>(header.Type, 5)];
  PixelData = Bytes().From(TQoInShapeHeader::kPixels);
  ModeName = "InShape";
}

std::unique_ptr<TQoBitmap> TQoAtariFalconInShapeEngine::Decode() {
  switch (ColorDepth) {
    case 1:
      SetMonoPalette(true);  // white paper, black ink
      return QoDecodePackedRows(PixelData, Width, Height, 1, 1, Palette.get());
    case 8:
      SetGrayPalette(false);
      return DecodeChunky8(true);
    case 24:
      return DecodeChunky(TQoChunkyPixel::RGB24, false);
    case 32:
      return DecodeChunky(TQoChunkyPixel::XRGB32, false);
    default:
      qo::RaiseInternalError();
  }
}

// PixArt: every Falcon depth, each with the storage modes its program wrote.

uint8_t TQoAtariFalconPixArtEngine::Detect(TQoLoadSource& source) {
  return QoDetectByHeader<TQoPixArtHeader>(source, {.Extensions = Extensions});
}

TQoAtariFalconPixArtEngine::TQoAtariFalconPixArtEngine(TQoLoadSource& source)
    : TQoAtariFalconEngine(source, ClassName, Extensions) {
  if (!header_.Read(Bytes())) qo::RaiseInternalError();
  Width = header_.Width;
  Height = header_.Height;
  ColorDepth = header_.Depth;
  PaletteData = header_.Palette;
  PixelData = header_.Pixels;
  SetFalconAspect();
  ModeName = "PixArt";
}

std::unique_ptr<TQoBitmap> TQoAtariFalconPixArtEngine::Decode() {
  const uint8_t m = header_.Mode;
  // Reads n byte triplets from the start of PaletteData; for example, 4 planes read 16 entries, 48
  // bytes.
  auto loadRGBPalette = [this](int n) {
    Palette->Clear();
    for (int i = 0; i < n; ++i) {
      const std::size_t at = 3 * static_cast<std::size_t>(i);
      Palette->Add(PaletteData.U8(at), PaletteData.U8(at + 1), PaletteData.U8(at + 2));
    }
  };
  switch (ColorDepth) {
    case 1:
      SetMonoPalette(true);  // white paper, black ink
      return DecodeInterleaved(true);
    case 2:
    case 4:
      // Only mode 1 is handled for 2 and 4 planes; other modes fall through to the internal error
      // below.
      if (m != 1) break;
      loadRGBPalette(1 << ColorDepth);
      return DecodeInterleaved(true);
    case 8:
      loadRGBPalette(256);
      // Mode 1 stores the 256-colour picture plane after plane; other modes store one byte per
      // pixel.
      if (m == 1) return DecodePlanePlanar(true);
      return DecodeChunky8(true);
    case 16:
      if (m == 1) return DecodeChunky(TQoChunkyPixel::RGB565, true);
      // Modes other than 1 are RGB555, with the flag passed as true only for mode 0.
      return DecodeChunky(TQoChunkyPixel::RGB555, m == 0);
    case 24:
      // Mode 1 stores red first; other modes store blue first.
      return DecodeChunky(m == 1 ? TQoChunkyPixel::RGB24 : TQoChunkyPixel::BGR24, false);
    case 32:
      return DecodeChunky(TQoChunkyPixel::XRGB32, false);
    default:
      break;
  }
  qo::RaiseInternalError();
}

// Rembrandt: a "TRUECOLR" file holding one "PICT" record of RGB565 words.

uint8_t TQoAtariFalconRembrandtEngine::Detect(TQoLoadSource& source) {
  return QoDetectByHeader<TQoRembrandtHeader>(source, {.Extensions = Extensions});
}

TQoAtariFalconRembrandtEngine::TQoAtariFalconRembrandtEngine(TQoLoadSource& source)
    : TQoAtariFalconEngine(source, ClassName, Extensions) {
  TQoRembrandtHeader header;
  if (!header.Read(Bytes())) qo::RaiseInternalError();
  Width = header.Width;
  Height = header.Height;
  ColorDepth = 16;
  Layout = kSTLayoutRGB565;
  PixelData = Bytes().From(header.Pixels);
  ModeName = "Rembrandt";
}

// Spooky Sprites: alternating copy and repeat counts over RGB565 words.

namespace {

constexpr std::size_t kSpookyHeader = 12;

bool SpookyShape(TQoByteView file, uint16_t& width, uint16_t& height, uint32_t& counts) {
  // A 12-byte header: "tre1", big-endian width at 4, height at 6 and the count value at 8. At
  // least one byte must follow the header.
  if (file.Size() <= kSpookyHeader || !file.Matches(0, "tre1")) return false;
  width = file.BE16(4);
  height = file.BE16(6);
  counts = file.BE32(8);
  // The product is taken in size_t, so even 65535 x 65535 does not overflow before the buffer
  // limit check.
  const std::size_t words = static_cast<std::size_t>(width) * height;
  // Width, height and counts must all be nonzero, and two bytes per pixel must fit the buffer
  // limit. Only then are the runs played with a null output, which checks that they fill the
  // picture without writing anything.
  return width != 0 && height != 0 && counts != 0 && 2 * words <= kQoFalconMaxBuffer &&
         QoPlaySpookyRuns(file.From(kSpookyHeader), counts, nullptr, words);
}

}  // namespace

uint8_t TQoAtariFalconSpookySpritesEngine::Detect(TQoLoadSource& source) {
  uint16_t width = 0, height = 0;
  uint32_t counts = 0;
  if (!SpookyShape(source.Bytes(), width, height, counts)) return 0;
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAtariFalconSpookySpritesEngine::TQoAtariFalconSpookySpritesEngine(TQoLoadSource& source)
    : TQoAtariFalconEngine(source, ClassName, Extensions) {
  uint16_t width = 0, height = 0;
  uint32_t counts = 0;
  // The shape is read again from the file that Detect already accepted, so a failure is an
  // internal error.
  if (!SpookyShape(Bytes(), width, height, counts)) qo::RaiseInternalError();
  Width = width;
  Height = height;
  ColorDepth = 16;
  ModeName = "Spooky Sprites";
}

std::unique_ptr<TQoBitmap> TQoAtariFalconSpookySpritesEngine::Decode() {
  const std::size_t words = static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
  // Two bytes per RGB565 pixel; the runs are played from the file only on the first decode.
  if (EnsureBuffer(2 * words)) {
    QoPlaySpookyRuns(Bytes().From(kSpookyHeader), Bytes().BE32(8), buffer_.data(), words);
  }
  return DecodeChunky(TQoChunkyPixel::RGB565, true);
}

// Rag-D: planes with an ST or Falcon palette, or RGB565. Music Compile 2 wrote its
// 256-colour pictures in the same frame, sometimes as one byte per pixel.

uint8_t TQoAtariFalconRagDEngine::Detect(TQoLoadSource& source) {
  return QoDetectByHeader<TQoRagDHeader>(source, {.Extensions = Extensions});
}

TQoAtariFalconRagDEngine::TQoAtariFalconRagDEngine(TQoLoadSource& source)
    : TQoAtariFalconEngine(source, ClassName, Extensions) {
  if (!header_.Read(Bytes())) qo::RaiseInternalError();
  Width = header_.Width;
  Height = static_cast<int32_t>(header_.Height);
  ColorDepth = header_.Planes;
  PaletteData = header_.Palette;
  PixelData = header_.Pixels;
  ModeName = header_.MusicCompile2 ? "Music Compile 2" : "Rag-D";
}

bool TQoAtariFalconRagDEngine::ReadsAsChunky() {
  // The palette is copied into a fixed 256-entry table, so pixel values masked with 255 always
  // index inside it. Entries the palette lacks stay default.
  std::array<TQoLinRGBColor, 256> colors{};
  for (int i = 0; i < Palette->GetCount() && i < 256; ++i) {
    colors[static_cast<std::size_t>(i)] = Palette->GetLinRGB(i);
  }
  // How much neighbouring pixels differ in colour: a wrong reading looks like noise.
  auto roughness = [&](const TQoBitmap& bmp) {
    // For each pixel except the last column and row, adds its weighted colour distance to its
    // right and lower neighbours.
    double sum = 0;
    for (int y = 0; y + 1 < Height; ++y) {
      for (int x = 0; x + 1 < Width; ++x) {
        const TQoLinRGBColor& c = colors[bmp.GetPixel(x, y) & 255u];
        sum += qo::WeightedDistance(c, colors[bmp.GetPixel(x + 1, y) & 255u]) +
               qo::WeightedDistance(c, colors[bmp.GetPixel(x, y + 1) & 255u]);
      }
    }
    return sum;
  };
  // Both readings are fully decoded. Chunky wins only when strictly smoother, so a tie keeps the
  // planes.
  const double planes = roughness(*DecodeInterleaved(true));
  return planes > roughness(*DecodeChunky8(true));
}

std::unique_ptr<TQoBitmap> TQoAtariFalconRagDEngine::Decode() {
  if (ColorDepth == 16) return DecodeChunky(TQoChunkyPixel::RGB565, true);
  // Only 1..8 planes take a palette; other depths besides 16 raise.
  if (ColorDepth < 1 || ColorDepth > 8) qo::RaiseInternalError();
  const int entries = 1 << ColorDepth;
  // A 1024-byte palette holds 4-byte Falcon entries. Any other length is read as ST palette words.
  if (header_.PaletteLength == 1024) {
    LoadFalconPalette(PaletteData, *Palette, entries);
  } else {
    // The ST palette words: the STE's fourth bits when the picture uses them.
    LoadSTPalette(PaletteData, *Palette, entries,
                  HasSTEBits(PaletteData, entries) ? ptAtariSTE : ptAtariST);
  }
  // Tried only for Music Compile 2 at 8 planes. It must follow the palette load, because
  // ReadsAsChunky compares colours from Palette.
  if (ColorDepth == 8 && header_.MusicCompile2 && ReadsAsChunky()) return DecodeChunky8(true);
  return DecodeInterleaved(true);
}
