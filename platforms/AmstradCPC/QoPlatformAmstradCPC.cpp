#include "platforms/AmstradCPC/QoPlatformAmstradCPC.h"

#include <algorithm>

#include "base/QoErrors.h"
#include "color/QoPaletteTypes.h"

namespace {

// One firmware colour: the hardware number and the measured guns in per cent.
struct TFirmwareColor {
  uint8_t Hardware;
  double GateArray[3];
  double Asic[3];
};

// clang-format off
constexpr TFirmwareColor kFirmware[kQoCPCFirmwareColors] = {
    {0x54, {0, 0.9615, 0.4808}, {0.823, 2.8807, 0.823}},
    {0x44, {0, 0.9615, 41.8269}, {2.0576, 2.4691, 38.6831}},
    {0x55, {4.8077, 0.9615, 95.6731}, {2.0576, 2.8807, 94.6502}},
    {0x5C, {42.3077, 0.9615, 0.4808}, {40.3292, 2.4691, 0}},
    {0x58, {41.3462, 0.9615, 40.8654}, {40.7407, 2.8807, 39.0947}},
    {0x5D, {42.3077, 0.9615, 94.7115}, {40.7407, 2.8807, 94.6502}},
    {0x4C, {95.1923, 1.9231, 2.4038}, {99.177, 2.8807, 1.6461}},
    {0x45, {94.2308, 0.9615, 40.8654}, {100, 2.8807, 39.0947}},
    {0x4D, {95.1923, 0.9615, 95.6731}, {99.177, 2.8807, 95.0617}},
    {0x56, {0.9615, 47.1154, 0.4808}, {1.6461, 40.3292, 1.2346}},
    {0x46, {0, 47.1154, 40.8654}, {1.6461, 40.3292, 39.0947}},
    {0x57, {4.8077, 48.0769, 95.6731}, {2.0576, 40.3292, 94.6502}},
    {0x5E, {43.2692, 48.0769, 0.4808}, {40.7407, 40.3292, 1.6461}},
    {0x40, {43.2692, 49.0385, 41.8269}, {40.7407, 40.3292, 39.0947}},
    {0x5F, {43.2692, 48.0769, 96.6346}, {40.7407, 40.3292, 94.6502}},
    {0x4E, {95.1923, 49.0385, 5.2885}, {99.177, 40.3292, 1.6461}},
    {0x47, {95.1923, 49.0385, 41.8269}, {99.177, 40.3292, 38.6831}},
    {0x4F, {98.0769, 50, 97.5962}, {99.177, 40.3292, 94.6502}},
    {0x52, {0.9615, 94.2308, 0.4808}, {1.6461, 95.8848, 0.823}},
    {0x42, {0, 95.1923, 41.8269}, {1.6461, 95.8848, 38.2716}},
    {0x53, {5.7692, 95.1923, 94.7115}, {1.6461, 95.8848, 94.6502}},
    {0x5A, {44.2308, 96.1538, 1.4423}, {40.7407, 95.8848, 0}},
    {0x59, {44.2308, 95.1923, 41.8269}, {40.7407, 95.8848, 39.0947}},
    {0x5B, {44.2308, 95.1923, 95.6731}, {40.7407, 95.8848, 94.6502}},
    {0x4A, {95.1923, 95.1923, 5.2885}, {99.5885, 95.8848, 1.6461}},
    {0x43, {95.1923, 95.1923, 42.7885}, {99.177, 95.8848, 38.6831}},
    {0x4B, {100, 95.1923, 97.5962}, {99.177, 95.8848, 94.2387}},
};

// Hardware numbers 0x40..0x5F; several share a firmware colour.
constexpr uint8_t kHardwareToFirmware[32] = {
    13, 13, 19, 25, 1, 7, 10, 16, 7, 25, 24, 26, 6, 8, 15, 17,
    1, 19, 18, 20, 0, 2, 9, 11, 4, 22, 21, 23, 3, 5, 12, 14};
// clang-format on

constexpr uint16_t kPaletteFileAddress = 0x8809;

// The overscan screen starts at 0x0200. The CRTC's address counter runs through a 2 KiB
// window for each scan line of a character row; its carry out of the window, with both
// 32 KiB bits of R12 set, moves it on to the next 16 KiB bank.
constexpr std::size_t kOverscanStart = 0x0200;
constexpr std::size_t kAddressWindow = 2048;
constexpr std::size_t kBank = 16384;

uint8_t PercentToByte(double percent) {
  const double v = std::clamp(percent * 255.0 / 100.0, 0.0, 255.0);
  return static_cast<uint8_t>(qo::RoundHalfEven(v));
}

}  // namespace

uint16_t QoAmsdosChecksum(TQoByteView header) {
  unsigned sum = 0;
  for (std::size_t i = 0; i <= 66; ++i) sum += header.U8(i);
  return static_cast<uint16_t>(sum);
}

bool QoAmsdosFileHolds(std::size_t fileSize, std::size_t length) {
  constexpr std::size_t kBlock = 1024;
  const std::size_t exact = TQoAmsdosHeader::kSize + length;
  return fileSize >= exact && fileSize <= (exact + kBlock - 1) / kBlock * kBlock;
}

bool TQoAmsdosHeader::Read(TQoByteView file) {
  if (!file.Has(0, kSize)) return false;
  FileType = file.U8(18);
  DataLength = file.LE16(19);
  LoadAddress = file.LE16(21);
  LogicalLength = file.LE16(24);
  EntryAddress = file.LE16(26);
  RealLength = file.LE16(64) | static_cast<uint32_t>(file.U8(66)) << 16;
  Checksum = file.LE16(67);
  Computed = QoAmsdosChecksum(file);
  return true;
}

bool TQoAmsdosHeader::Passes(uint8_t type, uint16_t length) const {
  return FileType == type && LogicalLength == length && (RealLength & 0xFFFF) == length &&
         (RealLength >> 16) == 0 && Checksum == Computed;
}

bool TQoAmsdosHeader::Check(TQoByteView file, uint8_t type, uint16_t length) {
  TQoAmsdosHeader header;
  return header.Read(file) && header.Passes(type, length);
}

bool TQoAmsdosHeader::Check(TQoByteView file, uint8_t type, uint16_t length, uint16_t dataLength,
                            uint16_t load, uint16_t entry) {
  TQoAmsdosHeader header;
  // Files written by the disc system itself leave the data length at 0; converters fill
  // it in. Both are the machine's own files.
  return header.Read(file) && header.Passes(type, length) &&
         (header.DataLength == dataLength || header.DataLength == 0) &&
         header.LoadAddress == load && header.EntryAddress == entry;
}

uint8_t QoCPCHardwareToFirmware(uint8_t hardware) {
  if (hardware < 0x40 || hardware > 0x5F) return 0;
  return kHardwareToFirmware[hardware - 0x40];
}

uint8_t QoCPCFirmwareToHardware(uint8_t firmware) {
  if (firmware >= kQoCPCFirmwareColors) qo::RaiseInternalError();
  return kFirmware[firmware].Hardware;
}

void QoSetCPCPalette27(TQoPalette256& palette, uint8_t paletteType) {
  const bool asic = paletteType == ptCPCASIC || paletteType == ptCPCASICRGB;
  const bool linear = paletteType == ptCPCGateArray || paletteType == ptCPCASIC;
  if (!asic && paletteType != ptCPCGateArray && paletteType != ptCPCGateArrayRGB) {
    qo::RaiseInternalError();
  }
  palette.Clear();
  for (const TFirmwareColor& c : kFirmware) {
    const double* guns = asic ? c.Asic : c.GateArray;
    if (linear) {
      palette.AddLinear(TQoLinRGBColor{guns[0] / 100.0, guns[1] / 100.0, guns[2] / 100.0});
    } else {
      palette.Add(PercentToByte(guns[0]), PercentToByte(guns[1]), PercentToByte(guns[2]));
    }
  }
}

TQoStdRGBColor QoCPCPlusColor(uint16_t word) {
  return TQoStdRGBColor{static_cast<uint8_t>(((word >> 4) & 15) * 17),
                        static_cast<uint8_t>(((word >> 8) & 15) * 17),
                        static_cast<uint8_t>((word & 15) * 17)};
}

uint8_t QoCPCMode0Pixel(uint8_t value, int index) {
  // The Gate Array interleaves the two pixels' bits: pixel 0 owns bits 7, 3, 5, 1
  // (from its lowest value bit up), pixel 1 bits 6, 2, 4, 0.
  const unsigned v = static_cast<unsigned>(value) << (index & 1);
  return static_cast<uint8_t>(((v >> 7) & 1) | ((v >> 2) & 2) | ((v >> 3) & 4) | ((v << 2) & 8));
}

uint8_t QoCPCMode1Pixel(uint8_t value, int index) {
  const int k = index & 3;
  return static_cast<uint8_t>(((value >> (7 - k)) & 1) | (((value >> (3 - k)) & 1) << 1));
}

uint8_t QoCPCMode2Pixel(uint8_t value, int index) {
  return static_cast<uint8_t>((value >> (7 - (index & 7))) & 1);
}

uint8_t QoCPCPixel(int mode, uint8_t value, int index) {
  switch (mode) {
    case 0:
      return QoCPCMode0Pixel(value, index);
    case 1:
      return QoCPCMode1Pixel(value, index);
    case 2:
      return QoCPCMode2Pixel(value, index);
    default:
      qo::RaiseInternalError();
  }
}

std::size_t QoCPCScreenRow(int y) {
  return static_cast<std::size_t>(y % 8) * 2048 + static_cast<std::size_t>(y / 8) * 80;
}

std::size_t QoCPCOverscanRow(int y) {
  return QoCPCOverscanAddress(y, 0, 96);
}

std::size_t QoCPCOverscanAddress(int y, std::size_t byteInLine, std::size_t lineBytes) {
  std::size_t window = kOverscanStart + static_cast<std::size_t>(y / 8) * lineBytes + byteInLine;
  // The carry clears R12's 32 KiB bits on its way to the bank bits, so a second pass
  // through the window would stay in the second bank.
  const std::size_t bank = window >= kAddressWindow ? 1 : 0;
  window %= kAddressWindow;
  return bank * kBank + static_cast<std::size_t>(y % 8) * kAddressWindow + window -
         TQoCPCOverscanBody::kLoadAddress;
}

std::size_t QoCPCFutureOSRow(int y) {
  return static_cast<std::size_t>(y % 8) * 2048 + static_cast<std::size_t>(y / 8) * 64;
}

bool TQoCPCPalFile::Read(TQoByteView file) {
  constexpr uint16_t kLength = kFileSize - TQoAmsdosHeader::kSize;
  // The disc keeps whole 128-byte records, so a copied file may be padded to 384 bytes.
  if ((file.Size() != kFileSize && file.Size() != kPaddedFileSize) ||
      !TQoAmsdosHeader::Check(file, 2, kLength, kLength, kPaletteFileAddress,
                              kPaletteFileAddress)) {
    return false;
  }
  const TQoByteView data = file.From(TQoAmsdosHeader::kSize);
  // Bytes 1 and 2 hold the paint program's ink-flashing settings; files saved with
  // flashing inks carry nonzero values there, so they are not part of the test.
  Mode = data.U8(0);
  for (int i = 0; i < kInks; ++i) Hardware[static_cast<std::size_t>(i)] = data.U8(3 + 12 * i);
  return true;
}

bool TQoCPCKitFile::Read(TQoByteView file) {
  constexpr uint16_t kLength = kFileSize - TQoAmsdosHeader::kSize;
  if (file.Size() != kFileSize ||
      !TQoAmsdosHeader::Check(file, 2, kLength, kLength, kPaletteFileAddress,
                              kPaletteFileAddress)) {
    return false;
  }
  for (std::size_t i = 0; i < Words.size(); ++i) {
    Words[i] = file.LE16(TQoAmsdosHeader::kSize + 2 * i);
    if (Words[i] > 4095) return false;
  }
  return true;
}

namespace {

// "10 ' iMP v2": line length 14, line number 10, the comment token and its text.
constexpr uint8_t kImpSignature[] = {0x0E, 0x00, 0x0A, 0x00, 0x01, 0xC0, 0x20,
                                     0x69, 0x4D, 0x50, 0x20, 0x76, 0x32};
constexpr std::size_t kCrtcTable = 29;
constexpr int kCrtcPairs = 6;
// JP &7F10, the raster routine of an EGX screen, and the flag it reads.
constexpr std::size_t kEgxJump = 0x8C;
constexpr std::size_t kEgxFlag = 0x8F;
// Flag 1..4: the modes of even and odd scan lines.
constexpr int kEgxModes[4][2] = {{0, 1}, {1, 0}, {1, 2}, {2, 1}};

}  // namespace

bool TQoCPCOverscanBody::HasSignature(TQoByteView body) {
  if (!body.Has(0, sizeof kImpSignature)) return false;
  return std::equal(std::begin(kImpSignature), std::end(kImpSignature),
                    body.Ptr(0, sizeof kImpSignature));
}

bool TQoCPCOverscanBody::Read(TQoByteView file) {
  const auto isBodySize = [](std::size_t n) { return n == kSize || n == kWholeSize; };
  TQoAmsdosHeader header;
  Headed = header.Read(file) && isBodySize(header.LogicalLength) &&
           QoAmsdosFileHolds(file.Size(), header.LogicalLength) &&
           header.Passes(0, header.LogicalLength) &&
           (header.DataLength == header.LogicalLength || header.DataLength == 0) &&
           header.LoadAddress == kLoadAddress &&
           (header.EntryAddress == 0 || header.EntryAddress == kLoadAddress);
  if (Headed) {
    Body = file.Sub(TQoAmsdosHeader::kSize, header.LogicalLength);
  } else if (isBodySize(file.Size())) {
    Body = file;
  } else {
    return false;
  }
  const bool signature = HasSignature(Body);
  const bool takenWithoutSignature = Headed && Body.Size() == kSize && header.EntryAddress == 0;
  if (!signature && !takenWithoutSignature) return false;
  ModeToken = Body.U8(kModeToken);
  PaletteKind = Body.U8(kPaletteKind);
  // Byte 29 is known to be the CRTC table only where the program is known; without its
  // BASIC line the screen has always been shown at the 96 x 272 the program sets.
  int r1 = 48;
  int r6 = 34;
  if (signature) {
    r1 = r6 = 0;
    for (int i = 0; i < kCrtcPairs; ++i) {
      const std::size_t at = kCrtcTable + 2 * static_cast<std::size_t>(i);
      // The CRTC's select register keeps the low five bits.
      const int reg = Body.U8(at) & 0x1F;
      if (reg == 1) r1 = Body.U8(at + 1);
      if (reg == 6) r6 = Body.U8(at + 1);
    }
  }
  if (r1 == 0 || r6 == 0) return false;
  LineBytes = 2 * static_cast<std::size_t>(r1);
  Lines = 8 * r6;
  // The screen passes through the address window at most twice (a third pass would wrap
  // inside the second bank) and ends inside the body: its last byte is the highest
  // address it reads.
  const std::size_t windowEnd = kOverscanStart + static_cast<std::size_t>(r6) * LineBytes;
  if (windowEnd > 2 * kAddressWindow ||
      QoCPCOverscanAddress(Lines - 1, LineBytes - 1, LineBytes) >= Body.Size()) {
    return false;
  }
  const bool egx = Body.U8(kEgxJump) == 0xC3 && Body.LE16(kEgxJump + 1) == 0x7F10;
  const uint8_t flag = Body.U8(kEgxFlag);
  EgxFlag = egx && flag >= 1 && flag <= 4 ? flag : 0;
  return true;
}

int TQoCPCOverscanBody::EgxLineMode(int parity) const {
  if (EgxFlag < 1 || EgxFlag > 4) qo::RaiseInternalError();
  return kEgxModes[EgxFlag - 1][parity & 1];
}
