/*
 * Loads Irisha black-and-white screens that only their size marks: 8000 bytes for 320 x 200, 16000
 * for 640 x 200. The constructor reruns Detect and takes width and aspect from the size; Decode
 * copies the bytes row by row into a 1-bit bitmap.
 */
#include "platforms/Irisha/QoOpenPlatformIrisha.h"

#include "base/QoErrors.h"
#include "color/QoAspect.h"

namespace {

constexpr std::size_t kNarrowSize = 8000;  // 320 x 200
constexpr std::size_t kWideSize = 16000;   // 640 x 200

}  // namespace

uint8_t TQoIrishaEngine::Detect(TQoLoadSource& source) {
  const std::size_t size = source.Bytes().Size();
  if (size != kNarrowSize && size != kWideSize) return 0;
  return QoDetect(source, {.Extensions = Extensions});
}

TQoIrishaEngine::TQoIrishaEngine(TQoLoadSource& source) : TQoSourceEngine(source, ClassName) {
  // A source Detect refuses raises an internal error, so Width always matches one of the two
  // sizes.
  if (Detect(source) == 0) qo::RaiseInternalError();
  PlatformName = "Irisha";
  DefaultExtension = Extensions.First();
  const bool wide = Bytes().Size() == kWideSize;
  Width = wide ? 640 : 320;
  Height = 200;
  ColorDepth = 1;
  AspectIndex = wide ? kQoAspect5to12 : kQoAspect5to6;
}

std::unique_ptr<TQoBitmap> TQoIrishaEngine::Decode() {
  SetMonoPalette(false);
  auto bmp = std::make_unique<TQoBitmap1>(Width, Height, Palette.get());
  TQoByteCursor cursor(Bytes());
  const std::size_t rowBytes = static_cast<std::size_t>(Width / 8);
  // 640 / 8 = 80 bytes a row, and 200 rows of 80 are exactly the 16000 bytes.
  for (int y = 0; y < Height; ++y) ReadBlock(bmp->GetScanLine(y), cursor, rowBytes);
  return bmp;
}

void RegisterIrishaEngines(TQoEngineRegistry& registry) {
  QoRegisterEngines<TQoIrishaEngine>(registry);
}
