#include "webview/frame_bitmap.h"

FrameBitmap::~FrameBitmap() { release(); }

void FrameBitmap::release() {
  // GDI does not delete a bitmap that is still selected, so the DC's original one goes back first.
  if (memoryDc_) SelectObject(memoryDc_, previous_);
  if (bitmap_) DeleteObject(bitmap_);
  if (memoryDc_) DeleteDC(memoryDc_);
  memoryDc_ = nullptr;
  bitmap_ = nullptr;
  previous_ = nullptr;
  bits_ = nullptr;
  width_ = height_ = 0;
}

bool FrameBitmap::fit(HDC like, int width, int height) {
  if (bitmap_ && width == width_ && height == height_) return true;
  release();
  memoryDc_ = CreateCompatibleDC(like);
  if (!memoryDc_) return false;
  const BITMAPINFO info = topDownFrameInfo(width, height);
  bitmap_ = CreateDIBSection(memoryDc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
  if (!bitmap_ || !bits_) {
    release();
    return false;
  }
  previous_ = SelectObject(memoryDc_, bitmap_);
  width_ = width;
  height_ = height;
  return true;
}
