/*
 * Writes a GIF into memory: giflib's output callback appends to bytes_, which is handed over as
 * the handle's user data. Maps made by Map live until the object goes. Finish closes the handle
 * and hands over the bytes, so Check belongs before it. Failures throw EQoError with the failure
 * text and giflib's reason.
 */
#include "export/QoGifFile.h"

#include "base/QoErrors.h"

namespace {

// Returning the full length tells giflib that every write succeeded.
int AppendBytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

}  // namespace

TQoGifFile::TQoGifFile(std::string failure) : failure_(std::move(failure)) {
  int error = 0;
  gif_ = EGifOpen(&bytes_, AppendBytes, &error);
  if (!gif_) Raise(error);
}

TQoGifFile::~TQoGifFile() {
  for (ColorMapObject* map : maps_) GifFreeMapObject(map);
  if (gif_) {
    int error = 0;
    EGifCloseFile(gif_, &error);
  }
}

ColorMapObject* TQoGifFile::Map(const std::vector<GifColorType>& table) {
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(table.size()), table.data());
  if (!map) Raise(E_GIF_ERR_NOT_ENOUGH_MEM);
  maps_.push_back(map);
  return map;
}

void TQoGifFile::Check(int result) {
  if (result == GIF_ERROR) Raise(gif_->Error);
}

std::vector<uint8_t> TQoGifFile::Finish() {
  // The handle is cleared first, so the destructor never closes it a second time, even when
  // closing fails.
  GifFileType* gif = gif_;
  gif_ = nullptr;
  int error = 0;
  if (EGifCloseFile(gif, &error) == GIF_ERROR) Raise(error);
  return std::move(bytes_);
}

void TQoGifFile::Raise(int code) const {
  const char* message = GifErrorString(code);
  throw EQoError(failure_ + ": " + (message ? message : "unknown error"));
}
