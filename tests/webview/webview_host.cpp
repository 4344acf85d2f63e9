// A host built against tessark.h only that opens web views and writes what it saw as
// key=value lines to <report>. It also follows the start-up contract as a page process.
//
//   webview_host <report> alpha <shot.bmp>  transparent view, alpha 200, half-transparent box
//   webview_host <report> opaque            opaque view whose page has a red top row
//   webview_host <report> two               two views: created/closed notices, ClearBrowserData
//   webview_host <report> nonview           every view export given a window that is no view
//   webview_host <report> popup             the page of a view opens a popup
//   webview_host <report> early             a view kept out of the taskbar, closed right after
//                                           CreateWebView
//   webview_host <report> alpha-mask        transparent views of alpha 511, -1, 256 and 0;
//                                           the last two then raise their alpha from the page
//   webview_host <report> partial           a small box of a transparent view changes colour
//   webview_host <report> opaque-initbrowser  as opaque, started with InitBrowser (no host module)
//
// Engine switches may follow the mode (the engine reads the host's command line).
// Every mode ends its loop by closing its last view; a bound quits it otherwise and says so.
#include <windows.h>

#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../support/page_file.h"
#include "../support/report_file.h"
#include "../support/screen_pixels.h"
#include "../support/step_loop.h"
#include "tessark.h"
#include "yrq_engine.h"
#include "yrq_test.h"
#include "webview_host_report.h"

namespace {

namespace key = webview_host_report;

const DWORD kBoundMs = 20000;
const UINT kTimerMs = 30;
// Far from the top-left corner, where other test programs on the same screen put their windows.
const int kViewX = 1500, kViewY = 700, kViewW = 160, kViewH = 90;

std::map<std::string, std::string> report;
std::wstring reportPath;

void writeReport() { tessark_test::writeReportFile(reportPath, report); }

std::string hex(unsigned long v) {
  char b[16];
  wsprintfA(b, "%06lx", v);
  return b;
}

std::string fileUrl(const std::string& name, const std::string& html) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  std::wstring path = std::wstring(tmp) + CefString(name).ToWString();
  std::ofstream(path.c_str(), std::ios::binary) << html;
  return tessark_test::fileUrl(path);
}

using tessark_test::screenPixel;

// The screen as read back (a 24-bit bottom-up BMP), for a person to look at.
void saveScreen(const std::wstring& path) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY);
  GdiFlush();
  const DWORD stride = ((w * 3) + 3) & ~3;
  BITMAPFILEHEADER fh = {};
  fh.bfType = 0x4d42;
  fh.bfOffBits = sizeof(fh) + sizeof(BITMAPINFOHEADER);
  fh.bfSize = fh.bfOffBits + stride * h;
  std::ofstream out(path.c_str(), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&fh), sizeof(fh));
  out.write(reinterpret_cast<const char*>(&bi.bmiHeader), sizeof(BITMAPINFOHEADER));
  out.write(static_cast<const char*>(bits), stride * h);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

// Host tables: the created and closed notices, in order.
struct Created {
  HWND parent, window;
  int hostValue, id;
};
std::vector<Created> created;
std::vector<int> closed;
std::vector<int> uiThreadOk;

void __stdcall onBrowserCreated(HWND* parent, HWND* window, int* hostValue, int* id) {
  created.push_back({*parent, *window, *hostValue, *id});
  uiThreadOk.push_back(YrqTestCurrentThread() == TID_UI);
}
void __stdcall onBrowserClosed(int* id) {
  closed.push_back(*id);
  uiThreadOk.push_back(YrqTestCurrentThread() == TID_UI);
}

EchoCallbacks echo = {};

// View table: popups are recorded; the load notices a view also receives do nothing.
struct Popup {
  HWND window;
  std::string url, frameName;
  bool onUi;
};
std::vector<Popup> popups;
void __stdcall onPopup(HWND* window, const wchar_t* url, const wchar_t* frameName) {
  popups.push_back(
      {*window, CefString(url).ToString(), CefString(frameName).ToString(), YrqTestCurrentThread() == TID_UI});
}
void __stdcall onMainFrameLoaded(HWND*) {}
void __stdcall onFrameLoaded(HWND*, const wchar_t*, const wchar_t*) {}
const wchar_t* __stdcall getInjectJS(HWND*, const wchar_t*, const wchar_t*) { return nullptr; }
WindowCallbacks windows = {};

// A timer of a host window drives every mode; step() answers true when it is done.
std::function<bool()>& step = tessark_test::stepLoop().step;

HWND hostWindow() { return tessark_test::stepLoopWindow(L"WebViewTestHost"); }

void runLoop() { tessark_test::runStepLoop(report, kBoundMs, kTimerMs, L"WebViewTestHost"); }

HWND openView(const std::string& url, int alpha, bool transparent, int x = kViewX, int y = kViewY,
              bool inTaskbar = true) {
  const std::wstring wurl = CefString(url).ToWString();
  HWND view = CreateWebView(x, y, kViewW, kViewH, wurl.c_str(), alpha, inTaskbar, transparent);
  ShowWindow(view, SW_SHOWNOACTIVATE);
  return view;
}

bool inTaskbar(LONG ex) { return (ex & WS_EX_APPWINDOW) && !(ex & WS_EX_TOOLWINDOW); }
bool hiddenFromTaskbar(LONG ex) { return (ex & WS_EX_TOOLWINDOW) && !(ex & WS_EX_APPWINDOW); }

void recordWindow(HWND view) {
  RECT r = {};
  GetWindowRect(view, &r);
  wchar_t cls[64] = {};
  GetClassNameW(view, cls, 64);
  report[key::kClass] = CefString(cls).ToString();
  report[key::kSize] = std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
  const LONG ex = GetWindowLongW(view, GWL_EXSTYLE);
  report[key::kLayered] = (ex & WS_EX_LAYERED) ? "1" : "0";
  report[key::kInTaskbar] = inTaskbar(ex) ? "1" : "0";
  const HMODULE classModule = reinterpret_cast<HMODULE>(GetClassLongPtrW(view, GCLP_HMODULE));
  report[key::kClassModule] = classModule == GetModuleHandleW(nullptr) ? "host"
                              : classModule == GetModuleHandleW(L"Tessark.dll")
                                  ? "library"
                                  : hex(reinterpret_cast<uintptr_t>(classModule));
}

// Waits until the screen shows `expect` at a point (or the bound), records what it shows
// at each probe, then closes the view.
void probeThenClose(HWND view, POINT waitAt, COLORREF expect, std::vector<std::pair<std::string, POINT>> probes,
                    const std::wstring& shot) {
  step = [=] {
    if (created.empty() || screenPixel(waitAt.x, waitAt.y) != expect) return false;
    recordWindow(view);
    for (auto& p : probes) report[p.first] = hex(screenPixel(p.second.x, p.second.y));
    if (!shot.empty()) saveScreen(shot);
    CloseWebview(view);
    return true;
  };
}

// The box: 40x20 at (20,10), blue at half opacity, on a page without a background.
void modeAlpha(const std::wstring& shot) {
  const std::string url =
      fileUrl("tessark_alpha.html",
              "<html><body style='margin:0'><div style='position:absolute;left:20px;top:10px;width:40px;height:20px;"
              "background:rgba(0,0,255,0.5)'></div></body></html>");
  HWND view = openView(url, 200, true);
  // Premultiplied blue 128 (or 127) scaled by 200/255 over black.
  const POINT box = {kViewX + 30, kViewY + 15};
  step = [=] {
    if (created.empty()) return false;
    const COLORREF c = screenPixel(box.x, box.y);
    if (GetBValue(c) < 90) return false;
    probeThenClose(view, box, c, {{"box", box}, {"outside", {kViewX + 100, kViewY + 60}}}, shot);
    return false;
  };
}

// Top row red, the rest green: the frame's first row must be the window's top row.
void modeOpaque() {
  const std::string url =
      fileUrl("tessark_opaque.html",
              "<html><body style='margin:0;background:#00ff00'><div style='height:1px;background:#ff0000'>"
              "</div></body></html>");
  HWND view = openView(url, 10, false);
  probeThenClose(view, {kViewX + 5, kViewY + kViewH - 1}, RGB(0, 255, 0),
                 {{"top_row", {kViewX + 5, kViewY}},
                  {"second_row", {kViewX + 5, kViewY + 1}},
                  {"bottom_row", {kViewX + 5, kViewY + kViewH - 1}}},
                 std::wstring());
}

void modeTwo() {
  const std::string url = fileUrl("tessark_two.html", "<html><body style='background:#ffffff'></body></html>");
  HWND a = openView(url, 255, true, kViewX, kViewY - 200);
  HWND b = openView(url, 255, false, kViewX, kViewY + 200);
  report[key::kViewA] = std::to_string(reinterpret_cast<uintptr_t>(a));
  report[key::kViewB] = std::to_string(reinterpret_cast<uintptr_t>(b));
  int phase = 0;
  step = [=]() mutable {
    if (phase == 0) {
      if (created.size() < 2) return false;
      for (size_t i = 0; i < created.size(); ++i) {
        const Created& c = created[i];
        const std::string k = "created" + std::to_string(i);
        report[k + "_window"] = std::to_string(reinterpret_cast<uintptr_t>(c.window));
        report[k + "_parent"] = std::to_string(reinterpret_cast<uintptr_t>(c.parent));
        report[k + "_host_value"] = std::to_string(c.hostValue);
        report[k + "_engine_host_value"] = std::to_string(YrqTestHostValue(c.id));
        report[k + "_id"] = std::to_string(c.id);
      }
      // From another thread: it must reach the engine on the UI thread, once.
      std::thread([] { ClearBrowserData(7); }).join();
      phase = 1;
      return false;
    }
    if (phase == 1) {
      if (YrqTestCallsNamed("CefBrowserHost::ClearBrowserData").empty()) return false;
      CloseWebview(a);
      phase = 2;
      return false;
    }
    if (closed.empty()) return false;
    report[key::kAWindowGone] = IsWindow(a) ? "0" : "1";
    CloseAllWebView();
    return true;
  };
}

void modeNonView() {
  const std::string url = fileUrl("tessark_nonview.html", "<html><body></body></html>");
  HWND other = hostWindow();
  HWND none = nullptr;
  ClearBrowserData(3);  // no view yet
  HWND view = openView(url, 255, true);
  step = [=] {
    if (created.empty()) return false;
    report[key::kClearBeforeView] = std::to_string(YrqTestCallsNamed("CefBrowserHost::ClearBrowserData").size());
    YrqTestClearCalls();
    for (HWND w : {other, none}) {
      CloseWebview(w);
      SetFouceWebView(w, true);
      report["regplugin_" + std::string(w ? "other" : "null")] = RegPlugin(w, L"plugin.dll", true) ? "1" : "0";
    }
    report[key::kEngineCallsForNonview] = std::to_string(YrqTestCallsNamed("CefBrowserHost::CloseBrowser").size() +
                                                         YrqTestCallsNamed("CefBrowserHost::SendFocusEvent").size() +
                                                         YrqTestCallsNamed("CefBrowser::RegisterPlugin").size());
    // The same calls for the view reach the engine.
    SetFouceWebView(view, true);
    RegPlugin(view, L"plugin.dll", true);
    report[key::kEngineCallsForView] = std::to_string(YrqTestCallsNamed("CefBrowserHost::SendFocusEvent").size() +
                                                      YrqTestCallsNamed("CefBrowser::RegisterPlugin").size());
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
    report[key::kFreememBlock] = freeMem(block) ? "1" : "0";
    CloseWebview(view);
    return true;
  };
}

// The page asks for a popup as it loads: the host hears it, no browser is made.
void modePopup() {
  windows.onPopup = onPopup;
  windows.onMainFrameLoaded = onMainFrameLoaded;
  windows.onFrameLoaded = onFrameLoaded;
  windows.getInjectJS = getInjectJS;
  InitVorn(&windows);
  const std::string url = fileUrl("tessark_popup.html",
                                  "<html><body><script>window.open('popup_target.html', 'side');</script>"
                                  "</body></html>");
  HWND view = openView(url, 255, true);
  report[key::kView] = std::to_string(reinterpret_cast<uintptr_t>(view));
  step = [=] {
    if (popups.empty()) return false;
    const Popup& p = popups.front();
    report[key::kPopupWindow] = std::to_string(reinterpret_cast<uintptr_t>(p.window));
    report[key::kPopupUrl] = p.url;
    report[key::kPopupFrame] = p.frameName;
    report[key::kPopupOnUi] = p.onUi ? "1" : "0";
    CloseWebview(view);
    return true;
  };
}

bool isViewWindow(HWND window) {
  wchar_t cls[64] = {};
  GetClassNameW(window, cls, 64);
  return std::wstring(cls) == L"WebViewWindowClass";
}

// What the view window was made with, and how often its extended style changed after.
LONG viewExStyleAtCreation = 0;
int viewExStyleChanges = 0;

LRESULT CALLBACK watchViewCreation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && isViewWindow(reinterpret_cast<HWND>(wParam)))
    viewExStyleAtCreation = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs->dwExStyle;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK watchViewStyle(int code, WPARAM wParam, LPARAM lParam) {
  const CWPSTRUCT* sent = reinterpret_cast<CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->message == WM_STYLECHANGED && sent->wParam == static_cast<WPARAM>(GWL_EXSTYLE) &&
      isViewWindow(sent->hwnd))
    ++viewExStyleChanges;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Closed before its browser exists: the browser is closed when it arrives, so the loop
// still ends by itself, and the window goes with it. A view kept off the taskbar is made
// that way, not changed after.
HWND earlyView = nullptr;
void modeEarlyClose() {
  const std::string url = fileUrl("tessark_early.html", "<html><body></body></html>");
  HHOOK creation = SetWindowsHookExW(WH_CBT, watchViewCreation, nullptr, GetCurrentThreadId());
  HHOOK style = SetWindowsHookExW(WH_CALLWNDPROC, watchViewStyle, nullptr, GetCurrentThreadId());
  HWND view = openView(url, 255, true, kViewX, kViewY, false);
  UnhookWindowsHookEx(creation);
  UnhookWindowsHookEx(style);
  report[key::kHiddenFromTaskbar] = hiddenFromTaskbar(GetWindowLongW(view, GWL_EXSTYLE)) ? "1" : "0";
  report[key::kCreatedHiddenFromTaskbar] = hiddenFromTaskbar(viewExStyleAtCreation) ? "1" : "0";
  report[key::kExStyleChanges] = std::to_string(viewExStyleChanges);
  CloseWebview(view);
  report[key::kBrowserBeforeClose] = created.empty() ? "0" : "1";
  earlyView = view;
  step = [] { return false; };
}

// Both tables set with every entry left empty: creating, a popup, closing one of two
// views and closing the last must skip the empty entries.
void modeEmptyEntries() {
  static EchoCallbacks emptyEcho = {};
  static WindowCallbacks emptyWindows = {};
  InitEchoFn(&emptyEcho);
  InitVorn(&emptyWindows);
  const std::string popupUrl =
      fileUrl("tessark_empty_a.html",
              "<html><body style='margin:0;background:#ff0000'><script>window.open('popup_target.html');</script>"
              "</body></html>");
  const std::string plainUrl =
      fileUrl("tessark_empty_b.html", "<html><body style='margin:0;background:#00ff00'></body></html>");
  HWND a = openView(popupUrl, 255, false, kViewX, kViewY - 200);
  HWND b = openView(plainUrl, 255, false, kViewX, kViewY + 200);
  int phase = 0;
  step = [=]() mutable {
    if (phase == 0) {
      if (screenPixel(kViewX + 5, kViewY - 195) != RGB(255, 0, 0) ||
          screenPixel(kViewX + 5, kViewY + 205) != RGB(0, 255, 0))
        return false;
      CloseWebview(a);
      phase = 1;
      return false;
    }
    if (IsWindow(a)) return false;
    report[key::kAWindowGone] = "1";
    report[key::kBWindowAlive] = IsWindow(b) ? "1" : "0";
    CloseAllWebView();
    return true;
  };
}

// A red page over the whole view; reveal() raises the window's alpha and turns it green.
const char kMaskPage[] =
    "<html><body style='margin:0'>"
    "<div id='box' style='position:absolute;left:0px;top:0px;width:160px;height:90px;background:#ff0000'></div>"
    "<script>function ping(a) { return a; }"
    "function reveal(a) { nativeapp.setAlpha(255); document.getElementById('box').style.background = '#00ff00';"
    "  return 'shown'; }</script></body></html>";

// The alpha given to CreateWebView is kept as its low 8 bits: 511 and -1 show the page
// fully, 256 and 0 show nothing until the page raises the alpha.
void modeAlphaMask() {
  const std::string url = fileUrl("tessark_alpha_mask.html", kMaskPage);
  struct View {
    const char* name;
    int alpha;
    HWND window;
    POINT centre;
  };
  std::vector<View> views = {{"511", 511}, {"-1", -1}, {"256", 256}, {"0", 0}};
  for (size_t i = 0; i < views.size(); ++i) {
    const int y = 60 + static_cast<int>(i) * 110;
    views[i].window = openView(url, views[i].alpha, true, kViewX, y);
    views[i].centre = {kViewX + kViewW / 2, y + kViewH / 2};
  }
  int phase = 0, samples = 0;
  step = [=]() mutable {
    if (phase == 0) {
      // Every page answers, and the two full views show it. What the screen shows is
      // kept at each step, so a run that ends by the bound says what it saw.
      for (const View& v : views) report["shown_" + std::string(v.name)] = hex(screenPixel(v.centre.x, v.centre.y));
      if (created.size() < views.size()) return false;
      for (const View& v : views)
        if (!callJSMethod(v.window, "ping", "x", nullptr, nullptr)) return false;
      for (const View& v : {views[0], views[1]})
        if (screenPixel(v.centre.x, v.centre.y) != RGB(255, 0, 0)) return false;
      phase = 1;
      return false;
    }
    if (phase == 1) {
      // The hidden views stay black over some frames; the brightest pixel seen is kept.
      for (const View& v : {views[2], views[3]}) {
        const std::string key = "hidden_" + std::string(v.name);
        const std::string seen = hex(screenPixel(v.centre.x, v.centre.y));
        if (!report.count(key) || seen > report[key]) report[key] = seen;
      }
      if (++samples < 10) return false;
      for (const View& v : {views[2], views[3]})
        report["reveal_" + std::string(v.name)] = callJSMethod(v.window, "reveal", "", nullptr, nullptr) ? "1" : "0";
      phase = 2;
      return false;
    }
    bool shown = true;
    for (const View& v : {views[2], views[3]}) {
      const COLORREF c = screenPixel(v.centre.x, v.centre.y);
      report["revealed_" + std::string(v.name)] = hex(c);
      shown = shown && c == RGB(0, 255, 0);
    }
    if (!shown) return false;
    CloseAllWebView();
    return true;
  };
}

// Red in the top-left corner, blue in the bottom-right one; change() paints a small white
// box in the middle, which the engine reports as the only dirty rectangle.
const char kPartialPage[] =
    "<html><body style='margin:0'>"
    "<div style='position:absolute;left:0px;top:0px;width:40px;height:30px;background:#ff0000'></div>"
    "<div style='position:absolute;left:120px;top:60px;width:40px;height:30px;background:#0000ff'></div>"
    "<div id='mid' style='position:absolute;left:70px;top:40px;width:10px;height:10px'></div>"
    "<script>function change(a) { document.getElementById('mid').style.background = '#ffffff'; return a; }"
    "</script></body></html>";

void modePartial() {
  HWND view = openView(fileUrl("tessark_partial.html", kPartialPage), 255, true);
  const POINT red = {kViewX + 5, kViewY + 5}, blue = {kViewX + kViewW - 5, kViewY + kViewH - 5},
              mid = {kViewX + 75, kViewY + 45}, clear = {kViewX + 100, kViewY + 20};
  int phase = 0;
  step = [=]() mutable {
    if (phase == 0) {
      if (created.empty() || screenPixel(red.x, red.y) != RGB(255, 0, 0) ||
          screenPixel(blue.x, blue.y) != RGB(0, 0, 255))
        return false;
      report[key::kMidBefore] = hex(screenPixel(mid.x, mid.y));
      report[key::kChange] = callJSMethod(view, "change", "x", nullptr, nullptr) ? "1" : "0";
      phase = 1;
      return false;
    }
    // Kept at each step, so a run that ends by the bound says what it saw.
    recordWindow(view);
    for (auto& p :
         std::vector<std::pair<std::string, POINT>>{{"red", red}, {"blue", blue}, {"mid", mid}, {"clear", clear}})
      report[p.first] = hex(screenPixel(p.second.x, p.second.y));
    if (report["mid"] != "ffffff") return false;
    CloseWebview(view);
    return true;
  };
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // InitBrowser: multi-process, this program serving as page process (whose arguments
  // name no mode, so it starts with InitLibrary, which serves a page process alike).
  const bool viaInitBrowser = argc > 2 && std::wstring(argv[2]) == L"opaque-initbrowser";
  const int code =
      viaInitBrowser ? InitBrowser(GetModuleHandleW(nullptr)) : InitLibrary(GetModuleHandleW(nullptr), nullptr);
  if (code >= 0) return code;
  if (argc < 3) return 2;
  reportPath = argv[1];
  const std::wstring mode = argv[2];
  report[key::kStart] = std::to_string(code);
  echo.onBrowserCreated = onBrowserCreated;
  echo.onBrowserClosed = onBrowserClosed;
  InitEchoFn(&echo);
  if (mode == L"alpha")
    modeAlpha(argc > 3 ? argv[3] : L"");
  else if (mode == L"opaque" || mode == L"opaque-initbrowser")
    modeOpaque();
  else if (mode == L"two")
    modeTwo();
  else if (mode == L"nonview")
    modeNonView();
  else if (mode == L"popup")
    modePopup();
  else if (mode == L"early")
    modeEarlyClose();
  else if (mode == L"empty-entries")
    modeEmptyEntries();
  else if (mode == L"alpha-mask")
    modeAlphaMask();
  else if (mode == L"partial")
    modePartial();
  runLoop();
  if (earlyView) report[key::kWindowGone] = IsWindow(earlyView) ? "0" : "1";
  std::string ids;
  for (int id : closed) ids += (ids.empty() ? "" : ",") + std::to_string(id);
  report[key::kClosedIds] = ids;
  report[key::kCreatedCount] = std::to_string(created.size());
  bool allUi = true;
  for (int ok : uiThreadOk) allUi = allUi && ok;
  report[key::kCallbacksOnUi] = allUi ? "1" : "0";
  std::string clears;
  for (const YrqCall& c : YrqTestCallsNamed("CefBrowserHost::ClearBrowserData"))
    clears += (clears.empty() ? "" : ";") + c.args + "@" + std::to_string(c.thread);
  report[key::kClearCalls] = clears;
  std::string cursorCalls;
  for (const YrqCall& c : YrqTestCallsNamed("CefBrowserHost::SetMouseCursorChangeDisabled"))
    cursorCalls += (cursorCalls.empty() ? "" : ";") + c.args;
  report[key::kCursorChangeDisabled] = cursorCalls;
  report[key::kPopupCount] = std::to_string(popups.size());
  writeReport();
  InitVorn(nullptr);
  InitEchoFn(nullptr);
  TessarkFreeLibrary();
  return 0;
}
