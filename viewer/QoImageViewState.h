#pragma once
// What the image view keeps and decides in every windowing system: the engine and aspect
// it shows, grey and flicker, its decoded picture with the 32-bit renderings, the
// resampled copy a background thread makes for the fitted size, and the drawing of the
// picture onto the checkerboard, and which animation overlays it shows where. The window
// itself (repaints, the poll timer, the overlays' controls) stays with the windowing
// system, which answers the few hooks below.

#include <array>
#include <atomic>
#include <memory>
#include <thread>

#include "color/QoBitmap.h"
#include "engine/QoSourceEngine.h"
#include "export/QoScaling.h"
#include "viewer/QoViewerLogic.h"

// Resamples private copies of the rendered pictures to one target size.
class TQoResizeThreadEx {
 public:
  TQoResizeThreadEx(const TQoBitmap32List& input, int32_t width, int32_t height,
                    uint32_t generation);
  ~TQoResizeThreadEx();  // waits: the work is not cut short
  TQoResizeThreadEx(const TQoResizeThreadEx&) = delete;
  TQoResizeThreadEx& operator=(const TQoResizeThreadEx&) = delete;

  bool Finished() const { return finished_.load(); }
  // The result once finished: nil when a step failed.
  std::unique_ptr<TQoBitmap32List> TakeOutput() { return std::move(output_); }

  const int32_t TargetWidth, TargetHeight;
  const uint32_t Generation;

 private:
  void Execute();
  TQoBitmap32List input_;
  std::unique_ptr<TQoBitmap32List> output_;
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

// An animation laid over the picture (alternating screens, colour cycling): a control of
// the windowing system, made by the view's hooks and freed by the view.
class TQoOverlay {
 public:
  virtual ~TQoOverlay() = default;
  // Moves the overlay onto r of the view's content area.
  virtual void PlaceOn(const TQoRect& r) = 0;
};

// The two screens of a flicker picture, as the flicker overlay shows them in turn.
using TQoScreenPair = std::array<std::unique_ptr<TQoBitmap32>, 2>;

class TQoImageViewState {
 public:
  virtual ~TQoImageViewState() = default;

  // Shows picture, decoded from engine by the caller, for the aspect entry.
  void SetSource(TQoSourceEngine* engine, uint8_t aspectIndex, std::unique_ptr<TQoBitmap> picture);
  void SetEngine(TQoSourceEngine* engine);
  void SetAspect(uint8_t index);
  void SetGray(bool on);
  void SetFlicker(bool on);

  TQoSourceEngine* Engine() const { return engine_; }
  uint8_t AspectIndex() const { return aspectIndex_; }
  bool Gray() const { return gray_; }
  bool Flicker() const { return flicker_; }
  uint32_t Generation() const { return schedule_.Generation(); }
  // The rectangle the picture takes in the content area (inside the border).
  TQoRect FitRect() const;
  // What is shown: the 32-bit rendering of the picture at its own size (grey when grey is
  // on) and the resampled copy once delivered.
  const TQoBitmap32* Rendered() const;
  const TQoBitmap32* Resampled() const;
  bool ResizeRunning() const { return resizeThread_ != nullptr; }
  // The decoded picture shown, or nil.
  const TQoBitmap* Picture() const {
    return decoded_ && decoded_->Count() > 0 ? decoded_->GetBitmap(0) : nullptr;
  }
  // Paints that drew the picture, for the benchmarks.
  int64_t PicturePaints() const { return picturePaints_; }

 protected:
  // The size of the content area the picture is fitted into.
  virtual TQoSize ContentSize() const = 0;
  // The view must be painted again.
  virtual void Repaint() = 0;
  // A background resize started; the view polls for it until Poll answers false.
  virtual void ResizeStarted() = 0;
  // The overlays, made on r and shown; nil when the windowing system cannot show them.
  virtual std::unique_ptr<TQoOverlay> MakeFlickerOverlay(TQoScreenPair screens,
                                                         const TQoRect& r) = 0;
  virtual std::unique_ptr<TQoOverlay> MakeCycleOverlay(const TQoBitmap& decoded,
                                                       const TQoCycleRanges& ranges,
                                                       const TQoRect& r) = 0;

  // The overlays follow the fit rectangle, grey and flicker: the flicker overlay is made
  // again when flicker is on.
  void ArrangeOverlays();
  // The overlays belonged to the old picture.
  void DropOverlays();
  TQoOverlay* FlickerOverlay() const { return flickerOverlay_.get(); }
  TQoOverlay* CycleOverlay() const { return cycleOverlay_.get(); }

  // The checkerboard (dark or light) with the picture fitted onto it, stretched at once
  // and resampled once the background copy has come.
  void PaintPicture(TQoBitmap32& buffer, bool dark);
  // The poll timer's step: takes a finished resize's result and repaints; false when
  // there is nothing left to wait for (the timer stops).
  bool Poll();
  // The lists and the resize thread go; for the view's destructor.
  void FreeLists();
  void StopResize() { resizeThread_.reset(); }

  const TQoBitmapList* Decoded() const { return decoded_.get(); }

 private:
  void Decode();
  // Takes a decoded picture (nil: none) and makes the colour-cycling overlay for it.
  void Show(std::unique_ptr<TQoBitmap> picture);
  void RenderIfNeeded();

  TQoSourceEngine* engine_ = nullptr;
  uint8_t aspectIndex_ = 28;
  bool gray_ = false;
  bool flicker_ = false;
  TQoResampleSchedule schedule_;
  std::unique_ptr<TQoBitmapList> decoded_;
  std::unique_ptr<TQoBitmap32List> rendered_;
  std::unique_ptr<TQoBitmap32List> resampled_;
  int32_t frameIndex_ = 0;
  std::unique_ptr<TQoResizeThreadEx> resizeThread_;
  std::unique_ptr<TQoOverlay> flickerOverlay_, cycleOverlay_;
  int64_t picturePaints_ = 0;
};
