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

#include "viewer/QoViewPaint.h"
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

TQoSize SizeOf(const QSize& size) {
  return TQoSize{size.width(), size.height()};
}

// Fills a list and selects its item, or hides and empties it when the list is hidden.
void Fill(QComboBox* box, const TQoChoiceList& list) {
  box->clear();
  for (const std::string& item : list.Items) box->addItem(Text(item));
  box->setMaxVisibleItems(std::max(static_cast<int>(list.Items.size()), 1));
  box->setCurrentIndex(list.Selected);
  box->setVisible(list.Visible);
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
}

TprWLXForm* TprWLXForm::FindForm(const void* handle) {
  if (!handle) return nullptr;
  std::lock_guard<std::mutex> guard(formsLock);
  if (!Forms().count(handle)) return nullptr;
  return static_cast<TprWLXForm*>(const_cast<void*>(handle));
}

TprWLXForm* TprWLXForm::Open(QWidget* parent, TQoCandidates candidates) {
  auto form = std::make_unique<TprWLXForm>(parent);
  form->LoadSource(std::move(candidates));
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
  imageTypeLabel_ = new QLabel(Text(kQoImageTypeCaption), this);
  imageTypeLabel_->setTextFormat(Qt::PlainText);
  imageTypeBox_ = new QComboBox(this);
  imageTypeBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  title_ = new QLabel(this);
  title_->setTextFormat(Qt::PlainText);
  title_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  info_ = new QLabel(this);
  info_->setTextFormat(Qt::PlainText);
  info_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  for (int k = 0; k < 4; ++k) {
    optionLabels_[k] = new QLabel(Text(kQoOptionCaptions[k]), this);
    optionBoxes_[k] = new QComboBox(this);
    optionBoxes_[k]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    optionLabels_[k]->setBuddy(optionBoxes_[k]);
    optionLabels_[k]->hide();
    optionBoxes_[k]->hide();
    QObject::connect(optionBoxes_[k], QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                     [this, k](int index) { ChooseOption(k, index); });
  }
  QObject::connect(imageTypeBox_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                   [this](int index) { ChooseImageType(index); });
  palette_ = new TQoDestPalette(this);
  palette_->hide();
  grayBox_ = new QCheckBox(Text(kQoGrayCaption), this);
  flickBox_ = new QCheckBox(Text(kQoFlickerCaption), this);
  flickBox_->hide();
  QObject::connect(grayBox_, &QCheckBox::toggled, this, [this](bool on) { ChooseGray(on); });
  QObject::connect(flickBox_, &QCheckBox::toggled, this, [this](bool on) { ChooseFlicker(on); });
  title_->hide();
  info_->hide();
  imageTypeBox_->hide();

  menu_ = new QMenu(this);
  for (const TQoMenuItem& item : kQoViewerMenu) {
    QAction* action = menu_->addAction(Text(item.Caption));
    action->setData(static_cast<int>(item.Command));
    const int command = item.Command;
    QObject::connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
  }
  QObject::connect(menu_, &QMenu::aboutToShow, this,
                   [this] { Guard([&] { UpdateMenuStates(); }); });

  // The Lister's own keys pass the controls by, on to the window and its host.
  for (QWidget* control :
       std::initializer_list<QWidget*>{imageTypeBox_, optionBoxes_[0], optionBoxes_[1],
                                       optionBoxes_[2], optionBoxes_[3], grayBox_, flickBox_}) {
    control->installEventFilter(this);
  }
  ApplyMetrics();
  Rearrange();
}

void TprWLXForm::ShowException(const std::exception& e) {
  QoShowException(this, e);
}

void TprWLXForm::ShowImageTypes(const TQoImageTypeHeader& header) {
  imageTypeLabel_->setText(Text(header.LabelText));
  imageTypeLabel_->setAlignment((header.Centred ? Qt::AlignHCenter : Qt::AlignLeft) |
                                Qt::AlignVCenter);
  imageTypeLabel_->show();
  Fill(imageTypeBox_, header.Box);
  setFocusProxy(header.Box.Visible ? imageTypeBox_ : nullptr);
}

void TprWLXForm::ShowTexts(const std::string& title, const std::string& info) {
  title_->setText(Text(title));
  title_->setVisible(!title.empty());
  // Qt breaks lines at "\n" alone.
  QString lines = Text(info);
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  info_->setText(lines);
  info_->setVisible(!lines.isEmpty());
}

void TprWLXForm::ShowChoices(int option, const TQoChoiceList& list) {
  Fill(optionBoxes_[option], list);
  optionLabels_[option]->setVisible(list.Visible);
}

void TprWLXForm::ShowFlickerChoice(bool offered) {
  flickBox_->setVisible(offered);
}

void TprWLXForm::ApplyMetrics() {
  const QFontMetricsF metrics(font());
  static const QString kLetters =
      QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
  charWidth_ = metrics.horizontalAdvance(kLetters) / 52.0;
  fontHeight_ = metrics.height();
  palette_->SetCellSize(static_cast<int32_t>(std::lround(charWidth_)) + 2);
  grayBox_->resize(grayBox_->sizeHint());
  flickBox_->resize(flickBox_->sizeHint());
  info_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void TprWLXForm::MeasureControls(TQoLayoutInput& in) {
  in.ClientWidth = width();
  in.ClientHeight = height();
  QoSetDialogSpacing(in, charWidth_, fontHeight_);
  in.ImageTypeLabel = SizeOf(imageTypeLabel_->sizeHint());
  in.BoxHeight = imageTypeBox_->sizeHint().height();
  in.TitleHeight = title_->sizeHint().height();
  in.Info = SizeOf(info_->sizeHint());
  in.OptionLabelHeight = optionLabels_[0]->sizeHint().height();
  in.PaletteDisplay = SizeOf(palette_->AutoSize());
  in.GrayBox = SizeOf(grayBox_->sizeHint());
  in.FlickerPresent = true;
  in.FlickerBox = SizeOf(flickBox_->sizeHint());
}

void TprWLXForm::PlaceControls(const TQoLayoutInput& in, const TQoLayout& layout) {
  Place(imageTypeLabel_, layout.ImageTypeLabel);
  if (in.ImageTypeBoxVisible) Place(imageTypeBox_, layout.ImageTypeBox);
  if (in.TitleVisible) Place(title_, layout.Title);
  if (in.InfoVisible) Place(info_, layout.Info);
  for (int k = 0; k < 4; ++k) {
    if (!in.OptionVisible[k]) continue;
    Place(optionLabels_[k], layout.OptionLabel[k]);
    Place(optionBoxes_[k], layout.OptionBox[k]);
  }
  Place(palette_, layout.PaletteDisplay);
  Place(grayBox_, layout.GrayBox);
  Place(flickBox_, layout.FlickerBox);
  Place(image_, layout.Image);
}

void TprWLXForm::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (palette_) Rearrange();
}

void TprWLXForm::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // A new font or style of the host: measures and places again (once the controls exist:
  // taking its parent already tells the window of a font).
  if (palette_ && (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)) {
    ApplyMetrics();
    Rearrange();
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
  for (const QComboBox* box : optionBoxes_) {
    if (box->view()->isVisible()) return true;
  }
  return imageTypeBox_->view()->isVisible();
}

bool TprWLXForm::ForwardListerKey(QKeyEvent* key) {
  if (!QoIsListerKey(key->key(), Qt::Key_Escape) || ListKeyOpen()) return false;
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
  for (QAction* action : menu_->actions())
    action->setEnabled(CommandEnabled(action->data().toInt()));
}

void TprWLXForm::CopyPicture(const TQoBitmap& picture) {
  QoCopyPictureToClipboard(picture);
}

void TprWLXForm::CopyText(const std::string& text) {
  QoCopyTextToClipboard(text);
}

bool TprWLXForm::ChooseSaveFile(const std::string& extension, std::string& path) {
  return CreateSaveDialog(this, SaveFolder(), ShownName(), extension, path);
}
