#include "viewer/win32/QoImageView.h"

#include <algorithm>

#include "viewer/QoViewPaint.h"

namespace {

constexpr UINT_PTR kPollTimer = 1;

}  // namespace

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

TQoImage::TQoImage() = default;

TQoImage::~TQoImage() {
  decoded_.reset();
  rendered_.reset();
  resampled_.reset();
  flickBox_.reset();
  cycleBox_.reset();
  resizeThread_.reset();
  DestroyHandle();
}

TQoRect TQoImage::FitRect() const {
  if (!decoded_ || decoded_->Count() == 0) return TQoRect{};
  const TQoBitmap& first = *decoded_->GetBitmap(0);
  return QoFitRect(ClientWidth(), ClientHeight(), first.Width, first.Height, aspectIndex_);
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
  Invalidate();
  Decode();
  ArrangeOverlays();
}

void TQoImage::SetEngine(TQoSourceEngine* engine) {
  if (engine == engine_) return;
  engine_ = engine;
  FreeLists();
  schedule_.Invalidate();
  Invalidate();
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
  Invalidate();
  ArrangeOverlays();
}

void TQoImage::SetGray(bool on) {
  if (on == gray_) return;
  gray_ = on;
  rendered_.reset();
  resampled_.reset();
  schedule_.Invalidate();
  Invalidate();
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
  if (engine_->HasColorCycling && QoHasFrameWait() && decoded_->Count() > 0 && HandleAllocated()) {
    cycleBox_ = std::make_unique<TQoPaletteCycleBox>(*decoded_->GetBitmap(0), engine_->CycleRanges);
    const TQoRect r = FitRect();
    cycleBox_->CreateIn(Handle());
    cycleBox_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    cycleBox_->SetVisible(true);
    ArrangeOverlays();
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
  flickBox_.reset();
  if (!HandleAllocated()) return;
  if (flicker_ && QoHasFrameWait() && !r.Empty() && decoded_ && decoded_->Count() > 0) {
    std::unique_ptr<TQoBitmap32> first, second;
    if (QoFlickerScreens(*decoded_->GetBitmap(0), gray_, r.Width(), r.Height(), first, second)) {
      flickBox_ = std::make_unique<TQoFlickBox>(std::move(first), std::move(second));
      flickBox_->CreateIn(Handle());
      flickBox_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
      flickBox_->SetVisible(true);
    }
  }
  if (cycleBox_) cycleBox_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TQoImage::SetDark(bool dark) {
  if (dark == dark_) return;
  dark_ = dark;
  Invalidate();
}

void TQoImage::PaintBuffer(TQoBitmap32& buffer) {
  if (dark_) {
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
  if (action == TQoResampleSchedule::TPaintAction::DrawResampled && resampled_ &&
      frameIndex_ < resampled_->Count()) {
    QoCopyInto(buffer, *resampled_->GetBitmap(frameIndex_), r);
    return;
  }
  QoStretchInto(buffer, picture, r);
  if (action == TQoResampleSchedule::TPaintAction::DrawStretchedAndStart) {
    resizeThread_ =
        std::make_unique<TQoResizeThreadEx>(*rendered_, r.Width(), r.Height(), Generation());
    SetTimer(Handle(), kPollTimer, 100, nullptr);
    timerEnabled_ = true;
  }
}

void TQoImage::Poll() {
  if (!resizeThread_) {
    KillTimer(Handle(), kPollTimer);
    timerEnabled_ = false;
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
  KillTimer(Handle(), kPollTimer);
  timerEnabled_ = false;
  Invalidate();
}

LRESULT TQoImage::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kPollTimer) {
        Poll();
        return 0;
      }
      break;
    case WM_SIZE:
      Invalidate();
      ArrangeOverlays();
      break;
    default:
      break;
  }
  return TQoScrollControl::WndProc(message, wParam, lParam);
}
