#pragma once
// The picture in the viewer window: fitted with its pixel aspect onto a checkerboard,
// drawn at once by nearest-neighbour stretching and replaced by a resampled copy as soon
// as a background thread has made it; hosts the flicker and colour-cycling overlays.

#include <QFrame>
#include <QTimer>
#include <memory>

#include "viewer/QoImageViewState.h"
#include "viewer/qt/QoControls.h"

class TQoImage : public TQoGuarded<QFrame>, public TQoImageViewState {
 public:
  explicit TQoImage(QWidget* parent);
  ~TQoImage() override;

  TQoFlickBox* FlickBox() const { return dynamic_cast<TQoFlickBox*>(FlickerOverlay()); }
  TQoPaletteCycleBox* CycleBox() const { return dynamic_cast<TQoPaletteCycleBox*>(CycleOverlay()); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

  TQoSize ContentSize() const override;
  void Repaint() override { update(); }
  void ResizeStarted() override { pollTimer_.start(); }
  std::unique_ptr<TQoOverlay> MakeFlickerOverlay(TQoScreenPair screens, const TQoRect& r) override;
  std::unique_ptr<TQoOverlay> MakeCycleOverlay(const TQoBitmap& decoded,
                                               const TQoCycleRanges& ranges,
                                               const TQoRect& r) override;

 private:
  bool Dark() const;

  std::unique_ptr<TQoBitmap32> backBuffer_;
  QTimer pollTimer_;
};
