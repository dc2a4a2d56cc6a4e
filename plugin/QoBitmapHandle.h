#pragma once
// The thumbnail as the Windows hosts take it (Total Commander's ListGetPreviewBitmap, the
// shell's IThumbnailProvider): a bitmap handle the host owns and frees.

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "color/QoBitmap.h"

// A 32-bit top-down DIB section of the picture, opaque (the decoders leave the alpha byte
// 0, so it is set), or nullptr when none can be made.
inline HBITMAP QoOpaqueBitmapHandle(const TQoBitmap32& picture) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = picture.Width;
  info.bmiHeader.biHeight = -picture.Height;  // top-down, as the picture
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    return nullptr;
  }
  // The picture's words are 0xAARRGGBB, which little-endian memory holds as the DIB's
  // B, G, R, A bytes.
  auto* out = static_cast<uint32_t*>(bits);
  for (int32_t y = 0; y < picture.Height; ++y) {
    const uint32_t* in = picture.ScanLine(y);
    uint32_t* row = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.Width);
    for (int32_t x = 0; x < picture.Width; ++x) row[x] = in[x] | 0xFF000000u;
  }
  GdiFlush();
  return bitmap;
}
