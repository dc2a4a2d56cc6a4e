/*
 * Detects and decodes Atari ST pictures whose screen is packed or stored outside the plain layout.
 * Each format's Detect checks the header and palette and, for packed data, runs the format's
 * unpacker with a null output to count how many screen bytes it would deliver. The constructor
 * re-reads the same header, raising an internal error if it no longer matches, then sets
 * resolution, palette and default extension. Engines derived from TQoAtariSTUnpackingEngine unpack
 * once on the first Decode into Screen, point PixelData at it, and hand over to the base decode.
 * Crack Art and Paintworks choose per file between that path and decoding the file bytes directly.
 */
#include "platforms/AtariST/QoOpenPlatformAtariSTPacked.h"

#include <string>

#include "base/QoErrors.h"
#include "color/QoPaletteTypes.h"
#include "engine/QoStreamReaders.h"

namespace {

// Indexed by the resolution word, so ByResolution(".pc", 1) gives ".pc2"; every caller bounds the
// resolution before using it.
constexpr const char* kResolutionDigits[] = {"1", "2", "3"};

// Palette words the ST resolutions use: 16 at low, 4 at medium, none (or 2) at high.
int STPaletteWords(uint16_t resolution, int highWords = 0) {
  // Imagic passes highWords = 2 so that its high-resolution palette of two words is still checked.
  return resolution == kSTLowResolution ? 16 : resolution == kSTMediumResolution ? 4 : highWords;
}

// A resolution that uses no palette words passes, so high-resolution files skip the palette test.
bool ValidPaletteFor(TQoByteView words, uint16_t resolution, int highWords = 0) {
  const int n = STPaletteWords(resolution, highWords);
  return n == 0 || IsValidSTPalette(words, n);
}

std::string ByResolution(const char* stem, uint16_t resolution) {
  return std::string(stem) + kResolutionDigits[resolution];
}

// The bytes a PackBits stream from offset delivers, up to limit + 1.
std::size_t PackBitsCount(TQoByteView bytes, std::size_t offset, std::size_t limit,
                          uint8_t* out = nullptr) {
  // Reading one byte past limit lets callers tell an exact stream (EZ-Art wants exactly limit)
  // from a longer one (DEGAS accepts at least limit). out, when given, receives only the first
  // limit bytes. An offset past the end delivers nothing.
  if (offset > bytes.Size()) return 0;
  PackBitsReader reader(bytes.Data(), bytes.Size(), offset);
  std::size_t n = 0;
  uint8_t value = 0;
  while (n <= limit && reader.ReadByte(value)) {
    if (out && n < limit) out[n] = value;
    ++n;
  }
  return n;
}

}  // namespace

// The shared lazy unpacking.

void TQoAtariSTUnpackingEngine::UseScreen() {
  // Must follow any change to Screen, because PixelData is a view into its buffer.
  PixelData = TQoByteView(Screen.data(), Screen.size());
}

// An empty Screen means nothing has been unpacked yet. The zero fill of ScreenBytes leaves the
// tail black when a stream ends early, and later decodes reuse the unpacked bytes.
std::unique_ptr<TQoBitmap> TQoAtariSTUnpackingEngine::Decode() {
  if (Screen.empty()) {
    Screen.assign(ScreenBytes, 0);
    Unpack(Screen.data());
  }
  UseScreen();
  return TQoAtariSTBaseEngine::Decode();
}

// DEGAS Elite compressed: PackBits by line and plane, then the cycle trailer through
// the same stream.

uint8_t TQoAtariSTDEGASCompressedEngine::Detect(TQoLoadSource& source) {
  const TQoByteView bytes = source.Bytes();
  // At least the 2-byte word, the 32-byte palette and one packed byte.
  if (source.Size < 35) return 0;
  const uint16_t word = bytes.BE16(0);
  // The high byte 0x80 marks the compressed form, and the low byte is the resolution, so only
  // 0x8000 to 0x8002 are accepted.
  if (word < 0x8000 || word > 0x8002) return 0;
  const auto resolution = static_cast<uint16_t>(word & 0xFF);
  if (!ValidPaletteFor(bytes.From(2), resolution)) return 0;
  // The PackBits stream after the palette must yield a full screen; any bytes beyond it may be the
  // cycle trailer.
  if (PackBitsCount(bytes, 34, kQoSTScreenBytes) < kQoSTScreenBytes) return 0;
  return QoDetect(source, {.Extensions = ByResolution(".pc", resolution).c_str()});
}

TQoAtariSTDEGASCompressedEngine::TQoAtariSTDEGASCompressedEngine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  const TQoByteView bytes = Bytes();
  const uint16_t word = bytes.BE16(0);
  const auto resolution = static_cast<uint16_t>(word & 0xFF);
  // The constructor does not trust Detect's result and re-checks the marker and the resolution
  // range.
  if ((word & 0xFF00) != 0x8000 || resolution > kSTHighResolution) qo::RaiseInternalError();
  SetSTResolution(resolution);
  if (resolution != kSTHighResolution) {
    // High resolution keeps whatever layout SetSTResolution chose.
    Layout = resolution == kSTLowResolution ? kSTLayoutLowLinePlanar : kSTLayoutMediumLinePlanar;
    PaletteData = bytes.From(2);
    DetectSTPalette(PaletteData, STPaletteWords(resolution));
  }
  ModeName = "DEGAS Elite";
  DefaultExtension = ByResolution(".pc", resolution);

  // The screen, and then the 16 low bytes of the trailer words, each a one-byte literal.
  std::vector<uint8_t> all(kQoSTScreenBytes + 16, 0);
  PackBitsReader reader(bytes.Data(), bytes.Size(), 34);
  std::size_t n = 0;
  while (n < all.size() && reader.ReadByte(all[n])) ++n;
  // A short stream leaves the rest of the screen zero, because all was zero-filled.
  screen_.assign(all.begin(), all.begin() + kQoSTScreenBytes);
  PixelData = TQoByteView(screen_.data(), screen_.size());
  // The cycle ranges are read only when all 16 trailer bytes arrived and only at low resolution.
  // Channel c takes its left, right, direction and delay bytes at offsets c, 4 + c, 8 + c and 12 +
  // c past the screen; for c = 2 these are 2, 6, 10 and 14.
  if (n == all.size() && resolution == kSTLowResolution) {
    TQoDegasCycleTrailer trailer;
    for (std::size_t c = 0; c < 4; ++c) {
      trailer.Left[c] = all[kQoSTScreenBytes + c];
      trailer.Right[c] = all[kQoSTScreenBytes + 4 + c];
      trailer.Direction[c] = all[kQoSTScreenBytes + 8 + c];
      trailer.Delay[c] = all[kQoSTScreenBytes + 12 + c];
    }
    AddDegasCycleRanges(trailer);
  }
}

// Tiny: mode byte, optional cycling bytes, palette, packed block.

namespace {

// The defaults are those of modes 0 to 2: palette at 1, packed block at 33.
struct TQoTinyLayout {
  uint8_t Mode = 0;
  uint16_t Resolution = 0;
  std::size_t Palette = 1;
  std::size_t Block = 33;
};

bool ReadTinyLayout(TQoByteView bytes, TQoTinyLayout& layout) {
  // More than 40 bytes guarantees that both count words of a mode 3 to 5 block (at 37 and 39) can
  // be read.
  if (bytes.Size() <= 40) return false;
  layout.Mode = bytes.U8(0);
  if (layout.Mode > 5) return false;
  // Modes 3 to 5 repeat the resolutions of 0 to 2 with four cycling bytes before the palette,
  // which moves the palette to 5 and the block to 37.
  layout.Resolution = layout.Mode % 3;
  const bool cycling = layout.Mode >= 3;
  layout.Palette = cycling ? 5 : 1;
  layout.Block = cycling ? 37 : 33;
  // The block starts with two count words: the first is taken as bytes, the second as words. For
  // mode 0 with counts 100 and 2000 the file needs at least 100 + 4000 + 33 + 4 = 4137 bytes.
  const std::size_t needed =
      bytes.BE16(layout.Block) + 2u * bytes.BE16(layout.Block + 2) + layout.Block + 4;
  return bytes.Size() >= needed;
}

// The mode byte says the resolution and whether the colour-cycling data is there.
constexpr TQoExtensions kTinyExtensions[] = {".tny .tn1", ".tny .tn2", ".tny .tn3",
                                             ".tny .tn4", ".tny .tn5", ".tny .tn6"};

}  // namespace

// One extension list covering all six modes, used to register the engine.
constinit const TQoExtensions TQoAtariSTTinyEngine::Extensions = kQoExtensionUnion<kTinyExtensions>;

uint8_t TQoAtariSTTinyEngine::Detect(TQoLoadSource& source) {
  const TQoByteView bytes = source.Bytes();
  TQoTinyLayout layout;
  if (!ReadTinyLayout(bytes, layout) ||
      !ValidPaletteFor(bytes.From(layout.Palette), layout.Resolution)) {
    return 0;
  }
  TQoTinyReader reader;
  // A dry run with no output must fill a whole screen, or the file is refused.
  if (!reader.Start(bytes.From(layout.Block)) ||
      QoFillTinyColumns(reader, nullptr) < kQoSTScreenBytes) {
    return 0;
  }
  return QoDetect(source, {.Extensions = kTinyExtensions[layout.Mode]});
}

TQoAtariSTTinyEngine::TQoAtariSTTinyEngine(TQoLoadSource& source)
    : TQoAtariSTUnpackingEngine(source, ClassName, Extensions) {
  const TQoByteView bytes = Bytes();
  TQoTinyLayout layout;
  if (!ReadTinyLayout(bytes, layout)) qo::RaiseInternalError();
  SetSTResolution(layout.Resolution);
  if (layout.Resolution != kSTHighResolution) {
    PaletteData = bytes.From(layout.Palette);
    DetectSTPalette(PaletteData, STPaletteWords(layout.Resolution));
  }
  ModeName = "Tiny Stuff";
  // A file already named ".tny" keeps that name; otherwise the mode selects the digit, so mode 4
  // gives ".tn5".
  DefaultExtension = source.Extension == ".tny" ? ".tny" : ".tn" + std::to_string(layout.Mode + 1);
  // Only mode 3 adds a cycle range, from byte 1 and from byte 2 read as a signed value. Modes 4
  // and 5 carry cycling bytes but add none here.
  if (layout.Mode == 3) AddLimitsCycleRange(bytes.U8(1), static_cast<int8_t>(bytes.U8(2)));
}

void TQoAtariSTTinyEngine::Unpack(uint8_t* screen) {
  TQoTinyLayout layout;
  TQoTinyReader reader;
  // On a header that fails to parse, the screen keeps the zero fill from Decode.
  if (ReadTinyLayout(Bytes(), layout) && reader.Start(Bytes().From(layout.Block))) {
    QoFillTinyColumns(reader, screen);
  }
}

// Crack Art: "CA", compression flag, resolution, palette, then plain or packed screen.

namespace {

struct TQoCrackArtLayout {
  bool Packed = false;
  uint16_t Resolution = 0;
  // Offset of the screen data, which follows the palette.
  std::size_t Screen = 0;
};

bool ReadCrackArtLayout(TQoByteView bytes, TQoCrackArtLayout& layout) {
  if (bytes.Size() <= 4 || !bytes.Matches(0, "CA") || bytes.U8(2) > 1 || bytes.U8(3) > 2) {
    return false;
  }
  layout.Packed = bytes.U8(2) == 1;
  layout.Resolution = bytes.U8(3);
  // The palette takes 16, 4 or 0 words, so the screen starts at 36, 12 or 4.
  layout.Screen = 4 + 2 * static_cast<std::size_t>(STPaletteWords(layout.Resolution));
  return ValidPaletteFor(bytes.From(4), layout.Resolution) &&
         (layout.Packed ? bytes.Size() > layout.Screen + 4
                        : bytes.Size() == layout.Screen + kQoSTScreenBytes);
}

}  // namespace

uint8_t TQoAtariSTCrackArtEngine::Detect(TQoLoadSource& source) {
  const TQoByteView bytes = source.Bytes();
  TQoCrackArtLayout layout;
  if (!ReadCrackArtLayout(bytes, layout)) return 0;
  if (layout.Packed) {
    TQoCrackArtReader reader;
    if (!reader.Start(bytes.From(layout.Screen)) ||
        QoFillWithOffset(reader, nullptr) < kQoSTScreenBytes) {
      return 0;
    }
  }
  return QoDetect(source,
                  {.Signed = true, .Extensions = ByResolution(".ca", layout.Resolution).c_str()});
}

TQoAtariSTCrackArtEngine::TQoAtariSTCrackArtEngine(TQoLoadSource& source)
    : TQoAtariSTUnpackingEngine(source, ClassName, Extensions) {
  TQoCrackArtLayout layout;
  if (!ReadCrackArtLayout(Bytes(), layout)) qo::RaiseInternalError();
  SetSTResolution(layout.Resolution);
  if (layout.Resolution != kSTHighResolution) {
    PaletteData = Bytes().From(4);
    DetectSTPalette(PaletteData, STPaletteWords(layout.Resolution));
  }
  // A plain file decodes straight from these bytes; for packed ones, the unpacking Decode replaces
  // this view with Screen.
  PixelData = Bytes().From(layout.Screen);
  packed_ = layout.Packed;
  ModeName = "Crack Art";
  DefaultExtension = ByResolution(".ca", layout.Resolution);
}

std::unique_ptr<TQoBitmap> TQoAtariSTCrackArtEngine::Decode() {
  // Packed files go through the lazy unpack, and plain ones skip it.
  if (!packed_) return TQoAtariSTBaseEngine::Decode();
  return TQoAtariSTUnpackingEngine::Decode();
}

void TQoAtariSTCrackArtEngine::Unpack(uint8_t* screen) {
  TQoCrackArtLayout layout;
  TQoCrackArtReader reader;
  if (ReadCrackArtLayout(Bytes(), layout) && reader.Start(Bytes().From(layout.Screen))) {
    QoFillWithOffset(reader, screen);
  }
}

// EZ-Art Professional: "EZ", palette at 4, PackBits at 44 holding exactly one screen.

uint8_t TQoAtariSTEZArtProfessionalEngine::Detect(TQoLoadSource& source) {
  const TQoByteView bytes = source.Bytes();
  // More than 44 bytes, so at least one packed byte follows the 16-word palette at 4.
  if (source.Size <= 44 || !bytes.Matches(0, "EZ") || !IsValidSTPalette(bytes.From(4), 16)) {
    return 0;
  }
  // Exactly one screen: PackBitsCount reports limit + 1 for a stream that runs longer.
  if (PackBitsCount(bytes, 44, kQoSTScreenBytes) != kQoSTScreenBytes) return 0;
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAtariSTEZArtProfessionalEngine::TQoAtariSTEZArtProfessionalEngine(TQoLoadSource& source)
    : TQoAtariSTUnpackingEngine(source, ClassName, Extensions) {
  SetSTResolution(kSTLowResolution);
  Layout = kSTLayoutLowLinePlanar;
  PaletteData = Bytes().From(4);
  DetectSTPalette(PaletteData, 16);
  ModeName = "EZ-Art Professional";
}

void TQoAtariSTEZArtProfessionalEngine::Unpack(uint8_t* screen) {
  // Writes at most one screen into the buffer Decode allocated.
  PackBitsCount(Bytes(), 44, kQoSTScreenBytes, screen);
}

// Column runs: Dali's packed screens and ZZ ROUGH.

namespace {

// Views of the run counts and run values, plus the offset of the 16-word palette.
struct TQoColumnRunData {
  TQoByteView Counts, Values;
  std::size_t Palette = 0;
};

// Dali: palette, then the two counts as text lines, then the counts and the values.
bool ReadDaliRuns(TQoByteView bytes, TQoColumnRunData& data) {
  // The palette fills the first 32 bytes, and the text lines start after it.
  if (bytes.Size() <= 32) return false;
  TQoByteCursor cursor(bytes, 32);
  uint32_t countBytes = 0, valueBytes = 0;
  if (!ParseDecimalLine(cursor, countBytes) || !ParseDecimalLine(cursor, valueBytes) ||
      countBytes == 0 || valueBytes == 0 || cursor.Remaining() != countBytes + valueBytes) {
    return false;
  }
  data.Counts = bytes.Sub(cursor.Pos, countBytes);
  data.Values = bytes.Sub(cursor.Pos + countBytes, valueBytes);
  data.Palette = 0;
  // A dry decode checks that the runs are consistent before the file is accepted.
  return QoDecodeColumnRuns(data.Counts, data.Values, nullptr);
}

// ZZ ROUGH: signature, the run count as a text line, palette, counts, values.
bool ReadRoughRuns(TQoByteView bytes, TQoColumnRunData& data) {
  if (bytes.Size() <= 12 || !bytes.Matches(0, "(c)QUORLETAN")) return false;
  TQoByteCursor cursor(bytes, 12);
  uint32_t runs = 0;
  if (!ParseDecimalLine(cursor, runs) || runs == 0 ||
      cursor.Remaining() != 5 * static_cast<std::size_t>(runs) + 32) {
    return false;
  }
  data.Palette = cursor.Pos;
  data.Counts = bytes.Sub(cursor.Pos + 32, runs);
  data.Values = bytes.Sub(cursor.Pos + 32 + runs, 4 * static_cast<std::size_t>(runs));
  return IsValidSTPalette(bytes.From(data.Palette), 16) &&
         QoDecodeColumnRuns(data.Counts, data.Values, nullptr);
}

}  // namespace

// row supplies the class name, extensions, resolution and palette size of one Dali variant.
uint8_t TQoAtariSTDaliPKEngine::Detect(TQoLoadSource& source, const TQoDaliPackedFormat& row) {
  TQoColumnRunData data;
  if (!ReadDaliRuns(source.Bytes(), data)) return 0;
  return QoDetect(source, {.Signed = true, .Extensions = row.Extensions});
}

TQoAtariSTDaliPKEngine::TQoAtariSTDaliPKEngine(TQoLoadSource& source,
                                               const TQoDaliPackedFormat& row)
    : TQoAtariSTUnpackingEngine(source, row.ClassName, row.Extensions) {
  // The runs are not re-parsed here, since they are only needed when Unpack runs. The palette is
  // read from the start of the file.
  SetSTResolution(row.Resolution);
  PaletteData = Bytes();
  DetectSTPalette(PaletteData, row.PaletteWords);
  ModeName = "Dali";
}

void TQoAtariSTDaliPKEngine::Unpack(uint8_t* screen) {
  TQoColumnRunData data;
  if (ReadDaliRuns(Bytes(), data)) QoDecodeColumnRuns(data.Counts, data.Values, screen);
}

uint8_t TQoAtariSTZZROUGHEngine::Detect(TQoLoadSource& source) {
  TQoColumnRunData data;
  if (!ReadRoughRuns(source.Bytes(), data)) return 0;
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAtariSTZZROUGHEngine::TQoAtariSTZZROUGHEngine(TQoLoadSource& source)
    : TQoAtariSTUnpackingEngine(source, ClassName, Extensions) {
  TQoColumnRunData data;
  if (!ReadRoughRuns(Bytes(), data)) qo::RaiseInternalError();
  SetSTResolution(kSTLowResolution);
  PaletteData = Bytes().From(data.Palette);
  DetectSTPalette(PaletteData, 16);
  ModeName = "ZZ ROUGH";
}

void TQoAtariSTZZROUGHEngine::Unpack(uint8_t* screen) {
  TQoColumnRunData data;
  if (ReadRoughRuns(Bytes(), data)) QoDecodeColumnRuns(data.Counts, data.Values, screen);
}

// Imagic: "IMDC", resolution, palette, 200 and 2, the escape byte, packed byte columns.

namespace {

bool ReadImagicHeader(TQoByteView bytes, uint16_t& resolution) {
  // Size above 67 covers the fixed header bytes tested at 64 and 65.
  if (bytes.Size() <= 67 || !bytes.Matches(0, "IMDC")) return false;
  resolution = bytes.BE16(4);
  // A high-resolution file is checked for a two-word palette at offset 6.
  return resolution <= kSTHighResolution && bytes.U8(64) == 200 && bytes.U8(65) == 2 &&
         ValidPaletteFor(bytes.From(6), resolution, 2);
}

}  // namespace

uint8_t TQoAtariSTImagicEngine::Detect(TQoLoadSource& source) {
  uint16_t resolution = 0;
  if (!ReadImagicHeader(source.Bytes(), resolution)) return 0;
  TQoImagicReader reader;
  // The reader starts from the whole file, header included, and must produce a full screen on a
  // dry run.
  if (!reader.Start(source.Bytes()) || QoFillByteColumns(reader, nullptr) < kQoSTScreenBytes) {
    return 0;
  }
  return QoDetect(source, {.Signed = true, .Extensions = ByResolution(".ic", resolution).c_str()});
}

TQoAtariSTImagicEngine::TQoAtariSTImagicEngine(TQoLoadSource& source)
    : TQoAtariSTUnpackingEngine(source, ClassName, Extensions) {
  uint16_t resolution = 0;
  if (!ReadImagicHeader(Bytes(), resolution)) qo::RaiseInternalError();
  SetSTResolution(resolution);
  PaletteData = Bytes().From(6);
  DetectSTPalette(PaletteData, STPaletteWords(resolution, 2));
  ModeName = "Imagic";
  DefaultExtension = ByResolution(".ic", resolution);
}

void TQoAtariSTImagicEngine::Unpack(uint8_t* screen) {
  TQoImagicReader reader;
  if (reader.Start(Bytes())) QoFillByteColumns(reader, screen);
}

// Paintworks: a 128-byte header, then one or two screens, plain or packed.

namespace {

struct TQoPaintworksHeader {
  bool Packed = false;
  uint16_t Resolution = 0;
  uint8_t Kind = 0;
  // Kind 0 holds two screens, and the other kinds one.
  std::size_t Screens = 1;
};

bool ReadPaintworksHeader(TQoByteView bytes, TQoPaintworksHeader& header) {
  // At least the 128-byte header and one data byte, with a zero first byte and the text tag at 54.
  if (bytes.Size() < 129 || bytes.U8(0) != 0 || !bytes.Matches(54, "ANvisionA")) return false;
  const uint8_t flags = bytes.U8(63);
  // Flag byte 63 holds packing in bit 7, resolution in bits 4 and 5, and kind in the low nibble.
  // For example, 0x91 is packed, resolution 1, kind 1.
  header.Packed = (flags & 0x80) != 0;
  header.Resolution = (flags >> 4) & 3;
  header.Kind = flags & 15;
  header.Screens = header.Kind == 0 ? 2 : 1;
  return header.Resolution <= kSTHighResolution && header.Kind <= 2 &&
         ValidPaletteFor(bytes.From(4), header.Resolution);
}

std::string PaintworksExtension(const TQoPaintworksHeader& header) {
  static constexpr const char* kKinds[] = {".pg", ".sc", ".cl"};
  // The digit here is the resolution itself, not one more as in ByResolution: flags 0x91 give
  // ".sc1", and kind 0 at low resolution gives ".pg0".
  return kKinds[header.Kind] + std::to_string(header.Resolution);
}

}  // namespace

uint8_t TQoAtariSTPaintworksEngine::Detect(TQoLoadSource& source) {
  const TQoByteView bytes = source.Bytes();
  TQoPaintworksHeader header;
  if (!ReadPaintworksHeader(bytes, header)) return 0;
  // Two-screen files need twice the bytes, either from the packed reader or present in the file.
  const std::size_t needed = kQoSTScreenBytes * header.Screens;
  if (header.Packed) {
    TQoPaintworksReader reader(bytes.From(128));
    if (QoFillLinear(reader, nullptr, needed) < needed) return 0;
  } else if (bytes.Size() < 128 + needed) {
    return 0;
  }
  return QoDetect(source, {.Signed = true, .Extensions = PaintworksExtension(header).c_str()});
}

TQoAtariSTPaintworksEngine::TQoAtariSTPaintworksEngine(TQoLoadSource& source)
    : TQoAtariSTUnpackingEngine(source, ClassName, Extensions) {
  TQoPaintworksHeader header;
  if (!ReadPaintworksHeader(Bytes(), header)) qo::RaiseInternalError();
  SetSTResolution(header.Resolution);
  // The two screens of kind 0 are shown one above the other, so the height is doubled.
  Height *= static_cast<int32_t>(header.Screens);
  packed_ = header.Packed;
  // Packed screens come out plane by plane; plain ones keep the layout SetSTResolution set.
  if (packed_ && header.Resolution != kSTHighResolution) {
    Layout = header.Resolution == kSTLowResolution ? kSTLayoutLowPlanePlanar
                                                   : kSTLayoutMediumPlanePlanar;
  }
  if (header.Resolution != kSTHighResolution) {
    PaletteData = Bytes().From(4);
    DetectSTPalette(PaletteData, STPaletteWords(header.Resolution));
  }
  PixelData = Bytes().From(128);
  // Sizes the buffer the unpacking Decode allocates, so both screens are unpacked at once.
  ScreenBytes = kQoSTScreenBytes * header.Screens;
  ModeName = "Paintworks";
  DefaultExtension = PaintworksExtension(header);
}

std::unique_ptr<TQoBitmap> TQoAtariSTPaintworksEngine::Decode() {
  if (!packed_) return TQoAtariSTBaseEngine::Decode();
  return TQoAtariSTUnpackingEngine::Decode();
}

void TQoAtariSTPaintworksEngine::Unpack(uint8_t* screen) {
  TQoPaintworksReader reader(Bytes().From(128));
  QoFillLinear(reader, screen, ScreenBytes);
}

// Canvas.

namespace {

constexpr std::size_t kLineGroups = 50;
constexpr std::size_t kLinePaletteBytes = 48;  // 16 level triples
const std::string kMultipalette = "Multipalette";

// Resolutions 0, 1 and 2 give 4, 2 and 1 planes; any other value gives 0, which callers treat as
// invalid.
int CanvasPlanes(uint16_t resolution) {
  return resolution == 0 ? 4 : resolution == 1 ? 2 : resolution == 2 ? 1 : 0;
}

// The picture block at offset: palette, resolution word, packed groups.
bool CanvasBlockValid(TQoByteView bytes, std::size_t offset) {
  // The block must hold the 16-word palette, the resolution word at 32 and at least one packed
  // byte.
  if (!bytes.Has(offset, 35)) return false;
  const int planes = CanvasPlanes(bytes.BE16(offset + 32));
  if (planes == 0 || !IsValidSTPalette(bytes.From(offset), 1 << planes)) return false;
  return QoDecodeCanvasGroups(bytes.From(offset + 34), planes, nullptr);
}

}  // namespace

bool TQoAtariCanvasEngine::ReadLinePalettes(TQoByteView data, std::array<TQoByteView, 50>* groups,
                                            std::size_t* length) {
  // The data starts with one word per group, where 0xFFFF means the group reuses the previous
  // palette. The first group must be present so that reuse always has a predecessor, and 896 is
  // the smallest size with one palette.
  if (data.Size() < 896 || data.BE16(0) == 0xFFFF) return false;
  std::size_t present = 0;
  for (std::size_t g = 0; g < kLineGroups; ++g) present += data.BE16(2 * g) != 0xFFFF;
  // The palettes sit at the end of an 848-byte part. With 10 present groups, end is 848 + 480 =
  // 1328, and the palettes occupy 848 to 1327.
  const std::size_t end = 848 + kLinePaletteBytes * present;
  if (data.Size() < end) return false;
  for (std::size_t i = end - kLinePaletteBytes * present; i < end; ++i) {
    // Every palette byte is a level from 0 to 15.
    if (data.U8(i) > 15) return false;
  }
  if (length) *length = end;
  if (groups) {
    // The first present group has the last palette, the next one the palette before it.
    std::size_t next = end;
    for (std::size_t g = 0; g < kLineGroups; ++g) {
      if (data.BE16(2 * g) != 0xFFFF) {
        next -= kLinePaletteBytes;
        (*groups)[g] = data.Sub(next, kLinePaletteBytes);
      } else {
        (*groups)[g] = (*groups)[g - 1];
      }
    }
  }
  return true;
}

TQoAtariCanvasEngine::TQoAtariCanvasEngine(TQoLoadSource& source, const char* className,
                                           TQoExtensions extensions)
    : TQoAtariSTUnpackingEngine(source, className, extensions) {
  ModeName = "Canvas";
}

// The block offset is kept for Unpack, and the resolution word follows the block's 16-word
// palette.
void TQoAtariCanvasEngine::SetUp(std::size_t blockOffset, TQoByteView linePalettes) {
  const TQoByteView bytes = Bytes();
  block_ = blockOffset;
  const uint16_t resolution = bytes.BE16(block_ + 32);
  planes_ = CanvasPlanes(resolution);
  if (planes_ == 0) qo::RaiseInternalError();
  SetSTResolution(resolution);
  PaletteData = bytes.From(block_);
  DetectSTPalette(PaletteData, 1 << planes_);
  // Line palettes are used only for 4- or 2-plane pictures and only when the given data parses.
  // The "Multipalette" variant is then offered and preselected.
  if (planes_ > 1 && !linePalettes.Empty() && ReadLinePalettes(linePalettes, &groups_, nullptr)) {
    hasLinePalettes_ = true;
    PaletteVariants = std::make_shared<TQoPaletteVariantList>(
        TQoPaletteVariantList{planes_ == 4 ? "16 colors" : "4 colors", kMultipalette});
    PaletteVariant = kMultipalette;
  }
}

void TQoAtariCanvasEngine::Unpack(uint8_t* screen) {
  // The packed groups start after the palette and the resolution word.
  QoDecodeCanvasGroups(Bytes().From(block_ + 34), planes_, screen);
}

std::unique_ptr<TQoBitmap> TQoAtariCanvasEngine::Decode() {
  // The layout is chosen again on each decode, so switching the palette variant takes effect. A
  // single-plane picture keeps its layout.
  const bool lines = hasLinePalettes_ && PaletteVariant == kMultipalette;
  if (planes_ == 4) {
    Layout = lines ? kSTLayoutLowLinePalettes : kSTLayoutLow;
  } else if (planes_ == 2) {
    Layout = lines ? kSTLayoutMediumLinePalettes : kSTLayoutMedium;
  }
  return TQoAtariSTUnpackingEngine::Decode();
}

void TQoAtariCanvasEngine::GetLinePalette(int line, TQoPalette256& palette) {
  palette.Clear();
  const std::size_t group =
      std::min<std::size_t>(static_cast<std::size_t>(line) / 4, kLineGroups - 1);
  LoadVDILevelPalette(groups_[group], palette, 1 << planes_, PaletteType);
}

uint8_t TQoAtariSTCanvasCPTEngine::Detect(TQoLoadSource& source) {
  if (source.Size <= 34 || !CanvasBlockValid(source.Bytes(), 0)) return 0;
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAtariSTCanvasCPTEngine::TQoAtariSTCanvasCPTEngine(TQoLoadSource& source)
    : TQoAtariCanvasEngine(source, ClassName, Extensions) {
  // The line palettes come from a companion file with the ".hbl" extension; when that view is
  // empty, SetUp skips them.
  SetUp(0, source.CompanionWithExtension(".hbl"));
}

namespace {

// A FUL file: line palettes, 608 unused bytes, the picture block; the block's offset.
bool FulBlock(TQoByteView bytes, std::size_t& block) {
  std::size_t end = 0;
  if (!TQoAtariCanvasEngine::ReadLinePalettes(bytes, nullptr, &end)) return false;
  // 642 is 608 unused bytes plus the 34-byte palette and resolution word, so the block has at
  // least one packed byte.
  if (end >= bytes.Size() || end + 642 >= bytes.Size()) return false;
  block = end + 608;
  return true;
}

}  // namespace

uint8_t TQoAtariSTCanvasFulEngine::Detect(TQoLoadSource& source) {
  std::size_t block = 0;
  if (!FulBlock(source.Bytes(), block) || !CanvasBlockValid(source.Bytes(), block)) return 0;
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAtariSTCanvasFulEngine::TQoAtariSTCanvasFulEngine(TQoLoadSource& source)
    : TQoAtariCanvasEngine(source, ClassName, Extensions) {
  std::size_t block = 0;
  if (!FulBlock(Bytes(), block)) qo::RaiseInternalError();
  // A FUL file starts with its line palettes, so the whole file is passed as the line palette
  // data.
  SetUp(block, Bytes());
}

// Pablo Paint: a text header, the length as a text line, a block and the plain screen.

namespace {

constexpr std::string_view kPabloHeader = "PABLO PACKED PICTURE: Groupe CDND \r\n";

bool ReadPablo(TQoByteView bytes, std::size_t& block) {
  if (bytes.Size() <= 72 || !bytes.Matches(0, kPabloHeader)) return false;
  TQoByteCursor cursor(bytes, kPabloHeader.size());
  uint32_t length = 0;
  // The length line must read 32036, and exactly that many bytes must follow it: a 4-byte head, a
  // 32-byte palette and a 32000-byte screen starting at block + 36.
  if (!ParseDecimalLine(cursor, length) || length != 32036 || cursor.Remaining() != 32036) {
    return false;
  }
  block = cursor.Pos;
  const uint8_t resolution = bytes.U8(block);
  // The block repeats the length as a word. Only resolutions 0 and 2 are accepted, and the palette
  // is checked only for low resolution.
  return (resolution == 0 || resolution == 2) && bytes.U8(block + 1) == 0 &&
         bytes.BE16(block + 2) == 32036 &&
         (resolution != 0 || IsValidSTPalette(bytes.From(block + 4), 16));
}

}  // namespace

uint8_t TQoAtariSTPabloPaintEngine::Detect(TQoLoadSource& source) {
  std::size_t block = 0;
  if (!ReadPablo(source.Bytes(), block)) return 0;
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAtariSTPabloPaintEngine::TQoAtariSTPabloPaintEngine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  std::size_t block = 0;
  if (!ReadPablo(Bytes(), block)) qo::RaiseInternalError();
  // Resolution byte 0 is low resolution with a palette; otherwise it is 2, which is high
  // resolution with none.
  if (Bytes().U8(block) == 0) {
    SetSTResolution(kSTLowResolution);
    PaletteData = Bytes().From(block + 4);
    DetectSTPalette(PaletteData, 16);
  } else {
    SetSTResolution(kSTHighResolution);
  }
  PixelData = Bytes().From(block + 36);
  // ".pa3" files get their own mode name and keep their extension; all others default to ".ppp".
  if (source.Extension == ".pa3") {
    ModeName = "Pablo Paint 2.5";
  } else {
    ModeName = source.Extension == ".ppp" ? "Pablo Paint 1.1" : "Pablo Paint";
    DefaultExtension = ".ppp";
  }
}
