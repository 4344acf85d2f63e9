// A host built against tessark.h (plus the stand-in engine's test interface) that puts
// web controls into windows of its own and writes what it saw as key=value lines to
// <report>. Page processes are the library's render.exe.
//
//   webcontrol_host <report> control                  filling, size, navigation, mute, close
//   webcontrol_host <report> events                   policies and notices of one control
//   webcontrol_host <report> inject                   host scripts after frame loads, view and control
//   webcontrol_host <report> download                 a download without the echo table
//   webcontrol_host <report> cookies write|read <a> <b>  cookie folders across runs
//   webcontrol_host <report> crash <page> [--url=...] killing the page process of a control
//   webcontrol_host <report> calls                    two controls' pages and the host call each other
//   webcontrol_host <report> hugespeed                the page's clock under a render speed of a million
//
// Every mode ends its loop by closing its last browser; a bound quits it otherwise and
// records the step it was waiting in.
#include <windows.h>

#include <shlobj.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../support/page_file.h"
#include "../support/report_file.h"
#include "tessark.h"
#include "yrq_engine.h"
#include "yrq_test.h"
#include "webcontrol_report.h"

namespace {

namespace key = webcontrol_report;

const DWORD kBoundMs = 25000;
const UINT kTimerMs = 20;
// Two columns and two rows of host windows, in a part of the screen that other test
// programs leave free (the mouse pointer of their input tests stays out of it).
const int kHostX = 650, kHostY = 350, kHostW = 320, kHostH = 240;

std::map<std::string, std::string> report;
std::wstring reportPath;

std::string narrow(const wchar_t* text) { return text ? CefString(text).ToString() : std::string("<null>"); }
std::wstring wide(const std::string& text) { return CefString(text).ToWString(); }

std::wstring tempFolder() {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  return tmp;
}

std::string urlOfPath(const std::wstring& path) { return tessark_test::fileUrl(path); }

std::string writePage(const std::string& name, const std::string& html) {
  const std::wstring path = tempFolder() + wide(name);
  std::ofstream(path.c_str(), std::ios::binary) << html;
  return urlOfPath(path);
}

std::string readFile(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Line ends made visible, so a record fits on one report line.
std::string visible(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::string joined(const std::vector<std::string>& parts, const char* sep = ",") {
  std::string out;
  for (auto& p : parts) out += (out.empty() ? "" : sep) + p;
  return out;
}

std::string engineCalls(const char* name) {
  std::vector<std::string> args;
  for (const YrqCall& c : YrqTestCallsNamed(name)) args.push_back(c.args);
  return joined(args, ";");
}

// ---- what the host tables hear

struct Event {
  std::string name;
  int id;
  std::string text;
};
std::vector<Event> events;
std::map<int, HWND> browserWindows;  // browser id -> its window
std::map<HWND, int> browserOfHost;   // host window -> browser id
std::map<int, std::string> addressOf, titleOf;
std::map<int, int> mainLoads;
bool allOnUi = true;

void heard(const std::string& name, int id, const std::string& text = std::string()) {
  events.push_back({name, id, text});
  allOnUi = allOnUi && YrqTestCurrentThread() == TID_UI;
}

std::string eventNames(int id) {
  std::vector<std::string> names;
  for (auto& e : events)
    if (e.id == id) names.push_back(e.name);
  return joined(names);
}

std::string eventTexts(const std::string& name) {
  std::vector<std::string> texts;
  for (auto& e : events)
    if (e.name == name) texts.push_back(std::to_string(e.id) + ":" + e.text);
  return joined(texts, "|");
}

// Navigations the host cancels: addresses that contain this text.
std::string cancelledPart = "\x01";
// Scripts the host answers after a load: the first whose key the address contains.
std::vector<std::pair<std::string, std::wstring>> controlScripts, viewScripts;

const wchar_t* scriptFor(const std::vector<std::pair<std::string, std::wstring>>& table, const wchar_t* url) {
  const std::string u = narrow(url);
  for (auto& s : table)
    if (u.find(s.first) != std::string::npos) return s.second.c_str();
  return nullptr;
}

void __stdcall onBrowserCreated(HWND* parent, HWND* window, int*, int* id) {
  heard("created", *id);
  browserWindows[*id] = *window;
  browserOfHost[*parent] = *id;
}
void __stdcall onPopup(int* id, const wchar_t* url, const wchar_t*) { heard("popup", *id, narrow(url)); }
void __stdcall onLoadingStateChange(int* id, bool* loading, bool* back, bool* forward) {
  heard("loading", *id, std::string(*loading ? "1" : "0") + (*back ? "1" : "0") + (*forward ? "1" : "0"));
}
void __stdcall onAddressChange(int* id, const wchar_t* url) {
  heard("address", *id, narrow(url));
  addressOf[*id] = narrow(url);
}
void __stdcall onTitleChange(int* id, const wchar_t* title) {
  heard("title", *id, narrow(title));
  titleOf[*id] = narrow(title);
}
void __stdcall onBeforeBrowse(int* id, const wchar_t* url, bool* cancel) {
  const std::string u = narrow(url);
  heard("browse", *id, u + (*cancel ? ",preset" : ""));
  if (u.find(cancelledPart) != std::string::npos) *cancel = true;
}
void __stdcall onMainFrameLoaded(int* id) {
  heard("main", *id);
  ++mainLoads[*id];
}
const wchar_t* __stdcall invokeMethod(int* id, const std::wstring* s0, const std::wstring* s1, const std::wstring* s2,
                                      int i3) {
  heard("invoke", *id,
        narrow(s0->c_str()) + "," + narrow(s1->c_str()) + "," + narrow(s2->c_str()) + "," + std::to_string(i3));
  return L"host-answer";
}
const wchar_t* __stdcall getInjectJS(int* id, const wchar_t* url, const wchar_t* frameName) {
  heard("inject", *id, narrow(url) + "," + narrow(frameName));
  return scriptFor(controlScripts, url);
}
void __stdcall onBeforeDownload(int* id, const wchar_t* url, const wchar_t* name) {
  heard("download", *id, narrow(url) + "," + narrow(name));
}
int __stdcall asyncCallMethod(int* id, const std::wstring* s0, const std::wstring* s1, const std::wstring* s2, int i3) {
  heard("async", *id,
        narrow(s0->c_str()) + "," + narrow(s1->c_str()) + "," + narrow(s2->c_str()) + "," + std::to_string(i3));
  return 0;
}
void __stdcall onPluginCrashed(int* id, const wchar_t* path) { heard("plugin", *id, narrow(path)); }
void __stdcall onBrowserClosed(int* id) { heard("closed", *id); }

EchoCallbacks echo = {onBrowserCreated, onPopup,           onLoadingStateChange, onAddressChange, onTitleChange,
                      onBeforeBrowse,   onMainFrameLoaded, invokeMethod,         getInjectJS,     onBeforeDownload,
                      asyncCallMethod,  onPluginCrashed,   onBrowserClosed};

// The view table: the load notices of views, in order, by view window.
std::vector<std::string> viewNotices;
void __stdcall wCloseWindow(HWND) {}
int __stdcall wSetWindowPos(HWND, int, int, int, int, int, int) { return 0; }
int __stdcall wCreateWindow(HWND, int, int, int, int, int, int, int, int, const std::wstring*, int, unsigned, bool,
                            unsigned) {
  return 0;
}
int __stdcall wCreateModalWindow2(HWND, int, int, int, int, int, int, int, int, const std::wstring*, int, unsigned,
                                  bool, unsigned, unsigned) {
  return 0;
}
const wchar_t* __stdcall wInvokeMethod(HWND, const std::wstring*, const std::wstring*, const std::wstring*, int) {
  return L"";
}
const wchar_t* __stdcall wCross(HWND, int, const std::wstring*, const std::wstring*, const std::wstring*, bool) {
  return L"";
}
const wchar_t* __stdcall wCross2(HWND, int, const std::wstring*, const std::wstring*, const std::wstring*,
                                 const std::wstring*, bool) {
  return L"";
}
const wchar_t* __stdcall wWinProty(HWND) { return L""; }
const wchar_t* __stdcall wSoftware(int) { return L""; }
void __stdcall wMainFrameLoaded(HWND*) { viewNotices.push_back("main"); }
void __stdcall wFrameLoaded(HWND*, const wchar_t* url, const wchar_t* frame) {
  const std::string u = narrow(url);
  viewNotices.push_back("frame:" + u.substr(u.rfind('/') + 1) + ":" + narrow(frame));
}
void __stdcall wPopup(HWND*, const wchar_t*, const wchar_t*) {}
bool __stdcall wMenuCommand(HWND*, int*) { return false; }
const wchar_t* __stdcall wGetInjectJS(HWND*, const wchar_t* url, const wchar_t* frame) {
  const std::string u = narrow(url);
  viewNotices.push_back("inject:" + u.substr(u.rfind('/') + 1) + ":" + narrow(frame));
  return scriptFor(viewScripts, url);
}
WindowCallbacks windowTable = {wCloseWindow,     wSetWindowPos, wCreateWindow, wCreateWindow, wCreateModalWindow2,
                               wInvokeMethod,    wCross,        wCross2,       wWinProty,     wSoftware,
                               wMainFrameLoaded, wFrameLoaded,  wPopup,        wMenuCommand,  wGetInjectJS};

// ---- host windows

std::map<HWND, int> sizeMessages, appMessages;

LRESULT CALLBACK ownHostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZE) ++sizeMessages[w];
  if (msg == WM_APP) {
    ++appMessages[w];
    return 7;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

HWND makeHost(int x, int y) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ownHostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TessarkControlHost";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    RegisterClassW(&wc);
    registered = true;
  }
  RECT r = {0, 0, kHostW, kHostH};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  return CreateWindowW(L"TessarkControlHost", L"control host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, x, y,
                       r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// A subclass of the host's own, above the library's.
WNDPROC outerSaved = nullptr;
int outerMessages = 0;
LRESULT CALLBACK outerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_APP) ++outerMessages;
  return CallWindowProcW(outerSaved, w, msg, wp, lp);
}

int browserIn(HWND host) {
  auto it = browserOfHost.find(host);
  return it == browserOfHost.end() ? 0 : it->second;
}

// "left,top,width,height" of a window in its parent's client coordinates.
std::string placeInParent(HWND w) {
  RECT r = {};
  GetWindowRect(w, &r);
  MapWindowPoints(nullptr, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left) + "," +
         std::to_string(r.bottom - r.top);
}

std::string clientPlace(HWND w) {
  RECT r = {};
  GetClientRect(w, &r);
  return "0,0," + std::to_string(r.right) + "," + std::to_string(r.bottom);
}

// ---- steps, driven by a timer of a message window

struct Step {
  std::string name;
  std::function<bool()> run;  // true when done
};
std::vector<Step> steps;
size_t current = 0;
DWORD deadline = 0;

void then(const std::string& name, std::function<bool()> run) { steps.push_back({name, std::move(run)}); }
void thenDo(const std::string& name, std::function<void()> run) {
  steps.push_back({name, [run] {
                     run();
                     return true;
                   }});
}

// Waits until the time has passed (for "nothing happens" checks), bounded by the step.
void thenSettle(const std::string& name, DWORD ms) {
  auto until = std::make_shared<DWORD>(0);
  then(name, [until, ms] {
    if (*until == 0) *until = GetTickCount() + ms;
    return GetTickCount() >= *until;
  });
}

LRESULT CALLBACK driverProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_TIMER) return DefWindowProcW(w, msg, wp, lp);
  if (GetTickCount() > deadline) {
    KillTimer(w, 1);
    report[key::kStuckAt] = current < steps.size() ? steps[current].name : "end";
    QuitLoop();
    return 0;
  }
  while (current < steps.size() && steps[current].run()) ++current;
  return 0;
}

void runLoop() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = driverProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TessarkControlDriver";
  RegisterClassW(&wc);
  HWND driver = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  deadline = GetTickCount() + kBoundMs;
  SetTimer(driver, 1, kTimerMs, nullptr);
  RunLoop();
  report[key::kLoopReturned] = "1";
  DestroyWindow(driver);
}

// A main-frame load of the browser in `host` at an address containing `part`, after the
// count of main-frame loads was `before`.
std::function<bool()> loadedAt(HWND host, const std::string& part, std::shared_ptr<int> before) {
  return [=] {
    const int id = browserIn(host);
    return id && mainLoads[id] > *before && addressOf[id].find(part) != std::string::npos;
  };
}

std::shared_ptr<int> loadsNow(HWND host) { return std::make_shared<int>(mainLoads[browserIn(host)]); }

// Navigates and waits for the main frame at the address.
void thenNavigate(const std::string& name, HWND host, std::function<void()> go, const std::string& part) {
  auto before = std::make_shared<int>(0);
  thenDo(name, [=] {
    *before = mainLoads[browserIn(host)];
    go();
  });
  then(name + "_loaded", loadedAt(host, part, before));
}

std::string exportsOn(HWND w) {
  const bool mute = true;
  SetAudioMuted(w, mute);
  std::vector<std::string> r = {std::to_string(LoadUrl(w, L"about:blank")),
                                std::to_string(GoBack(w)),
                                std::to_string(GoForward(w)),
                                std::to_string(Reload(w)),
                                std::to_string(ReloadIgnoreCache(w)),
                                std::to_string(Stop(w)),
                                std::to_string(IsAudioMuted(w)),
                                std::to_string(CloseWebControl(w))};
  return joined(r, "");
}

// ---- modes

const char kEngineNavigationCalls[][32] = {
    "CefFrame::LoadRequest",         "CefBrowser::GoBack",   "CefBrowser::GoForward",        "CefBrowser::Reload",
    "CefBrowser::ReloadIgnoreCache", "CefBrowser::StopLoad", "CefBrowserHost::SetAudioMuted"};

int navigationCallCount() {
  size_t n = 0;
  for (auto& name : kEngineNavigationCalls) n += YrqTestCallsNamed(name).size();
  return static_cast<int>(n);
}

void modeControl() {
  const std::string one = writePage("wc_one.html", "<html><head><title>One</title></head><body>one</body></html>");
  const std::string two = writePage("wc_two.html", "<html><head><title>Two</title></head><body>two</body></html>");
  HWND a = makeHost(kHostX, kHostY);
  HWND b = makeHost(kHostX, kHostY + 320);
  const LONG_PTR ownProc = GetWindowLongPtrW(a, GWLP_WNDPROC);

  YrqTestClearCalls();
  report[key::kExportsWithoutControl] = exportsOn(a) + "," + exportsOn(nullptr);
  report[key::kEngineCallsWithoutControl] = std::to_string(navigationCallCount());
  // A handle that is no window still gets an entry, without browser.
  HWND notWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7ff0));
  CreateWebControl(notWindow, L"about:blank", nullptr);
  report[key::kExportsNotAWindow] = exportsOn(notWindow);
  report[key::kEngineCallsNotAWindow] = std::to_string(navigationCallCount());

  CreateWebControl(a, wide(one).c_str(), nullptr);
  CreateWebControl(b, wide(two).c_str(), L"");
  HWND c = makeHost(kHostX + 340, kHostY);
  CreateWebControl(c, wide(one).c_str(), nullptr);
  HWND d = makeHost(kHostX + 340, kHostY + 320);
  CreateWebControl(d, wide(one).c_str(), nullptr);
  // The host subclasses d once more, above the library's procedure.
  outerSaved = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(d, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(outerProc)));
  report[key::kSubclassed] = GetWindowLongPtrW(a, GWLP_WNDPROC) != ownProc ? "1" : "0";
  // Before the engine reports the browser: true, and nothing reaches the engine.
  const std::vector<std::string> early = {std::to_string(LoadUrl(a, wide(two).c_str())), std::to_string(GoBack(a)),
                                          std::to_string(IsAudioMuted(a)), std::to_string(CloseWebControl(a))};
  report[key::kExportsBeforeBrowser] = joined(early, "");
  report[key::kEngineCallsBeforeBrowser] = std::to_string(navigationCallCount());

  then("first_loads", [=] {
    const int ida = browserIn(a), idb = browserIn(b), idc = browserIn(c), idd = browserIn(d);
    return ida && idb && idc && idd && mainLoads[ida] > 0 && mainLoads[idb] > 0 && mainLoads[idc] > 0 &&
           mainLoads[idd] > 0 && titleOf[ida] == "One";
  });
  thenDo("destroy_host", [=] {
    // The window goes with its control: its entry leaves the registry.
    DestroyWindow(c);
    report[key::kExportsAfterHostDestroyed] = exportsOn(c);
    // Closing d's control cannot take its procedure out from under the host's: the
    // messages still go through both to the window's own procedure.
    report[key::kCloseUnderSubclass] = std::to_string(CloseWebControl(d));
    const int appBefore = appMessages[d];
    report[key::kUnderSubclassAnswer] = std::to_string(SendMessageW(d, WM_APP, 0, 0));
    report[key::kUnderSubclassReached] = std::to_string(appMessages[d] - appBefore) + std::to_string(outerMessages);
    // A new control for d while the library's procedure still sits under the host's.
    CreateWebControl(d, wide(one).c_str(), nullptr);
  });
  then("d_again", [=] { return browserIn(d) > 4 && mainLoads[browserIn(d)] > 0; });
  auto againInD = std::make_shared<int>(0);
  thenDo("d_again_messages", [=] {
    const int appBefore = appMessages[d], outerBefore = outerMessages;
    SendMessageW(d, WM_APP, 0, 0);
    report[key::kAgainUnderSubclassReached] =
        std::to_string(appMessages[d] - appBefore) + std::to_string(outerMessages - outerBefore);
    // One more control for d, which has one, with the host's subclass still on top: the
    // host's subclass keeps seeing the window's messages.
    *againInD = browserIn(d);
    CreateWebControl(d, wide(one).c_str(), nullptr);
    const int appBeforeSecond = appMessages[d], outerBeforeSecond = outerMessages;
    SendMessageW(d, WM_APP, 0, 0);
    report[key::kDoubleCreateUnderSubclassReached] =
        std::to_string(appMessages[d] - appBeforeSecond) + std::to_string(outerMessages - outerBeforeSecond);
  });
  // Its browser opens in d (and goes with the window).
  then("d_third_browser", [=] { return browserIn(d) != *againInD && mainLoads[browserIn(d)] > 0; });
  thenDo("d_destroy", [=] { DestroyWindow(d); });
  thenDo("fill", [=] {
    const int id = browserIn(a);
    report[key::kFirstLoadEvents] = eventNames(id);
    report[key::kFirstLoadAddress] = addressOf[id] == one ? "page" : addressOf[id];
    report[key::kFillBefore] = placeInParent(browserWindows[id]) + "/" + clientPlace(a);
    report[key::kParentIsHost] = GetParent(browserWindows[id]) == a ? "1" : "0";
    const int sizesBefore = sizeMessages[a];
    SetWindowPos(a, nullptr, 0, 0, 420, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    report[key::kFillAfter] = placeInParent(browserWindows[id]) + "/" + clientPlace(a);
    report[key::kHostSawSize] = sizeMessages[a] > sizesBefore ? "1" : "0";
    // Session cookies and notices of the other control stay its own.
    report[key::kIdsDiffer] = browserIn(a) != browserIn(b) ? "1" : "0";
  });
  // A second control for b: its browser opens in b, but b's exports stay with the first.
  auto secondInB = std::make_shared<int>(0), firstInB = std::make_shared<int>(0);
  thenDo("second_control", [=] {
    *firstInB = browserIn(b);
    CreateWebControl(b, wide(one).c_str(), nullptr);
  });
  then("second_browser", [=] {
    if (browserIn(b) == *firstInB || mainLoads[browserIn(b)] == 0) return false;
    *secondInB = browserIn(b);
    browserOfHost[b] = *firstInB;  // the notices below are about the first
    return true;
  });
  thenDo("first_keeps_b", [=] {
    YrqTestClearCalls();
    SetAudioMuted(b, true);
    report[key::kSecondInB] = std::to_string(*secondInB);
    report[key::kBExportsReach] = engineCalls("CefBrowserHost::SetAudioMuted");
    SetAudioMuted(b, false);
    YrqTestClearCalls();
  });
  thenNavigate(
      "load_two", a, [=] { LoadUrl(a, wide(two).c_str()); }, "wc_two.html");
  thenNavigate(
      "back", a, [=] { GoBack(a); }, "wc_one.html");
  thenNavigate(
      "forward", a, [=] { GoForward(a); }, "wc_two.html");
  thenNavigate(
      "reload", a, [=] { Reload(a); }, "wc_two.html");
  thenNavigate(
      "reload_ignore_cache", a, [=] { ReloadIgnoreCache(a); }, "wc_two.html");
  thenDo("stop_and_mute", [=] {
    report[key::kStop] = std::to_string(Stop(a));
    report[key::kMutedInitially] = std::to_string(IsAudioMuted(a));
    const bool on = true, off = false;
    SetAudioMuted(a, on);
    report[key::kMutedAfterSet] = std::to_string(IsAudioMuted(a)) + std::to_string(IsAudioMuted(b));
    SetAudioMuted(a, off);
    report[key::kMutedAfterClear] = std::to_string(IsAudioMuted(a));
    const int id = browserIn(a);
    const std::string idText = std::to_string(id);
    std::vector<std::string> calls;
    for (auto& name : kEngineNavigationCalls) {
      for (const YrqCall& c : YrqTestCallsNamed(name)) {
        // Navigation calls name the browser first; frames log their method and address.
        if (c.args.compare(0, idText.size() + 1, idText + ",") == 0 || c.args == idText ||
            std::string(name) == "CefFrame::LoadRequest")
          calls.push_back(std::string(name).substr(std::string(name).find("::") + 2));
      }
    }
    report[key::kEngineNavigationCalls] = joined(calls);
    // The address notices of the first two controls, in order.
    std::vector<std::string> addresses;
    for (auto& e : events)
      if (e.name == "address" && (e.id == browserIn(a) || e.id == browserIn(b)))
        addresses.push_back(std::to_string(e.id) + ":" + e.text);
    report[key::kAddressSequence] = joined(addresses, "|");
  });
  thenDo("close", [=] {
    CloseAllWebView();  // closes both controls, keeps their entries
    report[key::kAfterCloseAll] = std::to_string(LoadUrl(a, L"about:blank"));
    const bool first = CloseWebControl(a);
    const bool second = CloseWebControl(a);
    report[key::kCloseA] = std::to_string(first) + std::to_string(second);
    report[key::kProcRestored] = GetWindowLongPtrW(a, GWLP_WNDPROC) == ownProc ? "1" : "0";
    const int appBefore = appMessages[a];
    report[key::kOwnProcAnswer] = std::to_string(SendMessageW(a, WM_APP, 0, 0));
    report[key::kOwnProcGotMessage] = appMessages[a] == appBefore + 1 ? "1" : "0";
    report[key::kExportsAfterClose] = exportsOn(a);
    report[key::kCloseB] = std::to_string(CloseWebControl(b));
    // The second browser in b goes with the window.
    DestroyWindow(b);
  });
}

void modeEvents() {
  const std::string page =
      writePage("wc_events.html",
                "<html><head><title>events</title></head><body><input id='f' type='text'>"
                "<script>"
                "var out = [];"
                "function done(k, v) { out.push(k + '=' + v); document.title = out.join(';'); }"
                "document.addEventListener('keydown', function (e) {"
                "  done('key', e.keyCode);"
                "  if (e.keyCode == 65) document.getElementById('f').focus();"
                "});"
                "navigator.webkitPersistentStorage.requestQuota(20971520, function () { done('q1', 'ok'); },"
                "  function () { done('q1', 'no'); });"
                "navigator.webkitPersistentStorage.requestQuota(20971521, function () { done('q2', 'ok'); },"
                "  function () { done('q2', 'no'); });"
                "navigator.geolocation.getCurrentPosition(function () { done('geo', 'ok'); }, function () { "
                "done('geo', 'no'); });"
                "done('confirm', confirm('sure?'));"
                "console.log('hello console');"
                "</script></body></html>");
  const std::string blocked = writePage("wc_blocked.html", "<html><body>blocked</body></html>");
  const std::string after = writePage("wc_after.html", "<html><head><title>after</title></head><body></body></html>");
  const std::wstring dataPath = tempFolder() + L"wc_data.bin";
  std::ofstream(dataPath.c_str(), std::ios::binary) << std::string(100, 'x');
  const std::string data = urlOfPath(dataPath);
  const std::string missing = urlOfPath(tempFolder() + L"wc_missing_<b>&.html");
  cancelledPart = "wc_blocked";
  // After the error page loads, the host reads it back through the page.
  controlScripts = {{"wc_missing",
                     L"document.title = 'err:' + document.body.getAttribute('bgcolor') + ':' +"
                     L" document.body.textContent"},
                    {"nosuch:", L"document.title = 'err:' + document.body.textContent"}};
  const std::string logFolder = [] {
    char local[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local);
    return std::string(local) + "\\webcontrol_host";
  }();
  DeleteFileA((logFolder + "\\console.log").c_str());
  RemoveDirectoryA(logFolder.c_str());

  HWND host = makeHost(kHostX, kHostY);
  CreateWebControl(host, wide(page).c_str(), nullptr);
  then("page_loaded", [=] {
    const int id = browserIn(host);
    return id && mainLoads[id] > 0 && titleOf[id].find("q2=") != std::string::npos &&
           titleOf[id].find("geo=") != std::string::npos;
  });
  thenDo("keys", [=] {
    const HWND w = browserWindows[browserIn(host)];
    SendMessageW(w, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(w, WM_KEYDOWN, 'A', 0);
  });
  then("focused", [=] { return titleOf[browserIn(host)].find("key=65") != std::string::npos; });
  // The page reports the focus to the engine on its own time: until it has, a space is
  // still swallowed, so the host presses it again now and then.
  auto lastPress = std::make_shared<DWORD>(0);
  then("space_in_field", [=] {
    if (titleOf[browserIn(host)].find("key=32") != std::string::npos) return true;
    if (GetTickCount() - *lastPress > 200) {
      *lastPress = GetTickCount();
      SendMessageW(browserWindows[browserIn(host)], WM_KEYDOWN, VK_SPACE, 0);
    }
    return false;
  });
  thenDo("drags_and_plugin", [=] {
    const int id = browserIn(host);
    report[key::kPageTitle] = titleOf[id];
    report[key::kDragWithLink] =
        std::to_string(YrqTestDragEnter(id, "http://example.test/", "", DRAG_OPERATION_LINK | DRAG_OPERATION_COPY));
    report[key::kDragCopyOnly] = std::to_string(YrqTestDragEnter(id, "", "C:\\dropped.txt", DRAG_OPERATION_COPY));
    YrqTestCrashPlugin(id, "C:\\plugins\\np_test.dll");
    report[key::kQuotaAnswers] = engineCalls("CefQuotaCallback::Continue");
    report[key::kGeolocationAnswers] = engineCalls("CefGeolocationCallback::Continue");
  });
  // A cancelled navigation does not happen; the next one does.
  thenDo("blocked", [=] { LoadUrl(host, wide(blocked).c_str()); });
  then("blocked_asked", [=] { return eventTexts("browse").find("wc_blocked") != std::string::npos; });
  thenNavigate(
      "after", host, [=] { LoadUrl(host, wide(after).c_str()); }, "wc_after.html");
  thenDo("missing", [=] { LoadUrl(host, wide(missing).c_str()); });
  then("error_page", [=] { return titleOf[browserIn(host)].compare(0, 4, "err:") == 0; });
  thenDo("unknown_scheme", [=] {
    report[key::kErrorPageTitle] = titleOf[browserIn(host)];
    report[key::kErrorPageLoads] = engineCalls("CefFrame::LoadString");
    titleOf[browserIn(host)].clear();
    LoadUrl(host, L"nosuch:<i>x&y");
  });
  then("unknown_scheme_error", [=] { return titleOf[browserIn(host)].compare(0, 4, "err:") == 0; });
  // The one external protocol the library lets the system open.
  thenDo("external_protocol", [=] {
    report[key::kUnknownSchemeTitle] = titleOf[browserIn(host)];
    LoadUrl(host, L"spotify:track:1");
  });
  then("protocol_handed_on", [] { return !YrqTestCallsNamed("protocol handed to the system").empty(); });
  thenDo("download", [=] {
    report[key::kProtocolsHandedOn] = engineCalls("protocol handed to the system");
    LoadUrl(host, wide(data).c_str());
  });
  then("download_heard", [] { return !eventTexts("download").empty(); });
  thenDo("end", [=] {
    const int id = browserIn(host);
    report[key::kDownload] = eventTexts("download");
    report[key::kErrorPages] = engineCalls("CefFrame::LoadString");
    report[key::kDownloadContinued] = std::to_string(YrqTestCallsNamed("CefBeforeDownloadCallback::Continue").size());
    report[key::kPlugin] = eventTexts("plugin");
    report[key::kBrowse] = eventTexts("browse");
    report[key::kAddresses] = eventTexts("address");
    report[key::kId] = std::to_string(id);
    report[key::kDataUrl] = data;
    report[key::kMissingUrl] = missing;
    report[key::kConsoleLog] = visible(readFile(wide(logFolder + "\\console.log")));
    report[key::kPageUrl] = page;
    CloseWebControl(host);
  });
}

void modeInject() {
  const std::string kid = writePage("wc_kid.html", "<html><body>kid</body></html>");
  const std::string page =
      writePage("wc_inject.html",
                "<html><head><title>inject</title></head><body><iframe name='kid' src='wc_kid.html'>"
                "</iframe></body></html>");
  const std::wstring tag = L"console.log('ran:' + location.href.split('/').pop() + ':' + ";
  viewScripts = {{"wc_kid", tag + L"'view')"}, {"wc_inject", tag + L"'view'); document.title = 'view-injected'"}};
  // The control answers for its main frame only; its child frame gets no script.
  controlScripts = {{"wc_inject", tag + L"'control'); document.title = 'control-injected'"}};
  InitVorn(&windowTable);
  const std::string logFolder = [] {
    char local[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local);
    return std::string(local) + "\\webcontrol_host";
  }();
  DeleteFileA((logFolder + "\\console.log").c_str());

  HWND host = makeHost(kHostX, kHostY);
  CreateWebControl(host, wide(page).c_str(), nullptr);
  HWND view = CreateWebView(kHostX, kHostY + 320, 200, 100, wide(page).c_str(), 255, false, false);
  ShowWindow(view, SW_SHOWNOACTIVATE);
  then("both_injected", [=] {
    const int id = browserIn(host);
    wchar_t text[64] = {};
    GetWindowTextW(view, text, 64);
    return id && titleOf[id] == "control-injected" && narrow(text) == "view-injected";
  });
  // The child frames' scripts log after the main frames': the view's child must have
  // run, and the control's child would run by about the same time.
  then("child_scripts",
       [=] { return readFile(wide(logFolder + "\\console.log")).find("ran:wc_kid.html:view") != std::string::npos; });
  thenSettle("control_child_would_run", 300);
  // Plug-in crashes: the view's is not told, the control's is (after it).
  thenDo("plugins", [=] {
    report[key::kViewId] = std::to_string(browserIn(nullptr));
    YrqTestCrashPlugin(browserIn(nullptr), "C:\\view_plugin.dll");
    YrqTestCrashPlugin(browserIn(host), "C:\\control_plugin.dll");
  });
  then("plugin_heard", [] { return !eventTexts("plugin").empty(); });
  thenDo("end", [=] {
    report[key::kPlugins] = eventTexts("plugin");
    report[key::kViewNotices] = joined(viewNotices);
    report[key::kControlInjectAsks] = eventTexts("inject");
    report[key::kConsoleLog] = visible(readFile(wide(logFolder + "\\console.log")));
    report[key::kInjectCalls] = std::to_string(YrqTestCallsNamed("CefFrame::ExecuteJavaScript").size());
    CloseWebview(view);
    CloseWebControl(host);
  });
}

void modeDownload() {
  const std::wstring name = L"wc_default_" + std::to_wstring(GetCurrentProcessId()) + L".bin";
  const std::wstring dataPath = tempFolder() + name;
  std::ofstream(dataPath.c_str(), std::ios::binary) << std::string(64, 'd');
  wchar_t docs[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, docs);
  const std::wstring target = std::wstring(docs) + L"\\" + name;
  DeleteFileW(target.c_str());
  HWND host = makeHost(kHostX, kHostY);
  // No echo table: the library continues the download into the documents folder.
  CreateWebControl(host, wide(urlOfPath(dataPath)).c_str(), nullptr);
  then("saved", [=] { return readFile(target) == std::string(64, 'd'); });
  thenDo("report", [=] {
    report[key::kSaved] = "1";
    report[key::kContinueCalls] = engineCalls("CefBeforeDownloadCallback::Continue");
    report[key::kTarget] = narrow(target.c_str());
    DeleteFileW(target.c_str());
  });
  then("closed", [=] { return CloseWebControl(host); });
}

// Pages of http://cookies.test/: /write/<tag> sets a persistent and a session cookie
// named after the tag, /read only reads; both show document.cookie in the title.
class CookiePages : public CefSchemeHandlerFactory {
 public:
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                       CefRefPtr<CefRequest> request) override {
    const std::string url = request->GetURL().ToString();
    std::string script;
    const size_t w = url.find("/write/");
    if (w != std::string::npos) {
      const std::string tag = url.substr(w + 7);
      script = "document.cookie = 'p" + tag + "=1; max-age=3600'; document.cookie = 's" + tag + "=1';";
    }
    std::string html =
        "<html><body><script>" + script + "document.title = '[' + document.cookie + ']';" + "</script></body></html>";
    return new CefStreamResourceHandler("text/html", CefStreamReader::CreateForData(&html[0], html.size()));
  }

 private:
  IMPLEMENT_REFCOUNTING(CookiePages);
};

void modeCookies(const std::wstring& phase, const std::wstring& folderA, const std::wstring& folderB) {
  CefRegisterSchemeHandlerFactory("http", "cookies.test", new CookiePages);
  const bool write = phase == L"write";
  HWND a = makeHost(kHostX, kHostY);
  HWND b = makeHost(kHostX, kHostY + 300);
  HWND g = makeHost(kHostX + 340, kHostY);
  CreateWebControl(a, write ? L"http://cookies.test/write/a" : L"http://cookies.test/read", folderA.c_str());
  CreateWebControl(b, write ? L"http://cookies.test/write/b" : L"http://cookies.test/read", folderB.c_str());
  CreateWebControl(g, write ? L"http://cookies.test/write/g" : L"http://cookies.test/read", nullptr);
  then("titles", [=] {
    for (HWND h : {a, b, g})
      if (!browserIn(h) || titleOf[browserIn(h)].empty()) return false;
    return true;
  });
  HWND g2 = nullptr;
  auto second = std::make_shared<HWND>(nullptr);
  thenDo("global_again", [=] {
    // A control without a folder reads the global store the first one wrote to.
    *second = makeHost(kHostX + 340, kHostY + 300);
    CreateWebControl(*second, L"http://cookies.test/read", L"");
  });
  then("global_read", [=] { return browserIn(*second) && !titleOf[browserIn(*second)].empty(); });
  thenDo("end", [=] {
    report[key::kA] = titleOf[browserIn(a)];
    report[key::kB] = titleOf[browserIn(b)];
    report[key::kG] = titleOf[browserIn(g)];
    report[key::kGAgain] = titleOf[browserIn(*second)];
    report[key::kManagers] = engineCalls("CefCookieManager::CreateManager");
    for (HWND h : {a, b, g, *second}) CloseWebControl(h);
  });
  (void)g2;
}

void modeCrash(const std::wstring& pageName) {
  const std::string page = writePage(narrow(pageName.c_str()), "<html><head><title>page</title></head></html>");
  report[key::kPageUrl] = page;
  HWND host = makeHost(kHostX, kHostY);
  CreateWebControl(host, wide(page).c_str(), nullptr);
  then("loaded", [=] { return browserIn(host) && mainLoads[browserIn(host)] > 0; });
  thenDo("kill", [=] {
    YrqTestClearCalls();
    report[key::kKilled] = std::to_string(YrqTestKillPageProcess(browserIn(host)));
  });
  then("ended", [=] { return YrqTestPageProcessExitCode(browserIn(host)) != -1; });
  // The engine reports the end a moment later and a reload is asked right then; the
  // host hears the new address once it loads. Without a reload nothing shows that the
  // report came, so that case waits out the bound.
  auto until = std::make_shared<DWORD>(0);
  then("reported", [until] {
    if (*until == 0) *until = GetTickCount() + 1500;
    size_t addresses = 0;
    for (auto& e : events) addresses += e.name == "address";
    // Once a reload was asked, its address is waited for.
    const bool reloading = !YrqTestCallsNamed("CefFrame::LoadURL").empty();
    return addresses > 1 || (!reloading && GetTickCount() >= *until);
  });
  thenDo("end", [=] {
    report[key::kReloads] = engineCalls("CefFrame::LoadURL");
    report[key::kAddresses] = eventTexts("address");
    CloseWebControl(host);
  });
}

// Two controls whose pages call the host through nativeapp and are called by it.
std::string callsPage(const std::string& me) {
  return writePage(
      "wc_calls_" + me + ".html",
      "<html><head><title>calls</title></head><body style='margin:0'>"
      "<div style='position:absolute;left:0;top:0;width:300px;height:200px'></div><script>"
      "var me = '" +
          me +
          "';"
          "var seen = [];"
          "function show(t) { seen.push(t); document.title = me + ':' + seen.join(';'); }"
          "window.invokeMethod = function (module, method, params, flag) {"
          "  if (method == 'now') { show('now=' + Date.now()); return ''; }"
          "  show('called=' + module + ',' + method + ',' + params + ',' + flag); return 'r';"
          "};"
          "document.addEventListener('mousedown', function (e) { show('down=' + e.clientX + ',' + e.clientY + ',' + "
          "e.button); });"
          "document.addEventListener('mouseup', function (e) { show('up=' + e.clientX + ',' + e.clientY + ',' + "
          "e.button); });"
          "show('invoke=' + nativeapp.invokeMethod('mod', 'meth', 'p1', 3) + ',product=' + nativeapp.queryProduct());"
          "nativeapp.asyncCallMethod('mod', 'ameth', 'p2', 4);"
          "</script></body></html>");
}

// The page's clock in milliseconds, as the page shows it in its title after "now=".
long long pageNow(const std::string& title) {
  const size_t at = title.rfind("now=");
  return at == std::string::npos ? -1 : std::atoll(title.c_str() + at + 4);
}

void modeCalls() {
  HWND a = makeHost(kHostX, kHostY);
  HWND b = makeHost(kHostX, kHostY + 320);
  CreateWebControl(a, wide(callsPage("a")).c_str(), nullptr);
  CreateWebControl(b, wide(callsPage("b")).c_str(), nullptr);
  report[key::kAsyncBeforeBrowser] = std::to_string(asyncInvokedJSMethod(a, "m", "f", "", nullptr, false));
  then("pages_called_host", [=] {
    const int ida = browserIn(a), idb = browserIn(b);
    return ida && idb && titleOf[ida].find("invoke=") != std::string::npos &&
           titleOf[idb].find("invoke=") != std::string::npos && eventTexts("async").find("ameth") != std::string::npos;
  });
  thenDo("call_second", [=] {
    report[key::kATitle] = titleOf[browserIn(a)];
    report[key::kInvokes] = eventTexts("invoke");
    report[key::kAsyncs] = eventTexts("async");
    report[key::kIds] = std::to_string(browserIn(a)) + "," + std::to_string(browserIn(b));
    report[key::kAsyncSent] = std::to_string(asyncInvokedJSMethod(b, "mod2", "fn2", "", nullptr, true));
    report[key::kAsyncNoControl] = std::to_string(asyncInvokedJSMethod(nullptr, "m", "f", "", nullptr, true));
    // Clicks and render speed for windows without a control do nothing.
    YrqTestClearCalls();
    const UINT down = WM_LBUTTONDOWN;
    const DWORD point = MAKELONG(5, 5);
    const double fast = 8.0;
    HWND none = makeHost(kHostX + 340, kHostY);
    SendMouseClickEvent(none, down, point, point);
    SendMouseClickEvent(nullptr, down, point, point);
    AdjustRenderSpeed(none, fast);
    report[key::kClicksWithoutControl] =
        std::to_string(YrqTestCallsNamed("CefBrowserHost::SendMouseClickEvent").size());
    DestroyWindow(none);
  });
  then("second_called", [=] { return titleOf[browserIn(b)].find("called=") != std::string::npos; });
  thenDo("click", [=] {
    report[key::kBTitle] = titleOf[browserIn(b)];
    report[key::kAAfterBCall] = titleOf[browserIn(a)];
    // x from the low half of the last argument, y from the high half of the one before.
    const UINT down = WM_RBUTTONDOWN, up = WM_RBUTTONUP;
    const DWORD first = MAKELONG(999, 40), second = MAKELONG(30, 999);
    SendMouseClickEvent(a, down, first, second);
    SendMouseClickEvent(a, up, first, second);
  });
  then("clicked", [=] { return titleOf[browserIn(a)].find("up=") != std::string::npos; });
  // Render speed: the page's clock between two asks at least a second apart. Each ask is
  // read by the page some time after it is sent and seen by the host some time after
  // that, so the host's times give two intervals, one inside and one around the page's.
  auto sent0 = std::make_shared<DWORD>(0), seen0 = std::make_shared<DWORD>(0);
  auto sent1 = std::make_shared<DWORD>(0);
  auto page0 = std::make_shared<long long>(0);
  thenDo("speed", [=] {
    report[key::kClickTitle] = titleOf[browserIn(a)];
    const double factor = 4.0;
    AdjustRenderSpeed(a, factor);
    *sent0 = GetTickCount();
    asyncInvokedJSMethod(a, "clock", "now", "", nullptr, false);
  });
  then("first_sample", [=] {
    *page0 = pageNow(titleOf[browserIn(a)]);
    *seen0 = GetTickCount();
    return *page0 > 0;
  });
  thenSettle("time_passes", 1000);
  thenDo("second_sample", [=] {
    *sent1 = GetTickCount();
    asyncInvokedJSMethod(a, "clock", "now", "", nullptr, false);
  });
  then("sampled", [=] { return pageNow(titleOf[browserIn(a)]) != *page0; });
  thenDo("end", [=] {
    const DWORD seen1 = GetTickCount();
    report[key::kSpeedPageMs] = std::to_string(pageNow(titleOf[browserIn(a)]) - *page0);
    report[key::kSpeedInnerMs] = std::to_string(*sent1 - *seen0);
    report[key::kSpeedOuterMs] = std::to_string(seen1 - *sent0);
    const double normal = 1.0;
    AdjustRenderSpeed(a, normal);
    for (HWND h : {a, b}) CloseWebControl(h);
  });
}

// A render-speed factor so large that one step of the page's clock would pass 2^32 ms:
// the page's clock still moves forward.
void modeHugeSpeed() {
  HWND a = makeHost(kHostX, kHostY);
  CreateWebControl(a, wide(callsPage("a")).c_str(), nullptr);
  auto page0 = std::make_shared<long long>(0);
  then("page_called_host", [=] {
    const int id = browserIn(a);
    return id && titleOf[id].find("invoke=") != std::string::npos;
  });
  thenDo("speed", [=] {
    const double factor = 1e6;
    AdjustRenderSpeed(a, factor);
    asyncInvokedJSMethod(a, "clock", "now", "", nullptr, false);
  });
  then("first_sample", [=] {
    *page0 = pageNow(titleOf[browserIn(a)]);
    return *page0 > 0;
  });
  // Over 4295 ms of real time, a million times faster.
  thenSettle("time_passes", 5000);
  thenDo("second_sample", [=] { asyncInvokedJSMethod(a, "clock", "now", "", nullptr, false); });
  then("sampled", [=] { return pageNow(titleOf[browserIn(a)]) != *page0; });
  thenDo("end", [=] {
    report[key::kPageClockForward] = pageNow(titleOf[browserIn(a)]) > *page0 ? "1" : "0";
    CloseWebControl(a);
  });
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int code = InitLibrary(GetModuleHandleW(nullptr), L"render.exe");
  if (code >= 0) return code;
  if (argc < 3) return 2;
  reportPath = argv[1];
  const std::wstring mode = argv[2];
  report[key::kStart] = std::to_string(code);
  if (mode != L"download") InitEchoFn(&echo);
  if (mode == L"control")
    modeControl();
  else if (mode == L"events")
    modeEvents();
  else if (mode == L"inject")
    modeInject();
  else if (mode == L"download")
    modeDownload();
  else if (mode == L"cookies" && argc > 5)
    modeCookies(argv[3], argv[4], argv[5]);
  else if (mode == L"crash" && argc > 3)
    modeCrash(argv[3]);
  else if (mode == L"calls")
    modeCalls();
  else if (mode == L"hugespeed")
    modeHugeSpeed();
  runLoop();
  report[key::kCallbacksOnUi] = allOnUi ? "1" : "0";
  report[key::kClosed] = eventTexts("closed");
  tessark_test::writeReportFile(reportPath, report);
  InitVorn(nullptr);
  InitEchoFn(nullptr);
  TessarkFreeLibrary();
  return 0;
}
