/*
 * Reads Corvette GRIN pictures in three forms that all end in the same three-plane drawing. Packed
 * files are unpacked after their six-byte signature, plain screens are taken whole, and windows
 * give their own width and height in a header before their planes. The base constructor sets the
 * full screen size, the palette types and the default palette. Window engines then replace Width
 * and Height from their header, which DrawPlanes reads, so the header must be read before Decode.
 * The palette is set only when DrawPlanes runs, after the user's PaletteType is known.
 */
#include "platforms/Corvette/QoOpenPlatformCorvette.h"

#include <vector>

#include "base/QoErrors.h"

namespace {

// The header is exactly the six characters of this signature, without the array's terminating
// zero.
constexpr const char kGrfSignature[] = "GRF1.0";
constexpr std::size_t kGrfHeaderSize = 6;

}  // namespace

TQoBaseCorvetteEngine::TQoBaseCorvetteEngine(TQoLoadSource& source, const char* className)
    : TQoSourceEngine(source, className) {
  PlatformName = "Corvette";
  ModeName = "GRIN";
  Width = kQoCorvetteWidth;
  Height = kQoCorvetteHeight;
  ColorDepth = 3;
  AspectIndex = 15;  // 2:3
  PaletteTypes = {ptColoredLinear, ptColoredEMU};
  PaletteType = ptColoredLinear;
}

std::unique_ptr<TQoBitmap> TQoBaseCorvetteEngine::DrawPlanes(TQoByteView planes, uint32_t weight1,
                                                             uint32_t weight2) {
  QoSetCorvettePalette(*Palette, PaletteType);
  PaletteColumns = 8;
  auto bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  // Rows round up to whole bytes: a width of 10 takes 2 bytes, and the last six bits of each row
  // are never drawn.
  const std::size_t rowBytes = static_cast<std::size_t>(Width + 7) / 8;
  // The three planes lie one after another, each planeSize bytes long, so plane k starts at k *
  // planeSize.
  const std::size_t planeSize = rowBytes * static_cast<std::size_t>(Height);
  // Reading through byteAt means a short unpacked buffer or a truncated window draws its missing
  // part as colour 0 instead of reading past the data.
  auto byteAt = [&](std::size_t at) -> uint8_t { return at < planes.Size() ? planes.U8(at) : 0; };
  std::vector<uint32_t> row(static_cast<std::size_t>(Width));
  for (int y = 0; y < Height; ++y) {
    const std::size_t rowAt = static_cast<std::size_t>(y) * rowBytes;
    for (std::size_t x = 0; x < row.size(); ++x) {
      const std::size_t at = rowAt + x / 8;
      // The leftmost pixel of each byte is its top bit.
      const unsigned shift = 7 - x % 8;
      const uint32_t b0 = (byteAt(at) >> shift) & 1u;
      const uint32_t b1 = (byteAt(planeSize + at) >> shift) & 1u;
      const uint32_t b2 = (byteAt(2 * planeSize + at) >> shift) & 1u;
      // With weights 4 and 2, plane bits 1, 0, 1 give 1 + 0 + 2 = 3; windows pass 2 and 4, so the
      // same bits give 1 + 4 = 5.
      row[x] = b0 + b1 * weight1 + b2 * weight2;
    }
    bmp->SetRow(y, row.data(), Width);
  }
  return bmp;
}

// Packed pictures. Detection does not unpack: a broken stream still shows what it held.

uint8_t TQoCorvetteGrfEngine::Detect(TQoLoadSource& source) {
  // Only the signature and at least one byte of stream after it are checked; the file size is not
  // part of the answer.
  return QoDetect(source, {.MinSize = kGrfHeaderSize + 1,
                           .Signature = kGrfSignature,
                           .SizeFlag = false,
                           .Extensions = Extensions});
}

TQoCorvetteGrfEngine::TQoCorvetteGrfEngine(TQoLoadSource& source)
    : TQoBaseCorvetteEngine(source, ClassName) {
  // The engine is built only on a source that Detect accepts; any other is an internal error.
  if (Detect(source) == 0) qo::RaiseInternalError();
  DefaultExtension = Extensions.First();
}

std::unique_ptr<TQoBitmap> TQoCorvetteGrfEngine::Decode() {
  std::vector<uint8_t> planes;
  // The stream starts right after the signature, and planes holds whatever it unpacks to;
  // DrawPlanes turns any shortfall into colour 0.
  QoUnpackCorvetteGrf(Bytes().From(kGrfHeaderSize), planes);
  return DrawPlanes(TQoByteView(planes.data(), planes.size()), 4, 2);
}

// Plain pictures.

uint8_t TQoCorvettePicEngine::Detect(TQoLoadSource& source) {
  // A plain picture is taken only at exactly the size of the three full planes.
  return QoDetect(source, {.Size = kQoCorvettePlanesSize, .Extensions = Extensions});
}

TQoCorvettePicEngine::TQoCorvettePicEngine(TQoLoadSource& source)
    : TQoBaseCorvetteEngine(source, ClassName) {
  if (Detect(source) == 0) qo::RaiseInternalError();
  DefaultExtension = Extensions.First();
}

std::unique_ptr<TQoBitmap> TQoCorvettePicEngine::Decode() {
  return DrawPlanes(Bytes(), 4, 2);
}

// Windows. Their planes take the second and third plane weights the other way round, and a
// file cut short shows its missing bytes as 0.

uint8_t TQoCorvetteWinEngine::Detect(TQoLoadSource& source) {
  return QoDetectByHeader<TQoCorvetteWinHeader>(source,
                                                {.SizeFlag = false, .Extensions = Extensions});
}

TQoCorvetteWinEngine::TQoCorvetteWinEngine(TQoLoadSource& source)
    : TQoBaseCorvetteEngine(source, ClassName) {
  TQoCorvetteWinHeader header;
  // Width and Height come from the header and replace the full-screen size set by the base
  // constructor.
  if (!header.Read(source.Bytes())) qo::RaiseInternalError();
  Width = header.Width;
  Height = header.Height;
  DefaultExtension = Extensions.First();
}

std::unique_ptr<TQoBitmap> TQoCorvetteWinEngine::Decode() {
  return DrawPlanes(Bytes().From(TQoCorvetteWinHeader::kSize), 2, 4);
}

void RegisterCorvetteEngines(TQoEngineRegistry& registry) {
  QoRegisterEngines<TQoCorvetteGrfEngine, TQoCorvettePicEngine, TQoCorvetteWinEngine>(registry);
}
