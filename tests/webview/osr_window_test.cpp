// The view window's painting and popup placement, in process, on a real window.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "../support/screen_pixels.h"
#include "webview/osr_window.h"

namespace {

// The tests call the OSRWindow callbacks directly with a null browser and hand-made frames or
// popup rectangles, then read the outcome back from the real window: its size, extended style and
// pixels, or the rectangles in popupRects(). The fixture gives each of its tests a fresh layered
// window, and its paint() sends a view frame through OnPaint. Popup placement depends on the size
// of the last view frame, so those tests paint before they report a popup.
const wchar_t kClass[] = L"OsrWindowTestClass";

struct Frame {
  int width, height;
  std::vector<unsigned> pixels;
  // The cast makes the multiplication run in size_t. A 0 by 0 frame has no pixels, which paint()
  // passes on as a null buffer.
  Frame(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0x80000080u) {}
};

class OsrWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = OSRWindow::create(&provider_);
    const RECT r = {0, 0, 10, 10};
    ASSERT_TRUE(window_->createWindow(r, GetModuleHandleW(nullptr), kClass, true));
  }
  void TearDown() override {
    if (IsWindow(window_->windowHandle())) DestroyWindow(window_->windowHandle());
  }
  void paint(const Frame& f, std::vector<CefRect> dirty) {
    window_->OnPaint(nullptr, PET_VIEW, dirty, f.pixels.empty() ? nullptr : f.pixels.data(), f.width, f.height);
  }
  SIZE size() {
    RECT r = {};
    GetWindowRect(window_->windowHandle(), &r);
    return {r.right - r.left, r.bottom - r.top};
  }

  BrowserProvider provider_{nullptr};
  CefRefPtr<OSRWindow> window_;
};

// Pixels of the shown frame that differ from the picture (colours only): their count and
// where the first is, after waiting for the screen to show it all.
struct Mismatch {
  size_t count = 0;
  size_t first = 0;
  unsigned seen = 0;
};
Mismatch waitForPicture(HWND window, const std::vector<unsigned>& picture) {
  Mismatch m;
  const DWORD end = GetTickCount() + 5000;
  do {
    RECT r = {};
    GetWindowRect(window, &r);
    const std::vector<unsigned> shown = tessark_test::screenPixels(r);
    m = Mismatch();
    if (shown.size() != picture.size()) {
      m.count = picture.size();
    } else {
      for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == (picture[i] & 0xffffff)) continue;
        if (m.count++ == 0) {
          m.first = i;
          m.seen = shown[i];
        }
      }
    }
    if (m.count == 0) return m;
    Sleep(20);
  } while (static_cast<int32_t>(GetTickCount() - end) < 0);
  return m;
}

// The layered window always takes the whole frame, whatever the dirty rectangles: after
// a full paint of one picture, a paint of another with a small dirty rectangle shows
// the other picture in every pixel of the 800 x 600 frame, not only in the rectangle.
TEST_F(OsrWindowTest, EveryPaintCopiesTheWholeFrame) {
  const int kW = 800, kH = 600;
  HWND w = window_->windowHandle();
  // Above the windows of other test programs for the moment it is read back.
  SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(w, SW_SHOWNOACTIVATE);
  // Opaque colours only: the read-back then needs no premultiplication rule.
  auto picture = [&](unsigned seed) {
    Frame f(kW, kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        f.pixels[static_cast<size_t>(y) * kW + x] =
            0xff000000u | ((x * 7 + seed) & 0xff) << 16 | ((y * 5 + seed) & 0xff) << 8 | ((x + y + seed) & 0xff);
    return f;
  };
  const Frame first = picture(0), second = picture(101);
  paint(first, {CefRect(0, 0, kW, kH)});
  EXPECT_EQ(waitForPicture(w, first.pixels).count, 0u) << "the full paint";
  paint(second, {CefRect(10, 10, 20, 20)});
  EXPECT_EQ(size().cx, kW);
  EXPECT_EQ(size().cy, kH);
  const Mismatch m = waitForPicture(w, second.pixels);
  EXPECT_EQ(m.count, 0u) << "first wrong pixel at (" << m.first % kW << "," << m.first / kW << "): " << std::hex
                         << m.seen << ", painted " << (second.pixels[m.first] & 0xffffff);
  ShowWindow(w, SW_HIDE);
}

TEST_F(OsrWindowTest, FramesOfImpossibleSizeAndPopupPaintsAreDropped) {
  Frame good(30, 20);
  paint(good, {CefRect(0, 0, 30, 20)});
  struct Case {
    int width, height;
  } cases[] = {{0, 20}, {30, 0}, {-4, 20}, {30, -1}, {20000, 1}, {1, 20000}};
  for (const Case& c : cases) {
    Frame bad(1, 1);
    window_->OnPaint(nullptr, PET_VIEW, {CefRect(0, 0, 1, 1)}, bad.pixels.data(), c.width, c.height);
    EXPECT_EQ(size().cx, 30) << c.width << "x" << c.height;
    EXPECT_EQ(size().cy, 20) << c.width << "x" << c.height;
  }
  Frame popup(50, 50);
  window_->OnPaint(nullptr, PET_POPUP, {CefRect(0, 0, 50, 50)}, popup.pixels.data(), 50, 50);
  EXPECT_EQ(size().cx, 30);
  paint(Frame(0, 0), {});  // no buffer
  EXPECT_EQ(size().cx, 30);
}

// A window that lost its layered style gets it back on the next full paint.
TEST_F(OsrWindowTest, FullPaintRestoresALostLayeredStyle) {
  HWND w = window_->windowHandle();
  SetWindowLongW(w, GWL_EXSTYLE, GetWindowLongW(w, GWL_EXSTYLE) & ~WS_EX_LAYERED);
  SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  paint(Frame(60, 30), {CefRect(0, 0, 60, 30)});
  EXPECT_TRUE(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_LAYERED);
  EXPECT_EQ(size().cx, 60);
  EXPECT_EQ(size().cy, 30);
}

TEST_F(OsrWindowTest, PopupRectanglesArePlacedInsideTheLastView) {
  paint(Frame(800, 600), {CefRect(0, 0, 800, 600)});
  struct Case {
    CefRect reported, placed;
  } cases[] = {{{10, 20, 100, 50}, {10, 20, 100, 50}},
               {{750, 580, 100, 50}, {700, 550, 100, 50}},
               {{-5, -5, 100, 50}, {0, 0, 100, 50}},
               {{0, 0, 900, 50}, {0, 0, 900, 50}}};
  for (const Case& c : cases) {
    window_->OnPopupSize(nullptr, c.reported);
    EXPECT_EQ(window_->popupRects().reportedPopupRect, c.reported);
    EXPECT_EQ(window_->popupRects().popupRect, c.placed) << c.reported.x << "," << c.reported.y;
  }
  const CefRect kept = window_->popupRects().popupRect;
  window_->OnPopupSize(nullptr, CefRect(1, 1, 0, 10));
  EXPECT_EQ(window_->popupRects().popupRect, kept);
  window_->OnPopupShow(nullptr, false);
  EXPECT_EQ(window_->popupRects().popupRect, CefRect());
  EXPECT_EQ(window_->popupRects().reportedPopupRect, CefRect());
}

// Points on the popup as placed in the view go where the engine has the popup.
TEST_F(OsrWindowTest, PopupOffsetMovesOnlyPointsOnThePlacedPopup) {
  struct Case {
    int x, y, toX, toY;
  };
  auto check = [this](std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      int x = c.x, y = c.y;
      window_->applyPopupOffset(x, y);
      EXPECT_EQ(x, c.toX) << c.x << "," << c.y;
      EXPECT_EQ(y, c.toY) << c.x << "," << c.y;
    }
  };
  check({{0, 0, 0, 0}, {5, 5, 5, 5}});  // no popup: an empty rectangle holds no point
  paint(Frame(800, 600), {CefRect(0, 0, 800, 600)});
  window_->OnPopupSize(nullptr, CefRect(750, 580, 100, 50));  // placed at (700, 550)
  check({{700, 550, 750, 580}, {799, 599, 849, 629}, {699, 560, 699, 560}, {800, 560, 800, 560}, {750, 549, 750, 549}});
  EXPECT_TRUE(window_->isOverPopup(700, 550));
  EXPECT_FALSE(window_->isOverPopup(800, 599));
}

// An opaque view shows each frame the right way up, a new frame of the same size
// replaces the last one, and a frame of a new size is shown whole.
TEST(OsrWindowPaintTest, OpaqueViewShowsEachFrameTopRowFirst) {
  BrowserProvider provider_{nullptr};
  CefRefPtr<OSRWindow> window_ = OSRWindow::create(&provider_);
  const RECT r = {40, 40, 140, 140};
  ASSERT_TRUE(window_->createWindow(r, GetModuleHandleW(nullptr), kClass, false));
  HWND w = window_->windowHandle();
  ShowWindow(w, SW_SHOWNOACTIVATE);
  const unsigned kRed = 0xffff0000u, kBlue = 0xff0000ffu, kGreen = 0xff00ff00u;
  struct Case {
    int width, height;
    unsigned top, bottom;
  } cases[] = {{100, 100, kRed, kBlue}, {100, 100, kGreen, kRed}, {60, 80, kBlue, kGreen}};
  for (const Case& c : cases) {
    Frame f(c.width, c.height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        f.pixels[static_cast<size_t>(y) * c.width + x] = y < c.height / 2 ? c.top : c.bottom;
    window_->OnPaint(nullptr, PET_VIEW, {CefRect(0, 0, c.width, c.height)}, f.pixels.data(), c.width, c.height);
    HDC dc = GetDC(w);
    const COLORREF top = GetPixel(dc, c.width / 2, 2), bottom = GetPixel(dc, c.width / 2, c.height - 3);
    ReleaseDC(w, dc);
    // COLORREF is 0x00BBGGRR; the frame's pixels are 0xAARRGGBB.
    auto rgb = [](unsigned argb) {
      return static_cast<COLORREF>(RGB((argb >> 16) & 0xff, (argb >> 8) & 0xff, argb & 0xff));
    };
    EXPECT_EQ(top & 0xffffff, rgb(c.top)) << c.width << "x" << c.height;
    EXPECT_EQ(bottom & 0xffffff, rgb(c.bottom)) << c.width << "x" << c.height;
  }
  DestroyWindow(w);
}

TEST_F(OsrWindowTest, BrowserCloseDestroysTheWindowOnce) {
  HWND w = window_->windowHandle();
  window_->OnBeforeClose(nullptr);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(window_->windowHandle(), nullptr);
  // Once closed it touches no window: not a later view's, nor the cursor of their class.
  BrowserProvider otherProvider{nullptr};
  CefRefPtr<OSRWindow> other = OSRWindow::create(&otherProvider);
  const RECT r = {0, 0, 10, 10};
  ASSERT_TRUE(other->createWindow(r, GetModuleHandleW(nullptr), kClass, true));
  HWND later = other->windowHandle();
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  SetClassLongPtrW(later, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(arrow));
  window_->OnBeforeClose(nullptr);
  EXPECT_TRUE(IsWindow(later));
  window_->OnCursorChange(nullptr, LoadCursorW(nullptr, IDC_HAND), CT_HAND, CefCursorInfo());
  EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrW(later, GCLP_HCURSOR)), arrow);
  paint(Frame(10, 10), {CefRect(0, 0, 10, 10)});
  EXPECT_EQ(window_->windowHandle(), nullptr) << "a paint after the close made a window";
  DestroyWindow(later);
}

}  // namespace
