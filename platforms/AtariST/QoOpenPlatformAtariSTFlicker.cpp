/*
 * Decodes Atari ST pictures built from two screens shown alternately (DUO and DU2, D-GRAPH, PL4
 * and the fullscreen slideshow), giving a mixed image plus one frame per screen. Each engine's
 * static Detect checks sizes and palette words and, for packed data, that it unpacks to whole
 * screens; only then does it ask QoDetect to weigh the extensions. The constructor repeats the
 * layout checks, raising an internal error if they fail, and sets the resolution, frame count and
 * views into the file. DUO and D-GRAPH leave the mixing to the base engine's Decode, and D-GRAPH
 * first unpacks its two Crack Art blocks into buffers it owns. PL4 and the slideshow build the mix
 * and both frames themselves.
 */
#include "platforms/AtariST/QoOpenPlatformAtariSTFlicker.h"

#include "base/QoErrors.h"
#include "color/QoPaletteTypes.h"
#include "engine/QoDepackers.h"
#include "platforms/AtariST/QoPlatformAtariSTMultiPalette.h"
#include "platforms/AtariST/QoPlatformAtariSTUnpack.h"

// DUO and DU2.

uint8_t TQoAtariSTDuoScreensEngine::Detect(TQoLoadSource& source, const TQoAtariSTDuoFormat& row) {
  const TQoByteView bytes = source.Bytes();
  const std::size_t size = bytes.Size();
  // Accepts the full size or, when the row has a short variant, the short size: DU2 takes 113600
  // or 113576, while DUO takes only 113600 because its ShortSize is 0.
  if (size != row.Size && (row.ShortSize == 0 || size != row.ShortSize)) return 0;
  if (!IsValidSTPalette(bytes, row.PaletteWords)) return 0;
  // The padding only needs checking when a short size exists and the file has the long size; for
  // DU2 that is the 24 bytes from 113576 to the end.
  if (row.ShortSize != 0 && size == row.Size) {
    // The long file pads the short one with zeros.
    for (std::size_t i = row.ShortSize; i < size; ++i) {
      if (bytes.U8(i) != 0) return 0;
    }
  }
  // Size and palette have already matched, so QoDetect is given only the extensions.
  return QoDetect(source, {.Extensions = row.Extensions});
}

TQoAtariSTDuoScreensEngine::TQoAtariSTDuoScreensEngine(TQoLoadSource& source,
                                                       const TQoAtariSTDuoFormat& row)
    : TQoAtariSTBaseEngine(source, row.ClassName, row.Extensions) {
  SetSTResolution(row.Resolution);
  // The layout follows the row's resolution, so the same engine serves both the low and the medium
  // resolution rows.
  Layout = row.Resolution == kSTLowResolution ? kSTLayoutLowTwoScreens : kSTLayoutMediumTwoScreens;
  Width = row.Width;
  Height = row.Height;
  FrameCount = 2;
  // The palette sits at the very start of the file, and the screens start at the row's offsets,
  // for example 32 and 56816 for DUO.
  PaletteData = Bytes();
  PixelData = Bytes().From(row.Screen1);
  SecondScreen = Bytes().From(row.Screen2);
  // Gets the palette view just set, so it must come after PaletteData is assigned.
  DetectSTPalette(PaletteData, row.PaletteWords);
  ModeName = "DUO";
}

// D-GRAPH: two Crack Art blocks, each after a text line with its length.

namespace {

struct TQoDGraphLayout {
  std::size_t Palette = 0;
  TQoByteView Blocks[2];

  // Expects a decimal line with the first block's length, then 32 bytes of 16 palette words, then
  // the first block, then a decimal line with the second length, then the second block running
  // exactly to the end.
  bool Read(TQoByteView bytes) {
    TQoByteCursor cursor(bytes);
    uint32_t first = 0, second = 0;
    // Lengths of 4 or less are refused, and more than 32 bytes must follow the line so that the
    // palette fits with data after it.
    if (!ParseDecimalLine(cursor, first) || first <= 4 || cursor.Remaining() <= 32) return false;
    Palette = cursor.Pos;
    if (!IsValidSTPalette(bytes.From(Palette), 16)) return false;
    const std::size_t afterPalette = Palette + 32;
    // More than 32 bytes remained, so afterPalette is below the size and the subtraction cannot
    // wrap; the first block must leave at least one byte for the second length line.
    if (first >= bytes.Size() - afterPalette) return false;
    Blocks[0] = bytes.Sub(afterPalette, first);
    cursor.Pos = afterPalette + first;
    // The second length must equal exactly what remains, so a file with trailing bytes is refused.
    if (!ParseDecimalLine(cursor, second) || second <= 4 || second != cursor.Remaining()) {
      return false;
    }
    Blocks[1] = bytes.From(cursor.Pos);
    return true;
  }
};

// Returns how many bytes the block unpacks to, or 0 when the reader cannot start on it; Detect
// passes a null out to measure the block without writing it.
std::size_t UnpackCrackArt(TQoByteView block, uint8_t* out) {
  TQoCrackArtReader reader;
  return reader.Start(block) ? QoFillWithOffset(reader, out) : 0;
}

}  // namespace

uint8_t TQoAtariSTDGRAPHEngine::Detect(TQoLoadSource& source) {
  TQoDGraphLayout layout;
  if (!layout.Read(source.Bytes())) return 0;
  for (const TQoByteView& block : layout.Blocks) {
    // Each block must unpack to at least a whole screen of kQoSTScreenBytes, otherwise the file is
    // not taken.
    if (UnpackCrackArt(block, nullptr) < kQoSTScreenBytes) return 0;
  }
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAtariSTDGRAPHEngine::TQoAtariSTDGRAPHEngine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  TQoDGraphLayout layout;
  // Detect already accepted this layout, so a failure here is raised as an internal error rather
  // than treated as a bad file.
  if (!layout.Read(Bytes())) qo::RaiseInternalError();
  SetSTResolution(kSTLowResolution);
  Layout = kSTLayoutLowTwoScreens;
  FrameCount = 2;
  PaletteData = Bytes().From(layout.Palette);
  DetectSTPalette(PaletteData, 16);
  // The blocks are kept only as views; Decode unpacks them on its first call.
  blocks_[0] = layout.Blocks[0];
  blocks_[1] = layout.Blocks[1];
  ModeName = "D-GRAPH";
}

std::unique_ptr<TQoBitmap> TQoAtariSTDGRAPHEngine::Decode() {
  for (int s = 0; s < 2; ++s) {
    // A screen unpacked by an earlier Decode call is reused rather than unpacked again.
    if (!screens_[s].empty()) continue;
    // A block that ends early leaves the rest of its screen blank.
    screens_[s].assign(kQoSTScreenBytes, 0);
    UnpackCrackArt(blocks_[s], screens_[s].data());
  }
  // Points the base engine's pixel views at the owned buffers, which live as long as the engine
  // does.
  PixelData = TQoByteView(screens_[0].data(), screens_[0].size());
  SecondScreen = TQoByteView(screens_[1].data(), screens_[1].size());
  return TQoAtariSTBaseEngine::Decode();
}

// PL4: two DEGAS low-resolution files one after the other, plain or in an LZ4 frame.

namespace {

constexpr std::size_t kPL4Size = 64070;
constexpr std::size_t kPL4Second = 32036;

// Both pictures must begin with a zero resolution word followed by 16 valid palette words, and the
// whole file must be exactly kPL4Size bytes.
bool PL4BlocksValid(TQoByteView bytes) {
  return bytes.Size() == kPL4Size && bytes.BE16(0) == 0 && IsValidSTPalette(bytes.From(2), 16) &&
         bytes.BE16(kPL4Second) == 0 && IsValidSTPalette(bytes.From(kPL4Second + 2), 16);
}

// Needs more than four bytes, with the first four matching the LZ4 frame signature read
// little-endian.
bool IsLz4Frame(TQoByteView bytes) {
  return bytes.Size() > 4 && bytes.LE32(0) == 0x184D2204u;
}

// The file's bytes when plain; the frame unpacked into out otherwise (empty when it
// does not unpack to exactly one PL4 file).
TQoByteView PL4Bytes(TQoByteView bytes, std::vector<uint8_t>& out) {
  // A plain file passes through unchanged, so a plain file of the wrong size is caught later by
  // PL4BlocksValid.
  if (!IsLz4Frame(bytes)) return bytes;
  out.clear();
  // Unpacking is capped at kPL4Size; an error or any other length empties out, and the empty view
  // then fails PL4BlocksValid.
  if (!DepackLz4ToVector(bytes.Data(), bytes.Size(), out, kPL4Size) || out.size() != kPL4Size) {
    out.clear();
  }
  return TQoByteView(out.data(), out.size());
}

}  // namespace

uint8_t TQoAtariSTPL4Engine::Detect(TQoLoadSource& source) {
  const TQoByteView bytes = source.Bytes();
  // Cheap test first: only files of the exact size, or LZ4 frames, get the costlier check.
  if (bytes.Size() != kPL4Size && !IsLz4Frame(bytes)) return 0;
  // check owns the unpacked bytes only for the duration of this test.
  std::vector<uint8_t> check;
  if (!PL4BlocksValid(PL4Bytes(bytes, check))) return 0;
  return QoDetect(source, {.Extensions = Extensions});
}

TQoAtariSTPL4Engine::TQoAtariSTPL4Engine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  // unpacked_ owns the unpacked bytes so that the views below stay valid for the engine's life;
  // for a plain file the views point into the source instead.
  const TQoByteView bytes = PL4Bytes(Bytes(), unpacked_);
  if (!PL4BlocksValid(bytes)) qo::RaiseInternalError();
  SetSTResolution(kSTLowResolution);
  FrameCount = 2;
  // Each picture is a 2-byte word, then 32 palette bytes, then its pixels from offset 34 of that
  // picture.
  PaletteData = bytes.Sub(2, 32);
  AuxData = bytes.Sub(kPL4Second + 2, 32);
  PixelData = bytes.From(34);
  SecondScreen = bytes.From(kPL4Second + 34);
  PaletteTypes = {ptAtariST, ptAtariSTE};
  // STE bits in either palette mark the whole file as STE.
  const bool ste = HasSTEBits(PaletteData, 16) || HasSTEBits(AuxData, 16);
  PaletteType = ste ? ptAtariSTE : ptAtariST;
  PlatformName = ste ? "Atari STE" : "Atari ST";
}

// Mixed pixels use index a*16+b into the palette that MixPairs fills from the two 16-colour
// palettes; for example a=3, b=5 gives index 53. Each frame keeps its own screen's index, shown
// with that screen's palette.
std::unique_ptr<TQoBitmap> TQoAtariSTPL4Engine::Decode() {
  EnsureSourcePalette();
  EnsureExtraPalette();
  LoadSTLinearPalette(PaletteData, *SourcePalette, 16, PaletteType);
  LoadSTLinearPalette(AuxData, *ExtraPalette, 16, PaletteType);
  Palette->MixPairs(*SourcePalette, *ExtraPalette);
  auto bmp = std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
  TQoBitmap* first = bmp->AddFrame(SourcePalette.get());
  TQoBitmap* second = bmp->AddFrame(ExtraPalette.get());
  uint8_t a[320], b[320];
  uint32_t mixed[320], va[320], vb[320];
  for (int y = 0; y < Height; ++y) {
    // Each 320-pixel low-resolution line takes 160 bytes in both screens, so line y starts at
    // y*160.
    const std::size_t line = static_cast<std::size_t>(y) * 160;
    QoReadPlaneLine(PixelData, line, 2, 8, 4, 320, a);
    QoReadPlaneLine(SecondScreen, line, 2, 8, 4, 320, b);
    for (int x = 0; x < 320; ++x) {
      va[x] = a[x];
      vb[x] = b[x];
      mixed[x] = a[x] * 16u + b[x];
    }
    bmp->SetRow(y, mixed, 320);
    first->SetRow(y, va, 320);
    second->SetRow(y, vb, 320);
  }
  return bmp;
}

// The fullscreen slideshow: two plane-planar overscan screens with a palette per line.

namespace {

constexpr std::size_t kSlideSize = 115648;
constexpr int kSlideWidth = 352;
constexpr int kSlideHeight = 278;
// Each plane of a screen holds 44 bytes per line (352/8) for 278 lines, 12232 bytes; four planes
// make 48928, which is where the second screen starts.
constexpr std::size_t kSlidePlaneBytes = 44 * kSlideHeight;
constexpr std::size_t kSlideScreens[2] = {0, 48928};
// After both screens come 278 per-line palettes of 32 bytes for each screen: 97856 + 278*32 =
// 106752 for the second set, which ends at 115648, the file size.
constexpr std::size_t kSlidePalettes[2] = {97856, 106752};

// Reads line y of one screen, starting at that line's offset in plane 0 and stepping
// kSlidePlaneBytes to reach each following plane.
void SlideLine(TQoByteView bytes, int screen, int y, uint8_t* values) {
  QoReadPlaneLine(bytes, kSlideScreens[screen] + 44 * static_cast<std::size_t>(y), kSlidePlaneBytes,
                  2, 4, kSlideWidth, values);
}

TQoByteView SlidePalette(TQoByteView bytes, int screen, int y) {
  return bytes.Sub(kSlidePalettes[screen] + 32 * static_cast<std::size_t>(y), 32);
}

// Every palette word a pixel selects has a zero high nibble; bits collects their bits.
bool SlideWordsValid(TQoByteView bytes, uint16_t& bits) {
  // Visits all 2 x 278 lines of 352 pixels, so the check costs as much reading as a full decode.
  bits = 0;
  uint8_t values[kSlideWidth];
  for (int screen = 0; screen < 2; ++screen) {
    for (int y = 0; y < kSlideHeight; ++y) {
      SlideLine(bytes, screen, y, values);
      const TQoByteView palette = SlidePalette(bytes, screen, y);
      for (const uint8_t v : values) {
        // v is a 4-plane value from 0 to 15, so the word read always lies inside the line's
        // 32-byte palette.
        const uint16_t word = palette.BE16(2 * static_cast<std::size_t>(v));
        if (word & 0xF000) return false;
        bits |= word;
      }
    }
  }
  return true;
}

}  // namespace

uint8_t TQoAtariSTFullscreenSlideshowEngine::Detect(TQoLoadSource& source) {
  // The exact size must match before the costly scan runs.
  if (source.Size != static_cast<int32_t>(kSlideSize)) return 0;
  uint16_t bits = 0;
  // A picture whose used palette words are all zero is refused.
  if (!SlideWordsValid(source.Bytes(), bits) || bits == 0) return 0;
  return QoDetect(source, {.Size = kSlideSize, .Extensions = Extensions});
}

TQoAtariSTFullscreenSlideshowEngine::TQoAtariSTFullscreenSlideshowEngine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  uint16_t bits = 0;
  if (Bytes().Size() != kSlideSize || !SlideWordsValid(Bytes(), bits)) qo::RaiseInternalError();
  SetSTLowAspect();
  Width = kSlideWidth;
  Height = kSlideHeight;
  ColorDepth = 4;
  Layout = kSTLayoutLowPlanePlanar;
  FrameCount = 2;
  PaletteTypes = {ptAtariST, ptAtariSTE};
  // Any used palette word with a bit in 0x0888 marks the picture as STE.
  const bool ste = (bits & 0x0888) != 0;
  PaletteType = ste ? ptAtariSTE : ptAtariST;
  PlatformName = ste ? "Atari STE" : "Atari ST";
  ModeName = "Varnel Fullscreen Slideshow";
}

// Works line by line because each line has its own pair of palettes: Palette holds screen 0's and
// SourcePalette holds screen 1's, and both are reloaded for every y.
std::unique_ptr<TQoBitmap> TQoAtariSTFullscreenSlideshowEngine::Decode() {
  const TQoByteView bytes = Bytes();
  EnsureSourcePalette();
  auto bmp = std::make_unique<TQoBitmap24>(Width, Height);
  // Both frames are true colour, so they are added with no palette.
  TQoBitmap* first = bmp->AddFrame(nullptr);
  TQoBitmap* second = bmp->AddFrame(nullptr);
  uint8_t a[kSlideWidth], b[kSlideWidth];
  uint32_t mixed[kSlideWidth], ca[kSlideWidth], cb[kSlideWidth];
  for (int y = 0; y < Height; ++y) {
    LoadSTLinearPalette(SlidePalette(bytes, 0, y), *Palette, 16, PaletteType);
    LoadSTLinearPalette(SlidePalette(bytes, 1, y), *SourcePalette, 16, PaletteType);
    SlideLine(bytes, 0, y, a);
    SlideLine(bytes, 1, y, b);
    for (int x = 0; x < kSlideWidth; ++x) {
      ca[x] = Palette->GetRGBQuad(a[x]);
      cb[x] = SourcePalette->GetRGBQuad(b[x]);
      // The mix averages the two colours in linear light, not their stored values.
      mixed[x] = QoAverageLinear(Palette->GetLinRGB(a[x]), SourcePalette->GetLinRGB(b[x]));
    }
    bmp->SetRow(y, mixed, Width);
    first->SetRow(y, ca, Width);
    second->SetRow(y, cb, Width);
  }
  // The picture has a palette per line: none to show beside it.
  Palette->Clear();
  SourcePalette->Clear();
  return bmp;
}
