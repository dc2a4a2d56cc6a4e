#pragma once
// The picture in the viewer window: fitted with its pixel aspect onto a checkerboard,
// drawn at once by nearest-neighbour stretching and replaced by a resampled copy as soon
// as a background thread has made it; hosts the flicker and colour-cycling overlays.

#include <windows.h>

#include <memory>

#include "viewer/QoImageViewState.h"
#include "viewer/win32/QoControls.h"

class TQoImage : public TQoScrollControl, public TQoImageViewState {
 public:
  TQoImage();
  ~TQoImage() override;

  // The checkerboard of the dark mode behind the picture.
  void SetDark(bool dark);

 protected:
  const wchar_t* WindowClassName() const override { return L"TQoImage"; }
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PaintBuffer(TQoBitmap32& buffer) override;

  TQoSize ContentSize() const override { return TQoSize{ClientWidth(), ClientHeight()}; }
  void Repaint() override { Invalidate(); }
  void ResizeStarted() override;
  // Both overlays draw at the compositor's pace: without its frame wait there are none.
  std::unique_ptr<TQoOverlay> MakeFlickerOverlay(TQoScreenPair screens, const TQoRect& r) override;
  std::unique_ptr<TQoOverlay> MakeCycleOverlay(const TQoBitmap& decoded,
                                               const TQoCycleRanges& ranges,
                                               const TQoRect& r) override;

 private:
  bool dark_ = false;
};
