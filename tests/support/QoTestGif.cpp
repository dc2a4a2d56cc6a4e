/*
 * Reads a GIF through giflib from an in-memory copy of the file, supplied by a read callback. It
 * collects each frame's delay and colour table, and notes whether any frame carries a NETSCAPE2.0
 * application block. A file giflib cannot open or slurp adds a test failure and returns empty
 * frames.
 */
#include "support/QoTestGif.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

// The file's bytes, read by giflib from memory (no text-mode opens on Windows).
struct TGifInput {
  std::string Bytes;
  std::size_t At = 0;
};

// Copies up to length bytes from At and advances At. Near the end it returns fewer bytes than
// asked, and zero once the copy is used up.
int ReadGifBytes(GifFileType* gif, GifByteType* into, int length) {
  auto* input = static_cast<TGifInput*>(gif->UserData);
  const std::size_t count =
      std::min(static_cast<std::size_t>(length), input->Bytes.size() - input->At);
  std::copy_n(input->Bytes.data() + input->At, count, into);
  input->At += count;
  return static_cast<int>(count);
}

}  // namespace

TQoGifFrames QoReadGif(const std::string& path) {
  TQoGifFrames frames;
  std::ifstream in(path, std::ios::binary);
  TGifInput input{
      std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
  int error = 0;
  GifFileType* gif = DGifOpen(&input, ReadGifBytes, &error);
  if (!gif || DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "cannot read " << path;
    // Only a handle that was actually opened is closed.
    if (gif) DGifCloseFile(gif, &error);
    return frames;
  }
  frames.Count = gif->ImageCount;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    // Zero-initialised, so DelayTime stays 0 unless the call fills it in; the call's result is not
    // checked.
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    frames.Delays.push_back(control.DelayTime);
    const ColorMapObject* map =
        image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    std::vector<uint32_t> colors;
    for (int c = 0; c < map->ColorCount; ++c) {
      const GifColorType& rgb = map->Colors[c];
      // Packs into 0xRRGGBB, so for example red 0x12, green 0x34, blue 0x56 give 0x123456.
      colors.push_back(static_cast<uint32_t>(rgb.Red << 16 | rgb.Green << 8 | rgb.Blue));
    }
    frames.Colors.push_back(colors);
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      // The length test comes before reading 11 bytes.
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0") {
        frames.Loops = true;
      }
    }
  }
  DGifCloseFile(gif, &error);
  return frames;
}
