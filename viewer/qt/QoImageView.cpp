#include "viewer/qt/QoImageView.h"

#include <QEvent>
#include <QPainter>

#include "viewer/QoViewPaint.h"

TQoImage::TQoImage(QWidget* parent) {
  setParent(parent);
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  setLineWidth(1);
  // The back buffer covers the whole content area: nothing to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  pollTimer_.setInterval(100);
  QObject::connect(&pollTimer_, &QTimer::timeout, this, [this] {
    QoGuard(nullptr, [&] {
      if (!Poll()) pollTimer_.stop();
    });
  });
}

TQoImage::~TQoImage() {
  pollTimer_.stop();
  FreeLists();
  flickBox_.reset();
  cycleBox_.reset();
  StopResize();
  backBuffer_.reset();
}

TQoSize TQoImage::ContentSize() const {
  const QRect area = contentsRect();
  return TQoSize{area.width(), area.height()};
}

void TQoImage::Repaint() {
  update();
}

void TQoImage::DropOverlays() {
  flickBox_.reset();
  cycleBox_.reset();
}

void TQoImage::DropCycleOverlay() {
  cycleBox_.reset();
}

void TQoImage::PictureDecoded() {
  const TQoBitmapList* decoded = Decoded();
  if (Engine()->HasColorCycling && decoded->Count() > 0) {
    cycleBox_ =
        std::make_unique<TQoPaletteCycleBox>(this, *decoded->GetBitmap(0), Engine()->CycleRanges);
    ArrangeOverlays();
    cycleBox_->show();
  }
}

void TQoImage::ArrangeOverlays() {
  const TQoRect r = FitRect();
  const QPoint origin = contentsRect().topLeft();
  flickBox_.reset();
  const TQoBitmapList* decoded = Decoded();
  if (Flicker() && !r.Empty() && decoded && decoded->Count() > 0) {
    std::unique_ptr<TQoBitmap32> first, second;
    if (QoFlickerScreens(*decoded->GetBitmap(0), Gray(), r.Width(), r.Height(), first, second)) {
      flickBox_ = std::make_unique<TQoFlickBox>(this, std::move(first), std::move(second));
      flickBox_->setGeometry(origin.x() + r.Left, origin.y() + r.Top, r.Width(), r.Height());
      flickBox_->show();
    }
  }
  if (cycleBox_) {
    cycleBox_->setGeometry(origin.x() + r.Left, origin.y() + r.Top, r.Width(), r.Height());
  }
}

bool TQoImage::Dark() const {
  return palette().color(QPalette::Window).lightness() < 128;
}

void TQoImage::ResizeStarted() {
  pollTimer_.start();
}

void TQoImage::paintEvent(QPaintEvent* e) {
  const QRect area = contentsRect();
  if (area.width() > 0 && area.height() > 0) {
    if (!backBuffer_ || backBuffer_->Width != area.width() ||
        backBuffer_->Height != area.height()) {
      backBuffer_.reset();
      backBuffer_ = std::make_unique<TQoBitmap32>(area.width(), area.height());
    }
    PaintPicture(*backBuffer_, Dark());
    QPainter painter(this);
    painter.drawImage(area.topLeft(), QoImageOf(*backBuffer_));
  }
  QFrame::paintEvent(e);
}

void TQoImage::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  update();
  ArrangeOverlays();
}

void TQoImage::changeEvent(QEvent* e) {
  if (e->type() == QEvent::PaletteChange) update();
  QFrame::changeEvent(e);
}
