#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "cli/demo/QoDemoPictureSet.h"
#include "engine/QoLoadSource.h"
#include "engine/QoSourceEngine.h"

namespace {

// The colour the screen shows at a pixel of a decoded picture, as 0x00RRGGBB.
uint32_t ShownColour(const TQoBitmap& bitmap, int x, int y) {
  const uint32_t value = bitmap.GetPixel(x, y);
  return bitmap.Palette ? bitmap.Palette->GetRGBQuad(static_cast<int>(value)) & 0xFFFFFF : value;
}

}  // namespace

// Every example picture, decoded by the engine that ranks first for it, shows the shape it
// was drawn from: points the builder gave one colour show one colour, points it gave
// different colours show different ones, pixel by pixel.
TEST(DemoPictures, EachShowsTheShapeItWasDrawnFrom) {
  for (const TQoDemoPicture& picture : QoDemoPictures()) {
    SCOPED_TRACE(picture.Name);
    ASSERT_TRUE(picture.Shape) << "no shape";
    TQoMemoryLoadSource source(picture.Name, picture.Data.data(),
                               static_cast<int32_t>(picture.Data.size()), false);
    const std::unique_ptr<TQoSourceEngineList> engines =
        DetectWithUnwrap(source, QoDefaultRegistry());
    ASSERT_TRUE(engines && engines->Count() > 0) << "no engine takes it";
    TQoSourceEngine& engine = *engines->GetEngine(0);
    const std::unique_ptr<TQoBitmap> bitmap = engine.Decode();
    ASSERT_TRUE(bitmap) << engine.GetDisplayName() << " decodes nothing";
    const int width = bitmap->Width, height = bitmap->Height;
    // The shape's grid is the picture's, or the picture repeats its points whole.
    ASSERT_TRUE(picture.ShapeWidth > 0 && width % picture.ShapeWidth == 0 &&
                picture.ShapeHeight > 0 && height % picture.ShapeHeight == 0)
        << engine.GetDisplayName() << " is " << width << "x" << height << ", the shape "
        << picture.ShapeWidth << "x" << picture.ShapeHeight;
    const auto shapeAt = [&](int x, int y) {
      return picture.Shape(x * picture.ShapeWidth / width, y * picture.ShapeHeight / height);
    };
    std::map<int, uint32_t> colourOfNumber;
    std::map<uint32_t, int> numberOfColour;
    int mismatches = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int number = shapeAt(x, y);
        const uint32_t colour = ShownColour(*bitmap, x, y);
        const auto [byNumber, newNumber] = colourOfNumber.emplace(number, colour);
        const auto [byColour, newColour] = numberOfColour.emplace(colour, number);
        if ((byNumber->second != colour || byColour->second != number) && mismatches++ < 3) {
          ADD_FAILURE() << picture.Name << ", " << engine.GetDisplayName() << " at " << x << ","
                        << y << ": number " << number << " shows " << std::hex << colour
                        << ", which number " << std::dec << byColour->second
                        << " showed first; number " << number << " showed " << std::hex
                        << byNumber->second << " first";
        }
      }
    }
    // The whole picture is compared, and it holds more than one colour.
    EXPECT_GE(colourOfNumber.size(), 2u) << engine.GetDisplayName();
  }
}
