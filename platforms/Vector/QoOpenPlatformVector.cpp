/*
 * Reads Vector-06C pictures from several programs and from bare screen memory. Each constructor
 * unpacks its file into the shared screen buffer and sets the 16 Registers, which index the
 * machine's colours. Every Decode calls DecodePicture, which turns the registers into the palette
 * and draws rows with DrawVectorRow. When a .pals companion holds per-line register changes, it
 * hands over to DecodeLineChanges instead. REMBRANDT pictures keep their own line layout and have
 * their own DrawVectorRow.
 */
#include "platforms/Vector/QoOpenPlatformVector.h"

#include <algorithm>
#include <string>

#include "color/QoAspect.h"
#include "engine/QoFormatRow.h"

namespace {

constexpr int kSide = 256;
// One plane is 32 columns of 256 lines, one byte each, as DrawVectorRow addresses it.
constexpr std::size_t kPlaneSize = 8192;
// REMBRANDT pixels follow 19 header bytes. Bytes 16 to 18 hold the columns, the lines and a byte
// that must be 15.
constexpr std::size_t kRembrandtPixelsAt = 19;

// The colours the Karandash program always sets.
constexpr std::array<uint8_t, 16> kKarandashRegisters = {
    0x40, 0x80, 0x10, 0xD0, 0x06, 0x86, 0x16, 0x36, 0x00, 0xC5, 0x22, 0xC0, 0x02, 0x98, 0x52, 0xAD};

// Rounds up to 256-byte sectors: 300 bytes take 2.
std::size_t Sectors(std::size_t bytes) {
  return (bytes + 255) / 256;
}

// Width in columns and height in lines of a REMBRANDT file whose header holds; 0 columns
// when it does not.
std::size_t RembrandtColumns(TQoByteView file, std::size_t& lines) {
  if (file.Size() < 20) return 0;
  const std::size_t columns = file.U8(16);
  // A line count of 0 stands for 256.
  lines = file.U8(17) ? file.U8(17) : 256;
  if (columns < 1 || columns > 32 || file.U8(18) != 15) return 0;
  // The file must fill as many sectors as the picture. For example, 32 columns of 256 lines give 4
  // x 32 x 256 + 19 = 32787 bytes, which is 129 sectors, so the file must be 32769 to 33024 bytes
  // long.
  if (Sectors(4 * columns * lines + kRembrandtPixelsAt) != Sectors(file.Size())) return 0;
  return columns;
}

std::string LineChangeDescription(const TQoVectorEngine& engine) {
  if (!engine.HasLineChanges) return " image";
  // The description names how many register changes each line carries.
  return " PCHG" + std::to_string(engine.LineChanges.PerLine) + " image";
}

}  // namespace

// The shared machinery.

TQoVectorEngine::TQoVectorEngine(TQoLoadSource& source, const char* className)
    : TQoSourceEngine(source, className) {
  PlatformName = "Vector-06C";
  PaletteTypes = {ptColoredLinear, ptColoredEMU, ptColoredVirtualVector};
  PaletteType = ptColoredLinear;
  AspectMask = QoAspectBit(kQoAspect1to1Index) | QoAspectBit(QoAspectIndexByLabel("5:4")) |
               QoAspectBit(QoAspectIndexByLabel("4:3"));
  AspectIndex = static_cast<uint8_t>(QoAspectIndexByLabel("4:3"));
  ColorDepth = 4;
  Width = kSide;
  Height = kSide;
}

// The buffer is allocated on first use and zeroed, so unpackers write into a clear screen and any
// planes a file lacks stay 0.
uint8_t* TQoVectorEngine::ScreenBuffer() {
  if (screen_.empty()) screen_.assign(kQoVectorScreenSize, 0);
  return screen_.data();
}

void TQoVectorEngine::FindLineChanges() {
  // Line changes count only when there is a source and its .pals companion reads.
  HasLineChanges = Source && LineChanges.Read(Source->CompanionWithExtension(".pals"));
}

// Maps each 4-bit value to the index in target of the colour that source shows for it, or to the
// value itself when either palette is null.
std::vector<uint8_t>& TQoVectorEngine::ValueMap(const TQoPalette256* source,
                                                const TQoPalette256* target,
                                                std::vector<uint8_t>& map) {
  map.resize(16);
  for (std::size_t v = 0; v < 16; ++v) {
    map[v] = static_cast<uint8_t>(source && target
                                      ? target->IndexOf(source->GetRGBQuad(static_cast<int>(v)))
                                      : static_cast<int>(v));
  }
  return map;
}

void TQoVectorEngine::DrawVectorRow(TQoBitmap& bmp, int y, const TQoPalette256* source,
                                    const TQoPalette256* target) {
  std::vector<uint8_t> map;
  ValueMap(source, target, map);
  const uint8_t* screen = ScreenBuffer();
  const std::size_t line = static_cast<std::size_t>(kSide - 1 - y);
  std::array<uint32_t, kSide> values{};
  for (std::size_t column = 0; column < 32; ++column) {
    // Each column is 256 consecutive bytes, one a line, and the four planes follow one another
    // 8192 bytes apart.
    const std::size_t at = column * 256 + line;
    const uint8_t p0 = screen[at], p1 = screen[kPlaneSize + at];
    const uint8_t p2 = screen[2 * kPlaneSize + at], p3 = screen[3 * kPlaneSize + at];
    for (unsigned b = 0; b < 8; ++b) {
      const unsigned shift = 7 - b;
      // Plane 0 gives the top bit of the value and plane 3 the lowest, with the most significant
      // bit leftmost; a pixel set only in plane 0 gives 8.
      const unsigned v = ((p0 >> shift) & 1u) << 3 | ((p1 >> shift) & 1u) << 2 |
                         ((p2 >> shift) & 1u) << 1 | ((p3 >> shift) & 1u);
      values[column * 8 + b] = map[v];
    }
  }
  bmp.SetRow(y, values.data(), Width);
}

std::unique_ptr<TQoBitmap> TQoVectorEngine::DecodePicture() {
  if (screen_.empty()) qo::RaiseInternalError();
  TQoPalette256 colors;
  QoSetVectorPalette(colors, PaletteType);
  Palette->Clear();
  // Each register is an index into the colours of the chosen palette type.
  for (uint8_t reg : Registers) Palette->Add(colors.GetRGBQuad(reg));
  PaletteColumns = 16;
  if (HasLineChanges) return DecodeLineChanges(colors);
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  for (int y = 0; y < Height; ++y) DrawVectorRow(*bmp, y, nullptr, nullptr);
  return bmp;
}

std::unique_ptr<TQoBitmap> TQoVectorEngine::DecodeLineChanges(const TQoPalette256& colors) {
  // Every colour the picture shows on some line, darkest first. Registers that hold the
  // same colour share an entry, so the 16 registers and the 256 colours of the machine
  // always fit.
  auto merged = std::make_unique<TQoPalette256>();
  // The current registers' colours go in first, each only once.
  for (int i = 0; i < Palette->GetCount(); ++i) merged->AddUnique(Palette->GetRGBQuad(i));
  const TQoByteView pairs = LineChanges.Pairs;
  // The changes are byte pairs of a register and then a colour number; only the colour is
  // collected here.
  for (std::size_t i = 0; i + 1 < pairs.Size(); i += 2) {
    merged->AddUnique(colors.GetRGBQuad(pairs.U8(i + 1)));
  }
  merged->SortByLuminance(0);
  // Eight bits a pixel are used, as the merged colours can outnumber 16.
  auto bmp = std::make_unique<TQoBitmap8>(Width, Height, merged.get());
  std::size_t next = 0;
  for (int y = 0; y < Height; ++y) {
    // Line 0 shows the file's registers; each group of changes holds from its line on.
    if (y > 0) {
      for (std::size_t k = 0; k < LineChanges.PerLine; ++k, next += 2) {
        // The register palette is rewritten in place and then serves as the source of the row's
        // value map.
        Palette->GetPColor(pairs.U8(next)).SetRGBQuad(colors.GetRGBQuad(pairs.U8(next + 1)));
      }
    }
    DrawVectorRow(*bmp, y, Palette.get(), merged.get());
  }
  // The merged colours replace the register palette once every row has been mapped.
  Palette = std::move(merged);
  return bmp;
}

// Karandash.

uint8_t TQoVectorSCREngine::Detect(TQoLoadSource& source) {
  const TQoByteView file = source.Bytes();
  TQoVectorKarandashHeader header;
  if (!header.Read(file)) return 0;
  // The file is unpacked once into a scratch screen to check it before it is claimed.
  std::vector<uint8_t> scratch(kQoVectorScreenSize);
  if (!QoUnpackVectorKarandash(file, header, scratch.data())) return 0;
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoVectorSCREngine::TQoVectorSCREngine(TQoLoadSource& source) : TQoVectorEngine(source, ClassName) {
  ModeName = "Karandash";
  DefaultExtension = Extensions.First();
  // Built on no data, an engine only tells its class.
  if (Bytes().Empty()) return;
  TQoVectorKarandashHeader header;
  if (!header.Read(Bytes()) || !QoUnpackVectorKarandash(Bytes(), header, ScreenBuffer())) {
    qo::RaiseInternalError();
  }
  // This format stores no registers, so the fixed set is used.
  Registers = kKarandashRegisters;
}

std::unique_ptr<TQoBitmap> TQoVectorSCREngine::Decode() {
  return DecodePicture();
}

// Draw.

uint8_t TQoVectorSPREngine::Detect(TQoLoadSource& source) {
  const TQoByteView file = source.Bytes();
  // Draw files are only taken under .spr and only from 20 bytes up.
  if (source.Extension != ".spr" || file.Size() < 20) return 0;
  std::vector<uint8_t> scratch(kQoVectorScreenSize);
  if (!QoUnpackVectorDraw(file, scratch.data())) return 0;
  source.CompanionWithExtension(".pals");
  return QoDetect(source, {.Signed = true, .ExtensionOnly = true, .Extensions = Extensions});
}

TQoVectorSPREngine::TQoVectorSPREngine(TQoLoadSource& source) : TQoVectorEngine(source, ClassName) {
  ModeName = "Draw";
  DefaultExtension = Extensions.First();
  if (Bytes().Empty()) return;
  const TQoByteView file = Bytes();
  if (file.Size() < 20 || !QoUnpackVectorDraw(file, ScreenBuffer())) qo::RaiseInternalError();
  // The first 16 bytes of the file are the registers, in order.
  for (std::size_t i = 0; i < Registers.size(); ++i) Registers[i] = file.U8(i);
  FindLineChanges();
  Description = LineChangeDescription(*this);
}

std::unique_ptr<TQoBitmap> TQoVectorSPREngine::Decode() {
  return DecodePicture();
}

// GRF.

uint8_t TQoVectorGRFEngine::Detect(TQoLoadSource& source) {
  // Other machines' pictures share the extension; only a stream that gives exactly the
  // screen and ends with its mark is this one.
  if (!Extensions.Has(source.Extension) || !QoUnpackVectorGRF(source.Bytes(), nullptr)) return 0;
  return QoDetect(source, {.Signed = true, .ExtensionOnly = true, .Extensions = Extensions});
}

TQoVectorGRFEngine::TQoVectorGRFEngine(TQoLoadSource& source) : TQoVectorEngine(source, ClassName) {
  ModeName = "GRF";
  DefaultExtension = Extensions.First();
  if (Bytes().Empty()) return;
  const TQoByteView file = Bytes();
  if (!QoUnpackVectorGRF(file, ScreenBuffer())) qo::RaiseInternalError();
  // As in Draw files, the registers are the file's first bytes.
  for (std::size_t i = 0; i < Registers.size(); ++i) Registers[i] = file.U8(i);
}

std::unique_ptr<TQoBitmap> TQoVectorGRFEngine::Decode() {
  return DecodePicture();
}

// REMBRANDT.

uint8_t TQoVectorRMBEngine::Detect(TQoLoadSource& source) {
  std::size_t lines = 0;
  if (RembrandtColumns(source.Bytes(), lines) == 0) return 0;
  source.CompanionWithExtension(".pals");
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoVectorRMBEngine::TQoVectorRMBEngine(TQoLoadSource& source) : TQoVectorEngine(source, ClassName) {
  ModeName = "REMBRANDT";
  DefaultExtension = Extensions.First();
  if (Bytes().Empty()) return;
  const TQoByteView file = Bytes();
  std::size_t lines = 0;
  columns_ = RembrandtColumns(file, lines);
  if (columns_ == 0) qo::RaiseInternalError();
  // Each column is 8 pixels wide, so 32 columns make the full 256.
  Width = static_cast<int32_t>(8 * columns_);
  Height = static_cast<int32_t>(lines);
  // The registers are stored in reverse: register 0 is byte 15 and register 15 is byte 0.
  for (std::size_t i = 0; i < Registers.size(); ++i) Registers[i] = file.U8(15 - i);
  // The sectors may end before the picture does: the missing bytes read as 0.
  const TQoByteView pixels = file.From(kRembrandtPixelsAt);
  // Copying stops at the picture's size even when the sectors hold more.
  const std::size_t n = std::min(pixels.Size(), 4 * columns_ * lines);
  uint8_t* screen = ScreenBuffer();
  if (n) std::copy(pixels.Data(), pixels.Data() + n, screen);
  // Line changes are only looked for on full 256 x 256 pictures.
  if (Width == kSide && Height == kSide) FindLineChanges();
  Description = LineChangeDescription(*this);
}

std::unique_ptr<TQoBitmap> TQoVectorRMBEngine::Decode() {
  return DecodePicture();
}

void TQoVectorRMBEngine::DrawVectorRow(TQoBitmap& bmp, int y, const TQoPalette256* source,
                                       const TQoPalette256* target) {
  std::vector<uint8_t> map;
  ValueMap(source, target, map);
  const uint8_t* line = ScreenBuffer() + static_cast<std::size_t>(y) * 4 * columns_;
  std::array<uint32_t, kSide> values{};
  for (std::size_t column = 0; column < columns_; ++column) {
    for (unsigned b = 0; b < 8; ++b) {
      unsigned v = 0;
      for (std::size_t p = 0; p < 4; ++p) v |= ((line[p * columns_ + column] >> (7 - b)) & 1u) << p;
      values[column * 8 + b] = map[v];
    }
  }
  bmp.SetRow(y, values.data(), Width);
}

// The bare screen memory.

namespace {

// The registers of a screen that keeps none: black, the primaries and white from the
// planes as the bits of a colour number (the last plane blue, the one before it red,
// the one before that green), bright by the first plane, as the usual 16-colour sets.
std::array<uint8_t, 16> BareScreenRegisters() {
  // Example: v = 3 gives red 5 and blue 2, so the colour is 5 + 128 = 133. v = 15 gives 7 + 56 +
  // 192 = 255.
  std::array<uint8_t, 16> registers{};
  for (std::size_t v = 0; v < registers.size(); ++v) {
    const bool bright = (v & 8) != 0;
    const unsigned level = bright ? 7 : 5;  // red and green: 3 bits
    const unsigned blue = bright ? 3 : 2;   // 2 bits
    unsigned color = 0;
    if (v & 2) color |= level;
    if (v & 4) color |= level << 3;
    if (v & 1) color |= blue << 6;
    if (v == 8) color = 2 | 2 << 3 | 1 << 6;  // bright black: dark grey
    registers[v] = static_cast<uint8_t>(color);
  }
  return registers;
}

}  // namespace

uint8_t TQoVectorScreenEngine::Detect(TQoLoadSource& source) {
  const std::size_t size = source.Bytes().Size();
  // The file holds either all four planes or only the three upper ones, one plane short.
  if (size != kQoVectorScreenSize && size != kQoVectorScreenSize - kPlaneSize) return 0;
  return QoDetect(source, {.Size = size, .Extensions = Extensions});
}

TQoVectorScreenEngine::TQoVectorScreenEngine(TQoLoadSource& source)
    : TQoVectorEngine(source, ClassName) {
  DefaultExtension = Extensions.First();
  Registers = BareScreenRegisters();
  const TQoByteView file = Bytes();
  if (file.Empty()) return;
  if (file.Size() != kQoVectorScreenSize && file.Size() != kQoVectorScreenSize - kPlaneSize) {
    qo::RaiseInternalError();
  }
  // Three planes are the upper ones; the first stays clear.
  const std::size_t at = kQoVectorScreenSize - file.Size();
  // A three-plane file is copied in after the first plane, which the fresh buffer keeps at 0.
  std::copy(file.Data(), file.Data() + file.Size(), ScreenBuffer() + at);
  if (at > 0) ColorDepth = 3;
}

std::unique_ptr<TQoBitmap> TQoVectorScreenEngine::Decode() {
  return DecodePicture();
}

void RegisterVectorEngines(TQoEngineRegistry& registry) {
  QoRegisterEngines<TQoVectorSCREngine, TQoVectorSPREngine, TQoVectorRMBEngine, TQoVectorGRFEngine,
                    TQoVectorScreenEngine>(registry);
}
