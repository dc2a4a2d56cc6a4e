// Fuzzes the C interface's entry as another program calls it: the file opened from memory
// under a name (the extension chosen by the input, as for the whole road), its companion
// handed over by the callback, then each engine's record, a palette choice, every decode
// flag, every screen and a thumbnail. Every byte handed out is read, so a picture or
// palette shorter than it says is found.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "orvalon.h"
#include "platforms/QoPlatformModules.h"
#include "support/QoWholeRoad.h"

namespace {

struct TCompanion {
  const uint8_t* Data = nullptr;
  int32_t Size = 0;
};

int GiveCompanion(void* user, const char*, const unsigned char** data, size_t* size) {
  const auto* companion = static_cast<const TCompanion*>(user);
  if (!companion->Data) return 0;
  *data = companion->Data;
  *size = static_cast<size_t>(companion->Size);
  return 1;
}

volatile unsigned gSink = 0;

void Touch(orvalon_picture* picture) {
  if (!picture) return;
  unsigned sum = 0;
  const std::size_t bytes = static_cast<std::size_t>(picture->stride) * picture->height;
  for (std::size_t i = 0; i < bytes; ++i) sum += picture->pixels[i];
  for (int i = 0; i < picture->palette_count * 3; ++i) sum += picture->palette[i];
  gSink = gSink + sum;
  orvalon_picture_free(picture);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  QoRegistryExtensions(QoDefaultRegistry());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const TQoFuzzInput input =
      QoDecodeFuzzInput(data, size, QoRegistryExtensions(QoDefaultRegistry()));
  TCompanion companion{input.Companion, input.CompanionSize};
  orvalon_file* file = nullptr;
  if (orvalon_open_memory(input.Data, static_cast<size_t>(input.Size), input.Name.c_str(), nullptr,
                          GiveCompanion, &companion, &file) != ORVALON_OK) {
    return 0;
  }
  const orvalon_file_info* info = nullptr;
  orvalon_file_get_info(file, &info);
  const int engines = std::min(info->engine_count, 4);
  for (int e = 0; e < engines; ++e) {
    const orvalon_engine_info* record = nullptr;
    if (orvalon_engine_get_info(file, e, &record) != ORVALON_OK) continue;
    if (record->palette_type_count > 1) {
      orvalon_engine_set_palette_type(file, e,
                                      record->palette_types[record->palette_type_count - 1]);
    }
    int frames = 0;
    for (int flags = 0; flags < 4; ++flags) {
      orvalon_picture* picture = nullptr;
      if (orvalon_decode(file, e, -1, -1, flags, &picture) == ORVALON_OK) {
        frames = picture->frame_count;
      }
      Touch(picture);
    }
    for (int k = 0; k < std::min(frames, 4); ++k) {
      orvalon_picture* picture = nullptr;
      orvalon_decode(file, e, k, -1, ORVALON_DECODE_INDEXED, &picture);
      Touch(picture);
    }
  }
  orvalon_picture* thumbnail = nullptr;
  orvalon_thumbnail(file, 64, 64, &thumbnail);
  Touch(thumbnail);
  orvalon_file_free(file);
  return 0;
}
