/*
 * Covers thumbnails made from files and buffers. Three engines share "THB" pictures: TThumbEngine
 * rates 9 on the signature, TFallbackEngine rates 1 on the same files but paints nothing, and
 * TNamedThumbEngine rates 2 on the ".thx" extension alone. The best-rated engine decodes the
 * picture, its aspect is applied, and the result is fitted into the box. Files that are unknown,
 * missing, empty, too large or failing give nullptr instead of an exception.
 */
#include "decode/QoThumbnail.h"

#include <gtest/gtest.h>

#include "color/QoAspect.h"
#include "decode/QoDecode.h"
#include "export/QoScaling.h"
#include "support/QoTestFiles.h"

namespace {

// "THB" + kind, width and height bytes, an aspect entry, then one index per pixel into
// a four-grey palette. Kind 'F' (fails) raises on decoding.
class TThumbEngine : public TQoSourceEngine {
 public:
  static constexpr const char* ClassName = "TThumbEngine";
  static uint8_t Detect(TQoLoadSource& source) {
    // Rates 9 when the signature and the 7-byte header are present.
    return source.Bytes().Matches(0, "THB") && source.Size >= 7 ? 9 : 0;
  }
  explicit TThumbEngine(TQoLoadSource& source) : TQoSourceEngine(source, ClassName) {
    Width = Bytes().U8(4);
    Height = Bytes().U8(5);
    // The aspect entry is read straight from byte 6.
    AspectIndex = Bytes().U8(6);
  }
  std::unique_ptr<TQoBitmap> Decode() override {
    // Kind 'F' throws from Decode, so the thumbnail maker must catch the error and give nullptr.
    if (Bytes().U8(3) == 'F') throw EQoError("broken");
    Palette->Clear();
    // Index 2 maps to 0xAAAAAA, which shows as 0xFFAAAAAA in the thumbnails.
    for (int i = 0; i < 4; ++i) Palette->Add(static_cast<uint32_t>(i * 0x555555));
    auto bmp = std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) {
        bmp->SetPixel(x, y, Bytes().U8(static_cast<std::size_t>(7 + y * Width + x)));
      }
    }
    return bmp;
  }
};

// Accepts everything "THB" with a lower rating: must never be tried after a failure.
class TFallbackEngine : public TThumbEngine {
 public:
  static constexpr const char* ClassName = "TFallbackEngine";
  // Rates 1 whenever TThumbEngine would rate non-zero, so it always ranks below it.
  static uint8_t Detect(TQoLoadSource& source) { return TThumbEngine::Detect(source) ? 1 : 0; }
  explicit TFallbackEngine(TQoLoadSource& source) : TThumbEngine(source) {}
  std::unique_ptr<TQoBitmap> Decode() override {
    // The bitmap is left unpainted, so a thumbnail from this engine would differ from the real
    // one.
    return std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
  }
};

// The same pictures told by the extension ".thx" alone, whatever the bytes.
class TNamedThumbEngine : public TThumbEngine {
 public:
  static constexpr const char* ClassName = "TNamedThumbEngine";
  static uint8_t Detect(TQoLoadSource& source) {
    // Looks only at the extension and size. Its rating of 2 loses to 9 when the signature is
    // present, and it is the only match once the signature is broken.
    return source.Extension == ".thx" && source.Size >= 7 ? 2 : 0;
  }
  explicit TNamedThumbEngine(TQoLoadSource& source) : TThumbEngine(source) {}
};

// Width, height and aspect are each stored in one byte, and every pixel holds fill.
std::vector<uint8_t> ThumbFile(char kind, int w, int h, int aspect, uint8_t fill) {
  std::vector<uint8_t> bytes = {'T',
                                'H',
                                'B',
                                static_cast<uint8_t>(kind),
                                static_cast<uint8_t>(w),
                                static_cast<uint8_t>(h),
                                static_cast<uint8_t>(aspect)};
  bytes.resize(bytes.size() + static_cast<std::size_t>(w * h), fill);
  return bytes;
}

struct ThumbnailFixture : ::testing::Test {
  TQoEngineRegistry registry;
  TQoTempFolder folder;
  void SetUp() override {
    registry.RegisterEngine(QoEngineClassOf<TFallbackEngine>());
    registry.RegisterEngine(QoEngineClassOf<TThumbEngine>());
    registry.RegisterEngine(QoEngineClassOf<TNamedThumbEngine>());
  }
};

}  // namespace

// 160 x 100 pixels with 1:2 aspect show as 160 x 200. Fitting that into 100 x 100 halves it to 80
// x 100.
TEST_F(ThumbnailFixture, BestEngineIsFittedWithItsAspect) {
  const std::string path =
      folder.Write("tall.thb", ThumbFile('N', 160, 100, QoAspectIndexByLabel("1:2"), 2));
  const auto thumb = QoMakeThumbnail(path, 100, 100, registry);
  ASSERT_NE(nullptr, thumb);
  EXPECT_EQ(80, thumb->Width);  // displayed 160 x 200
  EXPECT_EQ(100, thumb->Height);
  for (uint32_t p : thumb->Pixels) ASSERT_EQ(0xFFAAAAAAu, p);
}

TEST_F(ThumbnailFixture, EmptyBoxGivesOnePixel) {
  // A 0 x 0 box still gives a single pixel.
  const std::string path = folder.Write("a.thb", ThumbFile('N', 8, 8, 28, 1));
  const auto thumb = QoMakeThumbnail(path, 0, 0, registry);
  ASSERT_NE(nullptr, thumb);
  EXPECT_EQ(1, thumb->Width);
  EXPECT_EQ(1, thumb->Height);
}

TEST_F(ThumbnailFixture, NothingForUnknownMissingOrFailingFiles) {
  EXPECT_EQ(nullptr, QoMakeThumbnail(folder.Write("x.bin", "not a picture"), 96, 96, registry));
  EXPECT_EQ(nullptr, QoMakeThumbnail(folder.PathOf("missing.thb"), 96, 96, registry));
  EXPECT_EQ(nullptr, QoMakeThumbnail(folder.Write("e.thb", ""), 96, 96, registry));
  // The best engine raises; the lower-rated fallback would decode but is not tried.
  EXPECT_EQ(nullptr,
            QoMakeThumbnail(folder.Write("f.thb", ThumbFile('F', 8, 8, 28, 1)), 96, 96, registry));
}

TEST_F(ThumbnailFixture, BufferIsTakenAsAFileOfItsName) {
  std::vector<uint8_t> bytes = ThumbFile('N', 12, 6, 28, 3);
  bytes[2] = 'X';  // no signature: only the name tells it
  const auto fromFile = QoMakeThumbnail(folder.Write("a.thx", bytes), 50, 50, registry);
  // The extension is taken from the name, here one with backslash separators.
  const auto fromBuffer = QoMakeThumbnailOfBuffer("C:\\pics\\a.thx", bytes, 50, 50, registry);
  ASSERT_NE(nullptr, fromFile);
  ASSERT_NE(nullptr, fromBuffer);
  EXPECT_EQ(fromFile->Width, fromBuffer->Width);
  EXPECT_EQ(fromFile->Pixels, fromBuffer->Pixels);
  // Without a name only the content counts; a buffer at the size limit is not read.
  EXPECT_EQ(nullptr, QoMakeThumbnailOfBuffer("", bytes, 50, 50, registry));
  // The limit is exclusive: a buffer one byte short of it is read, and one of exactly the limit is
  // not.
  std::vector<uint8_t> large = ThumbFile('N', 8, 8, 28, 1);
  large.resize(static_cast<std::size_t>(kQoMaxFileSize));
  EXPECT_NE(nullptr,
            QoMakeThumbnailOfBuffer("big.thb", std::vector<uint8_t>(large.begin(), large.end() - 1),
                                    50, 50, registry));
  EXPECT_EQ(nullptr, QoMakeThumbnailOfBuffer("big.thb", large, 50, 50, registry));
}

// When both sides grow, the result matches a Linear resample. An 8 x 6 square-pixel picture in a
// 20 x 40 box is limited by width to 20 x 15. When a side shrinks, the result matches Lanczos3.
TEST(QoThumbnailTest, KernelFollowsEnlargingOrShrinking) {
  TQoBitmap32 picture(8, 6);
  for (std::size_t i = 0; i < picture.Pixels.size(); ++i) {
    // Every fifth pixel is black and the rest are white, so different kernels produce different
    // output.
    picture.Pixels[i] = (i * 7 % 5) ? 0xFFFFFFFFu : 0xFF000000u;
  }
  const int square = QoAspectIndexByLabel("1:1");
  // Enlarged in both directions: the triangle kernel.
  EXPECT_EQ(QoResample(picture, 20, 15, TQoKernel::Linear)->Pixels,
            QoThumbnailOf(picture, square, 20, 40)->Pixels);
  // Width kept but the height shrinks (pixels 4:3 wide): Lanczos.
  const int wide = QoAspectIndexByLabel("4:3");
  // 4:3 pixels in an 8 x 40 box keep the width at 8 while the height drops below 6.
  const TQoThumbnailSize size = QoThumbnailSize(8, 6, wide, 8, 40);
  ASSERT_EQ(8, size.Width);
  ASSERT_LT(size.UnroundedHeight, 6.0);
  EXPECT_EQ(QoResample(picture, size.Width, size.Height, TQoKernel::Lanczos3)->Pixels,
            QoThumbnailOf(picture, wide, 8, 40)->Pixels);
}
