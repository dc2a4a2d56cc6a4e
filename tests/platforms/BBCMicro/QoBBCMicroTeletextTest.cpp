#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platforms/BBCMicro/QoOpenPlatformBBCMicro.h"
#include "support/QoEngineChecks.h"
#include "support/QoTestHash.h"

namespace {

using TBytes = std::vector<uint8_t>;

TQoEngineRegistry Registry() {
  TQoEngineRegistry registry;
  RegisterBBCMicroEngines(registry);
  return registry;
}

// A page of 25 rows of 40, each row's bytes given, the rest spaces.
TBytes Page(const std::vector<TBytes>& rows) {
  TBytes page(1000, 0x20);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size() && c < 40; ++c) page[r * 40 + c] = rows[r][c];
  }
  return page;
}

TBytes Text(const std::string& text) {
  return TBytes(text.begin(), text.end());
}

TBytes Join(std::initializer_list<TBytes> parts) {
  TBytes all;
  for (const TBytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The colour numbers of one cell, line by line (12 pixels a line).
std::vector<uint32_t> Cell(const TQoBitmap& bmp, int column, int row) {
  std::vector<uint32_t> values;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 12; ++x) values.push_back(bmp.GetPixel(column * 12 + x, row * 20 + y));
  }
  return values;
}

uint32_t At(const std::vector<uint32_t>& cell, int x, int y) {
  return cell[static_cast<std::size_t>(y * 12 + x)];
}

bool All(const std::vector<uint32_t>& cell, uint32_t colour) {
  for (uint32_t v : cell) {
    if (v != colour) return false;
  }
  return true;
}

// A page that uses every control code, each row a case of the chip's rules.
TBytes EveryCodePage() {
  return Page({
      // 0: white graphics, separated full block, contiguous full block.
      {0x97, 0x9A, 0x7F, 0x99, 0x7F},
      // 1, 2: a double-height yellow A and a normal-height Z; the lower row repeats them.
      Join({{0x83, 0x8D}, Text("A"), {0x8C}, Text("Z")}),
      Join({{0x83, 0x8D}, Text("A"), {0x8C}, Text("Z")}),
      // 3: red graphics held across the colour codes after it, then released.
      {0x91, 0x9E, 0x7F, 0x92, 0x93, 0x9F, 0x94},
      // 4: a flashing F, then steady S.
      Join({{0x88}, Text("F"), {0x89}, Text("S")}),
      // 5: green background, blue B on it, black background, blue K.
      Join({{0x82, 0x9D, 0x84}, Text("B"), {0x9C}, Text("K")}),
      // 6: capitals blast through graphics; lower case shows as mosaics.
      Join({{0x96}, Text("Aa")}),
      // 7: concealed text is shown; 8: 7-bit codes act as their 8-bit selves.
      Join({{0x98}, Text("C")}),
      Join({{0x01}, Text("R")}),
      // 9: codes the chip does nothing with, then the other colours.
      Join({{0x80, 0x8A, 0x8B, 0x8E, 0x8F, 0x90, 0x9B},
            Text("N"),
            {0x85},
            Text("M"),
            {0x86},
            Text("C"),
            {0x87},
            Text("W"),
            {0x95, 0x7F}}),
  });
}

TEST(QoBBCMicroTeletextTest, PageRendersAsTheCharacterGeneratorShowsIt) {
  auto d = QoDetectIn(Registry(), "page.m7", EveryCodePage());
  ASSERT_EQ(1, d->Engines->Count());
  TQoSourceEngine& e = *d->First();
  EXPECT_EQ("TQoBBCMicro7Engine", e.EngineClass);
  EXPECT_EQ("BBC Micro 480x500x3@2 Mode 7 image", e.GetDisplayName());
  EXPECT_EQ(kQoDetectSize | kQoDetectExtension, e.DetectFlags);
  EXPECT_EQ(2, e.FrameCount);
  const auto bmp = e.Decode();
  EXPECT_EQ(0xFFFF00u, e.Palette->GetRGBQuad(3));
  // Pinned after checking the picture by eye.
  EXPECT_EQ("c3a35f521f1a1c79", QoHashBitmapHex(*bmp));

  // Separated sixels leave two pixels free at the left and the foot of each block.
  const auto separated = Cell(*bmp, 2, 0);
  EXPECT_EQ(0u, At(separated, 0, 0));
  EXPECT_EQ(7u, At(separated, 2, 0));
  EXPECT_EQ(0u, At(separated, 2, 4));
  EXPECT_EQ(7u, At(separated, 11, 17));
  EXPECT_EQ(0u, At(separated, 11, 18));
  EXPECT_TRUE(All(Cell(*bmp, 4, 0), 7));
  // Double height: the upper row shows the A's apex stretched (glyph lines 2-3 at 4-7),
  // the lower row its legs; a normal-height Z in the lower row is not shown.
  const auto upper = Cell(*bmp, 2, 1), lower = Cell(*bmp, 2, 2);
  EXPECT_EQ(0u, At(upper, 6, 3));
  EXPECT_EQ(3u, At(upper, 6, 4));
  EXPECT_EQ(3u, At(upper, 6, 7));
  EXPECT_EQ(3u, At(lower, 2, 0));
  EXPECT_EQ(3u, At(lower, 2, 11));
  EXPECT_EQ(0u, At(lower, 2, 12));
  EXPECT_FALSE(All(Cell(*bmp, 4, 1), 0));
  EXPECT_TRUE(All(Cell(*bmp, 4, 2), 0));
  // Hold: the control codes show the held block in the colour before each change.
  EXPECT_TRUE(All(Cell(*bmp, 3, 3), 1));
  EXPECT_TRUE(All(Cell(*bmp, 4, 3), 2));
  EXPECT_TRUE(All(Cell(*bmp, 5, 3), 3));
  EXPECT_TRUE(All(Cell(*bmp, 6, 3), 0));
  // Backgrounds act at their own cell, colours after theirs.
  EXPECT_TRUE(All(Cell(*bmp, 1, 5), 2));
  EXPECT_TRUE(All(Cell(*bmp, 2, 5), 2));
  EXPECT_EQ(4u, Cell(*bmp, 3, 5)[2 * 12 + 2]);  // B's stem
  EXPECT_TRUE(All(Cell(*bmp, 4, 5), 0));
  // A blast-through capital is a character, lower case a mosaic (0x61: top left, bottom right).
  EXPECT_EQ(0u, At(Cell(*bmp, 1, 6), 0, 0));
  EXPECT_EQ(6u, At(Cell(*bmp, 2, 6), 0, 0));
  EXPECT_EQ(0u, At(Cell(*bmp, 2, 6), 6, 0));
  EXPECT_FALSE(All(Cell(*bmp, 1, 7), 0));
  EXPECT_EQ(1u, Cell(*bmp, 1, 8)[2 * 12 + 4]);  // the 7-bit red R's stem
  EXPECT_TRUE(All(Cell(*bmp, 6, 9), 0));
  EXPECT_EQ(7u, Cell(*bmp, 7, 9)[2 * 12 + 2]);  // N after the idle codes, still white
  EXPECT_TRUE(All(Cell(*bmp, 15, 9), 5));       // magenta graphics full block

  // Flash: the first frame shows the F, the second hides it; the steady S stays.
  ASSERT_EQ(2, bmp->FrameCount());
  const TQoBitmap* shown = bmp->Frames->GetBitmap(0);
  const TQoBitmap* hidden = bmp->Frames->GetBitmap(1);
  EXPECT_EQ(QoHashBitmapHex(*bmp), QoHashBitmapHex(*shown));
  EXPECT_FALSE(All(Cell(*shown, 1, 4), 0));
  EXPECT_TRUE(All(Cell(*hidden, 1, 4), 0));
  EXPECT_EQ(Cell(*shown, 3, 4), Cell(*hidden, 3, 4));
  // Nothing else differs: only the F's lit pixels go dark.
  int differ = 0, litF = 0;
  for (int y = 0; y < 500; ++y) {
    for (int x = 0; x < 480; ++x) differ += shown->GetPixel(x, y) != hidden->GetPixel(x, y);
  }
  for (uint32_t v : Cell(*shown, 1, 4)) litF += v != 0;
  EXPECT_EQ(litF, differ);
}

// Character rounding: a diagonal of dots gains a half dot in each corner it turns, so a
// slash is drawn with steps of one pixel, not two.
TEST(QoBBCMicroTeletextTest, CharactersAreRounded) {
  std::vector<TQoTeletextCell> cells(1000);
  cells[0].Code = '/';
  const std::vector<uint32_t> values = QoRenderTeletext(cells, true);
  // '/' dots: row 2 column 5, row 3 column 4 (with the blank top row and left column).
  // Lower line of row 2 (y 5) fills the left half of column 4 (pixel 9); the upper line
  // of row 3 (y 6) the right half of column 5 (pixel 10).
  const auto px = [&](int x, int y) { return values[static_cast<std::size_t>(y * 480 + x)]; };
  EXPECT_EQ(7u, px(10, 4));
  EXPECT_EQ(0u, px(9, 4));
  EXPECT_EQ(7u, px(9, 5));
  EXPECT_EQ(7u, px(10, 6));
  EXPECT_EQ(0u, px(11, 6));
  EXPECT_EQ(7u, px(8, 6));
}

// Up to 1 KB, sizes tell nothing: the content must read as a page unless the name says
// mode 7. Pages come with bit 7 set or clear, whole or in rows, or a few bytes short.
TEST(QoBBCMicroTeletextTest, ContentTellsPagesFromTextAndTables) {
  const auto taken = [](const std::string& name, const TBytes& bytes) {
    TQoMemoryLoadSource source(name, bytes.data(), static_cast<int32_t>(bytes.size()), false);
    return TQoBBCMicro7Engine::Detect(source);
  };
  TBytes page = Page({
      Join({{0x94, 0x9D, 0x83}, Text("Teletext news")}),
      Join({{0x91}, TBytes(30, 0x7C)}),
      Join({{0x86}, Text("All the headlines, page 101")}),
      Join({{0x92}, Text("\x7f\x7f\x35 \x6a\x7f")}),
  });
  EXPECT_EQ(kQoDetectSize, taken("page.bin", page));
  TBytes sevenBit = page;
  for (uint8_t& b : sevenBit) b &= 0x7F;
  EXPECT_EQ(kQoDetectSize, taken("page", sevenBit));
  EXPECT_EQ(kQoDetectSize, taken("page", TBytes(page.begin(), page.begin() + 160)));
  EXPECT_EQ(kQoDetectSize, taken("page", TBytes(page.begin(), page.begin() + 998)));
  TBytes padded = page;
  padded.resize(1024, 0x00);  // the rest of the screen's kilobyte is not looked at
  EXPECT_EQ(kQoDetectSize, taken("page", padded));
  EXPECT_EQ(0, taken("page", TBytes(page.begin(), page.begin() + 990)));
  EXPECT_EQ(0, taken("page", Join({page, TBytes(40, 0x20)})));

  // Text: line feeds at the ends of its lines.
  std::string text;
  while (text.size() < 1000) text += "The quick brown fox jumps over the lazy dog.\n";
  EXPECT_EQ(0, taken("a.txt", Text(text.substr(0, 1000))));
  // A table of bytes: zeros and runs.
  TBytes font(1000);
  for (std::size_t i = 0; i < font.size(); ++i) {
    font[i] = static_cast<uint8_t>(i % 8 == 7 ? 0 : (i * 37) % 29);
  }
  EXPECT_EQ(0, taken("font.bin", font));
  // Binary data with bit 7 stripped: codes all over the rows.
  TBytes noise(1000);
  uint32_t seed = 1;
  for (uint8_t& b : noise) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  for (uint8_t& b : noise) b &= 0x7F;
  EXPECT_EQ(0, taken("noise.bin", noise));
  // Named as a page, any page-sized file is one.
  EXPECT_EQ(kQoDetectSize | kQoDetectExtension, taken("a.ttx", Text(text.substr(0, 1000))));
  EXPECT_EQ(kQoDetectSize | kQoDetectExtension | kQoDetectInnerExtension, taken("a.m7.bin", noise));
}

}  // namespace
