// The view's paint path: OSRWindow::OnPaint of full frames of 800x600 and 1920x1080 into
// a transparent (layered, per-pixel alpha) view and an opaque one, each beside the bare
// call of the same size from a bitmap prepared once (UpdateLayeredWindow or BitBlt).
// Prints one table of ratios.
// Usage: paint_bench [--smoke]   (--smoke: a few frames each, to keep it working)
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "webview/frame_bitmap.h"
#include "webview/osr_window.h"

namespace {

const wchar_t kClass[] = L"TessarkPaintBench";
const wchar_t kBareClass[] = L"TessarkPaintBenchBare";
int frames = 60;  // per figure; lowered by --smoke
int runs = 2;     // of each figure, the better one kept

double elapsedUs(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// The frames alternate between two pictures, as a page would change its content.
std::vector<unsigned> picture(int width, int height, unsigned seed) {
  std::vector<unsigned> pixels(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = 0x80000000u | ((static_cast<unsigned>(i) * 2654435761u) ^ seed) >> 8;
  return pixels;
}

double viewPaint(bool transparent, int width, int height) {
  BrowserProvider provider(nullptr);
  CefRefPtr<OSRWindow> window = OSRWindow::create(&provider);
  const RECT r = {0, 0, width, height};
  if (!window->createWindow(r, GetModuleHandleW(nullptr), kClass, transparent)) return -1;
  ShowWindow(window->windowHandle(), SW_SHOWNOACTIVATE);
  const std::vector<unsigned> a = picture(width, height, 1), b = picture(width, height, 2);
  const std::vector<CefRect> dirty = {CefRect(0, 0, width, height)};
  window->OnPaint(nullptr, PET_VIEW, dirty, a.data(), width, height);  // first paint sizes the window
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) window->OnPaint(nullptr, PET_VIEW, dirty, (i & 1 ? a : b).data(), width, height);
  const double us = elapsedUs(start) / frames;
  DestroyWindow(window->windowHandle());
  return us;
}

// The floor: the same window kind and two DIBs of the two pictures prepared once; per
// frame only the call that puts one on the screen.
double barePaint(bool transparent, int width, int height) {
  HWND w = CreateWindowExW(transparent ? WS_EX_LAYERED : 0, kBareClass, nullptr, WS_POPUP, 0, 0, width, height, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!w) return -1;
  ShowWindow(w, SW_SHOWNOACTIVATE);
  HDC windowDc = GetDC(w);
  HDC memoryDc = CreateCompatibleDC(windowDc);
  const BITMAPINFO info = topDownFrameInfo(width, height);
  HBITMAP bitmaps[2] = {};
  for (unsigned k = 0; k < 2; ++k) {
    void* bits = nullptr;
    bitmaps[k] = CreateDIBSection(memoryDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmaps[k]) return -1;
    const std::vector<unsigned> p = picture(width, height, k + 1);
    std::memcpy(bits, p.data(), p.size() * sizeof(unsigned));
  }
  HGDIOBJ previous = SelectObject(memoryDc, bitmaps[0]);
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  POINT source = {0, 0};
  SIZE size = {width, height};
  auto show = [&](HBITMAP bitmap) {
    SelectObject(memoryDc, bitmap);
    if (transparent)
      UpdateLayeredWindow(w, windowDc, nullptr, &size, memoryDc, &source, 0, &blend, ULW_ALPHA);
    else
      BitBlt(windowDc, 0, 0, width, height, memoryDc, 0, 0, SRCCOPY);
  };
  show(bitmaps[0]);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) show(bitmaps[i & 1 ? 0 : 1]);
  const double us = elapsedUs(start) / frames;
  SelectObject(memoryDc, previous);
  DeleteObject(bitmaps[0]);
  DeleteObject(bitmaps[1]);
  DeleteDC(memoryDc);
  ReleaseDC(w, windowDc);
  DestroyWindow(w);
  return us;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--smoke") == 0) {
    frames = 2;
    runs = 1;
  }
  registerOsrWindowClass(GetModuleHandleW(nullptr), kClass);
  WNDCLASSW bare = {};
  bare.lpfnWndProc = DefWindowProcW;
  bare.hInstance = GetModuleHandleW(nullptr);
  bare.lpszClassName = kBareClass;
  RegisterClassW(&bare);
  std::printf("\n%-34s %14s %14s %8s %8s\n", "figure", "Tessark", "baseline", "ratio", "target");
  const SIZE sizes[] = {{800, 600}, {1920, 1080}};
  for (bool transparent : {true, false}) {
    for (const SIZE& s : sizes) {
      // Interleaved and repeated: the better of two runs of each, against the screen's noise.
      double view = 1e30, floor = 1e30;
      for (int run = 0; run < runs; ++run) {
        const double v = viewPaint(transparent, s.cx, s.cy), f = barePaint(transparent, s.cx, s.cy);
        if (v < 0 || f < 0) {
          std::fprintf(stderr, "no window for %ldx%ld\n", s.cx, s.cy);
          return 1;
        }
        if (v < view) view = v;
        if (f < floor) floor = f;
      }
      char what[64];
      std::snprintf(what, sizeof what, "OnPaint %s %ldx%ld", transparent ? "layered" : "opaque", s.cx, s.cy);
      std::printf("%-34s %11.1f us %11.1f us %7.2fx %8s\n", what, view, floor, view / floor, "1.2x");
    }
  }
  std::printf("(baseline: %s from a bitmap prepared once)\n", "UpdateLayeredWindow with alpha / BitBlt");
  return 0;
}
