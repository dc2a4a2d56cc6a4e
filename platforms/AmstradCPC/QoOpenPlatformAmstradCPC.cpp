/*
 * Detects and decodes Amstrad CPC pictures: standard and overscan screens of modes 0 to 2,
 * FutureOS screens, Mode 5 pictures and Perfect Pix pairs. Each static Detect checks sizes, disc
 * headers and companion files (".pal", ".kit", ".gfx", ".eve", ".odd") and returns the flags of
 * QoDetect, or 0. The matching constructor reads the same facts again to set geometry and where
 * the inks come from, and raises an internal error where a check Detect made would now fail. With
 * empty Bytes a constructor only describes its class. Decode builds the palette first, then fills
 * the bitmap one row at a time.
 */
#include "platforms/AmstradCPC/QoOpenPlatformAmstradCPC.h"

#include "color/QoAspect.h"

#include <algorithm>
#include <vector>

#include "base/QoErrors.h"
#include "color/QoPaletteTypes.h"

namespace {

// Standard screens: 16 KiB of video memory, whole or without the last 48 bytes.
constexpr int32_t kScreenSizes[2] = {16512, 16464};
// SavedScreenLength subtracts TQoAmsdosHeader::kSize from kScreenSizes to get the data length; a
// file of exactly this many bytes is taken as bare video memory with no header.
constexpr std::size_t kScreenBytes = 16384;
// A screen saved short of the last 48 bytes still holds every line when its data runs
// past the first character row of the eighth line block (7 * 0x800 + 80); shorter
// saves stop in the first row's lines.
constexpr std::size_t kShortScreenMinimum = 7 * 2048 + 80;
// Saved lengths in [kShortScreenMinimum, kShortScreenLimit), i.e. 14416 to 16335, count as short
// saves and are padded up to kScreenBytes; the two full sizes are matched separately.
constexpr std::size_t kShortScreenLimit = kScreenBytes - 48;
// IsScreenHeader accepts only these two load addresses.
constexpr uint16_t kScreenLoad = 0xC000;
constexpr uint16_t kScreenBankLoad = 0x4000;
// The screen keeps its mode and firmware inks in the unused bytes after the first 2000.
constexpr std::size_t kScreenModeByte = 0x17D0;
// The 16 ink bytes run from offset 0x17D1 to 0x17E0 of the screen data, directly after the mode
// byte.
constexpr std::size_t kScreenInks = 0x17D1;
// The firmware's inks after a reset (the flashing inks 14 and 15 at their first colour).
constexpr std::array<uint8_t, 16> kPowerOnInks = {1,  24, 20, 6,  26, 0,  2, 8,
                                                  10, 12, 14, 16, 18, 22, 1, 16};

// FutureOS data is exactly this long, with or without a disc header in front.
constexpr uint16_t kFutureOSSize = 16384;

// present reports whether a non-empty companion exists, and the result whether it also parsed.
// This lets callers reject an unreadable companion rather than fall back to the inks in the
// screen.
bool ReadPal(TQoLoadSource& source, TQoCPCPalFile& pal, bool& present) {
  const TQoByteView file = source.CompanionWithExtension(".pal");
  present = !file.Empty();
  return present && pal.Read(file);
}

// Same contract as ReadPal, for the ".kit" Plus colour words.
bool ReadKit(TQoLoadSource& source, TQoCPCKitFile& kit, bool& present) {
  const TQoByteView file = source.CompanionWithExtension(".kit");
  present = !file.Empty();
  return present && kit.Read(file);
}

// Appends colour `index` of from to palette, in every representation it holds.
void AddColorOf(TQoPalette256& palette, const TQoPalette256& from, int index) {
  // A black entry is added first to get a slot, then overwritten whole through GetPColor, so every
  // form of the colour is copied and not only RGB.
  const int slot = palette.Add(0, 0, 0);
  palette.GetPColor(slot) = from.GetPColor(index);
}

}  // namespace

TQoBaseAmstradCPCSourceEngine::TQoBaseAmstradCPCSourceEngine(TQoLoadSource& source,
                                                             const char* className)
    : TQoSourceEngine(source, className) {
  PlatformName = "Amstrad CPC";
}

void TQoBaseAmstradCPCSourceEngine::OfferCPCPaletteTypes() {
  // The Plus palette is absent from this list; it is chosen directly when a screen carries exact
  // Plus colour words.
  PaletteTypes = {ptCPCGateArray, ptCPCGateArrayRGB, ptCPCASIC, ptCPCASICRGB};
  PaletteType = ptCPCGateArray;
}

// Standard and overscan screens.

namespace {

// A screen saved from the video memory at 0xC000, or from the second screen bank at
// 0x4000. Programs that saved their screens with their own entry addresses abound on
// real discs, so only the usual one is not required; the mode test below still guards.
bool IsScreenHeader(TQoByteView bytes, uint16_t length) {
  // A DataLength of 0 is also accepted. The load address must be one of the two screen bases.
  TQoAmsdosHeader header;
  return header.Read(bytes) && header.Passes(2, length) &&
         (header.DataLength == length || header.DataLength == 0) &&
         (header.LoadAddress == kScreenLoad || header.LoadAddress == kScreenBankLoad);
}

// The length of the screen data a file saved from the video memory holds: the whole
// screen (or all but its last 48 bytes) filling the file, or a screen saved short that
// still reaches every line, in a file that may keep the rest of its last disc block;
// 0 for any other file.
std::size_t SavedScreenLength(TQoByteView bytes) {
  // For the two full sizes the length comes from the file size, e.g. 16512 - kSize; the header's
  // own LogicalLength is not used here.
  const std::size_t size = bytes.Size();
  if (size == static_cast<std::size_t>(kScreenSizes[0]) ||
      size == static_cast<std::size_t>(kScreenSizes[1])) {
    const auto length = static_cast<uint16_t>(size - TQoAmsdosHeader::kSize);
    return IsScreenHeader(bytes, length) ? length : 0;
  }
  TQoAmsdosHeader header;
  if (!header.Read(bytes)) return 0;
  // Here the header's LogicalLength decides: it must lie in the short-save range, the file must be
  // able to hold it, and the header must pass the screen checks for that length.
  const uint16_t length = header.LogicalLength;
  if (length < kShortScreenMinimum || length >= kShortScreenLimit ||
      !QoAmsdosFileHolds(size, length) || !IsScreenHeader(bytes, length)) {
    return 0;
  }
  return length;
}

}  // namespace

uint8_t TQoAmstradCPCScreenEngine::Detect(TQoLoadSource& source, const TQoCPCScreenFormat& format) {
  // Standard and overscan formats share an engine but not a detection path.
  return format.Overscan ? DetectOverscan(source, format) : DetectScreen(source, format);
}

uint8_t TQoAmstradCPCScreenEngine::DetectScreen(TQoLoadSource& source,
                                                const TQoCPCScreenFormat& format) {
  const TQoByteView bytes = source.Bytes();
  // The bare video memory: nothing but its size and name tell it, nor its mode.
  if (bytes.Size() == kScreenBytes) {
    return QoDetect(source, {.Size = kScreenBytes, .Extensions = format.Extensions});
  }
  const std::size_t length = SavedScreenLength(bytes);
  if (length == 0) return 0;
  TQoCPCPalFile pal;
  bool present = false;
  // A readable ".pal" decides the mode, and an unreadable one rejects the file. Without one, the
  // mode byte at kSize + 0x17D0 must equal the engine's mode; this byte lies inside even the
  // shortest short save (14416 > 6096).
  if (ReadPal(source, pal, present)) {
    if (pal.Mode != format.Mode) return 0;
  } else if (present || bytes.U8(TQoAmsdosHeader::kSize + kScreenModeByte) != format.Mode) {
    return 0;
  }
  // A screen saved short has no size of its own to match.
  return QoDetect(
      source,
      {.Signed = true, .SizeFlag = length >= kShortScreenLimit, .Extensions = format.Extensions});
}

uint8_t TQoAmstradCPCScreenEngine::DetectOverscan(TQoLoadSource& source,
                                                  const TQoCPCScreenFormat& format) {
  const int mode = format.Mode;
  TQoCPCOverscanBody body;
  // A body that fails to parse is not an overscan screen. For a plain screen modeFits means
  // ModeToken == mode + 14, e.g. 15 for mode 1.
  if (!body.Read(source.Bytes())) return 0;
  // An EGX screen's modes are its own: it belongs to the engine of the coarser one, and
  // its BASIC line's MODE only has to be a mode.
  const bool modeFits = body.IsEgx()
                            ? body.ModeToken >= 14 && body.ModeToken <= 16 &&
                                  mode == std::min(body.EgxLineMode(0), body.EgxLineMode(1))
                            : body.ModeToken == mode + 14;
  TQoCPCPalFile pal;
  TQoCPCKitFile kit;
  bool palPresent = false;
  bool kitPresent = false;
  // Ink source order: a readable ".pal" (present but unreadable rejects), then a readable ".kit",
  // which needs Plus colour words in the body (PaletteKind 1). Otherwise the body's own inks must
  // be of kind 0 or 1, and the mode must fit.
  if (ReadPal(source, pal, palPresent)) {
    if (body.IsEgx() ? !modeFits : pal.Mode != mode) return 0;
  } else if (palPresent) {
    return 0;
  } else if (ReadKit(source, kit, kitPresent)) {
    if (!modeFits || body.PaletteKind != 1) return 0;
  } else if (kitPresent || !modeFits || body.PaletteKind > 1) {
    return 0;
  }
  // Accepted overscan files are reported as signed, with no size flag.
  return QoDetect(source, {.Signed = true, .Extensions = format.Extensions});
}

namespace {

// The default branch serves mode 2 and any other value. AspectIndex is the default, and AspectMask
// lists the ratios that can be chosen.
void SetModeAspect(TQoSourceEngine& engine, int mode) {
  switch (mode) {
    case 0:
      engine.AspectIndex = kQoAspect5to3;
      engine.AspectMask = QoAspectBit(kQoAspect5to3) | QoAspectBit(kQoAspect2to1);
      break;
    case 1:
      engine.AspectIndex = kQoAspect5to6;
      engine.AspectMask = QoAspectBit(kQoAspect1to1) | QoAspectBit(kQoAspect5to6);
      break;
    default:
      engine.AspectIndex = kQoAspect5to12;
      engine.AspectMask = QoAspectBit(kQoAspect5to12) | QoAspectBit(kQoAspect1to2);
      break;
  }
}

}  // namespace

TQoAmstradCPCScreenEngine::TQoAmstradCPCScreenEngine(TQoLoadSource& source,
                                                     const TQoCPCScreenFormat& format)
    : TQoBaseAmstradCPCSourceEngine(source, format.ClassName),
      Mode(format.Mode),
      Overscan(format.Overscan) {
  DefaultExtension = format.Extensions.First();
  const int mode = Mode;
  const bool overscan = Overscan;
  // Mode indexes kDescriptions and shifts Width and ColorDepth, so anything outside 0..2 must stop
  // here.
  if (mode < 0 || mode > 2) qo::RaiseInternalError();
  static constexpr const char* kDescriptions[2][3] = {
      {" Mode 0 image", " Mode 1 image", " Mode 2 image"},
      {" Mode 0 overscan image", " Mode 1 overscan image", " Mode 2 overscan image"}};
  Description = kDescriptions[overscan ? 1 : 0][mode];
  LineModes = {mode, mode};
  // Standard geometry: 80 bytes per line and 160 << mode pixels, so 160, 320 or 640 wide. Depth is
  // 4 >> mode, i.e. 4, 2 or 1 bits. Overscan uses 96 bytes and 192 << mode.
  lineBytes_ = overscan ? 96 : 80;
  Width = (overscan ? 192 : 160) << mode;
  Height = overscan ? 272 : 200;
  ColorDepth = 4 >> mode;
  SetModeAspect(*this, mode);

  // Without data only the class facts and palette choices are needed.
  if (Bytes().Empty()) {  // built only to describe the class
    OfferCPCPaletteTypes();
    return;
  }
  TQoByteView data;
  TQoCPCOverscanBody body;
  if (overscan) {
    // Detect accepted only files whose body parses, so a failure here is internal.
    if (!body.Read(Bytes())) qo::RaiseInternalError();
    data = body.Body;
    lineBytes_ = body.LineBytes;
    Height = body.Lines;
    // For EGX, even lines take body.EgxLineMode(0) and odd lines EgxLineMode(1). The coarser of
    // the two must be this engine's mode.
    if (body.IsEgx()) {
      LineModes = {body.EgxLineMode(0), body.EgxLineMode(1)};
      const int coarse = std::min(LineModes[0], LineModes[1]);
      const int fine = std::max(LineModes[0], LineModes[1]);
      if (coarse != mode) qo::RaiseInternalError();
      // Both kinds of line at the width of the finer mode; the coarser mode's lines
      // have the inks.
      ModeName = "EGX";
      Description = fine == 1 ? " Mode 0/1 overscan image" : " Mode 1/2 overscan image";
      // The aspect follows the finer mode, because Width is measured in its pixels.
      SetModeAspect(*this, fine);
    }
    // Width is lineBytes_ times the pixel count per byte of the finer mode. Decode widens coarse
    // lines to match it.
    Width =
        static_cast<int32_t>(lineBytes_) * QoCPCPixelsPerByte(std::max(LineModes[0], LineModes[1]));
  } else if (Bytes().Size() == kScreenBytes) {
    data = Bytes();
  } else {
    // Detect found a non-zero length, so 0 here is internal.
    const std::size_t length = SavedScreenLength(Bytes());
    if (length == 0) qo::RaiseInternalError();
    data = Bytes().Sub(TQoAmsdosHeader::kSize, length);
    if (length < kShortScreenLimit) {
      // What the save left out stays ink 0.
      filled_ = data.PaddedTo(kScreenBytes);
      data = TQoByteView(filled_.data(), filled_.size());
    }
  }
  screen_ = data;
  TQoCPCPalFile pal;
  TQoCPCKitFile kit;
  bool present = false;
  // A ".pal" overrides the inks in the file, for both standard and overscan screens. Detect
  // already rejected unreadable companions.
  if (ReadPal(source, pal, present)) {
    InkSource = TQoCPCInkSource::PalFile;
    InkNumbers = pal.Hardware;
  } else if (!overscan) {
    InkSource = TQoCPCInkSource::Firmware;
    for (std::size_t i = 0; i < InkNumbers.size(); ++i) InkNumbers[i] = data.U8(kScreenInks + i);
    // A screen saved without its inks (all zero: every ink black) is shown with the
    // inks the firmware sets at power-on, so its content stays visible; so is the bare
    // video memory unless a paint program left its mode and inks there.
    const bool bare = Bytes().Size() == kScreenBytes;
    // Saved files always count as having stored inks. A bare screen counts only if its mode byte
    // equals this mode and every ink is a valid firmware number.
    const bool stored = !bare || (data.U8(kScreenModeByte) == mode &&
                                  std::all_of(InkNumbers.begin(), InkNumbers.end(),
                                              [](uint8_t n) { return n < kQoCPCFirmwareColors; }));
    // All-zero inks would show the whole picture black, so the power-on inks are used instead.
    if (!stored ||
        std::all_of(InkNumbers.begin(), InkNumbers.end(), [](uint8_t n) { return n == 0; })) {
      InkNumbers = kPowerOnInks;
    }
  } else if (ReadKit(source, kit, present)) {
    InkSource = TQoCPCInkSource::PlusWords;
    PlusWords = kit.Words;
  } else if (body.PaletteKind == 1) {
    InkSource = TQoCPCInkSource::PlusWords;
    for (std::size_t i = 0; i < PlusWords.size(); ++i) {
      PlusWords[i] = data.LE16(TQoCPCOverscanBody::kPlusWords + 2 * i);
    }
  } else {
    InkSource = TQoCPCInkSource::Hardware;
    for (std::size_t i = 0; i < InkNumbers.size(); ++i) {
      InkNumbers[i] = data.U8(TQoCPCOverscanBody::kHardwareInks + i);
    }
  }
  // Plus words are exact colours, so no measured palette is offered.
  if (InkSource == TQoCPCInkSource::PlusWords) {
    PaletteTypes.clear();
    PaletteType = ptCPCPlus;  // exact colours: nothing to choose
  } else {
    OfferCPCPaletteTypes();
  }
}

void TQoAmstradCPCScreenEngine::BuildPalette() {
  // inks is 16, 4 or 2 for depths 4, 2 and 1.
  const int inks = 1 << ColorDepth;
  Palette->Clear();
  if (InkSource == TQoCPCInkSource::PlusWords) {
    for (int i = 0; i < inks; ++i) {
      Palette->Add(QoCPCPlusColor(PlusWords[static_cast<std::size_t>(i)]));
    }
    return;
  }
  TQoPalette256 colors;
  // colors holds the 27 firmware colours as measured for the selected PaletteType. Hardware
  // numbers are mapped onto it.
  QoSetCPCPalette27(colors, PaletteType);
  for (int i = 0; i < inks; ++i) {
    const uint8_t number = InkNumbers[static_cast<std::size_t>(i)];
    // Firmware numbers past the table become black. PalFile and Hardware inks are hardware numbers
    // and go through QoCPCHardwareToFirmware.
    if (InkSource == TQoCPCInkSource::Firmware) {
      if (number < kQoCPCFirmwareColors) {
        AddColorOf(*Palette, colors, number);
      } else {
        Palette->Add(0, 0, 0);
      }
    } else {
      AddColorOf(*Palette, colors, QoCPCHardwareToFirmware(number));
    }
  }
}

std::unique_ptr<TQoBitmap> TQoAmstradCPCScreenEngine::Decode() {
  BuildPalette();
  std::unique_ptr<TQoBitmap> bmp;
  // Depths 2 and 4 both use the 4-bit bitmap.
  if (ColorDepth == 1) {
    bmp = std::make_unique<TQoBitmap1>(Width, Height, Palette.get());
  } else {
    bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  }
  const int finePerByte = QoCPCPixelsPerByte(std::max(LineModes[0], LineModes[1]));
  std::vector<uint8_t> line(lineBytes_);
  std::vector<uint32_t> values(static_cast<std::size_t>(Width));
  for (int y = 0; y < Height; ++y) {
    // Overscan bytes are gathered one by one through QoCPCOverscanAddress. A standard line is a
    // contiguous run starting at QoCPCScreenRow(y).
    if (Overscan) {
      for (std::size_t b = 0; b < line.size(); ++b) {
        line[b] = screen_.U8(QoCPCOverscanAddress(y, b, lineBytes_));
      }
    } else {
      const uint8_t* bytes = screen_.Ptr(QoCPCScreenRow(y), line.size());
      std::copy(bytes, bytes + line.size(), line.begin());
    }
    // A line of the coarser mode of an EGX screen has pixels twice as wide.
    const int mode = LineModes[static_cast<std::size_t>(y % 2)];
    const int perByte = QoCPCPixelsPerByte(mode);
    // widen is 1 unless the line is the coarse line of an EGX screen; each of its pixels is then
    // repeated so the row still fills exactly Width entries.
    const int widen = finePerByte / perByte;
    std::size_t x = 0;
    for (const uint8_t byte : line) {
      for (int k = 0; k < perByte; ++k) {
        const uint32_t v = QoCPCPixel(mode, byte, k);
        for (int r = 0; r < widen; ++r) values[x++] = v;
      }
    }
    // x ends at lineBytes_ * finePerByte, which is Width.
    bmp->SetRow(y, values.data(), Width);
  }
  return bmp;
}

// FutureOS.

uint8_t TQoAmstradCPCMode2HGBSourceEngine::Detect(TQoLoadSource& source) {
  // A bare screen is known by its size, a saved one by its disc header.
  const bool headed = source.Size == kFutureOSSize + static_cast<int32_t>(TQoAmsdosHeader::kSize) &&
                      TQoAmsdosHeader::Check(source.Bytes(), 2, kFutureOSSize);
  // A file that is neither headed nor exactly 16384 bytes is rejected.
  if (!headed && source.Size != kFutureOSSize) return 0;
  // Headed files are reported as signed, bare ones by their size.
  return QoDetect(source, {.Signed = headed, .SizeFlag = !headed, .Extensions = Extensions});
}

TQoAmstradCPCMode2HGBSourceEngine::TQoAmstradCPCMode2HGBSourceEngine(TQoLoadSource& source)
    : TQoBaseAmstradCPCSourceEngine(source, ClassName) {
  DefaultExtension = Extensions.First();
  ModeName = "FutureOS";
  Width = 512;
  Height = 256;
  ColorDepth = 1;
  AspectIndex = kQoAspect5to12;
  AspectMask = QoAspectBit(kQoAspect5to12) | QoAspectBit(kQoAspect1to2);
  const TQoByteView bytes = Bytes();
  // Any file longer than the screen is taken to start with a disc header, which is skipped.
  screen_ = bytes.Size() > kFutureOSSize ? bytes.From(TQoAmsdosHeader::kSize) : bytes;
  // The constructor needs the full 16384 bytes unless it only describes the class.
  if (!bytes.Empty() && !screen_.Has(0, kFutureOSSize)) qo::RaiseInternalError();
}

std::unique_ptr<TQoBitmap> TQoAmstradCPCMode2HGBSourceEngine::Decode() {
  Palette->Clear();
  // Two linear colours, black for pixel 0 and white for pixel 1.
  Palette->AddLinear(TQoLinRGBColor{0, 0, 0});
  Palette->AddLinear(TQoLinRGBColor{1, 1, 1});
  PaletteColumns = 2;
  auto bmp = std::make_unique<TQoBitmap1>(Width, Height, Palette.get());
  std::vector<uint32_t> values(static_cast<std::size_t>(Width));
  for (int y = 0; y < Height; ++y) {
    // Each row is 64 bytes at 8 pixels per byte, giving 512 pixels; QoCPCFutureOSRow gives the
    // row's offset.
    const uint8_t* bytes = screen_.Ptr(QoCPCFutureOSRow(y), 64);
    for (int x = 0; x < Width; ++x) {
      values[static_cast<std::size_t>(x)] = QoCPCMode2Pixel(bytes[x / 8], x % 8);
    }
    bmp->SetRow(y, values.data(), Width);
  }
  return bmp;
}

// Mode 5.

uint8_t TQoAmstradCPCMode5SourceEngine::Detect(TQoLoadSource& source) {
  // The ".cm5" file matches only by extension and its size of 2049 bytes, i.e. 1 + 8 × 256 line
  // records.
  const uint8_t flags =
      QoDetect(source, {.Size = kColorFileSize, .ExtensionOnly = true, .Extensions = Extensions});
  // The ".gfx" companion must be 18432 bytes: 256 rows of 72 bytes.
  if (flags == 0 ||
      source.CompanionWithExtension(".gfx").Size() != static_cast<std::size_t>(kGfxFileSize)) {
    return 0;
  }
  return flags;
}

TQoAmstradCPCMode5SourceEngine::TQoAmstradCPCMode5SourceEngine(TQoLoadSource& source)
    : TQoBaseAmstradCPCSourceEngine(source, ClassName) {
  DefaultExtension = Extensions.First();
  Description = " Mode 5 image";
  Width = 288;
  Height = 256;
  ColorDepth = 2;
  AspectIndex = kQoAspect5to6;
  // Adds 5:6 to the ratios already offered instead of replacing them.
  AspectMask |= QoAspectBit(kQoAspect5to6);
  gfx_ = source.CompanionWithExtension(".gfx");
  OfferCPCPaletteTypes();
}

std::unique_ptr<TQoBitmap> TQoAmstradCPCMode5SourceEngine::Decode() {
  // The constructor does not check the companion, so Decode checks it before reading 18432 bytes.
  if (gfx_.Size() != static_cast<std::size_t>(kGfxFileSize)) qo::RaiseInternalError();
  // Pixels are stored as firmware numbers that index the 27-colour palette directly, not as pens.
  QoSetCPCPalette27(*Palette, PaletteType);
  PaletteColumns = 16;
  auto bmp = std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
  const TQoByteView colors = Bytes();
  constexpr int kRowBytes = 72;
  constexpr int kSegmentBytes = 12;
  std::vector<uint32_t> values(static_cast<std::size_t>(Width));
  // Byte 0 of the ".cm5" file is pen 3 for the whole picture. All colour bytes are hardware
  // numbers.
  const uint8_t pen3 = QoCPCHardwareToFirmware(colors.U8(0));
  for (int y = 0; y < Height; ++y) {
    // Line y's record starts at 1 + 8y: pen 2, then pen 1, then six pen 0 colours. For example, y
    // = 2 gives pen 2 at 17, pen 1 at 18 and pen 0 at 19 to 24.
    const std::size_t line = 1 + 8 * static_cast<std::size_t>(y);
    const uint8_t pen2 = QoCPCHardwareToFirmware(colors.U8(line));
    const uint8_t pen1 = QoCPCHardwareToFirmware(colors.U8(line + 1));
    const uint8_t* bytes = gfx_.Ptr(static_cast<std::size_t>(y) * kRowBytes, kRowBytes);
    for (int b = 0; b < kRowBytes; ++b) {
      // Pen 0 changes every 12 bytes, i.e. every 48 pixels, giving 6 segments across the 72 bytes.
      // Byte b = 30 takes segment 2.
      const uint8_t pen0 = QoCPCHardwareToFirmware(
          colors.U8(line + 2 + static_cast<std::size_t>(b / kSegmentBytes)));
      const uint8_t pens[4] = {pen0, pen1, pen2, pen3};
      for (int k = 0; k < 4; ++k) {
        // Each of the 4 pixels in a byte picks one of the line's pens; 72 × 4 = 288 = Width.
        values[static_cast<std::size_t>(b * 4 + k)] = pens[QoCPCMode1Pixel(bytes[b], k)];
      }
    }
    bmp->SetRow(y, values.data(), Width);
  }
  return bmp;
}

// Perfect Pix.

uint8_t TQoAmstradCPCPerfectPixEngine::Detect(TQoLoadSource& source,
                                              const TQoPerfectPixFormat& format) {
  // B1 (mode number 5) has 4 inks, the others 16. The description holds mode, width, height and a
  // marker byte, then the inks: 10 or 22 bytes.
  const int inks = format.ModeNumber == 5 ? 4 : 16;
  const auto length = static_cast<uint16_t>(6 + inks);
  if (source.Size != static_cast<int32_t>(TQoAmsdosHeader::kSize) + length) return 0;
  const TQoByteView bytes = source.Bytes();
  if (!TQoAmsdosHeader::Check(bytes, 2, length)) return 0;
  const TQoByteView data = bytes.From(TQoAmsdosHeader::kSize);
  const unsigned w = data.LE16(1);
  const unsigned h = data.LE16(3);
  // The width must be a multiple of 4 because each row of the screens is StoredWidth / 4 bytes.
  if (data.U8(0) != format.ModeNumber || w < 1 || w > 384 || w % 4 != 0 || h < 1 || h > 272 ||
      data.U8(5) != 1) {
    return 0;
  }
  // The largest picture, 384 × 272, needs 26112 bytes, which still fits a uint16_t.
  const auto screen = static_cast<uint16_t>(w * h / 4);
  // Both screens must exist with headers of exactly that length.
  for (const char* extension : {".eve", ".odd"}) {
    const TQoByteView file = source.CompanionWithExtension(extension);
    if (file.Size() != TQoAmsdosHeader::kSize + screen ||
        !TQoAmsdosHeader::Check(file, 2, screen)) {
      return 0;
    }
  }
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAmstradCPCPerfectPixEngine::TQoAmstradCPCPerfectPixEngine(TQoLoadSource& source,
                                                             const TQoPerfectPixFormat& format)
    : TQoBaseAmstradCPCSourceEngine(source, format.ClassName),
      Inks(format.ModeNumber == 5 ? 4 : 16),
      format_(format) {
  DefaultExtension = Extensions.First();
  ModeName = "Perfect Pix";
  Description = std::string(" Mode ") + format.ModeLetters + " image";
  FrameCount = 2;
  ColorDepth = Inks == 4 ? 2 : 4;
  AspectIndex = format.AspectIndex;
  AspectMask = format.AspectMask;
  OfferCPCPaletteTypes();
  // Only the class facts are needed without data.
  if (Bytes().Empty()) return;  // built only to describe the class
  const TQoByteView data = Bytes().From(TQoAmsdosHeader::kSize);
  StoredWidth = data.LE16(1);
  StoredHeight = data.LE16(3);
  // Repeats Detect's bounds. Rows and Width are derived from these values.
  if (StoredWidth < 1 || StoredWidth > 384 || StoredWidth % 4 != 0 || StoredHeight < 1 ||
      StoredHeight > 272) {
    qo::RaiseInternalError();
  }
  for (int i = 0; i < Inks; ++i) InkNumbers[static_cast<std::size_t>(i)] = data.U8(6 + i);
  const std::size_t screen = static_cast<std::size_t>(StoredWidth) * StoredHeight / 4;
  Even = source.CompanionWithExtension(".eve").From(TQoAmsdosHeader::kSize).Sub(0, screen);
  // Each view is cut to exactly the bytes the rows need.
  Odd = source.CompanionWithExtension(".odd").From(TQoAmsdosHeader::kSize).Sub(0, screen);
  // A screen byte holds two mode 0 pixels (B0, and R, which doubles them and adds the
  // column of the shift) or four mode 1 pixels (B1).
  Width = format.ModeNumber == 3   ? StoredWidth + 1
          : format.ModeNumber == 4 ? StoredWidth / 2
                                   : StoredWidth;
  // With StoredWidth 320 (80 bytes per row): R is 321 wide (4 pixels per byte plus one shift
  // column), B0 is 160, B1 is 320.
  Height = StoredHeight;
}

std::unique_ptr<TQoBitmap> TQoAmstradCPCPerfectPixEngine::Decode() {
  if (format_.ModeNumber == 3) return DecodeShifted();
  // B0 decodes as mode 0 pixels and B1 as mode 1.
  return DecodeMixed(format_.ModeNumber == 4 ? 0 : 1);
}

void TQoAmstradCPCPerfectPixEngine::BuildPalettes() {
  // Even and Odd are empty only on an engine built to describe the class.
  if (Even.Empty() || Odd.Empty()) qo::RaiseInternalError();
  TQoPalette256 colors;
  QoSetCPCPalette27(colors, PaletteType);
  Palette->Clear();
  for (int i = 0; i < Inks; ++i) {
    uint8_t number = InkNumbers[static_cast<std::size_t>(i)];
    // An invalid firmware number falls back to colour 0 rather than indexing past the table.
    if (number >= kQoCPCFirmwareColors) number = 0;
    AddColorOf(*Palette, colors, number);
  }
  // BuildMixedPalette is called only after the inks are in Palette.
  BuildMixedPalette();
}

// Three bitmaps come out: the shown one, indexed by the pair of inks, and one frame for each
// screen on SourcePalette.
std::unique_ptr<TQoBitmap> TQoAmstradCPCPerfectPixEngine::DecodeMixed(int mode) {
  BuildPalettes();
  auto bmp = std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
  bmp->Frames = std::make_unique<TQoBitmapList>();
  TQoBitmap* even =
      bmp->Frames->Add(std::make_unique<TQoBitmap8>(Width, Height, SourcePalette.get()));
  TQoBitmap* odd =
      bmp->Frames->Add(std::make_unique<TQoBitmap8>(Width, Height, SourcePalette.get()));
  const int perByte = QoCPCPixelsPerByte(mode);
  const std::size_t rowBytes = static_cast<std::size_t>(StoredWidth / 4);
  std::vector<uint32_t> mixed(static_cast<std::size_t>(Width));
  std::vector<uint32_t> evenValues(mixed.size());
  std::vector<uint32_t> oddValues(mixed.size());
  for (int y = 0; y < Height; ++y) {
    const uint8_t* e = Even.Ptr(static_cast<std::size_t>(y) * rowBytes, rowBytes);
    const uint8_t* o = Odd.Ptr(static_cast<std::size_t>(y) * rowBytes, rowBytes);
    for (std::size_t b = 0; b < rowBytes; ++b) {
      for (int k = 0; k < perByte; ++k) {
        const std::size_t x = b * static_cast<std::size_t>(perByte) + static_cast<std::size_t>(k);
        // Guards the row against pixels beyond Width.
        if (x >= mixed.size()) break;
        evenValues[x] = QoCPCPixel(mode, e[b], k);
        oddValues[x] = QoCPCPixel(mode, o[b], k);
        // For 16 inks, even ink 3 and odd ink 5 give mixed index 53.
        mixed[x] = evenValues[x] * static_cast<uint32_t>(Inks) + oddValues[x];
      }
    }
    bmp->SetRow(y, mixed.data(), Width);
    even->SetRow(y, evenValues.data(), Width);
    odd->SetRow(y, oddValues.data(), Width);
  }
  return bmp;
}

std::unique_ptr<TQoBitmap> TQoAmstradCPCPerfectPixEngine::DecodeShifted() {
  BuildPalettes();
  // The picture is 24-bit because its edge columns need colours that the mixed palette does not
  // hold.
  auto bmp = std::make_unique<TQoBitmap24>(Width, Height);
  bmp->Frames = std::make_unique<TQoBitmapList>();
  TQoBitmap* frames[2] = {
      bmp->Frames->Add(std::make_unique<TQoBitmap8>(Width, Height, SourcePalette.get())),
      bmp->Frames->Add(std::make_unique<TQoBitmap8>(Width, Height, SourcePalette.get()))};
  const TQoByteView screens[2] = {Even, Odd};
  const std::size_t rowBytes = static_cast<std::size_t>(StoredWidth / 4);
  const std::size_t w = static_cast<std::size_t>(Width);
  std::vector<uint32_t> values[2] = {std::vector<uint32_t>(w), std::vector<uint32_t>(w)};
  std::vector<uint32_t> colors(w);
  for (int y = 0; y < Height; ++y) {
    // Row 0 shows the even screen from column 0 and the odd one a column later; the two
    // swap places on every row.
    int shift[2] = {y % 2, 1 - y % 2};
    for (int s = 0; s < 2; ++s) {
      // Each row is cleared first, so the column a screen never writes holds 0.
      std::fill(values[s].begin(), values[s].end(), 0u);
      const uint8_t* row = screens[s].Ptr(static_cast<std::size_t>(y) * rowBytes, rowBytes);
      for (std::size_t b = 0; b < rowBytes; ++b) {
        // x + 3 is at most 4 × rowBytes = StoredWidth = Width - 1, so the shifted writes stay
        // inside the row.
        const std::size_t x = 4 * b + static_cast<std::size_t>(shift[s]);
        const uint8_t left = QoCPCMode0Pixel(row[b], 0);
        const uint8_t right = QoCPCMode0Pixel(row[b], 1);
        values[s][x] = values[s][x + 1] = left;
        values[s][x + 2] = values[s][x + 3] = right;
      }
      frames[s]->SetRow(y, values[s].data(), Width);
    }
    for (std::size_t x = 0; x < w; ++x) {
      const uint32_t e = values[0][x];
      const uint32_t o = values[1][x];
      const bool edge = x == 0 || x + 1 == w;
      if (!edge) {
        // Inside the edges both screens have a pixel. R always has 16 inks, so e * 16 + o indexes
        // the mixed palette.
        colors[x] = Palette->GetRGBQuad(static_cast<int>(e * 16 + o));
        continue;
      }
      // At the edges one screen has no pixel; it counts as black in the mix.
      const int absent = x == 0 ? (shift[0] == 1 ? 0 : 1) : (shift[0] == 0 ? 0 : 1);
      // At x = 0 the screen shifted by 1 has no pixel, and at the last column the one not shifted
      // has none. On row 0 that is the odd screen at the left edge and the even one at the right
      // edge.
      TQoLinRGBColor a = SourcePalette->GetLinRGB(static_cast<int>(e));
      TQoLinRGBColor b = SourcePalette->GetLinRGB(static_cast<int>(o));
      if (absent == 0) a = TQoLinRGBColor{};
      if (absent == 1) b = TQoLinRGBColor{};
      // The average is taken in linear light and packed as 0xRRGGBB.
      colors[x] = static_cast<uint32_t>(qo::LinearToSrgbByte((a.R + b.R) / 2)) << 16 |
                  static_cast<uint32_t>(qo::LinearToSrgbByte((a.G + b.G) / 2)) << 8 |
                  qo::LinearToSrgbByte((a.B + b.B) / 2);
    }
    bmp->SetRow(y, colors.data(), Width);
  }
  return bmp;
}

void RegisterAmstradCPCEngines(TQoEngineRegistry& registry) {
  // Registers eleven engines: six standard and overscan screens, FutureOS, Mode 5 and the three
  // Perfect Pix modes.
  QoRegisterEngines<TQoAmstradCPCMode0SourceEngine, TQoAmstradCPCMode0ExSourceEngine,
                    TQoAmstradCPCMode1SourceEngine, TQoAmstradCPCMode1ExSourceEngine,
                    TQoAmstradCPCMode2SourceEngine, TQoAmstradCPCMode2ExSourceEngine,
                    TQoAmstradCPCMode2HGBSourceEngine, TQoAmstradCPCMode5SourceEngine,
                    TQoAmstradCPCModeRSourceEngine, TQoAmstradCPCModeB0SourceEngine,
                    TQoAmstradCPCModeB1SourceEngine>(registry);
}
