/*
 * Decodes Agat screen files, with or without a trailer that names the video mode. The trailer
 * engine looks the mode byte up in kModes and passes that layout with the trailer's palette kind
 * to SetUp. Each fixed-length engine passes its row's layout with kind 0. SetUp fixes size,
 * frames, aspect, depth and palette choices. Decode then dispatches on the set-up to the native
 * decoders (single screen, two-screen pair, per-row palettes) or to DecodeApple. Video() and
 * Trailer() are views into the source bytes bounded by VideoStart, VideoLength and TrailerStart.
 */
#include "platforms/Agat/QoOpenPlatformAgat.h"

#include <vector>

#include "base/QoErrors.h"
#include "color/QoPaletteTypes.h"
#include "platforms/AppleII/QoPlatformAppleII.h"

namespace {

struct TModeLayout {
  // The trailer's mode byte; the constructor takes the first entry equal to the file's mode.
  uint8_t Mode;
  TQoAgatLayout Layout;
};

// clang-format off
constexpr TModeLayout kModes[] = {
    {0x10, {TQoAgatSetup::Bits1, 256, 256, 1, kQoAspect4to3, false}},
    {0x1D, {TQoAgatSetup::Bits1, 256, 256, 2, kQoAspect4to3, false}},
    {0x40, {TQoAgatSetup::Bits4, 64, 64, 1, kQoAspect4to3, false}},
    {0x4D, {TQoAgatSetup::Bits4, 64, 64, 2, kQoAspect4to3, false}},
    {0x50, {TQoAgatSetup::Bits4, 128, 128, 1, kQoAspect4to3, false}},
    {0x5D, {TQoAgatSetup::Bits4, 128, 128, 2, kQoAspect4to3, false}},
    {0x60, {TQoAgatSetup::Bits2, 256, 256, 1, kQoAspect4to3, true}},
    {0x6D, {TQoAgatSetup::Bits2, 256, 256, 2, kQoAspect4to3, true}},
    {0x70, {TQoAgatSetup::Bits1, 512, 256, 1, kQoAspect2to3, true}},
    {0x7D, {TQoAgatSetup::Bits1, 512, 256, 2, kQoAspect2to3, true}},
    {0x80, {TQoAgatSetup::Bits4, 128, 256, 1, kQoAspect8to3, true}},
    {0x8D, {TQoAgatSetup::Bits4, 128, 256, 2, kQoAspect8to3, true}},
    {0x9A, {TQoAgatSetup::AppleHR, 280, 192, 1, kQoAspect32to35, false}},
    {0xCA, {TQoAgatSetup::AppleLR, 40, 48, 1, kQoAspect8to5, false}},
    {0xDA, {TQoAgatSetup::AppleDLR, 80, 48, 1, kQoAspect4to5, false}},
    {0xEA, {TQoAgatSetup::AppleDHRColor, 140, 192, 1, kQoAspect64to35, false}},
    {0xFA, {TQoAgatSetup::AppleDHRBW, 560, 192, 1, kQoAspect16to35, false}},
};
// clang-format on

constexpr int kLineGroups = 32;
// Pixel bytes that come before the line palettes: 128 rows of 128 four-bit pixels are 128 * 64 =
// 8192 bytes.
constexpr std::size_t kLinePixelBytes = 8192;
// 32 groups of 8 colours at 3 bytes each follow the pixels (768 bytes). A row y uses group y / 4 %
// 32, so 128 rows use each group for four rows.
constexpr std::size_t kLineColorsPerGroup = 8;

// True when a byte of the 192 hi-res rows has bit 7 set (the holes between rows do not
// count).
bool HiResHasColorBit(TQoByteView video) {
  // Rows are visited through QoAppleIIHiResRow, not in storage order, so bytes outside the 192
  // rows are never read.
  for (int y = 0; y < kQoAppleIIHiResRows; ++y) {
    const uint8_t* row = video.Ptr(QoAppleIIHiResRow(y), kQoAppleIIHiResRowBytes);
    for (int x = 0; x < kQoAppleIIHiResRowBytes; ++x) {
      if (row[x] & 0x80) return true;
    }
  }
  return false;
}

}  // namespace

TQoAgatBaseSourceEngine::TQoAgatBaseSourceEngine(TQoLoadSource& source, const char* className)
    : TQoSourceEngine(source, className) {
  PlatformName = "Agat";
  DefaultExtension = Extensions.First();
}

TQoByteView TQoAgatBaseSourceEngine::Trailer() const {
  // A trailer follows a header of kQoAgatHeaderSize bytes, so it can never start at 0, and 0 can
  // mark its absence. Fixed-length files then pass an empty view to the palette code.
  if (TrailerStart == 0) return TQoByteView();
  return Bytes().Sub(TrailerStart, kQoAgatTrailerSize);
}

namespace {

// The Apple II modes the Agat shows: their depth, the aspects offered (0: only the
// layout's own), and how they are named.
struct TAppleSetup {
  TQoAgatSetup Setup;
  int32_t ColorDepth;
  uint64_t AspectMask;
  const char* Platform;
  const char* Description;
};
// Read by the default branch of SetUp. AppleHR is absent because SetUp first resolves it to
// AppleHRBW or AppleHRColor. Each nonzero mask includes the layout's own aspect, so replacing the
// mask still offers the default aspect.
constexpr TAppleSetup kAppleSetups[] = {
    {TQoAgatSetup::AppleHRBW, 1, 0, "Apple II", " HR B/W image"},
    {TQoAgatSetup::AppleHRColor, 2, 0, "Apple II", " HR image"},
    {TQoAgatSetup::AppleLR, 4, QoAspectBit(kQoAspect3to2) | QoAspectBit(kQoAspect8to5), "Agat",
     " LR image"},
    {TQoAgatSetup::AppleDLR, 4, 0, "Apple II", " DLR image"},
    {TQoAgatSetup::AppleDHRColor, 4, QoAspectBit(kQoAspect64to35) | QoAspectBit(kQoAspect2to1),
     "Apple II", " DHR image"},
    {TQoAgatSetup::AppleDHRBW, 1, QoAspectBit(kQoAspect16to35) | QoAspectBit(kQoAspect1to2),
     "Apple II", " DHR B/W image"},
};

}  // namespace

// Copies size, frame count and aspect from the layout. The aspect bit is ORed in, so aspects
// offered earlier stay. Depth, the palette types offered, the chosen palette and the description
// then follow from the set-up and the palette kind.
void TQoAgatBaseSourceEngine::SetUp(const TQoAgatLayout& layout, uint8_t kind) {
  layout_ = layout;
  Width = layout.Width;
  Height = layout.Height;
  FrameCount = layout.Frames;
  AspectIndex = layout.AspectIndex;
  AspectMask |= QoAspectBit(layout.AspectIndex);
  switch (layout.Setup) {
    case TQoAgatSetup::Bits1:
      ColorDepth = 1;
      break;
    case TQoAgatSetup::Bits2:
      ColorDepth = 2;
      PaletteTypes = {ptColoredBRGB, ptColoredWRGB, ptGrayBRGB, ptGrayWRGB};
      // Kind 0xF puts the 4096-colour palette first in the offered list.
      if (kind == 0xF) PaletteTypes.insert(PaletteTypes.begin(), ptColored4096);
      // Only kinds 0x1, 0x8, 0x9 and 0xF choose a palette here. Any other kind, including the 0 of
      // fixed-length files, gets ptColoredBRGB.
      switch (kind) {
        case 0x1:
          PaletteType = ptColoredWRGB;
          break;
        case 0x8:
          PaletteType = ptGrayBRGB;
          Description = " gray image";
          break;
        case 0x9:
          PaletteType = ptGrayWRGB;
          Description = " gray image";
          break;
        case 0xF:
          PaletteType = ptColored4096;
          Description = " palette image";
          break;
        default:
          PaletteType = ptColoredBRGB;
          break;
      }
      break;
    case TQoAgatSetup::Bits4: {
      // Kind 0xE switches Decode to DecodeLinePalettes and leaves PaletteTypes as it was.
      if (kind == 0xE) {
        ColorDepth = 4;
        PaletteType = ptColored4096;
        LinePaletteMode = true;
        Description = " palette PCHG image";
        break;
      }
      // Colours 8-15 set bit 3 or bit 7 of a byte.
      bool bright = false;
      const TQoByteView video = Video();
      // The scan stops at the first bright byte. Example: 0x47 & 0x88 is 0 (indices 4 and 7 are
      // dark), while 0x4F & 0x88 is 0x08. When no byte is bright, 3-bit depth and the 8-colour
      // palettes are offered.
      for (std::size_t i = 0; i < video.Size() && !bright; ++i) bright = (video.U8(i) & 0x88) != 0;
      if (bright) {
        PaletteTypes = {ptColored16, ptGray16};
      } else {
        PaletteTypes = {ptColored16, ptColored8, ptGray16, ptGray8};
      }
      ColorDepth = bright ? 4 : 3;
      // A trailer palette forces depth 4 even when every index is below 8.
      if (kind == 0xF) {
        PaletteTypes.insert(PaletteTypes.begin(), ptColored4096);
        ColorDepth = 4;
        PaletteType = ptColored4096;
        Description = " palette image";
      } else if (kind == 0x8) {
        PaletteType = bright ? ptGray16 : ptGray8;
        Description = " gray image";
      } else {
        PaletteType = bright ? ptColored16 : ptColored8;
      }
      break;
    }
    case TQoAgatSetup::AppleHR:
      // The recursive call sees AppleHRColor or AppleHRBW and takes the default branch, so it
      // recurses only once.
      layout_.Setup =
          HiResHasColorBit(Video()) ? TQoAgatSetup::AppleHRColor : TQoAgatSetup::AppleHRBW;
      SetUp(layout_, kind);
      break;
    default:
      // The loop has no break, but each set-up reaching here has exactly one entry, so exactly one
      // row applies.
      for (const TAppleSetup& apple : kAppleSetups) {
        if (apple.Setup != layout.Setup) continue;
        ColorDepth = apple.ColorDepth;
        if (apple.AspectMask != 0) AspectMask = apple.AspectMask;
        PlatformName = apple.Platform;
        Description = apple.Description;
      }
      break;
  }
}

int TQoAgatBaseSourceEngine::BuildPalette() {
  // The flag tells QoSetAgatPalette whether the set-up is the 2-bit one. DecodePair reads the
  // returned count to choose 3-bit plotting.
  QoSetAgatPalette(*Palette, PaletteType, Trailer(), layout_.Setup == TQoAgatSetup::Bits2);
  PaletteColumns = Palette->GetCount();
  return PaletteColumns;
}

int TQoAgatBaseSourceEngine::DataRow(int y) const {
  // Interleaved example with Height 256: picture rows 0, 1, 2, 3 read data rows 0, 128, 1, 129.
  if (!layout_.Interleaved) return y;
  return (y & 1) * (Height / 2) + y / 2;
}

std::unique_ptr<TQoBitmap> TQoAgatBaseSourceEngine::Decode() {
  if (Width <= 0 || Height <= 0) qo::RaiseInternalError();
  const TQoByteView video = Video();
  switch (layout_.Setup) {
    case TQoAgatSetup::Bits1:
    case TQoAgatSetup::Bits2:
    case TQoAgatSetup::Bits4:
      // Per-row palettes come only with Bits4 and kind 0xE, so they are checked before the frame
      // count.
      if (LinePaletteMode) return DecodeLinePalettes(video);
      return layout_.Frames == 2 ? DecodePair(video) : DecodeSingle(video);
    default:
      return DecodeApple(video);
  }
}

std::unique_ptr<TQoBitmap> TQoAgatBaseSourceEngine::DecodeSingle(TQoByteView video) {
  std::vector<uint32_t> values(static_cast<std::size_t>(Width));
  std::unique_ptr<TQoBitmap> bmp;
  // A 1-bit screen gets a 1-bit bitmap with the mono palette; 2- and 4-bit screens share a 4-bit
  // bitmap.
  if (layout_.Setup == TQoAgatSetup::Bits1) {
    SetMonoPalette(false);
    bmp = std::make_unique<TQoBitmap1>(Width, Height, Palette.get());
  } else {
    BuildPalette();
    bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  }
  const int bits = layout_.Setup == TQoAgatSetup::Bits1   ? 1
                   : layout_.Setup == TQoAgatSetup::Bits2 ? 2
                                                          : 4;
  // Example: 256 pixels at 2 bits give 64 bytes a row, 4 pixels a byte and a mask of 3.
  const std::size_t rowBytes = static_cast<std::size_t>(Width) * bits / 8;
  const int perByte = 8 / bits;
  const unsigned mask = (1u << bits) - 1;
  for (int y = 0; y < Height; ++y) {
    const uint8_t* row = video.Ptr(static_cast<std::size_t>(DataRow(y)) * rowBytes, rowBytes);
    for (int x = 0; x < Width; ++x) {
      // The leftmost pixel sits in the high bits. At 2 bits, x = 0 shifts by 6 and x = 3 by 0.
      const int shift = 8 - bits * (x % perByte + 1);
      values[static_cast<std::size_t>(x)] = (row[x / perByte] >> shift) & mask;
    }
    bmp->SetRow(y, values.data(), Width);
  }
  return bmp;
}

std::unique_ptr<TQoBitmap> TQoAgatBaseSourceEngine::DecodePair(TQoByteView video) {
  // Each half of the video memory holds one screen. Both halves are read at the same DataRow
  // offset, and rows are plotted through two frames added on SourcePalette by the PlotPair routine
  // for the depth.
  const std::size_t half = video.Size() / 2;
  const TQoByteView first = video.Sub(0, half);
  const TQoByteView second = video.Sub(half, half);
  std::unique_ptr<TQoBitmap> bmp;
  int bits = 4;
  bool threeBits = false;
  if (layout_.Setup == TQoAgatSetup::Bits1) {
    bits = 1;
    SetMonoMixedPalette();
    bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  } else if (layout_.Setup == TQoAgatSetup::Bits2) {
    bits = 2;
    BuildPalette();
    BuildMixedPalette();
    bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  } else {
    // A palette of 8 entries selects the 3-bit pair routine.
    threeBits = BuildPalette() == 8;
    BuildMixedPalette();
    bmp = std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
  }
  TQoBitmap* frame1 = bmp->AddFrame(SourcePalette.get());
  TQoBitmap* frame2 = bmp->AddFrame(SourcePalette.get());
  const std::size_t rowBytes = static_cast<std::size_t>(Width) * bits / 8;
  // The PlotPair routines take the row's length in bytes.
  const int count = static_cast<int>(rowBytes);
  for (int y = 0; y < Height; ++y) {
    const std::size_t at = static_cast<std::size_t>(DataRow(y)) * rowBytes;
    TQoByteCursor a(first.Sub(at, rowBytes));
    TQoByteCursor b(second.Sub(at, rowBytes));
    if (bits == 1) {
      PlotPair1Run(*bmp, frame1, frame2, a, b, 0, y, count);
    } else if (bits == 2) {
      PlotPair2Run(*bmp, frame1, frame2, a, b, 0, y, count);
    } else if (threeBits) {
      PlotPair3Run(*bmp, frame1, frame2, a, b, 0, y, count);
    } else {
      PlotPair4Run(*bmp, frame1, frame2, a, b, 0, y, count);
    }
  }
  return bmp;
}

// Mode 0x50 with a palette of eight colours for every four rows.
std::unique_ptr<TQoBitmap> TQoAgatBaseSourceEngine::DecodeLinePalettes(TQoByteView video) {
  std::vector<uint32_t> colors(kLineGroups * kLineColorsPerGroup);
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const uint8_t* rgb = video.Ptr(kLinePixelBytes + 3 * i, 3);
    // Only the low nibble of each byte counts, and multiplying by 17 spreads 0-15 over 0-255 (0x8
    // becomes 136, 0xF becomes 255). Red, green and blue are packed as 0xRRGGBB.
    colors[i] = ((rgb[0] & 15u) * 17u << 16) | ((rgb[1] & 15u) * 17u << 8) | (rgb[2] & 15u) * 17u;
  }
  Palette->Clear();
  // AddUnique merges colours repeated across groups, so the sorted palette can hold at most 256
  // entries. More than 16 entries need an 8-bit bitmap. lookup maps every group slot to its index
  // after the sort.
  for (uint32_t color : colors) Palette->AddUnique(color);
  Palette->SortByLuminance(0);
  PaletteColumns = Palette->GetCount();
  std::unique_ptr<TQoBitmap> bmp;
  if (Palette->GetCount() <= 16) {
    bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
  } else {
    bmp = std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
  }
  std::vector<uint32_t> lookup(colors.size());
  for (std::size_t i = 0; i < colors.size(); ++i) {
    lookup[i] = static_cast<uint32_t>(Palette->IndexOf(colors[i]));
  }
  const std::size_t rowBytes = static_cast<std::size_t>(Width) / 2;
  std::vector<uint32_t> values(static_cast<std::size_t>(Width));
  for (int y = 0; y < Height; ++y) {
    const uint8_t* row = video.Ptr(static_cast<std::size_t>(y) * rowBytes, rowBytes);
    // Example: row 9 uses group 9 / 4 = 2, whose colours start at slot 16. Only the low three bits
    // of each nibble pick one of the group's 8 colours.
    const std::size_t group = static_cast<std::size_t>(y / 4 % kLineGroups) * kLineColorsPerGroup;
    for (std::size_t j = 0; j < rowBytes; ++j) {
      values[2 * j] = lookup[group + ((row[j] >> 4) & 7u)];
      values[2 * j + 1] = lookup[group + (row[j] & 7u)];
    }
    bmp->SetRow(y, values.data(), Width);
  }
  return bmp;
}

std::unique_ptr<TQoBitmap> TQoAgatBaseSourceEngine::DecodeApple(TQoByteView video) {
  std::vector<uint32_t> values(static_cast<std::size_t>(Width));
  // Table colours 32 to 47 form the 16-colour palette of the Apple II modes.
  auto applePalette = [&] {
    Palette->Clear();
    for (int i = 32; i < 48; ++i) Palette->Add(QoAgatTableColor(i));
    PaletteColumns = 16;
  };
  std::unique_ptr<TQoBitmap> bmp;
  switch (layout_.Setup) {
    case TQoAgatSetup::AppleLR:
    case TQoAgatSetup::AppleDLR: {
      applePalette();
      bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
      const bool dbl = layout_.Setup == TQoAgatSetup::AppleDLR;
      std::vector<uint32_t> bottom(values.size());
      // Each of the 24 text rows gives two pixel rows: the low nibble goes to the top row and the
      // high nibble to the bottom row.
      for (int t = 0; t < 24; ++t) {
        // Example: t = 9 starts at 1 * 128 + 1 * 40 = 168. DLR reads its even columns 1024 bytes
        // further on, and its odd columns from this address.
        const std::size_t start =
            static_cast<std::size_t>(t & 7) * 128 + static_cast<std::size_t>(t / 8) * 40;
        for (std::size_t j = 0; j < 40; ++j) {
          if (dbl) {
            const uint8_t odd = video.U8(start + j);
            const uint8_t even = video.U8(1024 + start + j);
            values[2 * j] = even & 15u;
            values[2 * j + 1] = odd & 15u;
            bottom[2 * j] = even >> 4;
            bottom[2 * j + 1] = odd >> 4;
          } else {
            const uint8_t v = video.U8(start + j);
            values[j] = v & 15u;
            bottom[j] = v >> 4;
          }
        }
        bmp->SetRow(2 * t, values.data(), Width);
        bmp->SetRow(2 * t + 1, bottom.data(), Width);
      }
      return bmp;
    }
    case TQoAgatSetup::AppleHRBW:
      SetMonoPalette(false);
      bmp = std::make_unique<TQoBitmap1>(Width, Height, Palette.get());
      for (int y = 0; y < Height; ++y) {
        const uint8_t* row = video.Ptr(QoAppleIIHiResRow(y), kQoAppleIIHiResRowBytes);
        for (int x = 0; x < Width; ++x)
          values[static_cast<std::size_t>(x)] = (row[x / 7] >> (x % 7)) & 1u;
        bmp->SetRow(y, values.data(), Width);
      }
      return bmp;
    case TQoAgatSetup::AppleHRColor:
      applePalette();
      bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
      for (int y = 0; y < Height; ++y) {
        QoAppleIIHiResColorRow(video.Ptr(QoAppleIIHiResRow(y), kQoAppleIIHiResRowBytes),
                               values.data());
        bmp->SetRow(y, values.data(), Width);
      }
      return bmp;
    case TQoAgatSetup::AppleDHRColor:
    case TQoAgatSetup::AppleDHRBW: {
      const bool color = layout_.Setup == TQoAgatSetup::AppleDHRColor;
      if (color) {
        applePalette();
        bmp = std::make_unique<TQoBitmap4>(Width, Height, Palette.get());
      } else {
        SetMonoPalette(false);
        bmp = std::make_unique<TQoBitmap1>(Width, Height, Palette.get());
      }
      // The first kQoAppleIIHiResSize bytes are the aux bank and the main bank follows. Each of 20
      // groups gives 7 four-bit colour pixels (140 wide) or 28 single bits (560 wide).
      for (int y = 0; y < Height; ++y) {
        const std::size_t row = QoAppleIIHiResRow(y);
        const uint8_t* aux = video.Ptr(row, kQoAppleIIHiResRowBytes);
        const uint8_t* main = video.Ptr(kQoAppleIIHiResSize + row, kQoAppleIIHiResRowBytes);
        for (int k = 0; k < 20; ++k) {
          const uint32_t group = QoAppleIIDoubleGroup(aux, main, k);
          if (color) {
            for (int l = 0; l < 7; ++l)
              values[static_cast<std::size_t>(7 * k + l)] = QoAppleIIDoubleColor(group >> (4 * l));
          } else {
            for (int l = 0; l < 28; ++l)
              values[static_cast<std::size_t>(28 * k + l)] = (group >> l) & 1u;
          }
        }
        bmp->SetRow(y, values.data(), Width);
      }
      return bmp;
    }
    default:
      // Only Apple set-ups reach DecodeApple; the Bits set-ups are handled in Decode.
      qo::RaiseInternalError();
  }
}

// Files with a trailer.

uint8_t TQoAgatSourceEngine::Detect(TQoLoadSource& source) {
  TQoAgatFile file;
  // This engine takes only files with a trailer whose mode QoAgatTrailerModeAccepted allows for
  // the data length. Files without a trailer are left to the fixed-length engines.
  if (!QoParseAgatFile(source.Bytes(), file) || !file.Trailer) return 0;
  if (!QoAgatTrailerModeAccepted(file.DataLength, file.Mode, file.PaletteKind())) return 0;
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAgatSourceEngine::TQoAgatSourceEngine(TQoLoadSource& source)
    : TQoAgatBaseSourceEngine(source, ClassName) {
  TQoAgatFile file;
  if (!QoParseAgatFile(Bytes(), file) || !file.Trailer ||
      !QoAgatTrailerModeAccepted(file.DataLength, file.Mode, file.PaletteKind())) {
    qo::RaiseInternalError();
  }
  VideoLength = file.DataLength;
  // The trailer sits right after the header and the video data.
  TrailerStart = kQoAgatHeaderSize + file.DataLength;
  const TQoByteView comment = Bytes().Sub(TrailerStart + kQoAgatCommentOffset, kQoAgatCommentSize);
  bool any = false;
  // An all-zero comment area sets no InfoComment.
  for (std::size_t i = 0; i < comment.Size(); ++i) any = any || comment.U8(i) != 0;
  if (any) InfoComment = QoAgatCommentText(comment);
  // A mode byte absent from kModes ends in an internal error.
  for (const TModeLayout& mode : kModes) {
    if (mode.Mode == file.Mode) {
      SetUp(mode.Layout, file.PaletteKind());
      return;
    }
  }
  qo::RaiseInternalError();
}

// Files without a trailer.

uint8_t TQoAgatSourceFixedEngine::Detect(TQoLoadSource& source, const TQoAgatFixedFormat& row) {
  TQoAgatFile file;
  const TQoByteView bytes = source.Bytes();
  // The length must equal the row's exactly and there must be no trailer. The black-and-white HR
  // row also refuses screens with any bit 7 set, while the colour HR row accepts them.
  if (!QoParseAgatFile(bytes, file) || file.Trailer || file.DataLength != row.DataLength) return 0;
  if (row.Layout.Setup == TQoAgatSetup::AppleHRBW &&
      HiResHasColorBit(bytes.Sub(kQoAgatHeaderSize, row.DataLength))) {
    return 0;
  }
  return QoDetect(source, {.Signed = true, .Extensions = Extensions});
}

TQoAgatSourceFixedEngine::TQoAgatSourceFixedEngine(TQoLoadSource& source,
                                                   const TQoAgatFixedFormat& row)
    : TQoAgatBaseSourceEngine(source, row.ClassName) {
  TQoAgatFile file;
  if (!QoParseAgatFile(Bytes(), file) || file.Trailer || file.DataLength != row.DataLength) {
    qo::RaiseInternalError();
  }
  VideoLength = row.DataLength;
  // Palette kind 0 and no trailer: TrailerStart stays 0, so the palette code gets an empty
  // trailer.
  SetUp(row.Layout, 0);
}

void RegisterAgatEngines(TQoEngineRegistry& registry) {
  QoRegisterEngines<TQoAgatSourceEngine, TQoAgatSource64x64x4Engine, TQoAgatSource128x128x4Engine,
                    TQoAgatSource128x256x4Engine, TQoAgatSource256x256x1Engine,
                    TQoAgatSource256x256x2Engine, TQoAgatSource512x256x1Engine,
                    TQoAgatSource40x48x4EngineLR, TQoAgatSource80x48x4EngineDLR,
                    TQoAgatSource280x192x4EngineHRBW, TQoAgatSource280x192x4EngineHRColor,
                    TQoAgatSource140x192x4EngineDHR>(registry);
}
