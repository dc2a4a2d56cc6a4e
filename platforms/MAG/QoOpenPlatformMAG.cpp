/*
 * Reads version 2 MAG pictures. The constructor parses the header, takes name and title from its
 * Shift-JIS text, and settles machine, colour depth, aspect and palette type: MSX pictures by
 * their flag byte, others by the screen mode plus the machine code or name. BuildPalette reads the
 * palette after the header by that palette type. Decode unpacks the lines with QoUnpackMag, then
 * turns YJK lines into true colour or slices each line into indexed pixels, dropping those left of
 * x start.
 */
#include "platforms/MAG/QoOpenPlatformMAG.h"

#include <string>

#include "base/QoErrors.h"
#include "color/QoAspect.h"
#include "engine/QoFormatRow.h"
#include "platforms/MSX/QoPlatformMSX.h"

namespace {

constexpr uint8_t kMSX = 3;
constexpr uint8_t kX68000 = 104;
constexpr uint8_t kPC88VA = 136;
constexpr uint8_t kTrueColorFiles = 153;

// The machine code a header of code 0 means by its machine name.
uint8_t MachineFromName(const std::string& name) {
  // Only a header of machine code 0 is placed by its four-character name; unknown names give 0.
  if (name == "XGE " || name == "X68K" || name == "XPST") return kX68000;
  if (name == "BMP " || name == "TIF2" || name == "TIFF") return kTrueColorFiles;
  if (name == "MSX2") return kMSX;
  if (name == "88VA") return kPC88VA;
  return 0;
}

// A palette byte by palette type: the top bits are the machine's level.
uint8_t ChannelLevel(uint8_t byte, uint8_t paletteType) {
  switch (paletteType) {
    case ptRGB555:
      return QoMSXLevel5(byte >> 3);
    case ptRGB444:
      // The top nibble times 17 spreads 0 to 15 over 0 to 255: 0xA0 gives 170.
      return static_cast<uint8_t>((byte >> 4) * 17);
    case ptRGB333:
    case ptMSX9938:
    case ptMSX9958:
      return QoMSXLevel(byte >> 5, paletteType == ptMSX9958 ? ptMSX9958 : ptMSX9938);
    default:
      // Every other type, RGB888 among them, keeps the byte as it is.
      return byte;
  }
}

}  // namespace

uint8_t TQoMAGv2Engine::Detect(TQoLoadSource& source) {
  return QoDetectByHeader<TQoMagHeader>(source, {.SizeFlag = false, .Extensions = Extensions});
}

TQoMAGv2Engine::TQoMAGv2Engine(TQoLoadSource& source) : TQoSourceEngine(source, ClassName) {
  DefaultExtension = Extensions.First();
  if (!Header.Read(Bytes())) qo::RaiseInternalError();
  const std::string_view text = Header.Text;
  // The first 19 bytes are the user name, dropped when they are the placeholder; the rest, if any,
  // is the title.
  const std::string name = QoTrimText(QoShiftJisToUtf8(text.substr(0, 19)));
  if (name != ">謎<") InfoName = name;
  if (text.size() > 19) InfoTitle = QoTrimText(QoShiftJisToUtf8(text.substr(19)));
  // Corners are inclusive: XStart 0 and XEnd 639 give 640.
  Width = Header.XEnd - Header.XStart + 1;
  Height = Header.YEnd - Header.YStart + 1;
  PlatformName = QoTrimText(QoShiftJisToUtf8(Header.Machine));
  PaletteTypes = {ptRGB888, ptRGB555, ptRGB444, ptRGB333};
  const int units = Header.UnitsPerByte();
  // If AlignedStart() is 2 and a byte holds 2 units, XStart 5 leaves 1 pixel to skip.
  SkipPixels = static_cast<int32_t>(Header.XStart - Header.AlignedStart() * units);
  Machine = Header.MachineCode;
  if (Machine == kMSX) {
    // The flag byte keeps the MSX screen in its high nibble; bits 2-3 clear mark an
    // interlaced picture of twice the lines.
    static constexpr int kScreens[7] = {7, 8, 10, 11, 12, 5, 6};
    // Flags 0x24: high nibble 2 picks SCREEN 10, and 0x24 & 0x0C = 4 is not interlaced.
    Screen = kScreens[Header.MachineFlags >> 4];
    const bool interlaced = (Header.MachineFlags & 0x0C) == 0;
    const bool yjk = Screen >= 10;
    const bool squareish = Screen == 7 || Screen == 6;
    AspectIndex = squareish ? (interlaced ? kQoAspect1138to1 : kQoAspect1138to2)
                            : (interlaced ? kQoAspect2276to1 : kQoAspect1138to1);
    // SCREEN 8 gives 8 bits, 12 gives 15, 10 and 11 give 12, 6 gives 2, 5 and 7 give 4.
    ColorDepth = Screen == 8 ? 8 : Screen == 12 ? 15 : yjk ? 12 : Screen == 6 ? 2 : 4;
    if (yjk && units == 2) {
      // One byte a pixel, but the corners count nibbles.
      Width /= 2;
      SkipPixels /= 2;
    } else if (Screen == 6) {
      // SCREEN 6 doubles the width and the skip together, so they stay in step.
      Width *= 2;
      SkipPixels *= 2;
    }
    if (yjk) {
      PaletteTypes.clear();
      PaletteType = ptMSX9958;
    } else {
      AddPaletteType(ptMSX9938);
      AddPaletteType(ptMSX9958);
      PaletteType = ptMSX9938;
    }
    PlatformName = yjk ? "MSX2+" : "MSX2";
    Description =
        " screen " + std::to_string(Screen) + (interlaced ? " interlaced" : "") + " image";
    return;
  }
  // Modes 1, 3, 5 and 7 get the 1:2 aspect; modes 2, 3, 6 and 7 have 3-bit pixels; modes above 7
  // have 8.
  switch (Header.ScreenMode) {
    case 1:
    case 5:
      AspectIndex = kQoAspect1to2;
      [[fallthrough]];
    case 0:
    case 4:
      ColorDepth = 4;
      break;
    case 3:
    case 7:
      AspectIndex = kQoAspect1to2;
      [[fallthrough]];
    case 2:
    case 6:
      ColorDepth = 3;
      break;
    default:
      ColorDepth = 8;
      break;
  }
  if (Machine == 0) {
    Machine = MachineFromName(Header.Machine);
    // An MSX picture known only by name keeps the MSX pixel ratio where the mode left it square.
    if (Machine == kMSX && AspectIndex == kQoAspect1to1) AspectIndex = kQoAspect1138to1;
  }
  if (Machine == kMSX) {
    AddPaletteType(ptMSX9938);
    AddPaletteType(ptMSX9958);
    PaletteType = ptMSX9938;
  } else if (ColorDepth == 8 && Machine != kPC88VA) {
    PaletteType = ptRGB888;
  } else {
    // X68000 uses 5-bit levels, the true-colour file names 8-bit, any other machine 4-bit.
    PaletteType = Machine == kX68000 ? ptRGB555 : Machine == kTrueColorFiles ? ptRGB888 : ptRGB444;
  }
  Description = " image";
}

void TQoMAGv2Engine::BuildPalette() {
  Palette->Clear();
  // SCREEN 12 pixels are YJK alone, so it needs no palette.
  if (Screen == 12) return;
  if (ColorDepth == 8 && Machine == kMSX &&
      (PaletteType == ptMSX9938 || PaletteType == ptMSX9958)) {
    // MSX SCREEN 8 colours are fixed, not read from the file.
    QoSetScreen8Palette(*Palette, PaletteType);
    return;
  }
  const TQoByteView data = Bytes();
  const std::size_t first = Header.At + TQoMagHeader::kHeadSize;
  // Entries past FlagA read as black.
  const std::size_t end = Header.At + Header.FlagA;
  // Depth 12 (SCREEN 10/11) uses 16 entries; others 2^depth, e.g. depth 3 gives 8.
  const int count = ColorDepth == 12 ? 16 : 1 << ColorDepth;
  for (int i = 0; i < count; ++i) {
    const std::size_t at = first + 3 * static_cast<std::size_t>(i);
    uint8_t g = 0, r = 0, b = 0;
    if (at + 3 <= end) {
      // Entries are stored green, red, blue; Add takes red first.
      g = data.U8(at);
      r = data.U8(at + 1);
      b = data.U8(at + 2);
    }
    Palette->Add(ChannelLevel(r, PaletteType), ChannelLevel(g, PaletteType),
                 ChannelLevel(b, PaletteType));
  }
}

std::unique_ptr<TQoBitmap> TQoMAGv2Engine::Decode() {
  BuildPalette();
  const std::vector<uint8_t> unpacked =
      QoUnpackMag(Bytes(), Header, static_cast<std::size_t>(Height));
  const std::size_t lineBytes = Header.LineBytes();
  // Depths 12 and 15 are YJK, decoded to 24-bit per line, with the palette except for SCREEN 12.
  if (ColorDepth >= 12) {
    auto bmp = std::make_unique<TQoBitmap24>(Width, Height);
    std::vector<uint32_t> rgb(lineBytes);
    for (int32_t y = 0; y < Height; ++y) {
      const TQoByteView line(unpacked.data() + static_cast<std::size_t>(y) * lineBytes, lineBytes);
      QoDecodeYJKRow(line, static_cast<int32_t>(lineBytes), rgb.data(), false,
                     Screen == 12 ? nullptr : Palette.get());
      for (int32_t x = 0; x < Width && SkipPixels + x < static_cast<int32_t>(lineBytes); ++x) {
        bmp->SetPixel(x, y, rgb[static_cast<std::size_t>(SkipPixels + x)]);
      }
    }
    return bmp;
  }
  auto bmp = QoCreateBitmapFor(Width, Height, Palette.get());
  // 2-bit pixels pack four a byte, 8-bit one; 3- and 4-bit pixels take a nibble each, 3-bit ones
  // masked to 7.
  const int perByte = ColorDepth == 2 ? 4 : ColorDepth == 8 ? 1 : 2;
  const int bits = 8 / perByte;
  const unsigned mask = ColorDepth == 3 ? 7u : (1u << bits) - 1u;
  for (int32_t y = 0; y < Height; ++y) {
    const uint8_t* line = unpacked.data() + static_cast<std::size_t>(y) * lineBytes;
    const int32_t total = static_cast<int32_t>(lineBytes) * perByte;
    for (int32_t x = 0; x < Width && SkipPixels + x < total; ++x) {
      const int32_t p = SkipPixels + x;
      // With 4-bit pixels, p = 5 gives shift 8 - 4 * 2 = 0: the low nibble of byte 2.
      const int shift = 8 - bits * (p % perByte + 1);
      bmp->SetPixel(x, y, (line[p / perByte] >> shift) & mask);
    }
  }
  return bmp;
}

void RegisterMAGEngines(TQoEngineRegistry& registry) {
  QoRegisterEngines<TQoMAGv2Engine>(registry);
}
