#pragma once
// GIF files written into memory through giflib, for the still and the animated writer.

#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

// The widest and highest picture a GIF file holds.
inline constexpr int32_t kQoGifMaxSide = 65535;

// A GIF file being written: giflib's handle and the colour maps made for it, released on
// every way out. A failure raises EQoError with the failure text given at the start and
// giflib's reason ("Cannot write GIF: Not enough memory").
class TQoGifFile {
 public:
  explicit TQoGifFile(std::string failure);
  ~TQoGifFile();
  TQoGifFile(const TQoGifFile&) = delete;
  TQoGifFile& operator=(const TQoGifFile&) = delete;

  GifFileType* Gif() const { return gif_; }
  // A colour map of the table, kept until the file goes.
  ColorMapObject* Map(const std::vector<GifColorType>& table);
  // Raises giflib's reason when result is GIF_ERROR.
  void Check(int result);
  // Closes the file and hands over its bytes.
  std::vector<uint8_t> Finish();

 private:
  [[noreturn]] void Raise(int code) const;
  std::string failure_;
  std::vector<uint8_t> bytes_;
  GifFileType* gif_ = nullptr;
  std::vector<ColorMapObject*> maps_;
};
