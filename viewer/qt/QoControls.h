#pragma once
// The viewer's own controls in Qt: the guard every handler runs under, the palette
// display, and the two animation overlays (alternating screens, colour cycling). Qt
// widgets paint on the UI thread only, so the overlays are driven by a timer at the
// display's refresh interval; the colour cycling rotates and resamples on a thread of
// its own and hands each finished frame over.

#include <QFrame>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "color/QoBitmap.h"
#include "color/QoColor.h"
#include "engine/QoSourceEngine.h"
#include "export/QoPaletteCycle.h"
#include "viewer/QoImageViewState.h"
#include "viewer/QoViewPaint.h"

// Runs a handler; an exception it raises ends there. Qt calls the handlers from the
// host's event loop, and an exception that reached Qt would take the host down. With
// owner, the message is shown in a dialog owned by it (as a warning for the core's
// warnings, else as an error).
void QoGuard(QWidget* owner, const std::function<void()>& handler);
void QoShowException(QWidget* owner, const std::exception& e);

// The picture as Qt sees it, without a copy: ARGB words are QImage's 32-bit pixels.
class QImage;
QImage QoImageOf(const TQoBitmap32& picture);

// Milliseconds between two displayed frames of the screen the widget is on.
int QoFrameInterval(const QWidget* widget);

// Places an overlay onto r of its parent's content area (inside the parent's frame).
void QoPlaceOnContents(QWidget& overlay, const TQoRect& r);

// Widgets of the viewer deliver their events through this: a handler that raised
// leaves the event handled instead of unwinding into the host.
template <class Base>
class TQoGuarded : public Base {
 public:
  using Base::Base;

 protected:
  bool event(QEvent* e) override {
    try {
      return Base::event(e);
    } catch (...) {
      return true;
    }
  }
};

// The palette as a grid of colour cells, in a sunken frame; it sizes itself to its grid.
class TQoDestPalette : public TQoGuarded<QFrame>, public TQoPaletteDisplayState {
 public:
  explicit TQoDestPalette(QWidget* parent);

  // The outer size the control takes for its grid.
  QSize AutoSize() const;
  QSize sizeHint() const override { return AutoSize(); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void changeEvent(QEvent* e) override;
  void GridChanged() override;
  void Repaint() override { update(); }
  void SetShown(bool shown) override { setVisible(shown); }
};

// Two screens shown in turn, one per displayed frame, already at the displayed size.
// Runs while it is shown.
class TQoFlickBox : public TQoGuarded<QWidget>, public TQoOverlay {
 public:
  TQoFlickBox(QWidget* parent, TQoScreenPair screens);
  ~TQoFlickBox() override;

  const TQoBitmap32List& Pictures() const { return pictures_; }
  void PlaceOn(const TQoRect& r) override { QoPlaceOnContents(*this, r); }
  bool Running() const { return timer_.isActive(); }
  int64_t Frames() const { return frames_; }  // screens switched so far
  int ShownScreen() const { return index_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  TQoBitmap32List pictures_;
  QTimer timer_;
  int index_ = 0;
  int64_t frames_ = 0;
};

// Rotates the palette ranges in 1/60-second ticks and resamples the picture to the size
// the box asks for; the box takes each finished rendering at its next frame.
class TQoPaletteCycleThread {
 public:
  TQoPaletteCycleThread(TQoPaletteCycleBitmap32& picture, int32_t width, int32_t height);
  ~TQoPaletteCycleThread();  // sets the terminate flag, wakes the thread and waits
  TQoPaletteCycleThread(const TQoPaletteCycleThread&) = delete;
  TQoPaletteCycleThread& operator=(const TQoPaletteCycleThread&) = delete;

  // The size the box wants drawn; written by the UI thread.
  void RequestSize(int32_t width, int32_t height);
  // A frame was displayed at this tick: one cycle step at most per frame.
  void Frame(int64_t tick);
  // The newest finished rendering, or nil when there is none since the last call.
  std::unique_ptr<TQoBitmap32> TakeOutput();
  int64_t Steps() const { return steps_.load(); }

 private:
  void Execute();
  std::unique_ptr<TQoBitmap32> Render() const;
  TQoPaletteCycleBitmap32& picture_;
  std::atomic<int32_t> width_, height_;
  std::atomic<int64_t> steps_{0};
  std::mutex lock_;
  std::condition_variable wake_;
  bool terminated_ = false;             // under lock_
  int64_t tick_ = 0;                    // under lock_
  bool framePending_ = true;            // under lock_: the first rendering comes at once
  std::unique_ptr<TQoBitmap32> ready_;  // under lock_
  std::thread thread_;
};

class TQoPaletteCycleBox : public TQoGuarded<QWidget>, public TQoOverlay {
 public:
  TQoPaletteCycleBox(QWidget* parent, const TQoBitmap& decoded, const TQoCycleRanges& ranges);
  ~TQoPaletteCycleBox() override;

  void PlaceOn(const TQoRect& r) override { QoPlaceOnContents(*this, r); }
  bool Running() const { return thread_ != nullptr; }
  int64_t Steps() const { return steps_ + (thread_ ? thread_->Steps() : 0); }
  int64_t Draws() const { return draws_; }  // renderings shown so far
  // The cycling picture; only while the cycling is stopped may anyone else read it.
  const TQoPaletteCycleBitmap32& Picture() const { return *picture_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void Start();
  void Stop();
  void OnFrame();
  std::unique_ptr<TQoPaletteCycleBitmap32> picture_;
  std::unique_ptr<TQoPaletteCycleThread> thread_;
  std::unique_ptr<TQoBitmap32> shown_;
  QTimer timer_;
  std::chrono::steady_clock::time_point start_;
  int64_t steps_ = 0, draws_ = 0;
};
