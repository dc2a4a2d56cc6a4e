/*
 * The Windows side of the picture view: the shared view state decides what to paint and when, and
 * this window paints it into the back buffer, polls the state on a timer during a resize, and
 * holds the overlay boxes as child windows.
 */
#include "viewer/win32/QoImageView.h"

#include "viewer/QoViewPaint.h"

namespace {

constexpr UINT_PTR kPollTimer = 1;

// Shows an overlay control on r of the view.
template <class TBox>
std::unique_ptr<TQoOverlay> ShownOn(std::unique_ptr<TBox> box, HWND view, const TQoRect& r) {
  // The box becomes a child of the view before it is placed, so its bounds are in the view's
  // client coordinates.
  box->CreateIn(view);
  box->PlaceOn(r);
  box->SetVisible(true);
  return box;
}

}  // namespace

TQoImage::TQoImage() = default;

TQoImage::~TQoImage() {
  FreeLists();
  DropOverlays();
  StopResize();
  // The window handle goes last, after the state's lists, overlays and resize work.
  DestroyHandle();
}

std::unique_ptr<TQoOverlay> TQoImage::MakeFlickerOverlay(TQoScreenPair screens, const TQoRect& r) {
  if (!QoHasFrameWait() || !HandleAllocated()) return nullptr;
  return ShownOn(std::make_unique<TQoFlickBox>(std::move(screens)), Handle(), r);
}

std::unique_ptr<TQoOverlay> TQoImage::MakeCycleOverlay(const TQoBitmap& decoded,
                                                       const TQoCycleRanges& ranges,
                                                       const TQoRect& r) {
  if (!QoHasFrameWait() || !HandleAllocated()) return nullptr;
  return ShownOn(std::make_unique<TQoPaletteCycleBox>(decoded, ranges), Handle(), r);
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
  // Timer 1 fires every 100 ms; setting it again while it runs only restarts its period.
  SetTimer(Handle(), kPollTimer, 100, nullptr);
}

LRESULT TQoImage::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kPollTimer) {
        // The timer keeps running until Poll returns false.
        if (!Poll()) KillTimer(Handle(), kPollTimer);
        return 0;
      }
      break;
    case WM_SIZE:
      Invalidate();
      // The overlays follow the new size, and the message then reaches the base, whose next paint
      // makes a back buffer of the new size.
      ArrangeOverlays();
      break;
    default:
      break;
  }
  return TQoScrollControl::WndProc(message, wParam, lParam);
}
