#pragma once
// What the checks of the Windows components share: UTF-8 text as the API's UTF-16, and
// pictures as RGB rows, top-down, for comparing what a component drew with what the
// native tool wrote (a GDI bitmap's pixels, a PNG file's).

#include <png.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline std::wstring Wide(const std::string& text) {
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

// The bitmap's pixels (GDI turns them whichever way the bitmap runs).
inline bool QoRgbOfBitmap(HBITMAP bitmap, int& w, int& h, std::vector<uint8_t>& rgb) {
  BITMAP info{};
  if (!GetObject(bitmap, sizeof(info), &info)) return false;
  w = info.bmWidth;
  h = info.bmHeight;
  BITMAPINFO request{};
  request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  request.bmiHeader.biWidth = w;
  request.bmiHeader.biHeight = -h;
  request.bmiHeader.biPlanes = 1;
  request.bmiHeader.biBitCount = 32;
  request.bmiHeader.biCompression = BI_RGB;
  std::vector<uint8_t> bgra(static_cast<std::size_t>(w) * h * 4);
  HDC dc = GetDC(nullptr);
  const int lines =
      GetDIBits(dc, bitmap, 0, static_cast<UINT>(h), bgra.data(), &request, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  if (lines != h) return false;
  rgb.resize(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
    rgb[3 * i] = bgra[4 * i + 2];
    rgb[3 * i + 1] = bgra[4 * i + 1];
    rgb[3 * i + 2] = bgra[4 * i];
  }
  return true;
}

// The PNG file's pixels.
inline bool QoRgbOfPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}
