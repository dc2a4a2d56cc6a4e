/*
 * Computes the viewer window's decisions as plain values, without touching any control. These
 * values are the drop-down lists offered for an engine with their selections, the text lines above
 * the picture, the save-filter entry, the palette grid, the pixel bounds of every control and the
 * resampling schedule's state. Each choice builder returns a hidden, empty TQoChoiceList when
 * there is nothing to choose; otherwise it fills Items and Values in step, so Selected indexes
 * both. QoArrangeControls places controls top to bottom with a running y, after settling the
 * option panel's width. TQoResampleSchedule is driven by Invalidate on each change, Paint on each
 * paint and Finished when a started resize completes.
 */
#include "viewer/QoViewerLogic.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "color/QoAspect.h"
#include "color/QoPaletteTypes.h"
#include "decode/QoDecode.h"

namespace {

// Strips spaces, tabs, CR and LF from both ends; an empty or all-whitespace text returns an empty
// string before any substr is taken.
std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

TQoImageTypeHeader QoImageTypeHeader(const std::vector<const TQoSourceEngine*>& engines) {
  TQoImageTypeHeader header;
  // A single engine needs no list: its name becomes the centred label, and Box stays hidden with
  // Selected at -1.
  if (engines.size() == 1) {
    header.LabelText = engines[0]->GetDisplayName();
    header.Centred = true;
    return header;
  }
  header.LabelText = "Image type:";
  header.Box.Visible = true;
  for (std::size_t i = 0; i < engines.size(); ++i) {
    header.Box.Items.push_back(engines[i]->GetDisplayName());
    // Values are engine positions, so ChooseImageType receives an index into the candidates'
    // engines.
    header.Box.Values.push_back(static_cast<int>(i));
  }
  // With no engines the list is visible but empty and nothing is selected.
  header.Box.Selected = engines.empty() ? -1 : 0;
  return header;
}

TQoChoiceList QoAspectChoices(const TQoSourceEngine& engine, uint8_t aspectIndex) {
  TQoChoiceList list;
  const std::vector<int> offered = QoAspectEntriesOffered(engine);
  // An offer of 1:1 alone leaves nothing to choose, so the list stays hidden.
  if (offered == std::vector<int>{kQoAspect1to1Index}) return list;
  list.Visible = true;
  for (int index : offered) {
    // Selected takes the position the entry is about to occupy; if aspectIndex is not offered,
    // Selected stays -1.
    if (index == aspectIndex) list.Selected = static_cast<int>(list.Items.size());
    list.Items.push_back(QoAspectEntry(index).Label);
    list.Values.push_back(index);
  }
  return list;
}

TQoChoiceList QoPaletteTypeChoices(const TQoSourceEngine& engine) {
  TQoChoiceList list;
  if (engine.PaletteTypes.size() < 2) return list;
  list.Visible = true;
  for (uint8_t type : engine.PaletteTypes) {
    // Values hold the type codes themselves: types {3, 5} with PaletteType 5 give Selected 1 and
    // Values {3, 5}.
    if (type == engine.PaletteType) list.Selected = static_cast<int>(list.Items.size());
    list.Items.push_back(QoPaletteTypeLabel(type));
    list.Values.push_back(type);
  }
  return list;
}

TQoChoiceList QoVariantChoices(const TQoSourceEngine& engine) {
  TQoChoiceList list;
  if (engine.GetPaletteVariantCount() < 2) return list;
  list.Visible = true;
  list.Items = QoPaletteVariants(engine);
  // The current variant is found by name; when it is absent the first item is selected, and Values
  // are positions that ApplyChoice turns back into a variant.
  const auto selected = std::find(list.Items.begin(), list.Items.end(), engine.PaletteVariant);
  list.Selected =
      selected == list.Items.end() ? 0 : static_cast<int>(selected - list.Items.begin());
  for (int i = 0; i < static_cast<int>(list.Items.size()); ++i) list.Values.push_back(i);
  return list;
}

TQoChoiceList QoCalculationChoices(const TQoSourceEngine& engine) {
  TQoChoiceList list;
  // The list is offered only when CalcModes equals 3.
  if (engine.CalcModes != 3) return list;
  list.Visible = true;
  list.Items = {"Standard", "Linear"};
  list.Values = {0, 1};
  // Any CalcMode other than 1 selects "Standard".
  list.Selected = engine.CalcMode == 1 ? 1 : 0;
  return list;
}

std::array<TQoChoiceList, 3> QoDecodingChoices(const TQoSourceEngine& engine) {
  // The array order matches kPalette through kCalculation, which RefreshPicture relies on when it
  // indexes choices[k - kPalette].
  return {QoPaletteTypeChoices(engine), QoVariantChoices(engine), QoCalculationChoices(engine)};
}

std::string QoTitleLine(const std::string& infoName, const std::string& infoTitle) {
  const std::string name = Trim(infoName), title = Trim(infoTitle);
  // For example, " Name " with an all-blank title gives "Name", and both non-empty give "Name /
  // Title".
  if (!name.empty() && !title.empty()) return name + " / " + title;
  return name.empty() ? title : name;
}

std::string QoBreakInfoComment(const std::string& comment) {
  std::string out;
  int characters = 0;
  for (std::size_t i = 0; i < comment.size(); ++i) {
    const auto byte = static_cast<unsigned char>(comment[i]);
    // A character starts at every byte that is not a UTF-8 continuation byte.
    if ((byte & 0xC0) != 0x80) {
      // Breaks are inserted before the 17th, 33rd and later characters, so a multi-byte character
      // is never split and nothing trails the end: 20 ASCII characters give 16, CRLF, then 4.
      if (characters == 16) {
        out += "\r\n";
        characters = 0;
      }
      ++characters;
    }
    out += comment[i];
  }
  return out;
}

std::string QoCommentToCopy(const std::string& infoTitle, const std::string& infoComment) {
  // A non-empty title wins; with both empty the result is empty, which CommandEnabled turns into a
  // disabled item.
  return infoTitle.empty() ? infoComment : infoTitle;
}

TQoSaveFilter QoSaveFilter(const std::string& systemTypeName, const std::string& extension) {
  TQoSaveFilter filter;
  filter.Mask = "*" + extension;
  std::string typeName = systemTypeName;
  if (typeName.empty()) {
    // Skips one leading dot and upper-cases the rest, so ".png" with no system name gives "PNG
    // File (*.png)".
    for (std::size_t i = extension.empty() || extension[0] != '.' ? 0 : 1; i < extension.size();
         ++i) {
      typeName += static_cast<char>(std::toupper(static_cast<unsigned char>(extension[i])));
    }
    typeName += " File";
  }
  filter.Description = typeName + " (" + filter.Mask + ")";
  return filter;
}

TQoGrid QoPaletteGrid(int32_t colors, int32_t paletteColumns) {
  TQoGrid grid;
  // More than 16 colours or a non-default column count wraps into rows by ceiling division: 40
  // colours at 16 columns give 3 rows, while 8 colours at the default give one row of 8.
  if (colors > 16 || paletteColumns != 16) {
    // A column count below 1 is raised to 1 before it is used as a divisor.
    grid.Columns = paletteColumns < 1 ? 1 : paletteColumns;
    grid.Rows = (colors + grid.Columns - 1) / grid.Columns;
  } else {
    grid.Columns = colors;
    grid.Rows = 1;
  }
  // Zero colours at 16 columns set Columns to 0 in the single-row branch; these clamps still yield
  // a 1×1 grid.
  if (grid.Columns < 1) grid.Columns = 1;
  if (grid.Rows < 1) grid.Rows = 1;
  return grid;
}

TQoLayout QoArrangeControls(const TQoLayoutInput& in) {
  TQoLayout out;
  const int32_t W = in.ClientWidth, H = in.ClientHeight;
  const bool anyOption =
      in.OptionVisible[0] || in.OptionVisible[1] || in.OptionVisible[2] || in.OptionVisible[3];
  // 1. The option panel on the right and the image column.
  if (anyOption) {
    // The panel is 20 average characters wide, widened to the palette display when that is wider;
    // the image column gets the rest minus one margin.
    out.OptionPanelWidth = static_cast<int32_t>(std::lround(in.CharWidth * 20));
    if (in.PaletteHasColors && in.PaletteDisplay.W > out.OptionPanelWidth) {
      out.OptionPanelWidth = in.PaletteDisplay.W;
    }
    out.ImageColumnWidth = W - out.OptionPanelWidth - in.MarginX;
  } else if (!in.PaletteHasColors) {
    // With no options and no palette there is no panel, and the image column spans the whole
    // client width.
    out.ImageColumnWidth = W;
    out.OptionPanelWidth = 0;
  } else {
    // A palette without options still reserves a panel exactly as wide as the palette display.
    out.OptionPanelWidth = in.PaletteDisplay.W;
    out.ImageColumnWidth = W - out.OptionPanelWidth - in.MarginX;
  }

  // 2. The image-type line.
  int32_t y = in.MarginY;
  out.ImageTypeLabel = {in.MarginX, y, in.ImageTypeLabel.W, in.ImageTypeLabel.H};
  if (in.ImageTypeBoxVisible) {
    const int32_t left = out.ImageTypeLabel.Right() + in.GapX;
    out.ImageTypeBox = {left, y, W - in.MarginX - left, in.BoxHeight};
    // The label is centred on the box: a box 23 high and a label 15 high put the label 4 pixels
    // below y.
    out.ImageTypeLabel.Top = y + (in.BoxHeight - in.ImageTypeLabel.H) / 2;
    y += in.BoxHeight + in.SpacingY;
  } else {
    // Alone, the label spans between both margins, so a centred engine name can use the full
    // width.
    out.ImageTypeLabel.Width = W - in.MarginX - in.MarginX;
    y += in.ImageTypeLabel.H + in.SpacingY;
  }

  // 3. The title line.
  if (in.TitleVisible) {
    out.Title = {in.MarginX, y, W - 2 * in.MarginX, in.TitleHeight};
    y += in.TitleHeight + in.SpacingY;
  }

  // 4. The information text, beside the picture on a wide window, above it otherwise.
  int32_t imageLeft = in.MarginX, imageTop = y;
  if (in.InfoVisible) {
    // A landscape client area puts the info at the left beside the picture; otherwise the info is
    // centred and the picture starts below it.
    if (W > H) {
      out.Info = {in.MarginX, y, in.Info.W, in.Info.H};
      imageLeft = out.Info.Right() + in.SpacingX;
    } else {
      out.Info = {(W - in.Info.W) / 2, y, in.Info.W, in.Info.H};
      y += in.Info.H + in.SpacingY;
      imageTop = y;
    }
  }

  // 5. The option boxes down the right-hand panel, then the palette display.
  for (int k = 0; k < 4; ++k) {
    if (!in.OptionVisible[k]) continue;
    // Each shown option stacks a label and a box at the panel's x from the current y; hidden
    // options take no space.
    out.OptionLabel[k] = {out.ImageColumnWidth, y, out.OptionPanelWidth, in.OptionLabelHeight};
    out.OptionBox[k] = {out.ImageColumnWidth, y + in.OptionLabelHeight + in.GapY,
                        out.OptionPanelWidth, in.BoxHeight};
    y += in.OptionLabelHeight + in.GapY + in.BoxHeight + in.SpacingY;
  }
  // The palette display sits below the last shown option, centred in the panel by half the width
  // difference.
  out.PaletteDisplay = {out.ImageColumnWidth + (out.OptionPanelWidth - in.PaletteDisplay.W) / 2, y,
                        in.PaletteDisplay.W, in.PaletteDisplay.H};

  // 6. The check boxes at the bottom left.
  out.GrayBox = {in.MarginX, H - in.MarginY - in.GrayBox.H, in.GrayBox.W, in.GrayBox.H};
  // The flicker box shares the gray box's row, one spacing to its right.
  if (in.FlickerPresent) {
    out.FlickerBox = {out.GrayBox.Right() + in.SpacingX, out.GrayBox.Top, in.FlickerBox.W,
                      in.FlickerBox.H};
  }

  // 7. The picture fills what is left.
  out.Image = {imageLeft, imageTop, out.ImageColumnWidth - in.MarginX - imageLeft,
               out.GrayBox.Top - in.SpacingY - imageTop};
  // By here the picture spans from imageLeft to one margin before the image column's edge, and
  // from imageTop to one spacing above the check boxes.
  return out;
}

void QoSetDialogSpacing(TQoLayoutInput& in, double charWidth, double fontHeight) {
  // Units round to whole pixels: with charWidth 8 and fontHeight 16, 7 units give 14 both ways and
  // 3 units give 6.
  auto unitsX = [&](int n) { return static_cast<int32_t>(std::lround(n * charWidth / 4.0)); };
  auto unitsY = [&](int n) { return static_cast<int32_t>(std::lround(n * fontHeight / 8.0)); };
  in.CharWidth = charWidth;
  in.MarginX = in.SpacingX = unitsX(7);
  in.MarginY = in.SpacingY = unitsY(7);
  in.GapX = unitsX(3);
  in.GapY = unitsY(3);
}

void TQoResampleSchedule::Invalidate() {
  // The new generation makes a running resize's result stale for Finished, and the kept result is
  // dropped at once.
  ++generation_;
  hasResampled_ = false;
}

TQoResampleSchedule::TPaintAction TQoResampleSchedule::Paint(int32_t fitWidth, int32_t fitHeight,
                                                             int32_t renderedWidth,
                                                             int32_t renderedHeight) {
  // A kept result whose size differs from the fit rectangle, as after a window resize, is
  // discarded.
  if (hasResampled_ && (resampledWidth_ != fitWidth || resampledHeight_ != fitHeight)) {
    hasResampled_ = false;
  }
  if (hasResampled_) return TPaintAction::DrawResampled;
  // A rendering that already fits needs no resize, and a running resize blocks a second one; both
  // cases draw the rendered picture stretched.
  if ((renderedWidth == fitWidth && renderedHeight == fitHeight) || running_) {
    return TPaintAction::DrawStretched;
  }
  running_ = true;
  // Records the generation this resize serves, so Finished can tell whether the picture changed
  // meanwhile.
  startedFor_ = generation_;
  return TPaintAction::DrawStretchedAndStart;
}

bool TQoResampleSchedule::Finished(int32_t resultWidth, int32_t resultHeight) {
  running_ = false;
  // running_ is cleared even for a stale result, so the next Paint can start a fresh resize.
  if (startedFor_ != generation_) return false;
  hasResampled_ = true;
  resampledWidth_ = resultWidth;
  resampledHeight_ = resultHeight;
  return true;
}
