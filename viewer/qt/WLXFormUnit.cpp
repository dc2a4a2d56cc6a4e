#include "viewer/qt/WLXFormUnit.h"

#include <QtTest/qtestspontaneevent.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

#include "base/QoErrors.h"
#include "export/QoExport.h"
#include "viewer/QoViewPaint.h"
#include "viewer/QoViewerLogic.h"
#include "viewer/qt/QoExportCommands.h"

namespace {

// Every live window by its address: the host hands back what it was given, and only
// what this module made and has not freed is a window.
std::mutex formsLock;
std::set<const void*>& Forms() {
  static std::set<const void*> forms;
  return forms;
}

QString Text(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

void Place(QWidget* widget, const TQoBounds& b) {
  widget->setGeometry(b.Left, b.Top, std::max(b.Width, 0), std::max(b.Height, 0));
}

QPalette DarkPalette() {
  const TQoViewerColors& c = QoDarkViewerColors();
  auto rgb = [](uint32_t v) { return QColor::fromRgb(static_cast<QRgb>(v)); };
  QPalette p;
  p.setColor(QPalette::Window, rgb(c.Window));
  p.setColor(QPalette::WindowText, rgb(c.Text));
  p.setColor(QPalette::Base, rgb(c.Field));
  p.setColor(QPalette::AlternateBase, rgb(c.Window));
  p.setColor(QPalette::Text, rgb(c.FieldText));
  p.setColor(QPalette::Button, rgb(c.Field));
  p.setColor(QPalette::ButtonText, rgb(c.FieldText));
  p.setColor(QPalette::ToolTipBase, rgb(c.Field));
  p.setColor(QPalette::ToolTipText, rgb(c.FieldText));
  p.setColor(QPalette::Highlight, QColor(0x2F, 0x65, 0xCA));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Light, rgb(c.GrayText));
  p.setColor(QPalette::Midlight, rgb(c.Field));
  p.setColor(QPalette::Mid, rgb(c.Window));
  p.setColor(QPalette::Dark, QColor(0x10, 0x10, 0x10));
  p.setColor(QPalette::Shadow, Qt::black);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, rgb(c.GrayText));
  }
  return p;
}

}  // namespace

bool QoIsListerKey(int key) {
  return key == Qt::Key_Escape || (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_N ||
         key == Qt::Key_P;
}

TprWLXForm::TprWLXForm(QWidget* parent) {
  setParent(parent);
  {
    std::lock_guard<std::mutex> guard(formsLock);
    Forms().insert(this);
  }
  // The host sizes the window itself: no layout, the controls are placed by hand. The
  // window can hold the focus itself when it shows no list.
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  if (parent) setGeometry(parent->rect());
  CreateControls();
}

TprWLXForm::~TprWLXForm() {
  {
    std::lock_guard<std::mutex> guard(formsLock);
    Forms().erase(this);
  }
  // The view's threads stop before anything they might still look at goes.
  delete image_;
  image_ = nullptr;
  picture_.reset();
  engine_ = nullptr;
  source_.reset();
}

TprWLXForm* TprWLXForm::FindForm(const void* handle) {
  if (!handle) return nullptr;
  std::lock_guard<std::mutex> guard(formsLock);
  if (!Forms().count(handle)) return nullptr;
  return static_cast<TprWLXForm*>(const_cast<void*>(handle));
}

TprWLXForm* TprWLXForm::Open(QWidget* parent, std::unique_ptr<TQoLoadSourceEx> source) {
  auto form = std::make_unique<TprWLXForm>(parent);
  form->LoadSource(std::move(source));
  form->show();
  if (!form->imageTypeBox_->isHidden()) form->imageTypeBox_->setFocus();
  return form.release();
}

void TprWLXForm::Close() {
  {
    std::lock_guard<std::mutex> guard(formsLock);
    Forms().erase(this);
  }
  // The host may be inside an event of one of the window's controls: the window goes
  // when that is done, its animations stop now.
  hide();
  image_->SetEngine(nullptr);
  deleteLater();
}

void TprWLXForm::CreateControls() {
  image_ = new TQoImage(this);
  imageTypeLabel_ = new QLabel(QStringLiteral("Image type:"), this);
  imageTypeLabel_->setTextFormat(Qt::PlainText);
  imageTypeBox_ = new QComboBox(this);
  imageTypeBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  title_ = new QLabel(this);
  title_->setTextFormat(Qt::PlainText);
  title_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  info_ = new QLabel(this);
  info_->setTextFormat(Qt::PlainText);
  info_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  static const char* const kCaptions[4] = {
      "Pixel &aspect ratio:", "&Palette:", "&Variant:", "&Calculation:"};
  for (int k = 0; k < 4; ++k) {
    options_[k].Label = new QLabel(QString::fromUtf8(kCaptions[k]), this);
    options_[k].Box = new QComboBox(this);
    options_[k].Box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    options_[k].Label->setBuddy(options_[k].Box);
    options_[k].Label->hide();
    options_[k].Box->hide();
    QObject::connect(options_[k].Box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                     [this, k](int index) { OnOption(k, index); });
  }
  QObject::connect(imageTypeBox_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                   [this](int index) { OnImageType(index); });
  palette_ = new TQoDestPalette(this);
  palette_->hide();
  grayBox_ = new QCheckBox(QStringLiteral("&Gray"), this);
  flickBox_ = new QCheckBox(QStringLiteral("&Flick"), this);
  flickBox_->hide();
  QObject::connect(grayBox_, &QCheckBox::toggled, this,
                   [this](bool on) { Handle([&] { image_->SetGray(on); }); });
  QObject::connect(flickBox_, &QCheckBox::toggled, this,
                   [this](bool on) { Handle([&] { image_->SetFlicker(on); }); });
  title_->hide();
  info_->hide();
  imageTypeBox_->hide();

  menu_ = new QMenu(this);
  const std::pair<int, const char*> items[] = {
      {kCmdCopyImage, "Copy image"},         {kCmdCopyComment, "Copy comment"},
      {kCmdSaveBmp, "Save image as BMP..."}, {kCmdSavePng, "Save image as PNG..."},
      {kCmdSaveGif, "Save image as GIF..."}, {kCmdSavePalette, "Save palette as PAL..."}};
  for (const auto& [command, caption] : items) {
    QAction* action = menu_->addAction(QString::fromUtf8(caption));
    action->setData(command);
    const int id = command;
    QObject::connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
  }
  QObject::connect(menu_, &QMenu::aboutToShow, this,
                   [this] { Handle([&] { UpdateMenuStates(); }); });

  // The Lister's own keys pass the controls by, on to the window and its host.
  for (QWidget* control :
       std::initializer_list<QWidget*>{imageTypeBox_, options_[0].Box, options_[1].Box,
                                       options_[2].Box, options_[3].Box, grayBox_, flickBox_}) {
    control->installEventFilter(this);
  }
  ApplyMetrics();
  ArrangeControls();
}

void TprWLXForm::Handle(const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& e) {
    try {
      ShowException(e);
    } catch (...) {
    }
  } catch (...) {
  }
}

void TprWLXForm::ShowException(const std::exception& e) {
  QoShowException(this, e);
}

void TprWLXForm::LoadSource(std::unique_ptr<TQoLoadSourceEx> source) {
  if (!source || source.get() == source_.get()) return;
  // The view lets go of the old engine before the engines are freed, and the current
  // engine is forgotten: a new engine may well be built at the old one's address.
  image_->SetEngine(nullptr);
  engine_ = nullptr;
  picture_.reset();
  source_ = std::move(source);

  std::vector<const TQoSourceEngine*> engines;
  if (source_->Engines) {
    for (const auto& engine : *source_->Engines) engines.push_back(engine.get());
  }
  if (engines.empty()) throw EQoError("Internal error");
  const TQoImageTypeHeader header = QoImageTypeHeader(engines);
  {
    const TQoUpdating updating(updating_);
    imageTypeLabel_->setText(Text(header.LabelText));
    imageTypeLabel_->setAlignment((header.Centred ? Qt::AlignHCenter : Qt::AlignLeft) |
                                  Qt::AlignVCenter);
    imageTypeLabel_->show();
    imageTypeBox_->clear();
    if (header.Box.Visible) {
      for (const std::string& item : header.Box.Items) imageTypeBox_->addItem(Text(item));
      imageTypeBox_->setMaxVisibleItems(static_cast<int>(header.Box.Items.size()));
      imageTypeBox_->setCurrentIndex(header.Box.Selected);
    }
    imageTypeBox_->setVisible(header.Box.Visible);
    setFocusProxy(header.Box.Visible ? imageTypeBox_ : nullptr);
  }
  SelectEngine(source_->Engines->GetEngine(0));
}

void TprWLXForm::SelectEngine(TQoSourceEngine* engine) {
  if (!engine || engine == engine_) return;
  engine_ = engine;
  image_->SetEngine(nullptr);
  picture_.reset();
  {
    const TQoUpdating updating(updating_);
    aspectIndex_ = engine->AspectIndex;
    ShowOption(options_[kAspect], QoAspectChoices(*engine, aspectIndex_));
    const std::string title = QoTitleLine(engine->InfoName, engine->InfoTitle);
    title_->setText(Text(title));
    title_->setVisible(!title.empty());
    // Qt breaks lines at "\n" alone.
    QString comment = Text(QoBreakInfoComment(engine->InfoComment));
    comment.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    info_->setText(comment);
    info_->setVisible(!comment.isEmpty());
  }
  RefreshPicture();
  ApplyMetrics();
  ArrangeControls();
}

void TprWLXForm::RefreshPicture() {
  image_->SetEngine(nullptr);
  picture_.reset();
  if (!engine_) return;
  picture_ = engine_->Decode();
  image_->SetSource(engine_, aspectIndex_);

  {
    const TQoUpdating updating(updating_);
    const std::array<TQoChoiceList, 3> choices = QoDecodingChoices(*engine_);
    for (int k = kPalette; k <= kCalculation; ++k) ShowOption(options_[k], choices[k - kPalette]);
  }

  const int colours = engine_->Palette ? engine_->Palette->GetCount() : 0;
  const TQoGrid grid = QoPaletteGrid(colours, engine_->PaletteColumns);
  palette_->SetGrid(grid.Columns, grid.Rows);
  palette_->SetPalette(engine_->Palette.get());
  palette_->setVisible(colours > 0);
  flickBox_->setVisible(picture_ && picture_->FrameCount() > 1);
  ArrangeControls();
}

void TprWLXForm::ShowOption(TOption& option, const TQoChoiceList& list) {
  if (!list.Visible) {
    HideOption(option);
    return;
  }
  option.Box->clear();
  for (const std::string& item : list.Items) option.Box->addItem(Text(item));
  option.Values = list.Values;
  option.Box->setMaxVisibleItems(std::max(static_cast<int>(list.Items.size()), 1));
  option.Box->setCurrentIndex(list.Selected);
  option.Label->show();
  option.Box->show();
}

void TprWLXForm::HideOption(TOption& option) {
  option.Label->hide();
  option.Box->hide();
  option.Box->clear();
  option.Values.clear();
}

void TprWLXForm::OnImageType(int index) {
  if (updating_ > 0 || !source_ || !source_->Engines) return;
  Handle([&] {
    if (index >= 0 && index < source_->Engines->Count()) {
      SelectEngine(source_->Engines->GetEngine(index));
    }
  });
}

void TprWLXForm::OnOption(int k, int index) {
  // Qt tells of every change, the window's own fillings too: those are not the user's.
  if (updating_ > 0) return;
  Handle([&] {
    TOption& option = options_[k];
    if (index < 0 || index >= static_cast<int>(option.Values.size()) || !engine_) return;
    const int value = option.Values[static_cast<std::size_t>(index)];
    if (k == kAspect) {
      aspectIndex_ = static_cast<uint8_t>(value);
      image_->SetAspect(aspectIndex_);
      return;
    }
    if (k == kPalette) {
      engine_->PaletteType = static_cast<uint8_t>(value);
    } else if (k == kVariant) {
      engine_->PaletteVariant = engine_->GetPaletteVariant(value);
    } else {
      engine_->CalcMode = static_cast<uint8_t>(value);
    }
    RefreshPicture();
  });
}

void TprWLXForm::ApplyMetrics() {
  const QFontMetricsF metrics(font());
  static const QString kLetters =
      QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
  charWidth_ = metrics.horizontalAdvance(kLetters) / 52.0;
  const double fontHeight = metrics.height();
  // Dialog units: a quarter of the average character width, an eighth of the font height.
  auto unitsX = [&](int n) { return static_cast<int>(std::lround(n * charWidth_ / 4.0)); };
  auto unitsY = [&](int n) { return static_cast<int>(std::lround(n * fontHeight / 8.0)); };
  marginX_ = unitsX(7);
  marginY_ = unitsY(7);
  gapX_ = unitsX(3);
  gapY_ = unitsY(3);
  spacingX_ = unitsX(7);
  spacingY_ = unitsY(7);
  palette_->SetCellSize(static_cast<int32_t>(std::lround(charWidth_)) + 2);
  grayBox_->resize(grayBox_->sizeHint());
  flickBox_->resize(flickBox_->sizeHint());
  info_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void TprWLXForm::ArrangeControls() {
  TQoLayoutInput in;
  in.ClientWidth = width();
  in.ClientHeight = height();
  in.MarginX = marginX_;
  in.MarginY = marginY_;
  in.GapX = gapX_;
  in.GapY = gapY_;
  in.SpacingX = spacingX_;
  in.SpacingY = spacingY_;
  in.CharWidth = charWidth_;
  const QSize label = imageTypeLabel_->sizeHint();
  in.ImageTypeLabel = {label.width(), label.height()};
  in.ImageTypeBoxVisible = !imageTypeBox_->isHidden();
  in.BoxHeight = imageTypeBox_->sizeHint().height();
  in.TitleVisible = !title_->isHidden();
  in.TitleHeight = title_->sizeHint().height();
  in.InfoVisible = !info_->isHidden();
  const QSize info = info_->sizeHint();
  in.Info = {info.width(), info.height()};
  for (int k = 0; k < 4; ++k) in.OptionVisible[k] = !options_[k].Box->isHidden();
  in.OptionLabelHeight = options_[0].Label->sizeHint().height();
  in.PaletteHasColors = palette_->Palette().GetCount() > 0;
  const QSize paletteSize = palette_->AutoSize();
  in.PaletteDisplay = {paletteSize.width(), paletteSize.height()};
  const QSize gray = grayBox_->sizeHint();
  in.GrayBox = {gray.width(), gray.height()};
  in.FlickerPresent = true;
  const QSize flick = flickBox_->sizeHint();
  in.FlickerBox = {flick.width(), flick.height()};

  const TQoLayout out = QoArrangeControls(in);
  optionPanelWidth_ = out.OptionPanelWidth;
  imageColumnWidth_ = out.ImageColumnWidth;
  Place(imageTypeLabel_, out.ImageTypeLabel);
  if (in.ImageTypeBoxVisible) Place(imageTypeBox_, out.ImageTypeBox);
  if (in.TitleVisible) Place(title_, out.Title);
  if (in.InfoVisible) Place(info_, out.Info);
  for (int k = 0; k < 4; ++k) {
    if (!in.OptionVisible[k]) continue;
    Place(options_[k].Label, out.OptionLabel[k]);
    Place(options_[k].Box, out.OptionBox[k]);
  }
  Place(palette_, out.PaletteDisplay);
  Place(grayBox_, out.GrayBox);
  Place(flickBox_, out.FlickerBox);
  Place(image_, out.Image);
}

void TprWLXForm::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (palette_) ArrangeControls();
}

void TprWLXForm::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // A new font or style of the host: measures and places again (once the controls exist:
  // taking its parent already tells the window of a font).
  if (palette_ && (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)) {
    ApplyMetrics();
    ArrangeControls();
  }
}

void TprWLXForm::SetDarkMode(bool dark, bool) {
  if (dark == darkMode_) return;
  darkMode_ = dark;
  // An empty palette resolves nothing of its own: the window inherits the host's again.
  setPalette(dark ? DarkPalette() : QPalette());
}

bool TprWLXForm::ListKeyOpen() const {
  // An open list or menu keeps its keys.
  if (QApplication::activePopupWidget()) return true;
  for (const TOption& option : options_) {
    if (option.Box->view()->isVisible()) return true;
  }
  return imageTypeBox_->view()->isVisible();
}

bool TprWLXForm::ForwardListerKey(QKeyEvent* key) {
  if (!QoIsListerKey(key->key()) || ListKeyOpen()) return false;
  // The host's own control around the window: the first ancestor that takes the focus.
  QWidget* host = parentWidget();
  while (host && host->focusPolicy() == Qt::NoFocus && host->parentWidget()) {
    host = host->parentWidget();
  }
  if (!host) return false;
  // Double Commander takes N, P and the digits before the window sees them, but acts on
  // Escape only as a key the window system delivered to its own control while that has
  // the focus. So the key goes there as such, and for Escape with the focus: the viewer
  // closes anyway.
  if (key->key() == Qt::Key_Escape && key->type() == QEvent::KeyPress) host->setFocus();
  QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                 static_cast<ushort>(key->count()));
  QSpontaneKeyEvent::setSpontaneous(&copy);
  QCoreApplication::instance()->notify(host, &copy);
  key->accept();
  return true;
}

bool TprWLXForm::eventFilter(QObject*, QEvent* e) {
  if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
  return ForwardListerKey(static_cast<QKeyEvent*>(e));
}

void TprWLXForm::keyPressEvent(QKeyEvent* e) {
  if (e->matches(QKeySequence::Copy)) {
    RunCommand(kCmdCopyImage);
    e->accept();
    return;
  }
  if (!ForwardListerKey(e)) e->ignore();
}

void TprWLXForm::keyReleaseEvent(QKeyEvent* e) {
  if (!ForwardListerKey(e)) e->ignore();
}

void TprWLXForm::contextMenuEvent(QContextMenuEvent* e) {
  UpdateMenuStates();
  menu_->popup(e->globalPos());
  e->accept();
}

void TprWLXForm::UpdateMenuStates() {
  const QList<QAction*> actions = menu_->actions();
  const bool hasComment =
      engine_ && !QoCommentToCopy(engine_->InfoTitle, engine_->InfoComment).empty();
  const bool hasPalette = !palette_->isHidden() && palette_->Palette().GetCount() > 0;
  for (QAction* action : actions) {
    const int command = action->data().toInt();
    if (command == kCmdCopyComment) action->setEnabled(hasComment);
    if (command == kCmdSavePalette) action->setEnabled(hasPalette);
  }
}

bool TprWLXForm::RunCommand(int command) {
  try {
    switch (command) {
      case kCmdCopyImage:
        CopyImage();
        break;
      case kCmdCopyComment:
        CopyComment();
        break;
      case kCmdSaveBmp:
        SaveImage(".bmp");
        break;
      case kCmdSavePng:
        SaveImage(".png");
        break;
      case kCmdSaveGif:
        SaveImage(".gif");
        break;
      case kCmdSavePalette:
        SavePalette();
        break;
      default:
        return false;
    }
    return true;
  } catch (const std::exception& e) {
    try {
      ShowException(e);
    } catch (...) {
    }
    return false;
  } catch (...) {
    return false;
  }
}

void TprWLXForm::CopyImage() {
  if (!engine_) return;
  const std::unique_ptr<TQoBitmap> picture = ExportPicture(*engine_, aspectIndex_);
  QoCopyPictureToClipboard(*picture);
}

void TprWLXForm::CopyComment() {
  if (!engine_) return;
  QoCopyTextToClipboard(QoCommentToCopy(engine_->InfoTitle, engine_->InfoComment));
}

bool TprWLXForm::ChooseSaveFile(const std::string& extension, std::string& path) {
  return CreateSaveDialog(this, source_ ? source_->Folder() : std::string(),
                          source_ ? source_->Name : std::string(), extension, path);
}

void TprWLXForm::SaveImage(const std::string& extension) {
  if (!engine_) return;
  std::unique_ptr<TQoBitmap> picture;
  // A GIF holds at most 256 colours: say so before the user picks a name.
  if (extension == ".gif") {
    picture = ExportPicture(*engine_, aspectIndex_);
    if (picture->BitsPerPixel > 8) throw EQoWarning("Too many colors");
  }
  std::string path;
  if (!ChooseSaveFile(extension, path)) return;
  if (!picture) picture = ExportPicture(*engine_, aspectIndex_);
  TQoPngOptions png;
  png.PixelAspect = QoExportRepeat(aspectIndex_).PixelAspect;
  QoWriteFile(path, QoEncodeForExtension(*picture, extension, png));
}

void TprWLXForm::SavePalette() {
  const TQoPalette256& palette = palette_->Palette();
  if (palette.GetCount() == 0) return;
  std::string path;
  if (!ChooseSaveFile(".pal", path)) return;
  const std::string text = QoPaletteToText(palette);
  QoWriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}
