// A host built against tessark.h that opens one view whose page process is
// host_calls_page.exe (the library's application object and a scripted list of page
// requests). Its window table answers the page, records what each entry received and
// what the view window shows, and writes it all as key=value lines to <report>.
//
//   host_calls_host <report>          a view; the page ends the run by asking for
//                                     "closeWindow", whose table entry closes the view
//   host_calls_host <report> control  a web control in a window of the host; its page
//                                     reaches the echo table, and ends the run by an
//                                     invokeMethod "done" there
//
// The last browser's close ends the loop. A bound quits the loop otherwise and says so.
#include <windows.h>

#include <fstream>
#include <map>
#include <string>

#include "../support/message_window.h"
#include "../support/screen_pixels.h"
#include "tessark.h"
#include "yrq_engine.h"
#include "host_calls_host_report.h"

namespace {

namespace key = host_calls_host_report;

const DWORD kBoundMs = 40000;
const UINT kTimerMs = 50;
const UINT kModalMs = 300;
// Away from the corners and the places where other test hosts put their windows.
const int kViewX = 1100, kViewY = 150, kViewW = 200, kViewH = 120;
// The page's box, inside the view.
const int kBoxX = 165, kBoxY = 100;

std::map<std::string, std::string> report;
HWND view = nullptr;

std::string utf8(const std::wstring& w) { return CefString(w).ToString(); }
std::string utf8(const std::wstring* w) { return w ? utf8(*w) : "<null>"; }
std::wstring wide(const std::string& s) { return CefString(s).ToWString(); }
std::string isView(HWND w) { return w == view ? "view" : "other"; }

// Line breaks would end a report line.
std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

void writeReport(const std::wstring& path) {
  std::ofstream out(path.c_str(), std::ios::binary);
  for (auto& kv : report) out << kv.first << "=" << escaped(kv.second) << "\n";
}

std::string rectOf(HWND w) {
  RECT r = {};
  GetWindowRect(w, &r);
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left) + "," +
         std::to_string(r.bottom - r.top);
}

std::string pixelAt(int x, int y) {
  const COLORREF c = tessark_test::screenPixel(x, y);
  return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

// What the view window shows now.
std::string probe(const std::string& what) {
  if (what == "rect") return rectOf(view);
  if (what == "title") {
    wchar_t title[128] = {};
    GetWindowTextW(view, title, 128);
    return utf8(title);
  }
  if (what == "style") {
    const LONG style = GetWindowLongW(view, GWL_STYLE);
    return std::string("dlg=") + ((style & WS_DLGFRAME) ? "1" : "0") +
           " thick=" + ((style & WS_THICKFRAME) ? "1" : "0") + " zoomed=" + (IsZoomed(view) ? "1" : "0");
  }
  if (what == "pixel") {
    RECT r = {};
    GetWindowRect(view, &r);
    return pixelAt(r.left + kBoxX, r.top + kBoxY);
  }
  return "?";
}

// Texts handed back to the library stay valid until the next call of the same entry.
const wchar_t* keep(std::wstring* slot, const std::string& text) {
  *slot = wide(text);
  return slot->c_str();
}

const wchar_t* __stdcall invokeMethod(HWND w, const std::wstring* s0, const std::wstring* s1, const std::wstring* s2,
                                      int i3) {
  static std::wstring result;
  const std::string kind = utf8(s0);
  if (kind == "report") {
    report[utf8(s1)] = utf8(s2);
    return L"ok";
  }
  if (kind == "probe") return keep(&result, probe(utf8(s1)));
  if (kind == "null") return nullptr;
  return keep(&result, isView(w) + "|" + kind + "|" + utf8(s1) + "|" + utf8(s2) + "|" + std::to_string(i3));
}

const wchar_t* __stdcall crossInvokeWebMethod(HWND w, int i0, const std::wstring* s1, const std::wstring* s2,
                                              const std::wstring* s3, bool b4) {
  static std::wstring result;
  return keep(&result, isView(w) + "|" + std::to_string(i0) + "|" + utf8(s1) + "|" + utf8(s2) + "|" + utf8(s3) + "|" +
                           (b4 ? "true" : "false"));
}

const wchar_t* __stdcall crossInvokeWebMethod2(HWND w, int i0, const std::wstring* s1, const std::wstring* s2,
                                               const std::wstring* s3, const std::wstring* s4, bool b5) {
  static std::wstring result;
  return keep(&result, isView(w) + "|" + std::to_string(i0) + "|" + utf8(s1) + "|" + utf8(s2) + "|" + utf8(s3) + "|" +
                           utf8(s4) + "|" + (b5 ? "true" : "false"));
}

const wchar_t* __stdcall winProty(HWND w) {
  static std::wstring result;
  return keep(&result, "proty " + isView(w));
}

// 0 answers null: the page must get an empty text.
const wchar_t* __stdcall getSoftwareAttribute(int which) {
  static std::wstring result;
  return which == 0 ? nullptr : keep(&result, "attribute " + std::to_string(which));
}

const wchar_t* __stdcall getInjectJS(HWND* w, const wchar_t* url, const wchar_t* frame) {
  static std::wstring result;
  const std::string u = utf8(url);
  if (u != "tessark:inject") return nullptr;  // page loads and the "none" case: no script
  return keep(&result, "script " + isView(*w) + " " + u + " " + utf8(frame));
}

void __stdcall closeWindow(HWND w) {
  report[key::kCloseWindow] = isView(w);
  CloseWebview(w);
}

int __stdcall setWindowPos(HWND w, int a, int b, int c, int d, int e, int f) {
  report[key::kSetWindowPos] = isView(w) + " " + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) +
                               "," + std::to_string(d) + "," + std::to_string(e) + "," + std::to_string(f);
  return 0;
}

std::string params(HWND w, int x, int y, int cx, int cy, int minx, int miny, int maxx, int maxy,
                   const std::wstring* skin, int alpha, unsigned style, bool trans, unsigned extra) {
  return isView(w) + " " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(cx) + "," +
         std::to_string(cy) + "," + std::to_string(minx) + "," + std::to_string(miny) + "," + std::to_string(maxx) +
         "," + std::to_string(maxy) + "," + utf8(skin) + "," + std::to_string(alpha) + "," + std::to_string(style) +
         "," + (trans ? "true" : "false") + "," + std::to_string(extra);
}

// A real window of the host, made from the parameters, titled with the skin.
HWND makeWindow(int x, int y, int cx, int cy, const std::wstring* skin) {
  return CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", skin->c_str(), WS_POPUP | WS_VISIBLE, x, y, cx, cy, nullptr,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

int createCount = 0;
int __stdcall createWindow(HWND w, int x, int y, int cx, int cy, int a, int b, int c, int d, const std::wstring* skin,
                           int alpha, unsigned style, bool trans, unsigned extra) {
  const std::string key = "create" + std::to_string(++createCount);
  report[key + "_args"] = params(w, x, y, cx, cy, a, b, c, d, skin, alpha, style, trans, extra);
  if (cx > 0 && cy > 0) {
    HWND made = makeWindow(x, y, cx, cy, skin);
    wchar_t title[64] = {};
    GetWindowTextW(made, title, 64);
    report[key + "_window"] = rectOf(made) + " " + utf8(title);
    DestroyWindow(made);
  }
  return 0;
}

// Modal: the view is disabled and a nested loop runs until the window goes (a timer
// closes it); the page's request waits all that time.
void CALLBACK closeModal(HWND w, UINT, UINT_PTR id, DWORD) {
  KillTimer(w, id);
  DestroyWindow(w);
}
std::string runModal(HWND owner, int x, int y, int cx, int cy, const std::wstring* skin) {
  HWND modal = makeWindow(x, y, cx > 0 ? cx : 50, cy > 0 ? cy : 50, skin);
  EnableWindow(owner, FALSE);
  const std::string shown = rectOf(modal) + " disabled=" + (IsWindowEnabled(owner) ? "0" : "1");
  const DWORD start = GetTickCount();
  SetTimer(modal, 1, kModalMs, closeModal);
  MSG msg;
  while (IsWindow(modal) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  EnableWindow(owner, TRUE);
  return shown + " loop_ms=" + std::to_string(GetTickCount() - start);
}

int __stdcall createModalWindow(HWND w, int x, int y, int cx, int cy, int a, int b, int c, int d,
                                const std::wstring* skin, int alpha, unsigned style, bool trans, unsigned extra) {
  report[key::kModalArgs] = params(w, x, y, cx, cy, a, b, c, d, skin, alpha, style, trans, extra);
  report[key::kModalWindow] = runModal(w, x, y, cx, cy, skin);
  return 0;
}

int __stdcall createModalWindow2(HWND w, int x, int y, int cx, int cy, int a, int b, int c, int d,
                                 const std::wstring* skin, int alpha, unsigned style, bool trans, unsigned extra,
                                 unsigned parentSign) {
  report[key::kModal2Args] =
      params(w, x, y, cx, cy, a, b, c, d, skin, alpha, style, trans, extra) + "," + std::to_string(parentSign);
  return 0;
}

void __stdcall onMainFrameLoaded(HWND*) {}
void __stdcall onFrameLoaded(HWND*, const wchar_t*, const wchar_t*) {}
void __stdcall onPopup(HWND*, const wchar_t*, const wchar_t*) {}
bool __stdcall onContextMenuCommand(HWND*, int*) { return false; }

WindowCallbacks windows = {closeWindow,
                           setWindowPos,
                           createWindow,
                           createModalWindow,
                           createModalWindow2,
                           invokeMethod,
                           crossInvokeWebMethod,
                           crossInvokeWebMethod2,
                           winProty,
                           getSoftwareAttribute,
                           onMainFrameLoaded,
                           onFrameLoaded,
                           onPopup,
                           onContextMenuCommand,
                           getInjectJS};

// The echo table serves the control's page; a view's page must reach none of its host
// calls.
HWND controlHost = nullptr;
int controlBrowserId = 0;
int echoCalls = 0;
const UINT kCloseControl = WM_APP + 1;
std::string isControl(int* id) { return id && *id == controlBrowserId ? "control" : "other"; }

const wchar_t* __stdcall echoInvoke(int* id, const std::wstring* s0, const std::wstring* s1, const std::wstring* s2,
                                    int i3) {
  static std::wstring result;
  ++echoCalls;
  const std::string kind = utf8(s0);
  if (kind == "report") {
    report[utf8(s1)] = utf8(s2);
    return L"ok";
  }
  // Closed from the loop, after this request has been answered.
  if (kind == "done") PostMessageW(controlHost, kCloseControl, 0, 0);
  return keep(&result, isControl(id) + "|" + kind + "|" + utf8(s1) + "|" + utf8(s2) + "|" + std::to_string(i3));
}
int __stdcall echoAsync(int* id, const std::wstring* s0, const std::wstring* s1, const std::wstring* s2, int i3) {
  ++echoCalls;
  report[key::kEchoAsync] = isControl(id) + "|" + utf8(s0) + "|" + utf8(s1) + "|" + utf8(s2) + "|" + std::to_string(i3);
  return 0;
}
void __stdcall onBrowserCreated(HWND*, HWND*, int*, int* id) {
  if (controlHost) controlBrowserId = *id;
}
void __stdcall onBrowserClosed(int*) {}
EchoCallbacks echo = {};

LRESULT CALLBACK controlHostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kCloseControl) {
    report[key::kControlClosed] = CloseWebControl(w) ? "1" : "0";
    return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

HWND makeControlHost() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = controlHostProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"HostCallsControlHost";
  RegisterClassW(&wc);
  return CreateWindowW(wc.lpszClassName, L"control host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, kViewX, kViewY,
                       kViewW, kViewH, nullptr, nullptr, wc.hInstance, nullptr);
}

DWORD deadline = 0;
LRESULT CALLBACK hostWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER && GetTickCount() > deadline) {
    KillTimer(w, 1);
    report[key::kQuitByBound] = "1";
    QuitLoop();
    return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

std::wstring writePage(std::wstring* url) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring path =
      std::wstring(tmp) + L"tessark_host_calls_" + std::to_wstring(GetCurrentProcessId()) + L".html";
  // No background: the view is transparent but for the box, wherever the window goes.
  std::ofstream(path.c_str(), std::ios::binary)
      << "<html><body style='margin:0'><div id='box' style='position:absolute;left:150px;top:90px;width:30px;"
         "height:20px;background:#ff0000'></div></body></html>";
  *url = L"file:///" + path;
  for (wchar_t& c : *url)
    if (c == L'\\') c = L'/';
  return path;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int code = InitLibrary(GetModuleHandleW(nullptr), L"host_calls_page.exe");
  if (code >= 0) return code;
  if (argc < 2) return 2;
  report[key::kStart] = std::to_string(code);
  echo.onBrowserCreated = onBrowserCreated;
  echo.onBrowserClosed = onBrowserClosed;
  echo.invokeMethod = echoInvoke;
  echo.asyncCallMethod = echoAsync;
  InitEchoFn(&echo);
  InitVorn(&windows);

  std::wstring url;
  const std::wstring page = writePage(&url);
  const bool controlMode = argc > 2 && std::wstring(argv[2]) == L"control";
  if (controlMode) {
    controlHost = makeControlHost();
    CreateWebControl(controlHost, url.c_str(), nullptr);
  } else {
    view = CreateWebView(kViewX, kViewY, kViewW, kViewH, url.c_str(), 255, false, true);
    ShowWindow(view, SW_SHOWNOACTIVATE);
  }

  deadline = GetTickCount() + kBoundMs;
  HWND host = tessark_test::makeMessageWindow(hostWindowProc, L"HostCallsTestHost");
  SetTimer(host, 1, kTimerMs, nullptr);
  RunLoop();
  DestroyWindow(host);
  report[key::kLoopReturned] = "1";
  report[key::kEchoCalls] = std::to_string(echoCalls);
  if (controlMode)
    DestroyWindow(controlHost);
  else
    report[key::kViewGone] = IsWindow(view) ? "0" : "1";
  writeReport(argv[1]);
  InitVorn(nullptr);
  InitEchoFn(nullptr);
  TessarkFreeLibrary();
  DeleteFileW(page.c_str());
  return 0;
}
