#pragma once
// Animated GIF files read back for the tests of the writer and of the tool's --animate.

#include <cstdint>
#include <string>
#include <vector>

// The frames of a GIF file: their delays and the colour each index shows in them.
struct TQoGifFrames {
  int Count = 0;
  bool Loops = false;
  std::vector<int> Delays;
  std::vector<std::vector<uint32_t>> Colors;  // 0xRRGGBB by index, per frame
};

// The frames of the GIF file at path; a failure is reported to the running test.
TQoGifFrames QoReadGif(const std::string& path);
