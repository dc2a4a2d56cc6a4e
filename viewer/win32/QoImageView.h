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

  TQoSize ContentSize() const override;
  void Repaint() override;
  void ArrangeOverlays() override;
  void DropOverlays() override;
  void DropCycleOverlay() override;
  void PictureDecoded() override;
  void ResizeStarted() override;

 private:
  bool dark_ = false;
  std::unique_ptr<TQoFlickBox> flickBox_;
  std::unique_ptr<TQoPaletteCycleBox> cycleBox_;
};
