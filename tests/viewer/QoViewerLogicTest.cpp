/*
 * Checks the viewer's window logic with no window at all. It covers the image type header, the
 * lists for aspect, palette type, variant and calculation, the texts above the picture, the copy
 * and save helpers, the palette grid, the placement of controls and the resampling schedule. A
 * fake engine with a fixed platform, size and depth feeds the functions that read an engine; the
 * others get plain values. Each test calls the free functions directly and compares the structures
 * they return, so no test depends on another's state.
 */
#include <gtest/gtest.h>

#include "color/QoPaletteTypes.h"
#include "engine/QoLoadSource.h"
#include "viewer/QoViewerLogic.h"

namespace {

// An engine with nothing but the fields the window reads.
class TFakeEngine : public TQoSourceEngine {
 public:
  // Fixes the values the header label is built from: platform Test, 8 by 2 pixels, depth 4, which
  // read as "Test 8x2x4 image".
  explicit TFakeEngine(TQoLoadSource& source) : TQoSourceEngine(source, "TFakeEngine") {
    PlatformName = "Test";
    Width = 8;
    Height = 2;
    ColorDepth = 4;
  }
};

// The source is declared first, so it is built before the engine that takes it and destroyed after
// it.
struct TFixture {
  TQoMemoryLoadSource Source{"x.bin", nullptr, 0, false};
  TFakeEngine Engine{Source};
};

}  // namespace

// With one engine the label names it and the box stays hidden; with two, the label becomes a
// caption and the box lists both, the second with its mode name and the first selected.
TEST(QoViewerLogicTest, OneEngineShowsItsNameInsteadOfAList) {
  TFixture a, b;
  b.Engine.ModeName = "Second";
  const TQoImageTypeHeader one = QoImageTypeHeader({&a.Engine});
  EXPECT_EQ("Test 8x2x4 image", one.LabelText);
  EXPECT_TRUE(one.Centred);
  EXPECT_FALSE(one.Box.Visible);
  const TQoImageTypeHeader two = QoImageTypeHeader({&a.Engine, &b.Engine});
  EXPECT_EQ("Image type:", two.LabelText);
  EXPECT_FALSE(two.Centred);
  ASSERT_EQ(2u, two.Box.Items.size());
  EXPECT_EQ("Test 8x2x4 Second image", two.Box.Items[1]);
  EXPECT_EQ(0, two.Box.Selected);
}

TEST(QoViewerLogicTest, AspectChoicesAddTheDefaultAndTheNeighbours) {
  TFixture f;
  EXPECT_FALSE(QoAspectChoices(f.Engine, f.Engine.AspectIndex).Visible);  // "1:1" alone

  f.Engine.AspectIndex = 47;  // "2:1" as the default, mask still "1:1" only
  TQoChoiceList list = QoAspectChoices(f.Engine, 47);
  ASSERT_TRUE(list.Visible);
  EXPECT_EQ((std::vector<std::string>{"1:1", "2:1"}), list.Items);
  EXPECT_EQ(1, list.Selected);

  f.Engine.AspectIndex = 28;
  f.Engine.AspectMask = uint64_t{1} << 10;  // "13:25" brings "1:2"
  list = QoAspectChoices(f.Engine, 28);
  // The values come in ascending index order, and the selection follows the current index 28 to
  // position 2.
  EXPECT_EQ((std::vector<int>{9, 10, 28}), list.Values);
  EXPECT_EQ(2, list.Selected);
}

TEST(QoViewerLogicTest, PaletteVariantAndCalculationLists) {
  TFixture f;
  // With no palette types the list is hidden.
  EXPECT_FALSE(QoPaletteTypeChoices(f.Engine).Visible);
  f.Engine.PaletteTypes = {ptAtariST, ptAtariSTE};
  f.Engine.PaletteType = ptAtariSTE;
  TQoChoiceList types = QoPaletteTypeChoices(f.Engine);
  ASSERT_TRUE(types.Visible);
  // Items carry the type labels in the engine's order, and Selected is the position of the current
  // type.
  EXPECT_EQ(std::string(QoPaletteTypeLabel(ptAtariSTE)), types.Items[1]);
  EXPECT_EQ(1, types.Selected);

  f.Engine.PaletteVariants =
      std::make_shared<TQoPaletteVariantList>(TQoPaletteVariantList{"Variant 1", "Variant 3"});
  f.Engine.PaletteVariant = "Variant 3";
  EXPECT_EQ(1, QoVariantChoices(f.Engine).Selected);
  f.Engine.PaletteVariant = "Variant 9";  // not in the list: the first stays selected
  EXPECT_EQ(0, QoVariantChoices(f.Engine).Selected);
  f.Engine.PaletteVariants = std::make_shared<TQoPaletteVariantList>(TQoPaletteVariantList{"A"});
  // A single variant hides the list, since there is nothing to choose.
  EXPECT_FALSE(QoVariantChoices(f.Engine).Visible);

  f.Engine.CalcModes = 1;
  // CalcModes 1 offers only mode 0, so the list is hidden; 3 offers both modes.
  EXPECT_FALSE(QoCalculationChoices(f.Engine).Visible);
  f.Engine.CalcModes = 3;
  f.Engine.CalcMode = 0;
  const TQoChoiceList calc = QoCalculationChoices(f.Engine);
  EXPECT_EQ((std::vector<std::string>{"Standard", "Linear"}), calc.Items);
  EXPECT_EQ(0, calc.Selected);
}

TEST(QoViewerLogicTest, TextsAboveThePicture) {
  // Both parts are trimmed and joined with " / "; an empty or blank part leaves the other one
  // alone.
  EXPECT_EQ("Name / Title", QoTitleLine("  Name ", "Title  "));
  EXPECT_EQ("Name", QoTitleLine("Name", " "));
  EXPECT_EQ("", QoTitleLine("", ""));
  const std::string forty(40, 'x');
  // 40 characters break into lines of 16, 16 and 8 joined with CR LF; exactly 16 characters stay
  // on one line.
  EXPECT_EQ(std::string(16, 'x') + "\r\n" + std::string(16, 'x') + "\r\n" + std::string(8, 'x'),
            QoBreakInfoComment(forty));
  EXPECT_EQ(std::string(16, 'x'), QoBreakInfoComment(std::string(16, 'x')));
  // Characters, not bytes: 17 two-byte letters break after the 16th letter.
  std::string umlauts;
  for (int i = 0; i < 17; ++i) umlauts += "\xC3\xA4";
  // 34 bytes hold 17 two-byte letters, so the break falls after byte 32 and no letter is split.
  EXPECT_EQ(umlauts.substr(0, 32) + "\r\n" + umlauts.substr(32), QoBreakInfoComment(umlauts));
}

TEST(QoViewerLogicTest, CopiedCommentAndSaveFilter) {
  // A title wins over the comment; with no title the comment is copied.
  EXPECT_EQ("Title", QoCommentToCopy("Title", "comment"));
  // The comment goes out whole, not broken into the window's 16-character lines.
  const std::string comment(40, 'c');
  EXPECT_EQ(comment, QoCommentToCopy("", comment));
  EXPECT_EQ("", QoCommentToCopy("", ""));

  const TQoSaveFilter known = QoSaveFilter("Portable Network Graphic", ".png");
  EXPECT_EQ("Portable Network Graphic (*.png)", known.Description);
  EXPECT_EQ("*.png", known.Mask);
  // Without a description the filter names the extension in capitals followed by "File".
  EXPECT_EQ("GIF File (*.gif)", QoSaveFilter("", ".gif").Description);
  EXPECT_EQ("PAL File (*.pal)", QoSaveFilter("", ".pal").Description);
}

TEST(QoViewerLogicTest, PaletteGridShapes) {
  // Two colours fit one row of two; 17 colours at 16 columns need a second row; 16 at 4 columns
  // make a 4 by 4 square; zero colours still give one row.
  EXPECT_EQ(2, QoPaletteGrid(2, 16).Columns);
  EXPECT_EQ(1, QoPaletteGrid(2, 16).Rows);
  EXPECT_EQ(16, QoPaletteGrid(17, 16).Columns);
  EXPECT_EQ(2, QoPaletteGrid(17, 16).Rows);
  EXPECT_EQ(4, QoPaletteGrid(16, 4).Columns);
  EXPECT_EQ(4, QoPaletteGrid(16, 4).Rows);
  EXPECT_EQ(1, QoPaletteGrid(0, 16).Rows);
}

TEST(QoViewerLogicTest, ArrangeControlsPlacesThePanelAndThePicture) {
  TQoLayoutInput in;
  in.ClientWidth = 800;
  in.ClientHeight = 600;
  in.MarginX = in.MarginY = in.SpacingX = in.SpacingY = 11;
  in.GapX = in.GapY = 5;
  in.CharWidth = 7.4;
  in.ImageTypeLabel = {70, 15};
  in.ImageTypeBoxVisible = true;
  in.BoxHeight = 23;
  in.OptionVisible[1] = true;  // palette
  in.OptionLabelHeight = 15;
  in.PaletteHasColors = true;
  in.PaletteDisplay = {113, 17};
  in.GrayBox = {50, 17};
  in.FlickerPresent = true;
  in.FlickerBox = {48, 17};
  // The panel width comes from the character width, 20 × 7.4 = 148, and the picture column gets
  // 800 − 148 − 11 = 641.
  TQoLayout out = QoArrangeControls(in);
  EXPECT_EQ(148, out.OptionPanelWidth);  // 20 characters
  EXPECT_EQ(800 - 148 - 11, out.ImageColumnWidth);
  EXPECT_EQ(11 + 70 + 5, out.ImageTypeBox.Left);
  // The label is centred on the box: 11 + (23 − 15) / 2 = 15.
  EXPECT_EQ(11 + 4, out.ImageTypeLabel.Top);  // centred on the box
  EXPECT_EQ(789, out.ImageTypeBox.Right());
  const int32_t top = 11 + 23 + 11;
  EXPECT_EQ(top, out.OptionLabel[1].Top);
  EXPECT_EQ(top + 15 + 5, out.OptionBox[1].Top);
  // The palette display top is 45 + 15 + 5 + 23 + 11 = 99: options top, label, gap, box and
  // spacing.
  EXPECT_EQ(top + 15 + 5 + 23 + 11, out.PaletteDisplay.Top);
  EXPECT_EQ(out.ImageColumnWidth + (148 - 113) / 2, out.PaletteDisplay.Left);
  // The grey box rests on the bottom margin at 600 − 11 − 17 = 572, and the flicker box follows it
  // after one spacing.
  EXPECT_EQ(600 - 11 - 17, out.GrayBox.Top);
  EXPECT_EQ(11 + 50 + 11, out.FlickerBox.Left);
  EXPECT_EQ(top, out.Image.Top);
  EXPECT_EQ(out.ImageColumnWidth - 11 - 11, out.Image.Width);
  // The picture stops one spacing above the grey box.
  EXPECT_EQ(out.GrayBox.Top - 11, out.Image.Bottom());

  // Information text: beside the picture when wide, above it when tall.
  in.InfoVisible = true;
  in.Info = {120, 60};
  out = QoArrangeControls(in);
  // In the wide window the picture starts after the margin, the 120-pixel info and a spacing, at
  // 142.
  EXPECT_EQ(11 + 120 + 11, out.Image.Left);
  EXPECT_EQ(out.Info.Top, out.Image.Top);
  in.ClientWidth = 500;
  in.ClientHeight = 700;
  out = QoArrangeControls(in);
  // In the narrow, tall window the info is centred at (500 − 120) / 2 = 190, and the picture
  // starts one spacing below it.
  EXPECT_EQ((500 - 120) / 2, out.Info.Left);
  EXPECT_EQ(out.Info.Bottom() + 11, out.Image.Top);

  // No options and no colours: the picture takes the whole width.
  TQoLayoutInput bare;
  bare.ClientWidth = 300;
  bare.ClientHeight = 200;
  // With no option shown and no palette colours the panel takes no width.
  EXPECT_EQ(300, QoArrangeControls(bare).ImageColumnWidth);
}

// Paint answers what to draw for a fitted size and a picture size. A resample starts only when the
// sizes differ and none is running. Invalidate makes the running job stale, and Finished accepts a
// result only for the current job.
TEST(QoViewerLogicTest, ResamplingStartsOnceAndTakesOnlyCurrentResults) {
  TQoResampleSchedule schedule;
  using A = TQoResampleSchedule::TPaintAction;
  // Fitted size equal to the picture: nothing to resample.
  EXPECT_EQ(A::DrawStretched, schedule.Paint(320, 200, 320, 200));
  EXPECT_EQ(A::DrawStretchedAndStart, schedule.Paint(640, 400, 320, 200));
  // A new size while a job runs draws stretched and starts nothing.
  EXPECT_EQ(A::DrawStretched, schedule.Paint(700, 437, 320, 200));  // one at a time
  // Grey switched on while it runs: its result comes too late and is dropped.
  schedule.Invalidate();
  EXPECT_EQ(A::DrawStretched, schedule.Paint(640, 400, 320, 200));
  // The stale job's finish is refused, which frees the schedule to start again on the next paint.
  EXPECT_FALSE(schedule.Finished(640, 400));
  EXPECT_EQ(A::DrawStretchedAndStart, schedule.Paint(640, 400, 320, 200));
  EXPECT_TRUE(schedule.Finished(640, 400));
  // A finished job for the painted size is drawn resampled.
  EXPECT_EQ(A::DrawResampled, schedule.Paint(640, 400, 320, 200));
  // A new size makes the cached result worthless.
  EXPECT_EQ(A::DrawStretchedAndStart, schedule.Paint(600, 375, 320, 200));
}
