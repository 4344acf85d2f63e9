#pragma once
#include <windows.h>

// The header of a top-down 32-bit DIB of `width` x `height`: the engine's frame layout,
// first row on top.
inline BITMAPINFO topDownFrameInfo(int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// The view's frame as a top-down 32-bit DIB selected into a memory DC, kept between
// paints of the same size. UI thread; owned by its OSRWindow.
class FrameBitmap {
 public:
  FrameBitmap() = default;
  FrameBitmap(const FrameBitmap&) = delete;
  FrameBitmap& operator=(const FrameBitmap&) = delete;
  ~FrameBitmap();
  // Makes the bitmap `width` x `height` (anew only when the size changed); false when
  // GDI gave none.
  bool fit(HDC like, int width, int height);
  void release();
  HDC dc() const { return memoryDc_; }
  void* bits() const { return bits_; }

 private:
  HDC memoryDc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  void* bits_ = nullptr;
  int width_ = 0, height_ = 0;
};
