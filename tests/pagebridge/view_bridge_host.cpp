// A host built against tessark.h that opens one view whose page calls `nativeapp` from
// script, served by the library's own host handlers and this host's window table. The
// page reports each result through nativeapp.invokeMethod("report", key, value); the
// table records what its entries received. All of it goes to <report> as key=value lines.
// The page ends the run with nativeapp.closeWindow(), whose table entry closes the view.
//
//   view_bridge_host <report>
#include <windows.h>

#include <fstream>
#include <map>
#include <string>

#include "../support/report_file.h"
#include "../support/step_loop.h"
#include "tessark.h"
#include "view_bridge_host_report.h"
#include "yrq_engine.h"

namespace {

namespace key = view_bridge_host_report;

const DWORD kBoundMs = 30000;
const UINT kTimerMs = 50;
// Away from the corners and the places where other test hosts put their windows.
const int kViewX = 1250, kViewY = 420, kViewW = 150, kViewH = 100;

// The steps run in order during loading, and each rep() is a two-way call, so a result is in the
// report before the next step begins. A call without a result is reported as the text "undefined".
// The wait in iconicBecomes compares loosely, so an is_iconic of 1 counts as true; after five
// seconds it returns the last state, and the report then shows the mismatch. closeWindow() must
// stay last, since it takes the view away.
const char kPage[] =
    "<html><body style='margin:0'><script>"
    "function rep(k, v) { nativeapp.invokeMethod('report', k, String(v), 0); }"
    // The window commands are posted to the view, so the state may change a little after
    // the call returns: ask again until it shows, for a few seconds at most.
    "function iconicBecomes(want) { var t = Date.now(), now;"
    "  do { now = nativeapp.is_iconic; } while (now != want && Date.now() - t < 5000);"
    "  return now; }"
    "function rect() { return [nativeapp.window_x, nativeapp.window_y, nativeapp.window_w, nativeapp.window_h].join(); "
    "}"
    "rep('rect_initial', rect());"
    "rep('set_size', nativeapp.setWindowSize(1260, 430, 140, 90));"
    "rep('rect_sized', rect());"
    "rep('set_text', nativeapp.setWindowText('Br\\u00fccke'));"
    "rep('set_alpha', nativeapp.setAlpha(128));"
    "rep('appname', nativeapp.appname);"
    "rep('appdir_ends', nativeapp.appDir.slice(-4));"
    "rep('invoke', nativeapp.invokeMethod('Mod', 'Fn', 'p\\u00ef', 3));"
    "rep('skin', nativeapp.invokeMethod('XRO', 'getCurrentSkinName'));"
    "rep('cross', nativeapp.crossInvokeWebMethod(5, 'a', 'b', 'c', true));"
    "rep('cross2', nativeapp.crossInvokeWebMethod2(6, 'a', 'b', 'c', 'd', false));"
    "rep('proty', nativeapp.winProty());"
    "rep('attribute', nativeapp.getSoftwareAttribute(2));"
    "rep('set_pos', nativeapp.setWindowPos(1, 2, 3, 4, 5, 6));"
    "rep('create', nativeapp.createWindow('{\"x\":10,\"y\":20,\"width\":30,\"height\":40,\"skin\":\"s\\u00ef\"}'));"
    "rep('store', [nativeapp.setProfile('k', 'v'), nativeapp.getProfile('k'), nativeapp.getProfile('none')].join());"
    "rep('min', [nativeapp.minWindow(), iconicBecomes(true)].join());"
    "rep('restore', [nativeapp.restoreWindow(), iconicBecomes(false)].join());"
    "rep('ver', nativeapp.ver);"
    "rep('done', 1);"
    "nativeapp.closeWindow();"
    "</script></body></html>";

std::map<std::string, std::string> report;
std::wstring reportPath;
// Null until CreateWebView returns. who() compares against it to show whether an entry was handed
// the view's own window.
HWND view = nullptr;

// Written at every report, so a run that hangs still shows how far it came.
void writeReport() { tessark_test::writeReportFile(reportPath, report); }

std::string utf8(const std::wstring& w) { return CefString(w).ToString(); }
// Keeps a null pointer apart from an empty text in the report.
std::string utf8(const std::wstring* w) { return w ? utf8(*w) : "<null>"; }
std::string who(HWND w) { return w == view ? "view" : "other"; }

// The table entries return bare pointers, so the text has to live on after the return. Each entry
// passes its own static slot, and the pointer holds until the next call of that same entry
// overwrites it.
const wchar_t* keep(std::wstring* slot, const std::string& text) {
  *slot = CefString(text).ToWString();
  return slot->c_str();
}

const wchar_t* __stdcall invokeMethod(HWND w, const std::wstring* s0, const std::wstring* s1, const std::wstring* s2,
                                      int i3) {
  static std::wstring result;
  // Calls named "report" are the page's result channel: they are stored under their key, a
  // repeated key replacing the older value, and are not echoed. Other calls get their arguments
  // back joined by bars, so the page can report exactly what arrived here.
  if (utf8(s0) == "report") {
    report[utf8(s1)] = utf8(s2);
    writeReport();
    return L"";
  }
  return keep(&result, who(w) + "|" + utf8(s0) + "|" + utf8(s1) + "|" + utf8(s2) + "|" + std::to_string(i3));
}
// The three texts are joined without a separator: the page's call with 5, 'a', 'b', 'c', true from
// the view gives "view|5|abc|true".
const wchar_t* __stdcall crossInvokeWebMethod(HWND w, int i0, const std::wstring* s1, const std::wstring* s2,
                                              const std::wstring* s3, bool b4) {
  static std::wstring result;
  return keep(&result,
              who(w) + "|" + std::to_string(i0) + "|" + utf8(s1) + utf8(s2) + utf8(s3) + "|" + (b4 ? "true" : "false"));
}
const wchar_t* __stdcall crossInvokeWebMethod2(HWND w, int i0, const std::wstring* s1, const std::wstring* s2,
                                               const std::wstring* s3, const std::wstring* s4, bool b5) {
  static std::wstring result;
  return keep(&result, who(w) + "|" + std::to_string(i0) + "|" + utf8(s1) + utf8(s2) + utf8(s3) + utf8(s4) + "|" +
                           (b5 ? "true" : "false"));
}
const wchar_t* __stdcall winProty(HWND w) {
  static std::wstring result;
  return keep(&result, "proty " + who(w));
}
// This entry receives no window, so its answer holds just the number: 2 gives "attribute 2".
const wchar_t* __stdcall getSoftwareAttribute(int which) {
  static std::wstring result;
  return keep(&result, "attribute " + std::to_string(which));
}
void __stdcall closeWindow(HWND w) {
  // Recorded before the view is closed. No further rep() follows to write it out, so it reaches
  // the file through the write after the loop.
  report[key::kCloseWindow] = who(w);
  CloseWebview(w);
}
// Moves nothing and just notes the six numbers in the order received, so swapped arguments would
// show: the page's call gives "view 1,2,3,4,5,6".
int __stdcall setWindowPos(HWND w, int a, int b, int c, int d, int e, int f) {
  report[key::kTableSetWindowPos] = who(w) + " " + std::to_string(a) + "," + std::to_string(b) + "," +
                                    std::to_string(c) + "," + std::to_string(d) + "," + std::to_string(e) + "," +
                                    std::to_string(f);
  return 0;
}
// Opens no window. The page passes one JSON text, while this entry receives separate values, so
// the recorded line shows how the fields were assigned: x 10, y 20, width 30 and height 40 become
// "10,20,30,40", followed by the skin. The unnamed parameters are not recorded.
int __stdcall createWindow(HWND w, int x, int y, int cx, int cy, int, int, int, int, const std::wstring* skin, int,
                           unsigned, bool, unsigned) {
  report[key::kTableCreate] = who(w) + " " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(cx) +
                              "," + std::to_string(cy) + "," + utf8(skin);
  return 0;
}
// The page opens no modal windows; this entry and the next fill their places in the table.
int __stdcall createModal(HWND, int, int, int, int, int, int, int, int, const std::wstring*, int, unsigned, bool,
                          unsigned) {
  return 0;
}
int __stdcall createModal2(HWND, int, int, int, int, int, int, int, int, const std::wstring*, int, unsigned, bool,
                           unsigned, unsigned) {
  return 0;
}
void __stdcall onMainFrameLoaded(HWND*) {}
void __stdcall onFrameLoaded(HWND*, const wchar_t*, const wchar_t*) {}
void __stdcall onPopup(HWND*, const wchar_t*, const wchar_t*) {}
bool __stdcall onContextMenuCommand(HWND*, int*) { return false; }
const wchar_t* __stdcall getInjectJS(HWND*, const wchar_t*, const wchar_t*) { return nullptr; }

// Filled by position, so the order must be that of the WindowCallbacks members. The compiler would
// not notice a swap of onFrameLoaded and onPopup, which have the same signature. The table is
// registered by address and therefore has static storage.
WindowCallbacks windows = {closeWindow,  setWindowPos,         createWindow,         createModal,
                           createModal2, invokeMethod,         crossInvokeWebMethod, crossInvokeWebMethod2,
                           winProty,     getSoftwareAttribute, onMainFrameLoaded,    onFrameLoaded,
                           onPopup,      onContextMenuCommand, getInjectJS};
void __stdcall onBrowserCreated(HWND*, HWND*, int*, int*) {}
void __stdcall onBrowserClosed(int*) {}
// Starts with all entries null; wmain sets two of them before the table is registered.
EchoCallbacks echo = {};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int code = InitLibrary(GetModuleHandleW(nullptr), L"pagebridge_page.exe");
  // A result of 0 or more ends the program with that code, before the arguments are looked at.
  if (code >= 0) return code;
  if (argc < 2) return 2;
  reportPath = argv[1];
  echo.onBrowserCreated = onBrowserCreated;
  echo.onBrowserClosed = onBrowserClosed;
  InitEchoFn(&echo);
  // Both tables are registered before the view exists, because its page begins calling as soon as
  // it loads.
  InitVorn(&windows);

  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  // The process id keeps runs at the same time from sharing, or deleting, each other's page.
  const std::wstring path =
      std::wstring(tmp) + L"tessark_view_bridge_" + std::to_wstring(GetCurrentProcessId()) + L".html";
  // The temporary stream is destroyed at the end of this statement, so the file is complete and
  // closed before the view loads it.
  std::ofstream(path.c_str(), std::ios::binary) << kPage;
  std::wstring url = L"file:///" + path;
  for (wchar_t& c : url)
    if (c == L'\\') c = L'/';
  view = CreateWebView(kViewX, kViewY, kViewW, kViewH, url.c_str(), 255, false, false);
  // Shows the view without activating it, so the run does not take the focus from another window.
  ShowWindow(view, SW_SHOWNOACTIVATE);

  tessark_test::runStepLoop(report, kBoundMs, kTimerMs, L"ViewBridgeTestHost");
  // Brings in what was recorded after the page's last rep(), such as the closeWindow entry.
  writeReport();
  // The tables are taken back while the library is still up, and the page file is deleted once
  // nothing can be loading it.
  InitVorn(nullptr);
  InitEchoFn(nullptr);
  TessarkFreeLibrary();
  DeleteFileW(path.c_str());
  return 0;
}
