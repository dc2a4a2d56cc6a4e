/*
 * Implements the Qt side of the viewer's controls: a guard that swallows exceptions from handlers
 * and can report them in a message box, helpers that wrap a 32-bit bitmap as a QImage and derive a
 * frame interval from the screen's refresh rate, a framed palette grid, and two animated overlays.
 * The flicker box switches between its pictures on each timer tick. The colour-cycling box pairs a
 * UI-thread timer with a worker thread. On each tick the box collects any finished rendering and
 * posts the current tick. The woken worker steps the palette when the tick changed, rescales when
 * needed, and leaves the result under a shared mutex.
 */
#include "viewer/qt/QoControls.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "base/QoErrors.h"
#include "export/QoScaling.h"
#include "viewer/QoViewPaint.h"

void QoShowException(QWidget* owner, const std::exception& e) {
  // Only the core's EQoWarning gets the warning icon; every other std::exception is shown as
  // critical.
  const bool warning = dynamic_cast<const EQoWarning*>(&e) != nullptr;
  QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Critical,
                  QStringLiteral("OrvalonWLX"), QString::fromUtf8(e.what()), QMessageBox::Ok,
                  owner);
  box.exec();
}

void QoGuard(QWidget* owner, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    // Without an owner the exception is dropped silently; the timer callbacks pass nullptr, so a
    // failing tick only loses that tick.
    if (!owner) return;
    // Showing the dialog can throw too; that second exception is dropped as well, so nothing
    // leaves the guard.
    try {
      QoShowException(owner, e);
    } catch (...) {
    }
  } catch (...) {
  }
}

QImage QoImageOf(const TQoBitmap32& picture) {
  // The QImage reads the pixel buffer in place, so picture must outlive the image and keep its
  // Pixels where they are; each row is Width*4 bytes, one 32-bit word per pixel.
  return QImage(reinterpret_cast<const uchar*>(picture.Pixels.data()), picture.Width,
                picture.Height, picture.Width * 4, QImage::Format_RGB32);
}

int QoFrameInterval(const QWidget* widget) {
  const QScreen* screen = widget && widget->screen() ? widget->screen() : nullptr;
  // A widget not yet on a screen falls back to the primary screen.
  if (!screen) screen = QGuiApplication::primaryScreen();
  double rate = screen ? screen->refreshRate() : 60.0;
  // The negated test also catches NaN; any rate outside 20..500 Hz counts as 60.
  if (!(rate >= 20.0 && rate <= 500.0)) rate = 60.0;
  // E.g. 60 Hz gives lround(16.67) = 17 ms, 144 Hz gives 7 ms, 500 Hz gives 2 ms; the floor keeps
  // the interval at least 2 ms.
  return std::max(2, static_cast<int>(std::lround(1000.0 / rate)));
}

void QoPlaceOnContents(QWidget& overlay, const TQoRect& r) {
  const QPoint origin =
      overlay.parentWidget() ? overlay.parentWidget()->contentsRect().topLeft() : QPoint();
  overlay.setGeometry(origin.x() + r.Left, origin.y() + r.Top, r.Width(), r.Height());
}

// ---------------------------------------------------------------------------------------
// TQoDestPalette

TQoDestPalette::TQoDestPalette(QWidget* parent) {
  setParent(parent);
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  setLineWidth(1);
  // Sized at once from the grid, so the first placement already sees the right size.
  resize(AutoSize());
}

QSize TQoDestPalette::AutoSize() const {
  // frameWidth counts one side, so twice it is added to each dimension: a 100x40 grid with a
  // 2-pixel frame gives 104x44.
  const int border = 2 * frameWidth();
  return QSize(Grid().Width() + border, Grid().Height() + border);
}

void TQoDestPalette::GridChanged() {
  resize(AutoSize());
  // updateGeometry tells any layout that sizeHint, which is AutoSize, has changed.
  updateGeometry();
  update();
}

void TQoDestPalette::changeEvent(QEvent* e) {
  // The grid follows the palette's grey text and base colours, and greys out when disabled.
  if (e->type() == QEvent::PaletteChange || e->type() == QEvent::EnabledChange ||
      e->type() == QEvent::StyleChange) {
    ForgetDrawing();
    update();
  }
  QFrame::changeEvent(e);
}

void TQoDestPalette::paintEvent(QPaintEvent* e) {
  QPainter painter(this);
  const QRect inside = contentsRect();
  painter.fillRect(inside, palette().color(QPalette::Base));
  // The alpha byte is cleared, so grid and fill carry only the 24-bit RGB value.
  const QRgb grid = palette().color(QPalette::Disabled, QPalette::Text).rgb() & 0xFFFFFFu;
  const QRgb fill = palette().color(QPalette::Base).rgb() & 0xFFFFFFu;
  painter.drawImage(inside.topLeft(), QoImageOf(Drawing(isEnabled(), grid, fill)));
  painter.end();
  // The base class draws the frame after the fill and grid.
  QFrame::paintEvent(e);
}

// ---------------------------------------------------------------------------------------
// Flicker

TQoFlickBox::TQoFlickBox(QWidget* parent, TQoScreenPair screens) {
  setParent(parent);
  for (auto& screen : screens) pictures_.Add(std::move(screen));
  // Each paint fills the whole widget, so Qt need not erase it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // A late frame shows as a stutter of the mix: the precise timer keeps the pace.
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] {
    QoGuard(nullptr, [&] {
      // Wraps after the last picture: with two screens the index runs 0, 1, 0, 1.
      if (++index_ >= pictures_.Count()) index_ = 0;
      ++frames_;
      update();
    });
  });
}

TQoFlickBox::~TQoFlickBox() {
  timer_.stop();
}

void TQoFlickBox::showEvent(QShowEvent* e) {
  // The interval follows the screen the box is on when it is shown.
  timer_.start(QoFrameInterval(this));
  QWidget::showEvent(e);
}

void TQoFlickBox::hideEvent(QHideEvent* e) {
  timer_.stop();
  QWidget::hideEvent(e);
}

void TQoFlickBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const TQoBitmap32* picture = pictures_.GetBitmap(index_);
  // The window colour covers whatever the picture leaves; with opaque paint events nothing else
  // would clear it.
  painter.fillRect(rect(), palette().color(QPalette::Window));
  if (picture) painter.drawImage(0, 0, QoImageOf(*picture));
}

// ---------------------------------------------------------------------------------------
// Colour cycling

TQoPaletteCycleThread::TQoPaletteCycleThread(TQoPaletteCycleBitmap32& picture, int32_t width,
                                             int32_t height)
    : picture_(picture), width_(width), height_(height) {
  // thread_ is the last member declared, so every field Execute reads is initialised;
  // framePending_ starts true, so the first rendering comes without waiting for Frame.
  thread_ = std::thread([this] { Execute(); });
}

TQoPaletteCycleThread::~TQoPaletteCycleThread() {
  {
    // The flag is set under the lock, so the waiting thread cannot miss it between checking its
    // predicate and sleeping; join then waits for a rendering in progress to end.
    std::lock_guard<std::mutex> guard(lock_);
    terminated_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TQoPaletteCycleThread::RequestSize(int32_t width, int32_t height) {
  // Written without the lock: Execute compares these atomics with its last rendered size on each
  // wake, so a new size is drawn at the next Frame.
  width_.exchange(width);
  height_.exchange(height);
}

void TQoPaletteCycleThread::Frame(int64_t tick) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Only the latest tick is kept: several Frame calls before the thread wakes count as one.
    tick_ = tick;
    framePending_ = true;
  }
  wake_.notify_one();
}

std::unique_ptr<TQoBitmap32> TQoPaletteCycleThread::TakeOutput() {
  std::lock_guard<std::mutex> guard(lock_);
  // Moving out leaves ready_ empty, so each rendering is handed over once.
  return std::move(ready_);
}

std::unique_ptr<TQoBitmap32> TQoPaletteCycleThread::Render() const {
  const int32_t w = width_.load(), h = height_.load();
  // A zero or negative size yields a 0x0 bitmap, which the box treats as nothing to draw.
  if (w <= 0 || h <= 0) return std::make_unique<TQoBitmap32>(0, 0);
  return QoScaleTwoStage(picture_, w, h);
}

void TQoPaletteCycleThread::Execute() {
  int64_t lastTick = 0;
  int32_t renderedW = -1, renderedH = -1;
  // The lock is held except while stepping and rendering, so Frame, TakeOutput and the destructor
  // never wait for a rendering.
  std::unique_lock<std::mutex> guard(lock_);
  while (true) {
    // Sleeps until the next displayed frame: no frame, no work.
    wake_.wait(guard, [&] { return terminated_ || framePending_; });
    if (terminated_) break;
    framePending_ = false;
    const int64_t tick = tick_;
    guard.unlock();
    // renderedW stays -1 until the first rendering, which forces it.
    bool render = renderedW < 0;
    // Step is called once per change of tick, however many ticks passed: ticks 5 then 8 give one
    // step.
    if (tick != lastTick) {
      lastTick = tick;
      ++steps_;
      if (picture_.Step()) render = true;
    }
    if (width_.load() != renderedW || height_.load() != renderedH) render = true;
    std::unique_ptr<TQoBitmap32> output;
    if (render) {
      try {
        // The size is recorded before rendering, so a rendering that throws is not retried until
        // the size changes or Step reports a change.
        renderedW = width_.load();
        renderedH = height_.load();
        output = Render();
      } catch (...) {
        // Out of memory for a huge overlay: the last rendering stays.
      }
    }
    guard.lock();
    // An older rendering the box has not fetched yet is replaced by this one.
    if (output) ready_ = std::move(output);
  }
}

// The box owns the cycling picture and the thread holds only a reference to it, so the
// destructor's Stop ends the thread before picture_ is freed.
TQoPaletteCycleBox::TQoPaletteCycleBox(QWidget* parent, const TQoBitmap& decoded,
                                       const TQoCycleRanges& ranges)
    : picture_(std::make_unique<TQoPaletteCycleBitmap32>(decoded, ranges)) {
  // Until its first rendering arrives the box is see-through: the view's picture shows.
  setParent(parent);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, this,
                   [this] { QoGuard(nullptr, [&] { OnFrame(); }); });
}

TQoPaletteCycleBox::~TQoPaletteCycleBox() {
  Stop();
}

void TQoPaletteCycleBox::Start() {
  Stop();
  // Stop first, so two threads never share picture_; start_ restarts, so ticks count from the
  // moment of each showing.
  thread_ = std::make_unique<TQoPaletteCycleThread>(*picture_, width(), height());
  start_ = std::chrono::steady_clock::now();
  timer_.start(QoFrameInterval(this));
}

void TQoPaletteCycleBox::Stop() {
  timer_.stop();
  // The ending thread's steps are added to steps_ before it goes, so Steps() keeps counting across
  // restarts.
  if (thread_) steps_ += thread_->Steps();
  // reset runs the thread's destructor, which joins it.
  thread_.reset();
}

void TQoPaletteCycleBox::OnFrame() {
  if (!thread_) return;
  // With nothing new since the last tick, shown_ and the screen stay as they are.
  if (std::unique_ptr<TQoBitmap32> output = thread_->TakeOutput()) {
    shown_ = std::move(output);
    ++draws_;
    // An empty rendering clears the opaque flag, so the view's picture shows through.
    setAttribute(Qt::WA_OpaquePaintEvent, shown_->Width > 0);
    update();
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start_);
  // The tick is posted after taking the output, so the rendering made for it is taken at a later
  // frame.
  thread_->Frame(QoCycleTick(elapsed.count()));
}

void TQoPaletteCycleBox::showEvent(QShowEvent* e) {
  Start();
  QWidget::showEvent(e);
}

void TQoPaletteCycleBox::hideEvent(QHideEvent* e) {
  Stop();
  QWidget::hideEvent(e);
}

void TQoPaletteCycleBox::resizeEvent(QResizeEvent* e) {
  // Without a thread there is nothing to tell; Start passes the current size itself.
  if (thread_) thread_->RequestSize(width(), height());
  QWidget::resizeEvent(e);
}

void TQoPaletteCycleBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Drawn 1:1 at the exact size; with no rendering yet, or an empty one, nothing is drawn and the
  // widget stays see-through.
  if (shown_ && shown_->Width == width() && shown_->Height == height()) {
    painter.drawImage(0, 0, QoImageOf(*shown_));
  } else if (shown_ && shown_->Width > 0) {
    // Until the rendering for the new size arrives, the last one stretched.
    painter.drawImage(rect(), QoImageOf(*shown_));
  }
}
