/*
 * Decodes Atari ST pictures that change their palette along each line or that mix two flickered
 * screens: the Spectrum 512 family (SPU, SPS, SPC, SPX), PhotoChrome, Multi Palette, QuantumPaint,
 * HighresMedium, GFA Artist and PaletteMaster. Each Detect checks an exact size or header, and
 * some also trial-unpack the data into scratch memory. Each constructor points PixelData,
 * PaletteData or AuxData into the file or into buffers it owns, and sets geometry and mode. The
 * constructor then picks the ST or STE palette type from the colour words that pixels actually
 * use. Decode looks up each pixel's colour in its line's palette. Two-screen formats return an
 * averaged picture carrying both screens as frames.
 */
#include "platforms/AtariST/QoOpenPlatformAtariSTMultiPalette.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/QoErrors.h"
#include "color/QoPaletteTypes.h"
#include "engine/QoDepackers.h"
#include "engine/QoStreamReaders.h"

namespace {

// Bytes per line of a low-resolution screen: 320 pixels at 4 bits each.
constexpr std::size_t kLowLineBytes = 160;
constexpr int kSpectrumLines = 199;
// One line's palette record: 48 big-endian colour words, all converted at once by Decode.
constexpr std::size_t kSpectrumRecordBytes = 96;
constexpr std::size_t kSpectrumScreenBytes = 31840;  // 199 lines of 160 bytes

// Converts an ST colour word to an RGB quad under the chosen palette type.
uint32_t STColor(uint16_t word, uint8_t paletteType) {
  return QoRGBQuad(DecodeSTColor(word, paletteType));
}

// Offers both ST palette types with the ST selected; the caller switches to the STE when
// a word that is shown uses the fourth bits.
void SelectSTE(TQoSourceEngine& engine, bool ste) {
  engine.PaletteTypes = {ptAtariST, ptAtariSTE};
  engine.PaletteType = ste ? ptAtariSTE : ptAtariST;
  engine.PlatformName = ste ? "Atari STE" : "Atari ST";
}

// The top bit of each colour nibble; a word with any of these set needs the STE's fourth bit per
// component.
constexpr uint16_t kSTEBits = 0x0888;

// A 24-bit picture of two 24-bit frames, for the flicker pairs.
std::unique_ptr<TQoBitmap> NewPair(int32_t width, int32_t height, TQoBitmap*& first,
                                   TQoBitmap*& second) {
  // The returned bitmap is the composite, which the caller fills itself; first and second receive
  // the two frames AddFrame returns, one for each screen.
  auto bmp = std::make_unique<TQoBitmap24>(width, height);
  first = bmp->AddFrame(nullptr);
  second = bmp->AddFrame(nullptr);
  return bmp;
}

// The "SP" header shared by the SPS and SPC files: screen and palette stream lengths.
struct TSpectrumPackedHeader {
  TQoByteView Screen;
  TQoByteView Palettes;

  bool Read(TQoByteView file) {
    // The header is 12 bytes: "SP", then the screen and palette stream lengths as big-endian
    // 32-bit words at 4 and 8.
    if (!file.Matches(0, "SP") || !file.Has(0, 12)) return false;
    // The lengths are widened to 64 bits so the sum below cannot wrap for lengths near 4 GiB.
    const uint64_t screenLength = file.BE32(4), paletteLength = file.BE32(8);
    if (screenLength == 0 || paletteLength == 0) return false;
    // The two streams must fill the file exactly: lengths of 10000 and 5000 need a file of 15012
    // bytes, and Palettes then covers the last 5000.
    if (12 + screenLength + paletteLength != file.Size()) return false;
    Screen = file.Sub(12, static_cast<std::size_t>(screenLength));
    Palettes = file.From(12 + static_cast<std::size_t>(screenLength));
    return true;
  }
};

}  // namespace

// Spectrum 512 family.

TQoAtariSTSpectrum512Engine::TQoAtariSTSpectrum512Engine(TQoLoadSource& source,
                                                         const char* className,
                                                         TQoExtensions extensions)
    : TQoAtariSTBaseEngine(source, className, extensions) {
  Width = 320;
  Height = kSpectrumLines;
  ColorDepth = 4;
  SetSTLowAspect();
  ModeName = "Spectrum 512";
}

// Stops at the first colour word a pixel actually uses that has STE bits set; the callback
// returning false ends the walk. PixelData, PaletteData, Interleaved and Height must be set before
// this is called.
void TQoAtariSTSpectrum512Engine::DetectSelectedSTE() {
  bool ste = false;
  ForEachSelectedWord(PixelData, PaletteData, Interleaved, Height, [&](uint16_t word) {
    ste = (word & kSTEBits) != 0;
    return !ste;
  });
  SelectSTE(*this, ste);
}

// Interleaved screens hold 160-byte lines with the four planes 2 bytes apart inside 8-byte groups.
// Otherwise each plane is its own block of Height * 40 bytes, and line y starts y * 40 bytes into
// every block.
void TQoAtariSTSpectrum512Engine::ReadLine(int y, uint8_t* values) const {
  const auto line = static_cast<std::size_t>(y);
  if (Interleaved) {
    QoReadPlaneLine(PixelData, line * kLowLineBytes, 2, 8, 4, 320, values);
  } else {
    QoReadPlaneLine(PixelData, line * 40, static_cast<std::size_t>(Height) * 40, 2, 4, 320, values);
  }
}

// Colours are fetched per line: the line's 48 words are converted once, then
// Spectrum512PaletteIndex chooses one of the 48 from the pixel value and its x position.
std::unique_ptr<TQoBitmap> TQoAtariSTSpectrum512Engine::Decode() {
  if (Height <= 0) qo::RaiseInternalError();
  std::unique_ptr<TQoBitmap> bmp = std::make_unique<TQoBitmap24>(320, Height);
  uint8_t values[320];
  uint32_t colors[48];
  std::vector<uint32_t> row(320);
  for (int y = 0; y < Height; ++y) {
    const TQoByteView record =
        PaletteData.Sub(static_cast<std::size_t>(y) * kSpectrumRecordBytes, kSpectrumRecordBytes);
    for (std::size_t i = 0; i < 48; ++i) colors[i] = STColor(record.BE16(2 * i), PaletteType);
    ReadLine(y, values);
    for (int x = 0; x < 320; ++x) row[x] = colors[Spectrum512PaletteIndex(values[x], x)];
    bmp->SetRow(y, row.data(), 320);
  }
  // Done once, after every row is set.
  ReduceTrueColor(bmp);
  return bmp;
}

// 51104 bytes is the 32000-byte screen plus 199 records of 96 bytes. The walk rejects the file
// when any used word has a nonzero top nibble.
uint8_t TQoAtariSTSpectrum512SPUEngine::Detect(TQoLoadSource& source) {
  const TQoByteView file = source.Bytes();
  if (file.Size() != 51104) return 0;
  bool valid = true;
  ForEachSelectedWord(file.Sub(kLowLineBytes, kSpectrumScreenBytes), file.From(32000), true,
                      kSpectrumLines, [&](uint16_t word) {
                        // The top four bits of an ST colour word must be clear; the first word
                        // failing this stops the walk.
                        valid = (word & 0xF000) == 0;
                        return valid;
                      });
  return valid ? QoDetect(source, {.Extensions = Extensions}) : 0;
}

TQoAtariSTSpectrum512SPUEngine::TQoAtariSTSpectrum512SPUEngine(TQoLoadSource& source)
    : TQoAtariSTSpectrum512Engine(source, ClassName, Extensions) {
  PixelData = Bytes().Sub(kLowLineBytes, kSpectrumScreenBytes);
  PaletteData = Bytes().Sub(32000, kSpectrumLines * kSpectrumRecordBytes);
  DetectSelectedSTE();
}

// A trial unpack decides the match. The screen stream must give exactly 31840 bytes, and the
// palette stream must give the full set of palettes with at most one byte left unread. That byte
// holds the order flag read by the constructor.
uint8_t TQoAtariSTSpectrum512SPSEngine::Detect(TQoLoadSource& source) {
  TSpectrumPackedHeader header;
  if (!header.Read(source.Bytes())) return 0;
  // One scratch buffer, sized for the larger of the two outputs, serves both trial decodes.
  std::vector<uint8_t> scratch(std::max(kSpectrumScreenBytes, kQoSpectrum512PaletteBytes));
  if (DecodeSPSBytes(header.Screen, scratch.data(), kSpectrumScreenBytes) != kSpectrumScreenBytes) {
    return 0;
  }
  std::size_t used = 0;
  if (DecodeSPSPalettes(header.Palettes, scratch.data(), &used) != kQoSpectrum512Palettes ||
      header.Palettes.Size() - used > 1) {
    return 0;
  }
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAtariSTSpectrum512SPSEngine::TQoAtariSTSpectrum512SPSEngine(TQoLoadSource& source)
    : TQoAtariSTSpectrum512Engine(source, ClassName, Extensions) {
  TSpectrumPackedHeader header;
  if (!header.Read(Bytes())) qo::RaiseInternalError();
  // The packer leaves the order of the screen bytes in the last bit of the file.
  Interleaved = (header.Palettes.U8(header.Palettes.Size() - 1) & 1) == 0;
  Description = " smooshed image";
  // The format stores 9-bit colours: never the STE's fourth bits.
  SelectSTE(*this, false);
}

// The screen stream becomes 31840 bytes in a 32000-byte buffer whose tail stays zero. Interleaved
// streams are reordered into 160-byte lines; the others are copied as the plane blocks ReadLine
// expects.
void TQoAtariSTSpectrum512SPSEngine::Unpack() {
  TSpectrumPackedHeader header;
  if (!header.Read(Bytes())) qo::RaiseInternalError();
  std::vector<uint8_t> stream(kSpectrumScreenBytes, 0);
  DecodeSPSBytes(header.Screen, stream.data(), stream.size());
  std::vector<uint8_t> screen(32000, 0);
  if (Interleaved) {
    // The stream runs down the byte columns of each plane in turn.
    std::size_t at = 0;
    for (std::size_t plane = 0; plane < 8; plane += 2) {
      for (std::size_t j = 0; j < 40; ++j) {
        // Byte column j of a plane: two bytes per 16-pixel group, groups 8 bytes apart, planes 2
        // bytes apart. For j = 3 and plane = 2 this gives 1 * 8 + 1 + 2 = 11. Four planes, 40
        // columns and 199 lines use up exactly the 31840 stream bytes.
        const std::size_t column = (j / 2) * 8 + (j % 2) + plane;
        for (std::size_t y = 0; y < kSpectrumLines; ++y) {
          screen[y * kLowLineBytes + column] = stream[at++];
        }
      }
    }
  } else {
    std::copy(stream.begin(), stream.end(), screen.begin());
  }
  std::vector<uint8_t> palettes(kQoSpectrum512PaletteBytes, 0);
  std::size_t used = 0;
  DecodeSPSPalettes(header.Palettes, palettes.data(), &used);
  // The views are taken from the members after the move, so they point at storage the engine
  // keeps.
  screen_ = std::move(screen);
  palettes_ = std::move(palettes);
  PixelData = TQoByteView(screen_.data(), screen_.size());
  PaletteData = TQoByteView(palettes_.data(), palettes_.size());
}

// Unpacking runs only on the first Decode; an empty screen_ means it has not run yet.
std::unique_ptr<TQoBitmap> TQoAtariSTSpectrum512SPSEngine::Decode() {
  if (screen_.empty()) Unpack();
  return TQoAtariSTSpectrum512Engine::Decode();
}

// Detection works like SPS, except every palette byte must be used and the decoder must report the
// palettes valid.
uint8_t TQoAtariSTSpectrum512SPCEngine::Detect(TQoLoadSource& source) {
  TSpectrumPackedHeader header;
  if (!header.Read(source.Bytes())) return 0;
  std::vector<uint8_t> scratch(std::max(kSpectrumScreenBytes, kQoSpectrum512PaletteBytes));
  if (DecodeSPCBytes(header.Screen, scratch.data(), kSpectrumScreenBytes) != kSpectrumScreenBytes) {
    return 0;
  }
  std::size_t used = 0;
  bool valid = false;
  if (DecodeSPCPalettes(header.Palettes, scratch.data(), &used, &valid) != kQoSpectrum512Palettes ||
      used != header.Palettes.Size() || !valid) {
    return 0;
  }
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAtariSTSpectrum512SPCEngine::TQoAtariSTSpectrum512SPCEngine(TQoLoadSource& source)
    : TQoAtariSTSpectrum512Engine(source, ClassName, Extensions) {
  TSpectrumPackedHeader header;
  if (!header.Read(Bytes())) qo::RaiseInternalError();
  // Only 31840 bytes are decoded; the last 160 stay zero.
  screen_.assign(32000, 0);
  DecodeSPCBytes(header.Screen, screen_.data(), kSpectrumScreenBytes);
  palettes_.assign(kQoSpectrum512PaletteBytes, 0);
  std::size_t used = 0;
  bool valid = false;
  DecodeSPCPalettes(header.Palettes, palettes_.data(), &used, &valid);
  // The unpacked SPC screen is read as four plane blocks of Height * 40 bytes.
  Interleaved = false;
  PixelData = TQoByteView(screen_.data(), screen_.size());
  PaletteData = TQoByteView(palettes_.data(), palettes_.size());
  Description = " compressed image";
  // Unlike SPS, the STE type is chosen from the decoded palettes.
  DetectSelectedSTE();
}

namespace {

// The SPX header and where its blocks are.
struct TSpxLayout {
  uint8_t Version = 0;
  bool ScreenPacked = false;
  bool PalettePacked = false;
  std::string Name, Title;
  uint32_t ScreenLength = 0;   // L1
  uint32_t PaletteLength = 0;  // L2
  // The file offset where the first data block starts, just after the two lengths.
  std::size_t Data = 0;
  // The sizes once unpacked, the skipped lines at the top and the picture lines.
  std::size_t ScreenSize = 0;
  std::size_t PaletteSize = 0;
  // The version 2 one-block layout raises this to 2.
  std::size_t SkippedLines = 1;
  int32_t Lines = 0;
  bool OneBlock = false;  // version 2 packed: screen and palettes in one SPX block
};

// Reads a NUL-terminated text starting at at, leaving at just past the NUL. It returns false when
// the file ends first, and text then holds what was read.
bool ReadZText(TQoByteView file, std::size_t& at, std::string& text) {
  text.clear();
  for (; at < file.Size(); ++at) {
    const uint8_t c = file.U8(at);
    if (c == 0) {
      ++at;
      return true;
    }
    text.push_back(static_cast<char>(c));
  }
  return false;
}

// A Pack-Ice block of exactly `length` bytes; its unpacked size, or 0.
std::size_t IceUnpackedSize(TQoByteView block) {
  // "Ice!" is followed by the packed length at 4, which must equal the block's size, and the
  // unpacked length at 8. A zero result makes the caller's size checks reject the block.
  if (!block.Matches(0, "Ice!") || !block.Has(0, 12)) return 0;
  if (block.BE32(4) != block.Size()) return 0;
  const uint32_t unpacked = block.BE32(8);
  return unpacked <= qo::kMaxAllocation ? unpacked : 0;
}

// The header is "SPX" and a version byte (1 or 2). Bytes 4 and 5 say whether screen and palettes
// are packed. Two NUL-terminated texts start at 10, followed by the lengths L1 and L2.
bool ReadSpxLayout(TQoByteView file, TSpxLayout& spx) {
  if (!file.Matches(0, "SPX") || !file.Has(0, 10)) return false;
  spx.Version = file.U8(3);
  if (spx.Version != 1 && spx.Version != 2) return false;
  spx.ScreenPacked = file.U8(4) != 0;
  spx.PalettePacked = file.U8(5) != 0;
  std::size_t at = 10;
  if (!ReadZText(file, at, spx.Name) || !ReadZText(file, at, spx.Title)) return false;
  if (!file.Has(at, 8)) return false;
  spx.ScreenLength = file.BE32(at);
  spx.PaletteLength = file.BE32(at + 4);
  spx.Data = at + 8;
  // Has at 387 ensures Data is within the file, so this cannot underflow.
  const std::size_t rest = file.Size() - spx.Data;

  // Version 2 packs both blocks or neither.
  if (spx.Version == 2 && spx.ScreenPacked != spx.PalettePacked) return false;
  if (spx.Version == 2 && spx.ScreenPacked) {
    // One block: unpacked size T and packed size, then the packed data.
    if (!file.Has(spx.Data, 8)) return false;
    const uint32_t total = file.BE32(spx.Data), packed = file.BE32(spx.Data + 4);
    if (total == 0 || packed == 0 || total > qo::kMaxAllocation) return false;
    // rest is at least 8 here because of the check at 396.
    if (packed > rest - 8) return false;
    // In this layout L2 gives the unpacked screen size; everything past it in the unpacked total
    // must be whole 96-byte palette records.
    if (total < spx.PaletteLength || (total - spx.PaletteLength) % kSpectrumRecordBytes != 0) {
      return false;
    }
    // Lines is the lesser of the palette records and the screen lines after skipping two. A
    // 32000-byte screen with a total of 51104 gives min(199, 198) = 198.
    const int64_t lines = std::min<int64_t>((total - spx.PaletteLength) / kSpectrumRecordBytes,
                                            int64_t{spx.PaletteLength} / 160 - 2);
    if (lines <= 0) return false;
    spx.OneBlock = true;
    spx.ScreenSize = spx.PaletteLength;
    spx.PaletteSize = total - spx.PaletteLength;
    spx.SkippedLines = 2;
    spx.Lines = static_cast<int32_t>(lines);
    return true;
  }

  if (spx.ScreenLength == 0 || spx.PaletteLength == 0) return false;
  // Both blocks must fit in rest; writing the second test as a subtraction keeps the sum from
  // wrapping.
  if (spx.ScreenLength > rest || spx.PaletteLength > rest - spx.ScreenLength) return false;
  const TQoByteView screen = file.Sub(spx.Data, spx.ScreenLength);
  const TQoByteView palettes = file.Sub(spx.Data + spx.ScreenLength, spx.PaletteLength);
  // A bad Pack-Ice block gives 0, which the size checks below reject.
  spx.ScreenSize = spx.ScreenPacked ? IceUnpackedSize(screen) : screen.Size();
  spx.PaletteSize = spx.PalettePacked ? IceUnpackedSize(palettes) : palettes.Size();
  // The screen must hold whole lines and more than the skipped first one, and its lines after the
  // first must match the palette records. A 32000-byte screen gives 199 lines and needs 19104
  // palette bytes.
  if (spx.ScreenSize <= kLowLineBytes || (spx.ScreenSize - kLowLineBytes) % kLowLineBytes != 0) {
    return false;
  }
  if (spx.PaletteSize == 0 || spx.PaletteSize % kSpectrumRecordBytes != 0) return false;
  const std::size_t lines = (spx.ScreenSize - kLowLineBytes) / kLowLineBytes;
  if (lines != spx.PaletteSize / kSpectrumRecordBytes) return false;
  spx.Lines = static_cast<int32_t>(lines);
  return true;
}

// The block at data as it is, or unpacked by Pack-Ice into buffer.
TQoByteView PlainOrIce(TQoByteView block, bool packed, std::size_t size,
                       std::vector<uint8_t>& buffer) {
  // A plain block is returned as it is. A packed one is unpacked into buffer, which must outlive
  // the returned view; a failed unpack raises an internal error.
  if (!packed) return block;
  buffer.assign(size, 0);
  if (!DepackIce(block.Data(), block.Size(), buffer.data(), buffer.size())) {
    qo::RaiseInternalError();
  }
  return TQoByteView(buffer.data(), buffer.size());
}

}  // namespace

// Only the header and block sizes are checked; nothing is unpacked until construction.
uint8_t TQoAtariSTSpectrum512SPXEngine::Detect(TQoLoadSource& source) {
  TSpxLayout spx;
  if (!ReadSpxLayout(source.Bytes(), spx)) return 0;
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAtariSTSpectrum512SPXEngine::TQoAtariSTSpectrum512SPXEngine(TQoLoadSource& source)
    : TQoAtariSTSpectrum512Engine(source, ClassName, Extensions) {
  TSpxLayout spx;
  if (!ReadSpxLayout(Bytes(), spx)) qo::RaiseInternalError();
  InfoName = spx.Name;
  InfoTitle = spx.Title;
  Description = " extended image";
  Height = spx.Lines;
  TQoByteView screen, palettes;
  // The single block unpacks into one buffer of screen plus palettes, which is then split at
  // ScreenSize.
  if (spx.OneBlock) {
    const TQoByteView block = Bytes().From(spx.Data);
    screen_.assign(spx.ScreenSize + spx.PaletteSize, 0);
    if (!DepackSpx(block.Data(), block.Size(), screen_.data(), screen_.size())) {
      qo::RaiseInternalError();
    }
    const TQoByteView all(screen_.data(), screen_.size());
    screen = all.Sub(0, spx.ScreenSize);
    palettes = all.From(spx.ScreenSize);
  } else {
    screen = PlainOrIce(Bytes().Sub(spx.Data, spx.ScreenLength), spx.ScreenPacked, spx.ScreenSize,
                        screen_);
    palettes = PlainOrIce(Bytes().Sub(spx.Data + spx.ScreenLength, spx.PaletteLength),
                          spx.PalettePacked, spx.PaletteSize, palettes_);
  }
  const auto lines = static_cast<std::size_t>(Height);
  // Skips the first one or two lines; ReadSpxLayout has already checked that Height further lines
  // fit in both the screen and the palette data.
  PixelData = screen.Sub(spx.SkippedLines * kLowLineBytes, lines * kLowLineBytes);
  PaletteData = palettes.Sub(0, lines * kSpectrumRecordBytes);
  DetectSelectedSTE();
}

// PhotoChrome.

namespace {

// Detect asks the palette section for only this many words, while the constructor reads
// kPhotoChromeReadWords.
constexpr std::size_t kPhotoChromeCheckedWords = 9552;
constexpr std::size_t kPhotoChromeReadWords = 9616;

}  // namespace

// The file must start with 320 and 200 as big-endian words. A nonzero byte 4 means two screens.
// From byte 6, each screen has a screen section and a palette section, and every section is
// trial-read in full.
uint8_t TQoAtariSTPhotoChromeEngine::Detect(TQoLoadSource& source) {
  const TQoByteView file = source.Bytes();
  if (file.Size() <= 6 || file.BE16(0) != 320 || file.BE16(2) != 200) return 0;
  const int screens = file.U8(4) ? 2 : 1;
  TQoPhotoChromeReader reader(file.From(6));
  std::vector<uint8_t> scratch(std::max(kScreenBytes, kPaletteBytes));
  for (int s = 0; s < screens; ++s) {
    if (reader.ReadSection(false, scratch.data(), kScreenBytes) != kScreenBytes) return 0;
    if (reader.ReadSection(true, scratch.data(), kPhotoChromeCheckedWords) !=
        kPhotoChromeCheckedWords) {
      return 0;
    }
  }
  return QoDetect(source, {.Extensions = Extensions});
}

TQoAtariSTPhotoChromeEngine::TQoAtariSTPhotoChromeEngine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  const TQoByteView file = Bytes();
  if (file.Size() <= 6) qo::RaiseInternalError();
  const uint8_t flags = file.U8(4);
  screens_ = flags ? 2 : 1;
  TQoPhotoChromeReader reader(file.From(6));
  for (int s = 0; s < screens_; ++s) {
    screen_[s].assign(kScreenBytes, 0);
    palettes_[s].assign(kPaletteBytes, 0);
    reader.ReadSection(false, screen_[s].data(), kScreenBytes);
    reader.ReadSection(true, palettes_[s].data(), kPhotoChromeReadWords);
  }
  if (screens_ == 2) {
    // The second screen and palettes are usually stored as differences to the first.
    if (!(flags & 1)) {
      for (std::size_t i = 0; i < kScreenBytes; ++i) screen_[1][i] ^= screen_[0][i];
    }
    if (!(flags & 2)) {
      for (std::size_t i = 0; i < kPaletteBytes; ++i) palettes_[1][i] ^= palettes_[0][i];
    }
  }
  FrameCount = screens_;
  Width = 320;
  Height = kSpectrumLines;
  ColorDepth = 4;
  SetSTLowAspect();
  ModeName = "PhotoChrome";

  // Every pixel of every screen is checked, stopping at the first selected word with STE bits set.
  bool ste = false;
  uint8_t values[320];
  for (int s = 0; s < screens_ && !ste; ++s) {
    const TQoByteView screen(screen_[s].data(), kScreenBytes);
    const TQoByteView palettes(palettes_[s].data(), kPaletteBytes);
    for (std::size_t y = 0; y < kSpectrumLines && !ste; ++y) {
      // Each plane is an 8000-byte block of 40-byte lines; adding 1 skips each plane's first line,
      // which gives 199 shown lines.
      QoReadPlaneLine(screen, (y + 1) * 40, 8000, 2, 4, 320, values);
      for (int x = 0; x < 320 && !ste; ++x) {
        const auto entry = static_cast<std::size_t>(PhotoChromePaletteIndex(values[x], x));
        ste = (palettes.BE16(y * kSpectrumRecordBytes + 2 * entry) & kSTEBits) != 0;
      }
    }
  }
  SelectSTE(*this, ste);
}

// With one screen, rows are the converted colours. With two, each screen fills its own frame and
// the main bitmap gets their average in linear light.
std::unique_ptr<TQoBitmap> TQoAtariSTPhotoChromeEngine::Decode() {
  TQoBitmap* frames[2] = {};
  std::unique_ptr<TQoBitmap> bmp;
  if (screens_ == 2) {
    bmp = NewPair(Width, Height, frames[0], frames[1]);
  } else {
    bmp = std::make_unique<TQoBitmap24>(Width, Height);
  }
  uint8_t values[2][320];
  std::vector<uint32_t> rows[2] = {std::vector<uint32_t>(320), std::vector<uint32_t>(320)};
  std::vector<TQoLinRGBColor> linear[2] = {std::vector<TQoLinRGBColor>(320),
                                           std::vector<TQoLinRGBColor>(320)};
  std::vector<uint32_t> mixed(320);
  for (int y = 0; y < Height; ++y) {
    const auto line = static_cast<std::size_t>(y);
    for (int s = 0; s < screens_; ++s) {
      const TQoByteView screen(screen_[s].data(), kScreenBytes);
      const TQoByteView palettes(palettes_[s].data(), kPaletteBytes);
      QoReadPlaneLine(screen, (line + 1) * 40, 8000, 2, 4, 320, values[s]);
      for (int x = 0; x < 320; ++x) {
        const auto entry = static_cast<std::size_t>(PhotoChromePaletteIndex(values[s][x], x));
        const uint16_t word = palettes.BE16(line * kSpectrumRecordBytes + 2 * entry);
        rows[s][x] = STColor(word, PaletteType);
        // Linear values are needed only for the average.
        if (screens_ == 2) linear[s][x] = DecodeSTLinearColor(word, PaletteType);
      }
    }
    if (screens_ == 1) {
      bmp->SetRow(y, rows[0].data(), 320);
      continue;
    }
    for (int x = 0; x < 320; ++x) mixed[x] = QoAverageLinear(linear[0][x], linear[1][x]);
    bmp->SetRow(y, mixed.data(), 320);
    frames[0]->SetRow(y, rows[0].data(), 320);
    frames[1]->SetRow(y, rows[1].data(), 320);
  }
  return bmp;
}

// Multi Palette.

std::size_t TQoAtariSTMultiPalettePicture::TQoModeGeometry::PaletteBytes(int paletteMode) const {
  // Palette bits for the whole picture, rounded up to whole 16-bit words: 1000 bits become (1000 +
  // 15) / 16 = 63 words, or 126 bytes.
  const std::size_t bits =
      static_cast<std::size_t>(Height) * static_cast<std::size_t>(ColorsPerLine) *
      static_cast<std::size_t>(TQoMultiPaletteBitReader::BitsPerColor(paletteMode));
  return (bits + 15) / 16 * 2;
}

std::size_t TQoAtariSTMultiPalettePicture::TQoModeGeometry::ScreenBytes() const {
  // Four bits per pixel: 320 by 199 needs 31840 bytes.
  return static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height) / 2;
}

// Gives the distance in pixels from change j to the next register change on a line. Mode 1
// alternates 4 and 16 and mode 2 always steps 8. Other modes step 4, with longer jumps after
// changes 15, 31 and 37.
int TQoAtariSTMultiPalettePicture::TQoModeGeometry::Step(int j) const {
  switch (Mode) {
    case 1:
      return (j & 1) ? 16 : 4;
    case 2:
      return 8;
    default:
      if (j == 15) return Mode == 3 ? 112 : 88;
      if (j == 31) return 12;
      if (j == 37) return 100;
      return 4;
  }
}

// Mode numbers beyond 3 raise an internal error.
TQoAtariSTMultiPalettePicture::TQoModeGeometry TQoAtariSTMultiPalettePicture::Geometry(int mode) {
  switch (mode) {
    case 0:
      return {320, 199, 52, 1, 33, 32, 0};
    case 1:
      return {320, 199, 46, 1, 9, 16, 1};
    case 2:
      return {320, 199, 54, 1, 4, 32, 2};
    case 3:
      return {416, 273, 48, 6, 69, 127, 3};
    default:
      qo::RaiseInternalError();
  }
}

// Byte 3 is the mode (0 to 3). In byte 4, bits 0 and 1 give the palette mode (2 is rejected) and
// bit 2 means two screens. BE32 at 8 is the length of the extra header. The file must be exactly
// 12 + extra + (palette + screen) bytes per screen, computed in 64 bits.
uint8_t TQoAtariSTMultiPalettePicture::Detect(TQoLoadSource& source) {
  const TQoByteView file = source.Bytes();
  if (file.Size() < 13 || !file.Matches(0, "MPP")) return 0;
  const uint8_t mode = file.U8(3), flags = file.U8(4);
  const int paletteMode = flags & 3;
  if (mode > 3 || paletteMode == 2) return 0;
  const TQoModeGeometry g = Geometry(mode);
  const uint64_t screens = (flags & 4) ? 2 : 1;
  const uint64_t expected =
      12 + uint64_t{file.BE32(8)} + (g.PaletteBytes(paletteMode) + g.ScreenBytes()) * screens;
  if (expected != file.Size()) return 0;
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAtariSTMultiPalettePicture::TQoAtariSTMultiPalettePicture(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  const TQoByteView file = Bytes();
  if (!file.Has(0, 12) || !file.Matches(0, "MPP")) qo::RaiseInternalError();
  mode_ = file.U8(3);
  paletteMode_ = file.U8(4) & 3;
  if (paletteMode_ == 2) qo::RaiseInternalError();
  screens_ = (file.U8(4) & 4) ? 2 : 1;
  const TQoModeGeometry g = Geometry(mode_);
  const uint32_t extra = file.BE32(8);
  // The Has check above ensures Size() >= 12, so the subtraction is sound, and the data starts
  // inside the file.
  if (extra > file.Size() - 12) qo::RaiseInternalError();
  dataOffset_ = 12 + static_cast<std::size_t>(extra);
  Width = g.Width;
  Height = g.Height;
  ColorDepth = 4;
  SetSTLowAspect();
  FrameCount = screens_;
  // The platform follows the palette mode alone; no colour words are scanned.
  PlatformName = paletteMode_ == 0 ? "Atari ST" : "Atari STE";
  ModeName = "Multi Palette";
  ReadExtraHeader(file.Sub(12, extra));
}

// Expects "MPPH" followed by records of a four-letter uppercase tag and a NUL-terminated text.
// Reading stops at "HPPM" or at any other tag. Known tags get readable labels, others keep the
// tag; empty texts are skipped, and lines are joined with CRLF into InfoTitle.
void TQoAtariSTMultiPalettePicture::ReadExtraHeader(TQoByteView extra) {
  if (extra.Size() <= 4 || !extra.Matches(0, "MPPH")) return;
  static constexpr std::pair<std::string_view, const char*> kLabels[] = {{"TITL", "Title"},
                                                                         {"RIPP", "Ripper"},
                                                                         {"YEAR", "Year"},
                                                                         {"ARTT", "Artist"},
                                                                         {"CONV", "Converter"}};
  std::size_t at = 4;
  while (extra.Has(at, 4)) {
    const std::string tag(reinterpret_cast<const char*>(extra.Ptr(at, 4)), 4);
    if (tag == "HPPM") break;
    if (!std::all_of(tag.begin(), tag.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) break;
    at += 4;
    std::string text;
    ReadZText(extra, at, text);
    if (text.empty()) continue;
    std::string label = tag;
    for (const auto& [known, name] : kLabels) {
      if (tag == known) label = name;
    }
    if (!InfoTitle.empty()) InfoTitle += "\r\n";
    InfoTitle += label + ": " + text;
  }
}

// Each screen reads its colours from its own bit reader in file order, and its 16 registers carry
// over from line to line. Each line first reloads registers FirstRegister to 15, then changes
// registers at set x positions while its pixels are drawn.
std::unique_ptr<TQoBitmap> TQoAtariSTMultiPalettePicture::Decode() {
  const TQoModeGeometry g = Geometry(mode_);
  const std::size_t paletteBytes = g.PaletteBytes(paletteMode_);
  const std::size_t screenBytes = g.ScreenBytes();
  const std::size_t lineBytes = static_cast<std::size_t>(g.Width) / 2;
  const TQoByteView data = Bytes().From(dataOffset_);

  struct TScreen {
    TQoMultiPaletteBitReader Colors;
    TQoByteView Pixels;
    TQoLinRGBColor Registers[16];
    std::vector<uint8_t> Values;
  };
  std::vector<TScreen> screens;
  for (int s = 0; s < screens_; ++s) {
    const std::size_t at = static_cast<std::size_t>(s) * (paletteBytes + screenBytes);
    screens.push_back(TScreen{TQoMultiPaletteBitReader(data.Sub(at, paletteBytes), paletteMode_),
                              data.Sub(at + paletteBytes, screenBytes),
                              {},
                              std::vector<uint8_t>(static_cast<std::size_t>(g.Width))});
  }
  TQoBitmap* frames[2] = {};
  std::unique_ptr<TQoBitmap> bmp = screens_ == 2 ? NewPair(Width, Height, frames[0], frames[1])
                                                 : std::make_unique<TQoBitmap24>(Width, Height);
  // Reads register r for every screen together; false means a reader ran out.
  auto readRegister = [&](int r) {
    for (TScreen& screen : screens) {
      if (!screen.Colors.ReadColor(screen.Registers[r])) return false;
    }
    return true;
  };

  for (int y = 0; y < Height; ++y) {
    for (int r = g.FirstRegister; r < 16; ++r) {
      // Running out of colour data ends decoding early, and the bitmap is returned with the lines
      // drawn so far.
      if (!readRegister(r)) return bmp;
    }
    for (TScreen& screen : screens) {
      QoReadPlaneLine(screen.Pixels, static_cast<std::size_t>(y) * lineBytes, 2, 8, 4, g.Width,
                      screen.Values.data());
    }
    // When x reaches next, register j % 16 is reloaded, or cleared to black at change BlackChange
    // without reading. next then advances by Step(j), so with a step of 4 the following change
    // comes 4 pixels later.
    int next = g.FirstChange, j = 0;
    for (int x = 0; x < g.Width; ++x) {
      if (x == next) {
        if (j == g.BlackChange) {
          for (TScreen& screen : screens) screen.Registers[j % 16] = {};
        } else if (!readRegister(j % 16)) {
          return bmp;
        }
        next += g.Step(j);
        ++j;
      }
      // Pixel values are 0 to 15, indexing the screen's current registers.
      const TQoLinRGBColor& a = screens[0].Registers[screens[0].Values[x]];
      if (screens_ == 1) {
        bmp->SetPixel(x, y, QoLinearToRGBQuad(a));
        continue;
      }
      const TQoLinRGBColor& b = screens[1].Registers[screens[1].Values[x]];
      frames[0]->SetPixel(x, y, QoLinearToRGBQuad(a));
      frames[1]->SetPixel(x, y, QoLinearToRGBQuad(b));
      // The composite averages the two screens in linear light.
      bmp->SetPixel(x, y, QoAverageLinear(a, b));
    }
  }
  return bmp;
}

// QuantumPaint.

namespace {

// Modes 0 and 1 use raster records for low and medium resolution; 0x80 and 0x81 use one or two
// palette sets.
bool IsQuantumMode(uint8_t mode) {
  return mode == 0 || mode == 1 || mode == 0x80 || mode == 0x81;
}

// Raster modes use the fixed record table; set modes use 2 bytes per set word, doubled for 0x81's
// two sets.
std::size_t QuantumPaletteBytes(uint8_t mode) {
  if (mode < 2)
    return TQoAtariSTQuantumPaintEngine::kRasterRecords *
           TQoAtariSTQuantumPaintEngine::kRasterRecordBytes;
  return (mode == 0x81 ? 4 : 2) * TQoAtariSTQuantumPaintEngine::kSetWords;
}

// The palette part and the screen of a file, from the file itself or unpacked into
// buffer; false when the file does not hold them exactly.
bool QuantumData(TQoByteView file, std::vector<uint8_t>& buffer, TQoByteView& data) {
  // After a 128-byte header with bytes 0 to 2 zero and the mode at 3, a BE16 of 0x8001 at 4 marks
  // PackBits data. Otherwise the file must be exactly the palette part plus 32000 screen bytes
  // past the header.
  if (file.Size() <= 128) return false;
  const uint8_t mode = file.U8(3);
  if (file.U8(0) || file.U8(1) || file.U8(2) || !IsQuantumMode(mode)) return false;
  const std::size_t paletteBytes = QuantumPaletteBytes(mode);
  const std::size_t total = paletteBytes + 32000;
  if (file.BE16(4) != 0x8001) {
    if (file.Size() != 128 + total) return false;
    data = file.From(128);
    return true;
  }
  // Palette bytes come first in plain order; the screen follows in column order.
  PackBitsReader reader(file.Data(), file.Size(), 128);
  buffer.assign(total, 0);
  for (std::size_t i = 0; i < paletteBytes; ++i) {
    if (!reader.ReadByte(buffer[i])) return false;
  }
  // The screen comes as word columns: plane by plane, group by group, 200 lines down.
  const std::size_t planes = mode == 1 ? 2 : 4;
  const std::size_t groups = 160 / (2 * planes);
  uint8_t* screen = buffer.data() + paletteBytes;
  for (std::size_t k = 0; k < planes; ++k) {
    for (std::size_t g = 0; g < groups; ++g) {
      for (std::size_t y = 0; y < 200; ++y) {
        uint8_t* word = screen + y * 160 + g * 2 * planes + 2 * k;
        if (!reader.ReadByte(word[0]) || !reader.ReadByte(word[1])) return false;
      }
    }
  }
  // The stream must end exactly where the picture does, with no run left half-used.
  if (reader.In.Remaining() != 0 || reader.LiteralCount != 0 || reader.RepeatCount != 0)
    return false;
  data = TQoByteView(buffer.data(), buffer.size());
  return true;
}

}  // namespace

uint8_t TQoAtariSTQuantumPaintEngine::Detect(TQoLoadSource& source) {
  std::vector<uint8_t> buffer;
  TQoByteView data;
  if (!QuantumData(source.Bytes(), buffer, data)) return 0;
  const uint8_t mode = source.Bytes().U8(3);
  if (mode < 2) {
    const int words = mode == 0 ? 16 : 4;
    for (std::size_t r = 0; r < kRasterRecords; ++r) {
      const TQoByteView record = data.Sub(r * kRasterRecordBytes, kRasterRecordBytes);
      const bool active = record.BE16(34) != 0;
      if (r == 0 && (!active || record.BE16(32) != 0)) return 0;
      if (active && !IsValidSTPalette(record, words)) return 0;
      if (record.BE16(44) != 0) return 0;
    }
  } else {
    const std::size_t bytes = QuantumPaletteBytes(mode);
    if (!IsValidSTPalette(data.Sub(0, bytes), static_cast<int>(bytes / 2))) return 0;
  }
  return QoDetect(source, {.Extensions = Extensions});
}

TQoAtariSTQuantumPaintEngine::TQoAtariSTQuantumPaintEngine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  TQoByteView data;
  if (!QuantumData(Bytes(), unpacked_, data)) qo::RaiseInternalError();
  mode_ = Bytes().U8(3);
  const std::size_t paletteBytes = QuantumPaletteBytes(mode_);
  AuxData = data.Sub(0, paletteBytes);
  PixelData = data.From(paletteBytes);
  ModeName = "QuantumPaint";
  if (mode_ < 2) {
    SetSTResolution(mode_);
    Layout = mode_ == 0 ? kSTLayoutLowLinePalettes : kSTLayoutMediumLinePalettes;
    bool ste = false;
    for (std::size_t r = 0; r < kRasterRecords; ++r) {
      // Only the first 32 bytes of each record hold colours, and only 16 or 4 of their words
      // count.
      ste = ste || HasSTEBits(AuxData.Sub(r * kRasterRecordBytes, 32), 1 << ColorDepth);
    }
    SelectSTE(*this, ste);
    return;
  }
  // A nonzero sets_ is what sends Decode to DecodeSets.
  SetSTResolution(kSTLowResolution);
  sets_ = mode_ == 0x81 ? 2 : 1;
  FrameCount = sets_;
  DetectSTPalette(AuxData, static_cast<int>(paletteBytes / 2));
}

void TQoAtariSTQuantumPaintEngine::GetLinePalette(int line, TQoPalette256& palette) {
  std::size_t chosen = 0;
  int chosenLine = -1;
  for (std::size_t r = 1; r < kRasterRecords; ++r) {
    const TQoByteView record = AuxData.Sub(r * kRasterRecordBytes, kRasterRecordBytes);
    const int start = record.BE16(32);
    if (record.BE16(34) != 0 && start <= line && start > chosenLine) {
      chosen = r;
      chosenLine = start;
    }
  }
  LoadSTPalette(AuxData.Sub(chosen * kRasterRecordBytes, 32), palette, 1 << ColorDepth,
                PaletteType);
}

std::unique_ptr<TQoBitmap> TQoAtariSTQuantumPaintEngine::Decode() {
  // Raster modes go through the base decoder, which uses Layout and GetLinePalette.
  if (sets_ == 0) return TQoAtariSTBaseEngine::Decode();
  return DecodeSets();
}

std::unique_ptr<TQoBitmap> TQoAtariSTQuantumPaintEngine::DecodeSets() {
  constexpr std::size_t kSetBytes = 2 * kSetWords;
  constexpr std::size_t kLinePaletteBytes = 64;
  uint8_t values[320];
  std::vector<uint32_t> row(320);
  // Looks up a colour word: each set is kSetBytes long, each line takes 64 bytes within it, and
  // QuantumPaletteIndex picks the word from the pixel value and x.
  auto wordAt = [&](std::size_t set, int y, int c, int x) {
    return AuxData.BE16(set * kSetBytes + static_cast<std::size_t>(y) * kLinePaletteBytes +
                        2 * static_cast<std::size_t>(QuantumPaletteIndex(c, x)));
  };

  if (sets_ == 2) {
    TQoBitmap* frames[2] = {};
    auto bmp = NewPair(Width, Height, frames[0], frames[1]);
    std::vector<uint32_t> rows[2] = {std::vector<uint32_t>(320), std::vector<uint32_t>(320)};
    for (int y = 0; y < Height; ++y) {
      QoReadPlaneLine(PixelData, static_cast<std::size_t>(y) * kLowLineBytes, 2, 8, 4, 320, values);
      for (int x = 0; x < 320; ++x) {
        const uint16_t a = wordAt(0, y, values[x], x), b = wordAt(1, y, values[x], x);
        rows[0][x] = STColor(a, PaletteType);
        rows[1][x] = STColor(b, PaletteType);
        row[x] = QoAverageLinear(DecodeSTLinearColor(a, PaletteType),
                                 DecodeSTLinearColor(b, PaletteType));
      }
      bmp->SetRow(y, row.data(), 320);
      frames[0]->SetRow(y, rows[0].data(), 320);
      frames[1]->SetRow(y, rows[1].data(), 320);
    }
    return bmp;
  }

  // For one set, the distinct colours of the set are gathered into a sorted palette. When there
  // are too many, the palette is emptied, and count 0 makes the rows hold RGB values instead of
  // indices.
  Palette->Clear();
  try {
    for (std::size_t i = 0; i < kSetWords; ++i)
      Palette->AddUnique(STColor(AuxData.BE16(2 * i), PaletteType));
    Palette->SortByLuminance(0);
  } catch (const ETooManyColors&) {
    Palette->Clear();
  }
  const int count = Palette->GetCount();
  std::unordered_map<uint32_t, uint32_t> indexOf;
  for (int i = 0; i < count; ++i) indexOf.emplace(Palette->GetRGBQuad(i), static_cast<uint32_t>(i));
  std::unique_ptr<TQoBitmap> bmp = NewBitmapForCollectedPalette();
  for (int y = 0; y < Height; ++y) {
    QoReadPlaneLine(PixelData, static_cast<std::size_t>(y) * kLowLineBytes, 2, 8, 4, 320, values);
    for (int x = 0; x < 320; ++x) {
      const uint32_t color = STColor(wordAt(0, y, values[x], x), PaletteType);
      row[x] = count == 0 ? color : indexOf.at(color);
    }
    bmp->SetRow(y, row.data(), 320);
  }
  return bmp;
}

// HighresMedium.

namespace {

constexpr std::size_t kHighresScreenBytes = 64000;
constexpr std::size_t kHighresRecordBytes = 140;
constexpr int kHighresWords = 14000;

}  // namespace

uint8_t TQoAtariSTHighresMediumEngine::Detect(TQoLoadSource& source) {
  const TQoByteView file = source.Bytes();
  // 92000 bytes is a 64000-byte double screen followed by 14000 palette words.
  if (file.Size() != 92000) return 0;
  if (!IsValidSTPalette(file.From(kHighresScreenBytes), kHighresWords)) return 0;
  return QoDetect(source, {.Extensions = Extensions});
}

TQoAtariSTHighresMediumEngine::TQoAtariSTHighresMediumEngine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  PixelData = Bytes().Sub(0, kHighresScreenBytes);
  // The two medium-resolution screens alternate by line: line y of screen s starts at (2y + s) *
  // 160. Each line's 140-byte record holds 70 bytes for each screen.
  PaletteData = Bytes().Sub(kHighresScreenBytes, 2 * kHighresWords);
  SetSTResolution(kSTMediumResolution);
  FrameCount = 2;
  DetectSTPalette(PaletteData, kHighresWords);
  ModeName = "HighresMedium";
}

// Both screens' colours go to their own frames, and the main bitmap gets their linear average,
// pixel by pixel.
std::unique_ptr<TQoBitmap> TQoAtariSTHighresMediumEngine::Decode() {
  TQoBitmap* frames[2] = {};
  auto bmp = NewPair(Width, Height, frames[0], frames[1]);
  uint8_t values[2][640];
  std::vector<uint32_t> rows[3] = {std::vector<uint32_t>(640), std::vector<uint32_t>(640),
                                   std::vector<uint32_t>(640)};
  for (int y = 0; y < Height; ++y) {
    const auto line = static_cast<std::size_t>(y);
    const TQoByteView record = PaletteData.Sub(line * kHighresRecordBytes, kHighresRecordBytes);
    TQoLinRGBColor linear[2];
    for (std::size_t s = 0; s < 2; ++s) {
      QoReadPlaneLine(PixelData, (2 * line + s) * 160, 2, 4, 2, 640, values[s]);
    }
    for (int x = 0; x < 640; ++x) {
      for (std::size_t s = 0; s < 2; ++s) {
        const auto entry = static_cast<std::size_t>(HighresMediumPaletteIndex(values[s][x], x));
        const uint16_t word = record.BE16(s * 70 + 2 * entry);
        rows[s][x] = STColor(word, PaletteType);
        linear[s] = DecodeSTLinearColor(word, PaletteType);
      }
      rows[2][x] = QoAverageLinear(linear[0], linear[1]);
    }
    frames[0]->SetRow(y, rows[0].data(), 640);
    frames[1]->SetRow(y, rows[1].data(), 640);
    bmp->SetRow(y, rows[2].data(), 640);
  }
  return bmp;
}

// GFA Artist with its 1000-colour mode.

namespace {

const char* const kThousandColorsOff = "1000-Colors OFF";
const char* const kThousandColorsOn = "1000-Colors ON";

}  // namespace

uint8_t TQoAtariSTGFAArtistEngine::Detect(TQoLoadSource& source) {
  const TQoByteView file = source.Bytes();
  // The file must be exactly 34360 bytes with a big-endian 4 at offset 0. A 16-word palette at
  // 32004 is followed by 1104 more palette words from 32036.
  if (file.Size() != 34360 || file.BE16(0) != 4) return 0;
  if (!IsValidSTPalette(file.Sub(32004, 32), 16) || !IsValidSTPalette(file.From(32036), 1104)) {
    return 0;
  }
  return QoDetect(source, {.Extensions = Extensions});
}

TQoAtariSTGFAArtistEngine::TQoAtariSTGFAArtistEngine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  SetSTResolution(kSTLowResolution);
  PixelData = Bytes().Sub(4, 32000);
  PaletteData = Bytes().Sub(32004, 32);
  // Sixty-nine 16-colour palettes for the line-by-line mode.
  AuxData = Bytes().Sub(32036, 69 * 32);
  // The palette type is chosen from the 1120 words after the screen: the main palette plus the
  // line palettes.
  DetectSTPalette(Bytes().Sub(32004, 1120 * 2), 1120);
  ModeName = "GFA Artist";
  PaletteVariants = std::make_shared<TQoPaletteVariantList>(
      TQoPaletteVariantList{kThousandColorsOff, kThousandColorsOn});
  PaletteVariant = kThousandColorsOn;
  Layout = kSTLayoutLowLinePalettes;
}

std::unique_ptr<TQoBitmap> TQoAtariSTGFAArtistEngine::Decode() {
  // The variant picks the layout on each decode: the single palette at 32004 when off, the line
  // palettes when on.
  Layout = PaletteVariant == kThousandColorsOff ? kSTLayoutLow : kSTLayoutLowLinePalettes;
  return TQoAtariSTBaseEngine::Decode();
}

void TQoAtariSTGFAArtistEngine::GetLinePalette(int line, TQoPalette256& palette) {
  // A new palette every three lines, the first one a little above the picture.
  const auto index = static_cast<std::size_t>((line + 5) / 3);
  LoadSTPalette(AuxData.Sub(index * 32, 32), palette, 16, PaletteType);
}

// PaletteMaster.

uint8_t TQoAtariSTPaletteMasterEngine::Detect(TQoLoadSource& source) {
  const TQoByteView file = source.Bytes();
  // The file must be exactly 36864 bytes with 0xFFFF at 35968; the 1600 words at 32768 are 100
  // palettes of 16.
  if (file.Size() != 36864 || file.BE16(35968) != 0xFFFF) return 0;
  if (!IsValidSTPalette(file.Sub(32768, 3200), 1600)) return 0;
  return QoDetect(source, {.Extensions = Extensions});
}

TQoAtariSTPaletteMasterEngine::TQoAtariSTPaletteMasterEngine(TQoLoadSource& source)
    : TQoAtariSTBaseEngine(source, ClassName, Extensions) {
  SetSTResolution(kSTLowResolution);
  Layout = kSTLayoutLowLinePalettes;
  PixelData = Bytes().Sub(0, 32000);
  AuxData = Bytes().Sub(32768, 3200);
  DetectSTPalette(AuxData, 1600);
  ModeName = "PaletteMaster";
}

void TQoAtariSTPaletteMasterEngine::GetLinePalette(int line, TQoPalette256& palette) {
  LoadSTPalette(AuxData.Sub(static_cast<std::size_t>(line / 2) * 32, 32), palette, 16, PaletteType);
}
