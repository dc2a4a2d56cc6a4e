/*
 * Implements the image view's chain from picture to screen. A picture, from the engine or from the
 * caller, goes into the decoded list. It is turned into 32-bit renderings (grey when asked) only
 * when a paint needs them. When the resample schedule asks, a TQoResizeThreadEx makes a smooth
 * copy at the fit size. PaintPicture draws the stretched rendering at once and starts that thread.
 * Poll, driven by the window's timer, hands a finished result to the schedule and repaints.
 * Setters that change the picture's look drop the lists they make stale, and the overlays are
 * rearranged to follow the fit rectangle.
 */
#include "viewer/QoImageViewState.h"

#include "viewer/QoViewPaint.h"

// ---------------------------------------------------------------------------------------
// TQoResizeThreadEx

TQoResizeThreadEx::TQoResizeThreadEx(const TQoBitmap32List& input, int32_t width, int32_t height,
                                     uint32_t generation)
    : TargetWidth(width), TargetHeight(height), Generation(generation) {
  // Each picture is copied, so the thread never reads the view's rendered list, which SetGray may
  // reset while the thread still runs.
  for (const auto& picture : input) input_.Add(std::make_unique<TQoBitmap32>(*picture));
  // The thread starts only after input_ is filled and every field is set, because Execute reads
  // them at once.
  thread_ = std::thread([this] { Execute(); });
}

TQoResizeThreadEx::~TQoResizeThreadEx() {
  // Because of this join, resetting resizeThread_ in Poll, StopResize or PaintPicture blocks until
  // the resampling has ended.
  if (thread_.joinable()) thread_.join();
}

void TQoResizeThreadEx::Execute() {
  // Any exception leaves output_ null, and TakeOutput hands that on as a failed resampling.
  try {
    auto output = std::make_unique<TQoBitmap32List>();
    for (const auto& picture : input_) {
      output->Add(QoScaleTwoStage(*picture, TargetWidth, TargetHeight));
    }
    output_ = std::move(output);
  } catch (...) {
    output_.reset();
  }
  // finished_ is stored after output_, so the polling thread may take output_ as soon as Finished
  // answers true.
  finished_ = true;
}

// ---------------------------------------------------------------------------------------
// TQoImageViewState

TQoRect TQoImageViewState::FitRect() const {
  if (!decoded_ || decoded_->Count() == 0) return TQoRect{};
  const TQoBitmap& first = *decoded_->GetBitmap(0);
  const TQoSize area = ContentSize();
  return QoFitRect(area.W, area.H, first.Width, first.Height, aspectIndex_);
}

const TQoBitmap32* TQoImageViewState::Rendered() const {
  return rendered_ && rendered_->Count() > 0 ? rendered_->GetBitmap(0) : nullptr;
}

const TQoBitmap32* TQoImageViewState::Resampled() const {
  return resampled_ && resampled_->Count() > 0 ? resampled_->GetBitmap(0) : nullptr;
}

void TQoImageViewState::FreeLists() {
  decoded_.reset();
  rendered_.reset();
  resampled_.reset();
}

void TQoImageViewState::SetSource(TQoSourceEngine* engine, uint8_t aspectIndex,
                                  std::unique_ptr<TQoBitmap> picture) {
  engine_ = engine;
  aspectIndex_ = aspectIndex;
  FreeLists();
  DropOverlays();
  // Show follows FreeLists, and ArrangeOverlays runs last, so the flicker overlay is built from
  // the new picture and the new fit.
  schedule_.Invalidate();
  Repaint();
  Show(std::move(picture));
  ArrangeOverlays();
}

void TQoImageViewState::SetEngine(TQoSourceEngine* engine) {
  // The same engine keeps its decoded picture and overlays untouched.
  if (engine == engine_) return;
  engine_ = engine;
  FreeLists();
  schedule_.Invalidate();
  Repaint();
  if (engine_) {
    // The picture is decoded here at once, whereas SetSource gets it already decoded from its
    // caller.
    Decode();
  } else {
    // Nothing to show: the overlays belonged to the old picture.
    DropOverlays();
  }
  ArrangeOverlays();
}

void TQoImageViewState::SetAspect(uint8_t index) {
  if (index == aspectIndex_) return;
  aspectIndex_ = index;
  Repaint();
  ArrangeOverlays();
}

void TQoImageViewState::SetGray(bool on) {
  if (on == gray_) return;
  gray_ = on;
  // Grey is applied while rendering, so both 32-bit lists are made again on the next paint;
  // decoded_ stays.
  rendered_.reset();
  resampled_.reset();
  schedule_.Invalidate();
  Repaint();
  ArrangeOverlays();
}

void TQoImageViewState::SetFlicker(bool on) {
  if (on == flicker_) return;
  flicker_ = on;
  ArrangeOverlays();
}

void TQoImageViewState::Decode() {
  decoded_.reset();
  cycleOverlay_.reset();
  frameIndex_ = 0;
  // engine_->Decode may throw; PaintPicture catches that when it calls this.
  if (engine_) Show(engine_->Decode());
}

void TQoImageViewState::Show(std::unique_ptr<TQoBitmap> picture) {
  decoded_.reset();
  cycleOverlay_.reset();
  frameIndex_ = 0;
  auto decoded = std::make_unique<TQoBitmapList>();
  if (picture) decoded->Add(std::move(picture));
  decoded_ = std::move(decoded);
  // Only the first decoded bitmap carries colour cycling.
  if (engine_ && engine_->HasColorCycling && decoded_->Count() > 0) {
    cycleOverlay_ = MakeCycleOverlay(*decoded_->GetBitmap(0), engine_->CycleRanges, FitRect());
    ArrangeOverlays();
  }
}

void TQoImageViewState::ArrangeOverlays() {
  const TQoRect r = FitRect();
  flickerOverlay_.reset();
  // QoFlickerScreens also answers false for a picture with fewer than two frames, which then
  // leaves no flicker overlay.
  if (flicker_ && !r.Empty() && decoded_ && decoded_->Count() > 0) {
    TQoScreenPair screens;
    if (QoFlickerScreens(*decoded_->GetBitmap(0), gray_, r.Width(), r.Height(), screens[0],
                         screens[1])) {
      flickerOverlay_ = MakeFlickerOverlay(std::move(screens), r);
    }
  }
  if (cycleOverlay_) cycleOverlay_->PlaceOn(r);
}

void TQoImageViewState::DropOverlays() {
  flickerOverlay_.reset();
  cycleOverlay_.reset();
}

void TQoImageViewState::RenderIfNeeded() {
  // A rendered list that exists, even an empty one, counts as done; PaintPicture's catch relies on
  // this to stop retries.
  if (rendered_ || !decoded_) return;
  auto rendered = std::make_unique<TQoBitmap32List>();
  for (const auto& picture : *decoded_) {
    std::unique_ptr<TQoBitmap32> rgb = picture->ToBitmap32();
    if (gray_) QoConvertToGray(*rgb);
    rendered->Add(std::move(rgb));
  }
  rendered_ = std::move(rendered);
}

void TQoImageViewState::PaintPicture(TQoBitmap32& buffer, bool dark) {
  if (dark) {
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
    // Empty lists stand in for the failed steps, so later paints neither decode nor render again.
    if (!decoded_) decoded_ = std::make_unique<TQoBitmapList>();
    if (!rendered_) rendered_ = std::make_unique<TQoBitmap32List>();
    return;
  }
  if (!rendered_ || rendered_->Count() == 0) return;
  const TQoRect r = FitRect();
  if (r.Empty()) return;
  // If the rendered list has shrunk, the frame index falls back to 0.
  if (frameIndex_ >= rendered_->Count()) frameIndex_ = 0;
  const TQoBitmap32& picture = *rendered_->GetBitmap(frameIndex_);
  const auto action = schedule_.Paint(r.Width(), r.Height(), picture.Width, picture.Height);
  // Unless the schedule asks for the resampled copy, the copy is dropped so that a copy at an old
  // size is never drawn.
  if (action != TQoResampleSchedule::TPaintAction::DrawResampled) resampled_.reset();
  ++picturePaints_;
  // A missing or too-short resampled list falls through to the stretched drawing.
  if (action == TQoResampleSchedule::TPaintAction::DrawResampled && resampled_ &&
      frameIndex_ < resampled_->Count()) {
    QoCopyInto(buffer, *resampled_->GetBitmap(frameIndex_), r);
    return;
  }
  QoStretchInto(buffer, picture, r);
  if (action == TQoResampleSchedule::TPaintAction::DrawStretchedAndStart) {
    // Replacing an old thread destroys it first, which waits for its work to end.
    resizeThread_ =
        std::make_unique<TQoResizeThreadEx>(*rendered_, r.Width(), r.Height(), Generation());
    ResizeStarted();
  }
}

bool TQoImageViewState::Poll() {
  if (!resizeThread_) return false;
  if (!resizeThread_->Finished()) return true;
  std::unique_ptr<TQoBitmap32List> output = resizeThread_->TakeOutput();
  // A failed resampling counts as delivered for its size, so that it is not retried
  // every 100 ms; the stretched picture stays until the next change.
  int32_t w = resizeThread_->TargetWidth, h = resizeThread_->TargetHeight;
  // For a target of 400 x 300 where the thread failed, w and h stay 400 and 300, so the schedule
  // still marks that size delivered.
  if (output && output->Count() > 0) {
    w = output->GetBitmap(0)->Width;
    h = output->GetBitmap(0)->Height;
  }
  if (schedule_.Finished(w, h)) resampled_ = std::move(output);
  resizeThread_.reset();
  Repaint();
  return false;
}
