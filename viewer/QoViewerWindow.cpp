/*
 * Implements the part of the viewer window that no windowing system changes: loading candidates,
 * switching engines, re-decoding, routing control events and context-menu commands, and copying or
 * saving. Loading runs LoadSource, SelectEngine, RefreshPicture and Rearrange in turn. Each pushes
 * lists and texts to the derived class's Show hooks while updating_ is raised, so the change
 * events those fillings cause are ignored by ChooseImageType and ChooseOption. choices_ keeps each
 * list as shown, so an event's index maps back to its Value, and shown_ records visibility for the
 * layout. User events run inside Guard, which shows a std::exception instead of letting it escape.
 */
#include "viewer/QoViewerWindow.h"

#include <cctype>
#include <vector>

#include "base/QoErrors.h"
#include "decode/QoDecode.h"
#include "export/QoExport.h"

bool QoIsListerKey(int key, int escapeKey) {
  // Digits and letters compare as their upper-case ASCII codes, so 'N' matches the N key.
  return key == escapeKey || (key >= '0' && key <= '9') || key == 'N' || key == 'P';
}

char QoAccessKeyOf(const std::string& caption) {
  // The loop stops one short of the end because a trailing "&" marks nothing: "Save &&Load &As"
  // skips the pair and returns 'A'.
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    // "&&" stands for the character itself.
    if (caption[i + 1] != '&') {
      return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
    }
    ++i;
  }
  return 0;
}

TQoViewerWindow::~TQoViewerWindow() = default;

void TQoViewerWindow::LoadSource(TQoCandidates candidates) {
  // The view lets go of the old engine before the engines are freed, and the current
  // engine is forgotten: a new engine may well be built at the old one's address.
  ImageView().SetEngine(nullptr);
  engine_ = nullptr;
  candidates_ = std::move(candidates);

  std::vector<const TQoSourceEngine*> engines;
  if (candidates_.Engines) {
    for (const auto& engine : *candidates_.Engines) engines.push_back(engine.get());
  }
  // An empty or missing engine list raises after the candidates are already replaced and engine_
  // is null.
  if (engines.empty()) throw EQoError("Internal error");
  const TQoImageTypeHeader header = QoImageTypeHeader(engines);
  {
    const TQoUpdating updating(updating_);
    ShowImageTypes(header);
    shown_.ImageTypeBoxVisible = header.Box.Visible;
  }
  // Because engine_ was cleared, SelectEngine does not skip the first engine as already shown.
  SelectEngine(candidates_.Engines->GetEngine(0));
}

void TQoViewerWindow::SelectEngine(TQoSourceEngine* engine) {
  // Null or the engine already shown is ignored, so re-picking the same image type does not decode
  // again.
  if (!engine || engine == engine_) return;
  engine_ = engine;
  ImageView().SetEngine(nullptr);
  {
    const TQoUpdating updating(updating_);
    // The aspect index is reloaded from each newly selected engine, so an aspect picked for one
    // engine does not carry over.
    aspectIndex_ = engine->AspectIndex;
    ShowChoiceList(kAspect, QoAspectChoices(*engine, aspectIndex_));
    const std::string title = QoTitleLine(engine->InfoName, engine->InfoTitle);
    const std::string info = QoBreakInfoComment(engine->InfoComment);
    ShowTexts(title, info);
    shown_.TitleVisible = !title.empty();
    shown_.InfoVisible = !info.empty();
  }
  RefreshPicture();
}

void TQoViewerWindow::RefreshPicture() {
  ImageView().SetEngine(nullptr);
  if (!engine_) return;
  // Decoded once, here: a picture that cannot be decoded leaves the view empty.
  ImageView().SetSource(engine_, aspectIndex_, engine_->Decode());
  {
    const TQoUpdating updating(updating_);
    const std::array<TQoChoiceList, 3> choices = QoDecodingChoices(*engine_);
    for (int k = kPalette; k <= kCalculation; ++k) ShowChoiceList(k, choices[k - kPalette]);
  }
  // A missing palette counts as zero colours, which hides the palette in the layout and disables
  // "Save palette" through the display's count.
  const int colors = engine_->Palette ? engine_->Palette->GetCount() : 0;
  PaletteDisplay().ShowPalette(engine_->Palette.get(),
                               QoPaletteGrid(colors, engine_->PaletteColumns));
  shown_.PaletteHasColors = colors > 0;
  // The flicker box is offered only for pictures with more than one frame.
  ShowFlickerChoice(Picture() && Picture()->FrameCount() > 1);
  Rearrange();
}

void TQoViewerWindow::ShowChoiceList(int option, const TQoChoiceList& list) {
  // The list is stored before it is shown, so a later index from ChooseOption resolves against
  // exactly what the user sees.
  choices_[option] = list;
  shown_.OptionVisible[option] = list.Visible;
  ShowChoices(option, choices_[option]);
}

void TQoViewerWindow::ChooseImageType(int index) {
  if (updating_ > 0 || !candidates_.Engines) return;
  Guard([&] {
    if (index >= 0 && index < candidates_.Count()) {
      SelectEngine(candidates_.Engines->GetEngine(index));
    }
  });
}

void TQoViewerWindow::ChooseOption(int option, int index) {
  // Some windowing systems tell of the window's own fillings too: those are not the user's.
  if (updating_ > 0 || option < kAspect || option > kCalculation) return;
  Guard([&] {
    const std::vector<int>& values = choices_[option].Values;
    // An out-of-range index or a missing engine is ignored.
    if (index < 0 || index >= static_cast<int>(values.size()) || !engine_) return;
    const int value = values[static_cast<std::size_t>(index)];
    // Aspect only changes how the view draws the decoded picture, so it skips decoding; the other
    // options change the engine and trigger RefreshPicture.
    if (option == kAspect) {
      aspectIndex_ = static_cast<uint8_t>(value);
      ImageView().SetAspect(aspectIndex_);
      return;
    }
    ApplyChoice(option, value);
    RefreshPicture();
  });
}

void TQoViewerWindow::ChooseGray(bool on) {
  Guard([&] { ImageView().SetGray(on); });
}

void TQoViewerWindow::ChooseFlicker(bool on) {
  Guard([&] { ImageView().SetFlicker(on); });
}

void TQoViewerWindow::ApplyChoice(int option, int value) {
  if (option == kPalette) {
    // The palette type is applied through its label, the variant through its name looked up by
    // position, and the calculation by its value.
    QoSelectPaletteType(*engine_, QoPaletteTypeLabel(static_cast<uint8_t>(value)));
  } else if (option == kVariant) {
    QoSelectPaletteVariant(*engine_, engine_->GetPaletteVariant(value));
  } else {
    QoSelectCalcMode(*engine_, value, TQoCalcSpelling::Name);
  }
}

TQoPicture TQoViewerWindow::ExportedPicture() {
  // The export uses the window's aspect index, which ChooseOption may have changed, so copies and
  // saves match the shown aspect.
  return QoPictureOf(*engine_, aspectIndex_, -1, true);
}

void TQoViewerWindow::Rearrange() {
  // Starts from the visibility flags in shown_; MeasureControls adds sizes and metrics before the
  // layout is computed.
  TQoLayoutInput in = shown_;
  MeasureControls(in);
  PlaceControls(in, QoArrangeControls(in));
}

void TQoViewerWindow::Guard(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    // A failure in ShowException itself, or a non-std exception, is swallowed, so no exception
    // leaves an event handler.
    try {
      ShowException(e);
    } catch (...) {
    }
  } catch (...) {
  }
}

std::string TQoViewerWindow::SaveFolder() const {
  // Only a file-based source yields a folder; any other source proposes none.
  const auto* file = dynamic_cast<const TQoFileLoadSource*>(candidates_.Source.get());
  return file ? file->Folder() : std::string();
}

std::string TQoViewerWindow::ShownName() const {
  return candidates_.Source ? candidates_.Source->Name : std::string();
}

bool TQoViewerWindow::CommandEnabled(int command) const {
  if (command == kCmdCopyComment) {
    return engine_ && !QoCommentToCopy(engine_->InfoTitle, engine_->InfoComment).empty();
  }
  // Follows what the palette display holds rather than the engine.
  if (command == kCmdSavePalette) return PaletteDisplay().Palette().GetCount() > 0;
  return true;
}

bool TQoViewerWindow::RunCommand(int command) {
  bool done = false;
  // A thrown command leaves done false, so failures and unknown commands both answer false.
  Guard([&] { done = Execute(command); });
  return done;
}

bool TQoViewerWindow::Execute(int command) {
  switch (command) {
    case kCmdCopyImage:
      // Without an engine the copy commands do nothing but still count as handled.
      if (engine_) CopyPicture(*ExportedPicture().Bitmap);
      return true;
    case kCmdCopyComment:
      if (engine_) CopyText(QoCommentToCopy(engine_->InfoTitle, engine_->InfoComment));
      return true;
    case kCmdSaveBmp:
      SaveImage(".bmp");
      return true;
    case kCmdSavePng:
      SaveImage(".png");
      return true;
    case kCmdSaveGif:
      SaveImage(".gif");
      return true;
    case kCmdSavePalette:
      SavePalette();
      return true;
    default:
      return false;
  }
}

void TQoViewerWindow::SaveImage(const std::string& extension) {
  if (!engine_) return;
  TQoPicture picture;
  // A GIF holds at most 256 colours: say so before the user picks a name.
  if (extension == ".gif") {
    picture = ExportedPicture();
    if (picture.Bitmap->BitsPerPixel > 8) throw EQoWarning("Too many colors");
  }
  std::string path;
  // A cancelled dialog returns quietly, and RunCommand reports it as done.
  if (!ChooseSaveFile(extension, path)) return;
  // Formats other than GIF are exported only once a name is chosen, and the picture already
  // exported for a GIF is reused.
  if (!picture.Bitmap) picture = ExportedPicture();
  TQoPngOptions png;
  png.PixelAspect = picture.Repeat.PixelAspect;  // the shape left after the enlargement made
  QoWriteFile(path, QoEncodeForExtension(*picture.Bitmap, extension, png));
}

void TQoViewerWindow::SavePalette() {
  const TQoPalette256& palette = PaletteDisplay().Palette();
  // An empty palette returns before any file dialog opens.
  if (palette.GetCount() == 0) return;
  std::string path;
  if (!ChooseSaveFile(".pal", path)) return;
  const std::string text = QoPaletteToText(palette);
  QoWriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}
