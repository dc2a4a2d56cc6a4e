#include "viewer/win32/QoImageView.h"

#include "viewer/QoViewPaint.h"

namespace {

constexpr UINT_PTR kPollTimer = 1;

}  // namespace

TQoImage::TQoImage() = default;

TQoImage::~TQoImage() {
  FreeLists();
  flickBox_.reset();
  cycleBox_.reset();
  StopResize();
  DestroyHandle();
}

TQoSize TQoImage::ContentSize() const {
  return TQoSize{ClientWidth(), ClientHeight()};
}

void TQoImage::Repaint() {
  Invalidate();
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
  if (Engine()->HasColorCycling && QoHasFrameWait() && decoded->Count() > 0 && HandleAllocated()) {
    cycleBox_ = std::make_unique<TQoPaletteCycleBox>(*decoded->GetBitmap(0), Engine()->CycleRanges);
    const TQoRect r = FitRect();
    cycleBox_->CreateIn(Handle());
    cycleBox_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    cycleBox_->SetVisible(true);
    ArrangeOverlays();
  }
}

void TQoImage::ArrangeOverlays() {
  const TQoRect r = FitRect();
  flickBox_.reset();
  if (!HandleAllocated()) return;
  const TQoBitmapList* decoded = Decoded();
  if (Flicker() && QoHasFrameWait() && !r.Empty() && decoded && decoded->Count() > 0) {
    std::unique_ptr<TQoBitmap32> first, second;
    if (QoFlickerScreens(*decoded->GetBitmap(0), Gray(), r.Width(), r.Height(), first, second)) {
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
  PaintPicture(buffer, dark_);
}

void TQoImage::ResizeStarted() {
  SetTimer(Handle(), kPollTimer, 100, nullptr);
}

LRESULT TQoImage::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kPollTimer) {
        if (!Poll()) KillTimer(Handle(), kPollTimer);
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
