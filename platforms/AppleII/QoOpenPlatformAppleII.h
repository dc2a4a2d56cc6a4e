#pragma once
// The engines of the Apple II module: memory dumps of the low-resolution, double
// low-resolution, high-resolution and double high-resolution screens; the IIgs super
// hi-res pictures and MacPaint pictures.

#include <functional>
#include <memory>
#include <vector>

#include "color/QoAspect.h"
#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"
#include "platforms/AppleII/QoPlatformAppleII.h"

// The screen memory of the 8-bit machines as disc tools and game sources keep it.
enum class TQoAppleIIScreenKind : uint8_t {
  LoRes,             // 24 rows of 40 bytes, two blocks stacked in each byte
  DoubleLoRes,       // the auxiliary half's blocks first on the screen
  HiResMono,         // seven pixels a byte, bit 0 leftmost
  HiResColor,        // the same bytes in artefact colours
  DoubleHiResColor,  // two banks, seven bits of each byte, interleaved
  DoubleHiResMono,
};

// A screen: an exact dump of DumpSize bytes, or a whole page as tools save it. Only the
// first extension names a dump where PageNamesAfterFirst; the others are what disc tools
// name whole pages.
struct TQoAppleIIScreenFormat : TQoRowFacts {
  TQoAppleIIScreenKind Kind;
  std::size_t DumpSize;
  TQoAppleIIPageRule Page;
  int32_t Width;
  int32_t Height;
  int32_t ColorDepth;
  uint8_t AspectIndex;
  uint64_t AspectMask;
  const char* Platform;
  const char* Description;
  bool PageNamesAfterFirst;
};

// Every screen row: the colour kinds offer the ten published palettes, "Wikipedia NTSC"
// selected; the black and white kinds show the bits as they are.
class TQoAppleIIScreenEngine : public TQoSourceEngine {
  QO_ROW_FAMILY(TQoAppleIIScreenEngine, TQoAppleIIScreenFormat);
  static constexpr TQoToldBy ToldBy = tbSize;

 private:
  const TQoAppleIIScreenFormat& format_;
  std::vector<uint8_t> screen_;  // the screen memory, missing bytes 0
  // The picture's bitmap with the palette of its kind (the selected type for colour).
  std::unique_ptr<TQoBitmap> NewScreenBitmap();
  std::unique_ptr<TQoBitmap> DecodeLoRes();
  std::unique_ptr<TQoBitmap> DecodeDoubleLoRes();
  std::unique_ptr<TQoBitmap> DecodeHiRes();
  std::unique_ptr<TQoBitmap> DecodeDoubleHiRes();
};

inline constexpr std::size_t kQoAppleIILoResSize = 960;

// Whole pages as BSAVE and disc tools write them. Text page 1 or 2 for low resolution
// (the double screen is the auxiliary page, then the main page), hi-res page 1 or 2, and
// both banks of double hi-res (auxiliary first).
inline constexpr TQoAppleIIPageRule kQoAppleIILoResPage{1024, 1016, 0x0400, 0x0800};
inline constexpr TQoAppleIIPageRule kQoAppleIIDoubleLoResPage{2048, 1024 + 1016, 0, 0};
inline constexpr TQoAppleIIPageRule kQoAppleIIHiResPage{kQoAppleIIHiResSize, 8184, 0x2000, 0x4000};
inline constexpr TQoAppleIIPageRule kQoAppleIIDoubleHiResPage{2 * kQoAppleIIHiResSize,
                                                              kQoAppleIIHiResSize + 8184, 0, 0};

// clang-format off
QO_ROW_ENGINE(TQoAppleIILREngine, TQoAppleIIScreenEngine, TQoAppleIIScreenFormat, "Apple II Lo-Res screen", ".slo .gr", TQoAppleIIScreenKind::LoRes, kQoAppleIILoResSize, kQoAppleIILoResPage, 40, 48, 4, kQoAspect8to5, QoAspectBit(kQoAspect3to2) | QoAspectBit(kQoAspect8to5), "Apple II", " LR image", true);
QO_ROW_ENGINE(TQoAppleIIDLREngine, TQoAppleIIScreenEngine, TQoAppleIIScreenFormat, "Apple II Double Lo-Res screen", ".dlo .dgr", TQoAppleIIScreenKind::DoubleLoRes, 2 * kQoAppleIILoResSize, kQoAppleIIDoubleLoResPage, 80, 48, 4, kQoAspect4to5, QoAspectBit(kQoAspect4to5), "Apple II", " DLR image", true);
QO_ROW_ENGINE(TQoAppleIIHRBWEngine, TQoAppleIIScreenEngine, TQoAppleIIScreenFormat, "Apple II Hi-Res screen (black and white)", ".hgr", TQoAppleIIScreenKind::HiResMono, kQoAppleIIHiResSize, kQoAppleIIHiResPage, 280, 192, 1, kQoAspect32to35, QoAspectBit(kQoAspect32to35), "Apple II", " HR B/W image", false);
QO_ROW_ENGINE(TQoAppleIIHRColorEngine, TQoAppleIIScreenEngine, TQoAppleIIScreenFormat, "Apple II Hi-Res screen (colour)", ".hgr .bin", TQoAppleIIScreenKind::HiResColor, kQoAppleIIHiResSize, kQoAppleIIHiResPage, 280, 192, 1, kQoAspect32to35, QoAspectBit(kQoAspect32to35), "Apple II", " HR image", false);
QO_ROW_ENGINE(TQoAppleIIeDHRColorEngine, TQoAppleIIScreenEngine, TQoAppleIIScreenFormat, "Apple IIe Double Hi-Res screen (colour)", ".dhgr .a2fc", TQoAppleIIScreenKind::DoubleHiResColor, 2 * kQoAppleIIHiResSize, kQoAppleIIDoubleHiResPage, 140, 192, 4, kQoAspect64to35, QoAspectBit(kQoAspect64to35) | QoAspectBit(kQoAspect2to1), "Apple IIe", " DHR image", false);
QO_ROW_ENGINE(TQoAppleIIeDHRBWEngine, TQoAppleIIScreenEngine, TQoAppleIIScreenFormat, "Apple IIe Double Hi-Res screen (black and white)", ".dhgr .a2fc .dhr", TQoAppleIIScreenKind::DoubleHiResMono, 2 * kQoAppleIIHiResSize, kQoAppleIIDoubleHiResPage, 560, 192, 1, kQoAspect16to35, QoAspectBit(kQoAspect16to35) | QoAspectBit(kQoAspect1to2), "Apple IIe", " DHR B/W image", false);
// clang-format on

// The base of the IIgs engines: 320 x 200 in 16 colours a row, pixels 5:6.
class TQoAppleIIGSEngine : public TQoSourceEngine {
 public:
  TQoAppleIIGSEngine(TQoLoadSource& source, const char* className);

 protected:
  // Pixel values (palette entries 0..15) of a picture, and how many pixels of each row
  // the data reached; the rest of a row stays 0.
  struct TLines {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Values;
    std::vector<int32_t> Counts;
    TLines(int32_t width, int32_t height);
    uint8_t* Row(int y) { return Values.data() + static_cast<std::size_t>(y) * Width; }
  };
  // The 16 colours of row y (0xRRGGBB); false when the row has no palette.
  using TRowPalette = std::function<bool(int y, uint32_t* colors)>;

  // Rows of 320-mode bytes (two pixels a byte, high nibble first) of which `available`
  // bytes were read.
  static void Fill320(TLines& lines, const uint8_t* pixels, std::size_t available);
  // One palette per row: the colours of all rows collected, sorted by luminance unless
  // told otherwise, and each pixel shown in its row's colour; more than 256 colours give
  // a true-colour picture.
  std::unique_ptr<TQoBitmap> DecodeMultiPalette(const TLines& lines, const TRowPalette& rowPalette,
                                                bool sort = true);
};

// Screen dump: pixels, scan-line control bytes and 16 palettes, stored or packed. Rows
// whose control byte has bit 7 set are in 640 mode; a screen with any such row is shown
// 640 pixels wide, its 320-mode rows with every pixel doubled.
class TQoAppleIIGS3200Engine : public TQoAppleIIGSEngine {
  // Told by its length, or the length it unpacks to.
  QO_ENGINE_CLASS(TQoAppleIIGS3200Engine, "Apple IIGS Super Hi-Res screen", ".3200 .shr", tbSize);

 private:
  std::vector<uint8_t> unpacked_;  // a packed dump's screen memory
  std::size_t available_ = 0;      // bytes of screen memory the file gave
  TQoByteView Screen() const;
};

// 3200 colours: 200 rows of 320-mode pixels, stored or PackBytes-packed, and a palette
// for every row, its colours in reverse order.
struct TQoAppleIIGS3200ColorFormat : TQoRowFacts {
  bool Packed;  // the palettes behind a signature, then the packed pixels
  std::size_t PalettesAt;
  std::size_t PixelsAt;
  constexpr TQoToldBy ToldBy() const { return Packed ? tbSignature : tbSize; }
};

class TQoAppleIIGS3200ColorEngine : public TQoAppleIIGSEngine {
  QO_ROW_FAMILY(TQoAppleIIGS3200ColorEngine, TQoAppleIIGS3200ColorFormat);

 private:
  const TQoAppleIIGS3200ColorFormat& format_;
};

QO_ROW_ENGINE(TQoAppleIIGS3201Engine, TQoAppleIIGS3200ColorEngine, TQoAppleIIGS3200ColorFormat,
              "Apple IIGS 3200-colour picture (packed)", ".3201 .shr .3200", true, 4,
              4 + 32 * kQoAppleIIGSRows);
QO_ROW_ENGINE(TQoAppleIIGSSh3Engine, TQoAppleIIGS3200ColorEngine, TQoAppleIIGS3200ColorFormat,
              "Apple IIGS 3200-colour picture", ".sh3", false, kQoAppleIIGSPixelBytes, 0);

// Paintworks: one palette and 396 packed rows.
class TQoAppleIIGSPntEngine : public TQoAppleIIGSEngine {
  // Told by the length its data unpacks to, taken as a header check.
  QO_ENGINE_CLASS(TQoAppleIIGSPntEngine, "Paintworks picture", ".pnt", tbSignature);
};

// Apple Preferred Format: MAIN block, optional per-line palettes.
class TQoAppleIIGSAPFEngine : public TQoAppleIIGSEngine {
  QO_ENGINE_CLASS(TQoAppleIIGSAPFEngine, "Apple Preferred Format picture", ".shr .32k .gs",
                  tbSignature);

  TQoAppleIIGSAPFInfo Info;
};

// MacPaint, with or without a MacBinary header.
class TQoAppleIIMacEngine : public TQoSourceEngine {
  // Told by the layout of its packed data; a MacBinary header adds a signature.
  QO_ENGINE_CLASS(TQoAppleIIMacEngine, "MacPaint picture", ".mac .pic", tbSize);

 private:
  TQoMacPaintLayout layout_;
};

void RegisterAppleIIEngines(TQoEngineRegistry& registry);
