/*
 * Checks the indexed and true-colour bitmaps: row padding, bottom-up row order, packed 1- and
 * 4-bit layouts, blue-first 24-bit order, runs against single-pixel stores, clipping, palette
 * copying, frames, empty copies, conversion to 32-bit colour, standard RGB reads, size refusal and
 * list ownership. Each test builds its own palettes through PaletteOf or Add, so no state passes
 * between tests.
 */
#include "color/QoBitmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Entry i gets i as its first component and fixed second and third components, so every entry
// differs. For example, entry 2 reads back as 0x021020 in the palette-copy test.
TQoPalette256 PaletteOf(int count) {
  TQoPalette256 palette;
  for (int i = 0; i < count; ++i) palette.Add(static_cast<uint8_t>(i), 0x10, 0x20);
  return palette;
}

// Each row is rounded up to a multiple of four bytes. A 33-pixel 1-bit row needs 5 bytes and takes
// 8. A 9-pixel 4-bit row needs 36 bits, which is 5 bytes, and takes 8. A 5-pixel 24-bit row needs
// 15 bytes and takes 16. A 321-pixel 8-bit row takes 324.
TEST(QoBitmap, StridesAreDibRowsPaddedToWords) {
  TQoPalette256 mono = PaletteOf(2), sixteen = PaletteOf(16), full = PaletteOf(256);
  EXPECT_EQ(TQoBitmap1(256, 1, &mono).Stride, 32);
  EXPECT_EQ(TQoBitmap1(1, 1, &mono).Stride, 4);
  EXPECT_EQ(TQoBitmap1(33, 1, &mono).Stride, 8);
  EXPECT_EQ(TQoBitmap4(256, 1, &sixteen).Stride, 128);
  EXPECT_EQ(TQoBitmap4(9, 1, &sixteen).Stride, 8);
  EXPECT_EQ(TQoBitmap8(320, 1, &full).Stride, 320);
  EXPECT_EQ(TQoBitmap8(321, 1, &full).Stride, 324);
  EXPECT_EQ(TQoBitmap24(1, 1).Stride, 4);
  EXPECT_EQ(TQoBitmap24(5, 1).Stride, 16);
}

// Row y starts at Bits + (Height - 1 - y) * Stride. With height 3, row 0 sits at 2 * Stride and
// row 2 at offset 0, so pixel (3, 2) lands in Bits[3].
TEST(QoBitmap, RowsAreStoredBottomUp) {
  TQoPalette256 full = PaletteOf(256);
  TQoBitmap8 bmp(4, 3, &full);
  EXPECT_EQ(bmp.GetScanLine(0), bmp.Bits + 2 * bmp.Stride);
  EXPECT_EQ(bmp.GetScanLine(2), bmp.Bits);
  bmp.SetPixel(1, 0, 0xAB);
  bmp.SetPixel(3, 2, 0xCD);
  EXPECT_EQ(bmp.Bits[2 * bmp.Stride + 1], 0xAB);
  EXPECT_EQ(bmp.Bits[3], 0xCD);
}

TEST(QoBitmap, PackedPixelLayouts) {
  TQoPalette256 mono = PaletteOf(2), sixteen = PaletteOf(16);
  // In 1-bit rows, pixel 0 is the top bit of byte 0 (0x80), and pixel 9 is the second bit of byte
  // 1 (0x40).
  TQoBitmap1 one(16, 1, &mono);
  one.SetPixel(0, 0, 1);
  one.SetPixel(9, 0, 7);  // any non-zero value sets the bit
  EXPECT_EQ(one.Bits[0], 0x80);
  EXPECT_EQ(one.Bits[1], 0x40);
  one.SetPixel(0, 0, 0);
  EXPECT_EQ(one.Bits[0], 0x00);
  EXPECT_EQ(one.GetPixel(9, 0), 1u);

  // In 4-bit rows, even x takes the high nibble and odd x the low one. Pixels A and 5 share byte 0
  // as 0xA5, and pixel 2 takes the high nibble of byte 1, giving 0xF0.
  TQoBitmap4 four(3, 1, &sixteen);
  four.SetPixel(0, 0, 0x1A);  // only the low four bits are kept
  four.SetPixel(1, 0, 0x5);
  four.SetPixel(2, 0, 0xF);
  EXPECT_EQ(four.Bits[0], 0xA5);
  EXPECT_EQ(four.Bits[1], 0xF0);
  EXPECT_EQ(four.GetPixel(0, 0), 0xAu);
  EXPECT_EQ(four.GetPixel(1, 0), 0x5u);

  TQoBitmap24 rgb(2, 1);
  rgb.SetPixel(1, 0, 0x112233);
  EXPECT_EQ(rgb.Bits[3], 0x33);  // blue first
  EXPECT_EQ(rgb.Bits[4], 0x22);
  EXPECT_EQ(rgb.Bits[5], 0x11);
  EXPECT_EQ(rgb.GetPixel(1, 0), 0x112233u);
}

// A run packs its pixels a byte at a time where it can: at every start and length, also
// clipped at both edges, it must store what pixel-by-pixel stores store and leave the
// pixels around it alone.
TEST(QoBitmap, RunsStoreWhatPixelsStore) {
  // The run starts from -3 to 20 with lengths 0 to 30 on a 21-pixel row. These cover empty runs,
  // runs clipped on the left, on the right and on both sides, and runs at every alignment within a
  // byte.
  TQoPalette256 mono = PaletteOf(2), sixteen = PaletteOf(16), full = PaletteOf(256);
  for (int bits : {1, 4, 8}) {
    std::vector<uint32_t> values(40);
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Values are masked to the depth. For 4 bits, i = 1 gives 42 & 15 = 10.
      values[i] = static_cast<uint32_t>(i * 37 + 5) & ((1u << bits) - 1);
    }
    for (int32_t start = -3; start < 21; ++start) {
      for (int32_t count = 0; count <= 30; ++count) {
        // Each call makes a fresh single-row bitmap of the depth under test, so the run copy and
        // the reference copy start alike.
        const auto make = [&]() -> std::unique_ptr<TQoBitmap> {
          if (bits == 1) return std::make_unique<TQoBitmap1>(21, 1, &mono);
          if (bits == 4) return std::make_unique<TQoBitmap4>(21, 1, &sixteen);
          return std::make_unique<TQoBitmap8>(21, 1, &full);
        };
        std::unique_ptr<TQoBitmap> run = make(), pixels = make();
        for (int32_t x = 0; x < 21; ++x) {  // a ground of varied pixels, set and clear
          // The ground pattern differs from the run values, so a stray write outside the run shows
          // up as a mismatch.
          const auto ground = static_cast<uint32_t>(x * 11 + 7) & ((1u << bits) - 1);
          run->SetPixel(x, 0, ground);
          pixels->SetPixel(x, 0, ground);
        }
        run->SetRun(start, 0, values.data(), count);
        // The reference also writes the clipped pixels and relies on SetPixel ignoring positions
        // outside the bitmap.
        for (int32_t i = 0; i < count; ++i)
          pixels->SetPixel(start + i, 0, values[static_cast<std::size_t>(i)]);
        for (int32_t x = 0; x < 21; ++x) {
          ASSERT_EQ(run->GetPixel(x, 0), pixels->GetPixel(x, 0))
              << bits << " bits, run of " << count << " from " << start << ", pixel " << x;
        }
      }
    }
  }
}

// Writes at x = Width, at x = -1 and at y = Height leave every byte zero, and a read outside the
// bitmap gives 0.
TEST(QoBitmap, AccessOutsideTheBitmapTouchesNothing) {
  TQoPalette256 full = PaletteOf(256);
  TQoBitmap8 bmp(3, 2, &full);
  bmp.SetPixel(3, 0, 9);
  bmp.SetPixel(-1, 0, 9);
  bmp.SetPixel(0, 2, 9);
  for (int i = 0; i < bmp.Stride * bmp.Height; ++i) EXPECT_EQ(bmp.Bits[i], 0) << i;
  EXPECT_EQ(bmp.GetPixel(5, 5), 0u);
}

// The bitmap copies the entries, so clearing the source afterwards leaves all 3 of them. The
// Excluded and UseCount fields come back as 0 in the copy.
TEST(QoBitmap, BitmapKeepsAPlainCopyOfItsPalette) {
  TQoPalette256 source = PaletteOf(3);
  source.GetPColor(1).Excluded = 1;
  source.GetPColor(1).UseCount = 4;
  TQoBitmap4 bmp(2, 2, &source);
  source.Clear();
  ASSERT_EQ(bmp.Palette->GetCount(), 3);
  EXPECT_EQ(bmp.Palette->GetRGBQuad(2), 0x021020u);
  EXPECT_EQ(bmp.Palette->GetPColor(1).Excluded, 0);
  EXPECT_EQ(bmp.Palette->GetPColor(1).UseCount, 0);

  // A null palette still gives a palette object, one with no entries.
  TQoBitmap8 withoutPalette(1, 1, nullptr);
  EXPECT_EQ(withoutPalette.Palette->GetCount(), 0);
}

// Each frame's depth comes from its palette's count: 2 entries give 1 bit, 16 give 4, 17 give 8,
// and null gives 24 bits with no palette. Every frame takes the host's width and height.
TEST(QoBitmap, FramesFollowThePaletteSize) {
  TQoPalette256 two = PaletteOf(2), sixteen = PaletteOf(16), seventeen = PaletteOf(17);
  TQoBitmap8 bmp(5, 4, &seventeen);
  EXPECT_EQ(bmp.FrameCount(), 0);
  EXPECT_EQ(bmp.AddFrame(&two)->BitsPerPixel, 1);
  EXPECT_EQ(bmp.AddFrame(&sixteen)->BitsPerPixel, 4);
  EXPECT_EQ(bmp.AddFrame(&seventeen)->BitsPerPixel, 8);
  TQoBitmap* trueColor = bmp.AddFrame(nullptr);
  EXPECT_EQ(trueColor->BitsPerPixel, 24);
  EXPECT_EQ(trueColor->Palette, nullptr);
  ASSERT_EQ(bmp.FrameCount(), 4);
  for (const auto& frame : *bmp.Frames) {
    EXPECT_EQ(frame->Width, 5);
    EXPECT_EQ(frame->Height, 4);
  }
}

// CreateEmpty keeps the source's depth and its palette entries, but uses the new size.
TEST(QoBitmap, CreateEmptyKeepsKindAndPalette) {
  TQoPalette256 sixteen = PaletteOf(16);
  TQoBitmap4 bmp(8, 8, &sixteen);
  std::unique_ptr<TQoBitmap> empty = bmp.CreateEmpty(3, 2);
  EXPECT_EQ(empty->BitsPerPixel, 4);
  EXPECT_EQ(empty->Width, 3);
  EXPECT_EQ(empty->Height, 2);
  EXPECT_EQ(empty->Palette->GetCount(), 16);
  EXPECT_EQ(TQoBitmap24(1, 1).CreateEmpty(2, 2)->BitsPerPixel, 24);
}

// At(x, y) counts rows from the top, and every pixel gets alpha 0xFF. An index past the palette's
// end, such as 2 or 15 here with two entries, paints black.
TEST(QoBitmap, ToBitmap32PaintsPaletteEntriesTopDownWithOpaqueAlpha) {
  TQoPalette256 two;
  two.Add(0x102030);
  two.Add(0xFFEEDD);
  TQoBitmap4 bmp(3, 2, &two);
  bmp.SetPixel(0, 0, 1);
  bmp.SetPixel(1, 0, 2);  // beyond the palette: stays black
  bmp.SetPixel(2, 1, 15);
  std::unique_ptr<TQoBitmap32> out = bmp.ToBitmap32();
  ASSERT_EQ(out->Width, 3);
  ASSERT_EQ(out->Height, 2);
  EXPECT_EQ(out->At(0, 0), 0xFFFFEEDDu);
  EXPECT_EQ(out->At(1, 0), 0xFF000000u);
  EXPECT_EQ(out->At(2, 0), 0xFF102030u);
  EXPECT_EQ(out->At(2, 1), 0xFF000000u);

  TQoBitmap24 rgb(1, 2);
  rgb.SetPixel(0, 1, 0xABCDEF);
  std::unique_ptr<TQoBitmap32> direct = rgb.ToBitmap32();
  EXPECT_EQ(direct->At(0, 0), 0xFF000000u);
  EXPECT_EQ(direct->At(0, 1), 0xFFABCDEFu);
}

// A 1-bit bitmap reads as black or white from its bit alone, so the red and blue palette does not
// show. An 8-bit bitmap reads through its palette, and a 24-bit pixel 0x123456 splits into its
// three bytes.
TEST(QoBitmap, StdRGBPixel) {
  TQoPalette256 redBlue;
  redBlue.Add(255, 0, 0);
  redBlue.Add(0, 0, 255);
  TQoBitmap1 mono(2, 1, &redBlue);
  mono.SetPixel(1, 0, 1);
  EXPECT_EQ(mono.GetStdRGBPixel(0, 0), (TQoStdRGBColor{0, 0, 0}));
  EXPECT_EQ(mono.GetStdRGBPixel(1, 0), (TQoStdRGBColor{255, 255, 255}));

  TQoBitmap8 indexed(1, 1, &redBlue);
  indexed.SetPixel(0, 0, 1);
  EXPECT_EQ(indexed.GetStdRGBPixel(0, 0), (TQoStdRGBColor{0, 0, 255}));

  TQoBitmap24 rgb(1, 1);
  rgb.SetPixel(0, 0, 0x123456);
  EXPECT_EQ(rgb.GetStdRGBPixel(0, 0), (TQoStdRGBColor{0x12, 0x34, 0x56}));
}

// Refused with EOutOfResources: 100000 x 100000 pixels at three bytes each, a negative width, and
// 70000 x 70000 pixels at four bytes each.
TEST(QoBitmap, OversizedBitmapsAreRefused) {
  EXPECT_THROW(TQoBitmap24(100000, 100000), EOutOfResources);
  EXPECT_THROW(TQoBitmap8(-1, 5, nullptr), EOutOfResources);
  EXPECT_THROW(TQoBitmap32(70000, 70000), EOutOfResources);
}

TEST(QoBitmapList, FreesItsItemsLastFirst) {
  // freed is static, so the local class's destructor can reach it without a capture.
  static std::vector<int> freed;
  struct Tracked : TQoBitmap8 {
    int Id;
    explicit Tracked(int id) : TQoBitmap8(1, 1, nullptr), Id(id) {}
    ~Tracked() override { freed.push_back(Id); }
  };
  freed.clear();
  {
    TQoBitmapList list;
    auto first = std::make_unique<Tracked>(1);
    list.Add(std::move(first));
    EXPECT_EQ(first, nullptr);  // ownership moved to the list
    list.Add(std::make_unique<Tracked>(2));
    list.Add(std::make_unique<Tracked>(3));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(static_cast<Tracked*>(list.GetBitmap(1))->Id, 2);
  }
  // Destroying the list frees the items in reverse order of adding.
  EXPECT_EQ(freed, (std::vector<int>{3, 2, 1}));
}

}  // namespace
