#pragma once
// Thumbnails for the file manager: the best-rated engine's picture, fitted into a box
// with its displayed proportions. Runs on the caller's thread and keeps nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "color/QoBitmap.h"
#include "engine/QoLoadSource.h"

// The thumbnail of a file, or nil when no engine accepts it or the best engine fails
// (the next engine is not tried: a thumbnail must be quick and predictable).
std::unique_ptr<TQoBitmap32> QoMakeThumbnail(
    const std::string& fileName, int32_t boxWidth, int32_t boxHeight,
    const TQoEngineRegistry& registry = QoDefaultRegistry());

// The same of bytes already in memory (a stream the shell hands over): name is the file
// name they had, so that its extension counts, or "" to tell the picture by its content
// alone; a folder part is ignored. A buffer of the size limit or more gives nil.
std::unique_ptr<TQoBitmap32> QoMakeThumbnailOfBuffer(
    const std::string& name, std::vector<uint8_t> data, int32_t boxWidth, int32_t boxHeight,
    const TQoEngineRegistry& registry = QoDefaultRegistry());

// The thumbnail of an engine's picture with its own defaults; raises what decoding or
// scaling raises.
std::unique_ptr<TQoBitmap32> QoThumbnailOfEngine(TQoSourceEngine& engine, int32_t boxWidth,
                                                 int32_t boxHeight);

// The thumbnail of a picture of an engine with the given aspect entry; raises what
// the scaling raises.
std::unique_ptr<TQoBitmap32> QoThumbnailOf(const TQoBitmap32& picture, int aspectIndex,
                                           int32_t boxWidth, int32_t boxHeight);
