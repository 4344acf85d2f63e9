#pragma once
// The screen read back, colours only (0x00BBGGRR). A layered window's own DC gives back
// nothing under Wine, so tests read what a window shows where it shows.
#include <windows.h>

#include <cstring>
#include <vector>

namespace tessark_test {

inline COLORREF screenPixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return c & 0xffffff;
}

// Row by row from the top; a pixel that could not be read stays 0xdeadbeef.
inline std::vector<unsigned> screenPixels(const RECT& r) {
  const int width = r.right - r.left, height = r.bottom - r.top;
  std::vector<unsigned> pixels(static_cast<size_t>(width) * height, 0xdeadbeefu);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  if (bits) {
    std::memcpy(pixels.data(), bits, pixels.size() * sizeof(unsigned));
    for (unsigned& p : pixels) p &= 0xffffff;
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

}  // namespace tessark_test
