#include "viewer/qt/QoImageView.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

#include "viewer/QoViewPaint.h"

// ---------------------------------------------------------------------------------------
// TQoResizeThreadEx

TQoResizeThreadEx::TQoResizeThreadEx(const TQoBitmap32List& input, int32_t width, int32_t height,
                                     uint32_t generation)
    : TargetWidth(width), TargetHeight(height), Generation(generation) {
  for (const auto& picture : input) input_.Add(std::make_unique<TQoBitmap32>(*picture));
  thread_ = std::thread([this] { Execute(); });
}

TQoResizeThreadEx::~TQoResizeThreadEx() {
  if (thread_.joinable()) thread_.join();
}

void TQoResizeThreadEx::Execute() {
  try {
    auto output = std::make_unique<TQoBitmap32List>();
    for (const auto& picture : input_) {
      output->Add(QoScaleTwoStage(*picture, TargetWidth, TargetHeight));
    }
    output_ = std::move(output);
  } catch (...) {
    output_.reset();
  }
  finished_ = true;
}

// ---------------------------------------------------------------------------------------
// TQoImage

TQoImage::TQoImage(QWidget* parent) {
  setParent(parent);
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  setLineWidth(1);
  // The back buffer covers the whole content area: nothing to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  pollTimer_.setInterval(100);
  QObject::connect(&pollTimer_, &QTimer::timeout, this,
                   [this] { QoGuard(nullptr, [&] { Poll(); }); });
}

TQoImage::~TQoImage() {
  pollTimer_.stop();
  decoded_.reset();
  rendered_.reset();
  resampled_.reset();
  flickBox_.reset();
  cycleBox_.reset();
  resizeThread_.reset();
  backBuffer_.reset();
}

TQoRect TQoImage::FitRect() const {
  if (!decoded_ || decoded_->Count() == 0) return TQoRect{};
  const TQoBitmap& first = *decoded_->GetBitmap(0);
  const QRect area = contentsRect();
  return QoFitRect(area.width(), area.height(), first.Width, first.Height, aspectIndex_);
}

const TQoBitmap32* TQoImage::Rendered() const {
  return rendered_ && rendered_->Count() > 0 ? rendered_->GetBitmap(0) : nullptr;
}

const TQoBitmap32* TQoImage::Resampled() const {
  return resampled_ && resampled_->Count() > 0 ? resampled_->GetBitmap(0) : nullptr;
}

void TQoImage::FreeLists() {
  decoded_.reset();
  rendered_.reset();
  resampled_.reset();
}

void TQoImage::SetSource(TQoSourceEngine* engine, uint8_t aspectIndex) {
  engine_ = engine;
  aspectIndex_ = aspectIndex;
  FreeLists();
  flickBox_.reset();
  cycleBox_.reset();
  schedule_.Invalidate();
  update();
  Decode();
  ArrangeOverlays();
}

void TQoImage::SetEngine(TQoSourceEngine* engine) {
  if (engine == engine_) return;
  engine_ = engine;
  FreeLists();
  schedule_.Invalidate();
  update();
  if (engine_) {
    Decode();
  } else {
    // Nothing to show: the overlays belonged to the old picture.
    flickBox_.reset();
    cycleBox_.reset();
  }
  ArrangeOverlays();
}

void TQoImage::SetAspect(uint8_t index) {
  if (index == aspectIndex_) return;
  aspectIndex_ = index;
  update();
  ArrangeOverlays();
}

void TQoImage::SetGray(bool on) {
  if (on == gray_) return;
  gray_ = on;
  rendered_.reset();
  resampled_.reset();
  schedule_.Invalidate();
  update();
  ArrangeOverlays();
}

void TQoImage::SetFlicker(bool on) {
  if (on == flicker_) return;
  flicker_ = on;
  ArrangeOverlays();
}

void TQoImage::Decode() {
  decoded_.reset();
  cycleBox_.reset();
  frameIndex_ = 0;
  if (!engine_) return;
  auto decoded = std::make_unique<TQoBitmapList>();
  if (std::unique_ptr<TQoBitmap> picture = engine_->Decode()) decoded->Add(std::move(picture));
  decoded_ = std::move(decoded);
  if (engine_->HasColorCycling && decoded_->Count() > 0) {
    cycleBox_ =
        std::make_unique<TQoPaletteCycleBox>(this, *decoded_->GetBitmap(0), engine_->CycleRanges);
    ArrangeOverlays();
    cycleBox_->show();
  }
}

void TQoImage::RenderIfNeeded() {
  if (rendered_ || !decoded_) return;
  auto rendered = std::make_unique<TQoBitmap32List>();
  for (const auto& picture : *decoded_) {
    std::unique_ptr<TQoBitmap32> rgb = picture->ToBitmap32();
    if (gray_) QoConvertToGray(*rgb);
    rendered->Add(std::move(rgb));
  }
  rendered_ = std::move(rendered);
}

void TQoImage::ArrangeOverlays() {
  const TQoRect r = FitRect();
  const QPoint origin = contentsRect().topLeft();
  flickBox_.reset();
  if (flicker_ && !r.Empty() && decoded_ && decoded_->Count() > 0) {
    std::unique_ptr<TQoBitmap32> first, second;
    if (QoFlickerScreens(*decoded_->GetBitmap(0), gray_, r.Width(), r.Height(), first, second)) {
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

void TQoImage::PaintBuffer(TQoBitmap32& buffer) {
  if (Dark()) {
    QoDrawCheckerboard(buffer, QoDarkViewerColors().CheckerDark, QoDarkViewerColors().CheckerLight);
  } else {
    QoDrawCheckerboard(buffer);
  }
  if (!engine_) return;
  // A picture that cannot be decoded or rendered leaves the checkerboard: a paint
  // handler that raised would be called again and again.
  try {
    if (!decoded_) Decode();
    RenderIfNeeded();
  } catch (...) {
    if (!decoded_) decoded_ = std::make_unique<TQoBitmapList>();
    if (!rendered_) rendered_ = std::make_unique<TQoBitmap32List>();
    return;
  }
  if (!rendered_ || rendered_->Count() == 0) return;
  const TQoRect r = FitRect();
  if (r.Empty()) return;
  if (frameIndex_ >= rendered_->Count()) frameIndex_ = 0;
  const TQoBitmap32& picture = *rendered_->GetBitmap(frameIndex_);
  const auto action = schedule_.Paint(r.Width(), r.Height(), picture.Width, picture.Height);
  if (action != TQoResampleSchedule::TPaintAction::DrawResampled) resampled_.reset();
  ++picturePaints_;
  if (action == TQoResampleSchedule::TPaintAction::DrawResampled && resampled_ &&
      frameIndex_ < resampled_->Count()) {
    QoCopyInto(buffer, *resampled_->GetBitmap(frameIndex_), r);
    return;
  }
  QoStretchInto(buffer, picture, r);
  if (action == TQoResampleSchedule::TPaintAction::DrawStretchedAndStart) {
    resizeThread_ =
        std::make_unique<TQoResizeThreadEx>(*rendered_, r.Width(), r.Height(), Generation());
    pollTimer_.start();
  }
}

void TQoImage::paintEvent(QPaintEvent* e) {
  const QRect area = contentsRect();
  if (area.width() > 0 && area.height() > 0) {
    if (!backBuffer_ || backBuffer_->Width != area.width() ||
        backBuffer_->Height != area.height()) {
      backBuffer_.reset();
      backBuffer_ = std::make_unique<TQoBitmap32>(area.width(), area.height());
    }
    PaintBuffer(*backBuffer_);
    QPainter painter(this);
    painter.drawImage(area.topLeft(), QoImageOf(*backBuffer_));
  }
  QFrame::paintEvent(e);
}

void TQoImage::Poll() {
  if (!resizeThread_) {
    pollTimer_.stop();
    return;
  }
  if (!resizeThread_->Finished()) return;
  std::unique_ptr<TQoBitmap32List> output = resizeThread_->TakeOutput();
  // A failed resampling counts as delivered for its size, so that it is not retried
  // every 100 ms; the stretched picture stays until the next change.
  int32_t w = resizeThread_->TargetWidth, h = resizeThread_->TargetHeight;
  if (output && output->Count() > 0) {
    w = output->GetBitmap(0)->Width;
    h = output->GetBitmap(0)->Height;
  }
  if (schedule_.Finished(w, h)) resampled_ = std::move(output);
  resizeThread_.reset();
  pollTimer_.stop();
  update();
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
