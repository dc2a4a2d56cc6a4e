#include "decode/QoThumbnail.h"

#include "decode/QoDecode.h"
#include "export/QoScaling.h"

std::unique_ptr<TQoBitmap32> QoThumbnailOf(const TQoBitmap32& picture, int aspectIndex,
                                           int32_t boxWidth, int32_t boxHeight) {
  const TQoThumbnailSize size =
      QoThumbnailSize(picture.Width, picture.Height, aspectIndex, boxWidth, boxHeight);
  // Kept or enlarged in both directions: the triangle kernel; any shrinking: Lanczos.
  const bool enlarges = size.Width >= picture.Width && size.UnroundedHeight >= picture.Height;
  return QoResample(picture, size.Width, size.Height,
                    enlarges ? TQoKernel::Linear : TQoKernel::Lanczos3);
}

std::unique_ptr<TQoBitmap32> QoThumbnailOfEngine(TQoSourceEngine& engine, int32_t boxWidth,
                                                 int32_t boxHeight) {
  const std::unique_ptr<TQoBitmap> decoded = engine.Decode();
  if (!decoded) qo::RaiseInternalError();
  return QoThumbnailOf(*decoded->ToBitmap32(), engine.AspectIndex, boxWidth, boxHeight);
}

namespace {

// The best engine's thumbnail of a file or buffer that its opener reads and rates.
template <class Open>
std::unique_ptr<TQoBitmap32> BestThumbnail(Open open, int32_t boxWidth, int32_t boxHeight) {
  try {
    const TQoCandidates candidates = open();
    if (candidates.Count() == 0) return nullptr;
    return QoThumbnailOfEngine(candidates.Engine(0), boxWidth, boxHeight);
  } catch (...) {
    return nullptr;  // a thumbnail never fails loudly: the host just shows no picture
  }
}

}  // namespace

std::unique_ptr<TQoBitmap32> QoMakeThumbnail(const std::string& fileName, int32_t boxWidth,
                                             int32_t boxHeight, const TQoEngineRegistry& registry) {
  return BestThumbnail([&] { return QoOpenFile(fileName, registry, TQoDetectOptions{}); }, boxWidth,
                       boxHeight);
}

std::unique_ptr<TQoBitmap32> QoMakeThumbnailOfBuffer(const std::string& name,
                                                     std::vector<uint8_t> data, int32_t boxWidth,
                                                     int32_t boxHeight,
                                                     const TQoEngineRegistry& registry) {
  return BestThumbnail(
      [&] {
        QoCheckBufferSize(data.size(), name.empty() ? "the stream" : name);
        // The bytes come from no folder, so there are no companions.
        return QoOpenSource(
            std::make_unique<TQoMemoryLoadSource>(QoBufferName(name), std::move(data)), registry,
            TQoDetectOptions{});
      },
      boxWidth, boxHeight);
}
