/*
 * Implements the Qt widget for the picture area: a framed panel that paints through a back buffer
 * the size of its content area and hosts the overlays. Each paint has PaintPicture fill the buffer
 * and then copies it onto the widget. A 100 ms timer polls while a resize job runs and stops once
 * Poll returns false. Overlays are placed before they are shown, so their animation starts at the
 * final size.
 */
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
  // Started by ResizeStarted; Poll runs every 100 ms until it returns false.
  pollTimer_.setInterval(100);
  QObject::connect(&pollTimer_, &QTimer::timeout, this, [this] {
    QoGuard(nullptr, [&] {
      if (!Poll()) pollTimer_.stop();
    });
  });
}

TQoImage::~TQoImage() {
  // The timer stops first, so no Poll runs during teardown.
  pollTimer_.stop();
  FreeLists();
  DropOverlays();
  StopResize();
  backBuffer_.reset();
}

TQoSize TQoImage::ContentSize() const {
  const QRect area = contentsRect();
  return TQoSize{area.width(), area.height()};
}

namespace {

// Placed before it shows: an overlay starts its animation at the size it is shown at.
template <class TBox>
std::unique_ptr<TQoOverlay> ShownOn(std::unique_ptr<TBox> box, const TQoRect& r) {
  box->PlaceOn(r);
  box->show();
  return box;
}

}  // namespace

std::unique_ptr<TQoOverlay> TQoImage::MakeFlickerOverlay(TQoScreenPair screens, const TQoRect& r) {
  return ShownOn(std::make_unique<TQoFlickBox>(this, std::move(screens)), r);
}

std::unique_ptr<TQoOverlay> TQoImage::MakeCycleOverlay(const TQoBitmap& decoded,
                                                       const TQoCycleRanges& ranges,
                                                       const TQoRect& r) {
  return ShownOn(std::make_unique<TQoPaletteCycleBox>(this, decoded, ranges), r);
}

bool TQoImage::Dark() const {
  // Lightness below 128 of 255 counts as dark; the result is passed to PaintPicture.
  return palette().color(QPalette::Window).lightness() < 128;
}

void TQoImage::paintEvent(QPaintEvent* e) {
  const QRect area = contentsRect();
  // A collapsed content area skips the picture, but the frame is still painted.
  if (area.width() > 0 && area.height() > 0) {
    if (!backBuffer_ || backBuffer_->Width != area.width() ||
        backBuffer_->Height != area.height()) {
      // The old buffer is freed before the new one is allocated, so both never exist at once; the
      // buffer is only remade when the content size changes.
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
  // Overlays are placed again for the new content size.
  ArrangeOverlays();
}

void TQoImage::changeEvent(QEvent* e) {
  if (e->type() == QEvent::PaletteChange) update();
  QFrame::changeEvent(e);
}
