// The uncompressed ST screens beyond DEGAS and NEOchrome: one engine shape over a table
// for those that differ only in numbers, and small engines for the few with a header,
// palette variants or a companion palette file.

#include <string>

#include "base/QoErrors.h"
#include "color/QoPaletteTypes.h"
#include "platforms/AtariST/QoOpenPlatformAtariST.h"

// A row with a signature must match it at its offset, and a row with palette words must hold a
// valid ST palette there. A row with PaletteWords 0 skips the palette check. Size and extension
// are left to QoDetect, which counts the signature only when the row is told by both.
uint8_t TQoAtariSTScreenEngine::Detect(TQoLoadSource& source, const TQoAtariSTScreenFormat& row) {
  const TQoByteView bytes = source.Bytes();
  if (!row.Signature.empty() && !bytes.Matches(row.SignatureOffset, row.Signature)) return 0;
  if (row.PaletteWords > 0 && !IsValidSTPalette(bytes.From(row.PaletteOffset), row.PaletteWords)) {
    return 0;
  }
  return QoDetect(source, {.Size = static_cast<std::size_t>(row.FileSize),
                           .Signed = row.ToldBy == tbBoth,
                           .Extensions = row.Extensions});
}

TQoAtariSTScreenEngine::TQoAtariSTScreenEngine(TQoLoadSource& source,
                                               const TQoAtariSTScreenFormat& row)
    : TQoAtariSTBaseEngine(source, row.ClassName, row.Extensions) {
  SetSTResolution(row.Resolution);
  Width = row.Width;
  Height = row.Height;
  LinePadding = row.LinePadding;
  PixelData = Bytes().From(row.ScreenOffset);
  // PaletteData is emptied first, so a row without palette words ends with no palette view at all.
  // DetectSTPalette runs only over a palette that is present.
  PaletteData = TQoByteView();
  if (row.PaletteWords > 0) {
    PaletteData = Bytes().From(row.PaletteOffset);
    DetectSTPalette(PaletteData, row.PaletteWords);
  }
  ModeName = row.ModeName;
}

TQoAtariSTDaliEngine::TQoAtariSTDaliEngine(TQoLoadSource& source, const TQoAtariSTScreenFormat& row)
    : TQoAtariSTScreenEngine(source, row) {
  // Dali ignores the row's offsets: the palette sits at byte 4 and the pixels at byte 128. The
  // row's PaletteWords only decides whether a palette is read. The base constructor has already
  // run DetectSTPalette at the row's own palette offset.
  if (row.PaletteWords > 0) PaletteData = Bytes().From(4);
  PixelData = Bytes().From(128);
  ModeName = "Dali";
}

// Cyber Paint cells: a NEOchrome-like header (flag 0xFFFF) with the cell's own size.

namespace {

constexpr std::size_t kCellHeader = 128;

// A cell needs more than the 128 header bytes, flag word 0xFFFF, a zero word at byte 2 and zero
// bytes 62 and 63. Width and height come from bytes 58 and 60, each 1 to 320. The size must equal
// the header plus 8 bytes per 16-pixel group of each line. For example, width 33 and height 10
// give 3 groups, so 24 bytes a line, 240 bytes of pixels and 368 bytes in all.
bool ReadCellSize(TQoByteView bytes, int32_t& width, int32_t& height) {
  if (bytes.Size() <= kCellHeader || bytes.BE16(0) != 0xFFFF || bytes.BE16(2) != 0 ||
      bytes.U8(62) != 0 || bytes.U8(63) != 0) {
    return false;
  }
  width = bytes.BE16(58);
  height = bytes.BE16(60);
  if (width < 1 || width > 320 || height < 1 || height > 320) return false;
  const std::size_t screen =
      (static_cast<std::size_t>(width) + 15) / 16 * 8 * static_cast<std::size_t>(height);
  return bytes.Size() == screen + kCellHeader;
}

}  // namespace

uint8_t TQoAtariSTCyberPaintCellEngine::Detect(TQoLoadSource& source) {
  const TQoByteView bytes = source.Bytes();
  int32_t width = 0, height = 0;
  // The 16-colour palette is checked at byte 4, the same place the constructor reads it from.
  if (!ReadCellSize(bytes, width, height) || !IsValidSTPalette(bytes.From(4), 16)) return 0;
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAtariSTCyberPaintCellEngine::TQoAtariSTCyberPaintCellEngine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  int32_t width = 0, height = 0;
  // Detect already accepted this layout, so a failure here is an internal error rather than a
  // rejected file.
  if (!ReadCellSize(Bytes(), width, height)) qo::RaiseInternalError();
  SetSTResolution(kSTLowResolution);
  Width = width;
  Height = height;
  PaletteData = Bytes().From(4);
  PixelData = Bytes().From(kCellHeader);
  DetectSTPalette(PaletteData, 16);
  ModeName = "Cyber Paint Cell";
}

// Art Director: the screen, then eight palettes and the number of the one in use.

namespace {

// The screen's 32000 bytes are followed by eight 32-byte palettes (bytes 32000 to 32255). The
// number of the palette in use is at byte 32287.
constexpr std::size_t kArtDirectorSize = 32512;
constexpr std::size_t kArtDirectorPalettes = 32000;
constexpr std::size_t kArtDirectorCurrent = 32287;
constexpr int kArtDirectorPaletteCount = 8;
constexpr std::size_t kPaletteBytes = 32;

// The view of palette k, which runs from 0 to 7. Palette 3, for example, starts at 32096.
TQoByteView ArtDirectorPalette(TQoByteView bytes, int k) {
  return bytes.Sub(kArtDirectorPalettes + kPaletteBytes * static_cast<std::size_t>(k),
                   kPaletteBytes);
}

bool SamePalette(TQoByteView a, TQoByteView b) {
  for (std::size_t i = 0; i < kPaletteBytes; ++i) {
    if (a.U8(i) != b.U8(i)) return false;
  }
  return true;
}

}  // namespace

// The palette-number byte must exist and be below 8, and the palette it names must be valid. Only
// then is the exact size checked.
uint8_t TQoAtariSTArtDirectorEngine::Detect(TQoLoadSource& source) {
  const TQoByteView bytes = source.Bytes();
  if (!bytes.Has(kArtDirectorCurrent, 1)) return 0;
  const uint8_t current = bytes.U8(kArtDirectorCurrent);
  if (current >= kArtDirectorPaletteCount) return 0;
  if (!IsValidSTPalette(ArtDirectorPalette(bytes, current), 16)) return 0;
  return QoDetect(source, {.Size = kArtDirectorSize, .Extensions = Extensions});
}

TQoAtariSTArtDirectorEngine::TQoAtariSTArtDirectorEngine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  const TQoByteView bytes = Bytes();
  const uint8_t current = bytes.U8(kArtDirectorCurrent);
  if (current >= kArtDirectorPaletteCount) qo::RaiseInternalError();
  SetSTResolution(kSTLowResolution);
  PixelData = bytes;
  PaletteData = ArtDirectorPalette(bytes, current);
  DetectSTPalette(PaletteData, 16);
  ModeName = "Art Director";

  // The other palettes worth offering: valid, and unlike the current one and every
  // palette before them.
  auto variants = std::make_shared<TQoPaletteVariantList>();
  // The current palette is always offered. Any other palette is offered only if it is valid,
  // differs from the current one, and differs from every earlier palette, offered or not. For
  // example, with current 2 and identical valid palettes 0 and 5, palette 0 is offered and 5 is
  // not. Variant names count from 1.
  for (int k = 0; k < kArtDirectorPaletteCount; ++k) {
    const TQoByteView palette = ArtDirectorPalette(bytes, k);
    bool offer = k == current;
    if (!offer && IsValidSTPalette(palette, 16) && !SamePalette(palette, PaletteData)) {
      offer = true;
      for (int earlier = 0; earlier < k && offer; ++earlier) {
        offer = !SamePalette(palette, ArtDirectorPalette(bytes, earlier));
      }
    }
    if (!offer) continue;
    variants->push_back(VariantName(k + 1));
    if (k == current) PaletteVariant = variants->back();
  }
  // A list holding only the current palette offers no choice, so no variant is shown as selected.
  if (variants->size() > 1) {
    PaletteVariants = variants;
  } else {
    PaletteVariant.clear();
  }
}

std::unique_ptr<TQoBitmap> TQoAtariSTArtDirectorEngine::Decode() {
  // Variant numbers 1 to 8 map back to palettes 0 to 7. Any other number keeps the palette set by
  // the constructor.
  const int number = SelectedVariantNumber();
  if (number >= 1 && number <= kArtDirectorPaletteCount) {
    PaletteData = ArtDirectorPalette(Bytes(), number - 1);
  }
  return TQoAtariSTBaseEngine::Decode();
}

// Graphics Processor: DEGAS's header in front of a 331-byte block.

namespace {

// 331 bytes of header and block, then the 32000-byte screen.
constexpr std::size_t kGraphicsProcessorSize = 32331;
constexpr const char* kGraphicsProcessorExtensions[] = {".pg1", ".pg2", ".pg3"};

}  // namespace

constinit const TQoExtensions TQoAtariSTGraphicsProcessorEngine::Extensions =
    kQoExtensionUnion<kGraphicsProcessorExtensions>;

uint8_t TQoAtariSTGraphicsProcessorEngine::Detect(TQoLoadSource& source) {
  TQoAtariDegasHeader header;
  if (!header.Read(source.Bytes(), 0) || !header.HasValidSTResolution()) return 0;
  // The header's resolution, 0 to 2, picks the only extension accepted. A medium-resolution file
  // is therefore accepted only as .pg2.
  return QoDetect(source, {.Size = kGraphicsProcessorSize,
                           .Extensions = kGraphicsProcessorExtensions[header.Resolution]});
}

TQoAtariSTGraphicsProcessorEngine::TQoAtariSTGraphicsProcessorEngine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  TQoAtariDegasHeader header;
  if (!header.Read(Bytes(), 0)) qo::RaiseInternalError();
  SetSTResolution(header.Resolution);
  PixelData = Bytes().From(331);
  // High resolution gets no palette. Low reads 16 colours from the header and medium reads 4.
  if (header.Resolution != kSTHighResolution) {
    PaletteData = header.Palette;
    DetectSTPalette(PaletteData, header.Resolution == kSTLowResolution ? 16 : 4);
  }
  ModeName = "Graphics Processor";
  DefaultExtension = kGraphicsProcessorExtensions[header.Resolution];
}

// C.O.L.R. Object Editor: a bare screen whose VDI palette lies in a companion .pal file.

namespace {

// 16 VDI entries of 6 bytes each.
constexpr std::size_t kColrPaletteSize = 96;

// The companion palette, or an empty view when it is missing, of another size or invalid.
TQoByteView ColrPalette(TQoLoadSource& source) {
  const TQoByteView words = source.CompanionWithExtension(".pal");
  if (words.Size() != kColrPaletteSize || !IsValidVDIPalette(words, 16)) return {};
  return words;
}

}  // namespace

uint8_t TQoAtariSTCOLRObjectEditorEngine::Detect(TQoLoadSource& source) {
  // The size and extension are checked first. The companion file is looked up only when they pass,
  // and the engine needs it to be valid.
  const uint8_t flags =
      QoDetect(source, {.Size = 32000, .ExtensionOnly = true, .Extensions = Extensions});
  if (!flags || ColrPalette(source).Empty()) return 0;
  return flags;
}

TQoAtariSTCOLRObjectEditorEngine::TQoAtariSTCOLRObjectEditorEngine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  const TQoByteView palette = ColrPalette(source);
  if (palette.Empty()) qo::RaiseInternalError();
  SetSTResolution(kSTLowResolution);
  PlatformName = "Atari STE";
  PaletteData = palette;
  PixelData = Bytes();
  ModeName = "C.O.L.R. Object Editor";
}

std::unique_ptr<TQoBitmap> TQoAtariSTCOLRObjectEditorEngine::Decode() {
  // The palette is cleared and rebuilt from the companion data on every decode. DecodeInterleaved
  // then reads the whole file as the screen.
  Palette->Clear();
  LoadVDIPalette(PaletteData, *Palette, 16, true);
  return DecodeInterleaved(true);
}
