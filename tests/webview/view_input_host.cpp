// A host built against tessark.h (plus the stand-in engine's test interface) that opens
// one opaque view and drives it with window messages from a script, reporting what
// reached the view's browser. It also serves as its own page-process executable.
//
//   view_input_host <report> <script> single|multi
//
// Script: one command a line; points are client points of the view.
//   case NAME               what follows is reported under NAME
//   send MSG WPARAM X Y     SendMessage to the view (no pumping: before the browser exists)
//   ready                   pump until the browser exists and the page has painted
//   cursor X Y              put the mouse there (keeps Wine's leave tracking quiet)
//   cursorother             put the mouse on the centre of another window of the host
//   keys [VK:d|VK:t ...]    the thread's key state: keys down (d) or toggled (t), all else up
//   post MSG WPARAM X Y     PostMessage with the point in lParam, then pump
//   postraw MSG WPARAM LPARAM
//   screen MSG WPARAM X Y   the point converted to the screen (wheel)
//   other MSG WPARAM        the screen point of the centre of another window of the host
//   wait MS                 pump
//   tip EXPECT              pump until the view's tooltip reads EXPECT ("text|wrap width",
//                           spaces as "_", or "none"; bounded), report it; a text counts
//                           when it was shown since the last "tip"
//   focus view|other        SetFocus
//   closeblocked MS         WM_CLOSE while the page process is stopped for MS (multi), report
//                           what had happened by then and afterwards
//   state                   whether the window exists and the registry still has it
//   capture                 whether the view has the mouse capture
//   popup X Y W H           the engine opens a popup widget there (W 0: closes it)
//
// Report: NAME=the engine input calls in order ("Click(x,y,button,up,count,mods)",
// "Move(x,y,leave,mods)", "Wheel(x,y,dx,dy,mods)", "Key(type,code,mods,native,system)", "Focus(f)",
// "CaptureLost", "Resized", "Invalidate", "Close") and probes ("tip=", "alive=", ...).
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/message_window.h"
#include "../support/page_file.h"
#include "../support/report_file.h"
#include "../support/screen_pixels.h"
#include "tessark.h"
#include "view_input_host_report.h"
#include "yrq_engine.h"
#include "yrq_test.h"

namespace {

namespace key = view_input_host_report;

const int kViewX = 1100, kViewY = 150, kViewW = 200, kViewH = 120;
const DWORD kReadyBoundMs = 20000;
const DWORD kTipBoundMs = 5000;
const DWORD kTipMoveAgainMs = 500;
const COLORREF kPageColour = RGB(0x33, 0x66, 0x99);

std::map<std::string, std::string> report;
std::string currentCase = key::kStart;
HWND view = nullptr;
HWND otherWindow = nullptr;
int browserId = 0;
LPARAM lastMove = 0;  // the point of the last posted WM_MOUSEMOVE

void add(const std::string& token) {
  std::string& line = report[currentCase];
  line += (line.empty() ? "" : " ") + token;
}

std::string tooltipState();
// Every tooltip state seen while pumping since the last "tip" command: a tooltip may be
// gone again before it is asked for, when another test's window takes the real focus.
std::set<std::string> tipsSeen;

void pumpFor(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;  // the last browser's close; this host ends itself
      DispatchMessageW(&msg);                // no TranslateMessage: scripts post every WM_CHAR themselves
      if (view) tipsSeen.insert(tooltipState());
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  } while (static_cast<LONG>(GetTickCount() - end) < 0);
}

bool pumpUntil(const std::function<bool()>& done, DWORD boundMs) {
  const DWORD end = GetTickCount() + boundMs;
  while (!done()) {
    if (static_cast<LONG>(GetTickCount() - end) >= 0) return false;
    pumpFor(10);
  }
  return true;
}

std::string argsAfterId(const std::string& args) {
  const size_t comma = args.find(',');
  return comma == std::string::npos ? std::string() : args.substr(comma + 1);
}

// The engine calls a view makes on input, in order, since the last clear.
void recordEngineCalls() {
  static const std::map<std::string, std::string> kShort = {
      {"CefBrowserHost::SendMouseClickEvent", "Click"}, {"CefBrowserHost::SendMouseMoveEvent", "Move"},
      {"CefBrowserHost::SendMouseWheelEvent", "Wheel"}, {"CefBrowserHost::SendKeyEvent", "Key"},
      {"CefBrowserHost::SendFocusEvent", "Focus"},      {"CefBrowserHost::SendCaptureLostEvent", "CaptureLost"},
      {"CefBrowserHost::WasResized", "Resized"},        {"CefBrowserHost::Invalidate", "Invalidate"},
      {"CefBrowserHost::CloseBrowser", "Close"},        {"engine:OnTooltip", "Tooltip"}};
  for (const YrqCall& c : YrqTestCalls()) {
    const auto it = kShort.find(c.name);
    if (it == kShort.end()) continue;
    std::string rest = argsAfterId(c.args);
    for (char& ch : rest)
      if (ch == ' ') ch = '_';  // one report token
    if (it->second == "CaptureLost" || it->second == "Resized" || it->second == "Close")
      add(it->second);
    else
      add(it->second + "(" + rest + ")");
  }
  YrqTestClearCalls();
}

POINT toScreen(int x, int y) {
  POINT p = {x, y};
  ClientToScreen(view, &p);
  return p;
}

LPARAM pointParam(int x, int y) { return MAKELPARAM(static_cast<short>(x), static_cast<short>(y)); }

BOOL CALLBACK findViewTooltip(HWND w, LPARAM found) {
  wchar_t cls[64] = {};
  GetClassNameW(w, cls, 64);
  if (lstrcmpiW(cls, TOOLTIPS_CLASSW) != 0 || GetWindow(w, GW_OWNER) != view) return TRUE;
  *reinterpret_cast<HWND*>(found) = w;
  return FALSE;
}

// The text and the wrap width of the tooltip window owned by the view; "none" when
// there is none.
std::string tooltipState() {
  HWND tip = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), findViewTooltip, reinterpret_cast<LPARAM>(&tip));
  if (!tip) return "none";
  wchar_t text[512] = {};
  TOOLINFOW tool = {};
  tool.cbSize = sizeof(tool);
  tool.uId = reinterpret_cast<UINT_PTR>(view);
  tool.lpszText = text;
  SendMessageW(tip, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
  const int width = static_cast<int>(SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0));
  std::string shown = CefString(text).ToString();
  for (char& c : shown)
    if (c == ' ') c = '_';  // one report token
  return shown + "|" + std::to_string(width);
}

// Keys as "VK:d" (down) or "VK:t" (toggled); every other key up and untoggled.
void setKeys(std::istringstream& in) {
  BYTE state[256] = {};
  std::string item;
  while (in >> item) {
    const size_t colon = item.find(':');
    const int vk = std::stoi(item.substr(0, colon));
    const char how = colon == std::string::npos ? 'd' : item[colon + 1];
    state[vk & 0xff] |= how == 't' ? 0x01 : 0x80;
  }
  SetKeyboardState(state);
}

// Every thread of a process, suspended or resumed.
void forEachThread(DWORD pid, bool suspend) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snap == INVALID_HANDLE_VALUE) return;
  THREADENTRY32 t = {};
  t.dwSize = sizeof(t);
  for (BOOL ok = Thread32First(snap, &t); ok; ok = Thread32Next(snap, &t)) {
    if (t.th32OwnerProcessID != pid) continue;
    HANDLE h = OpenThread(THREAD_SUSPEND_RESUME, FALSE, t.th32ThreadID);
    if (!h) continue;
    if (suspend)
      SuspendThread(h);
    else
      ResumeThread(h);
    CloseHandle(h);
  }
  CloseHandle(snap);
}

// WM_CLOSE with the page process stopped: a view that first asks its page process must
// still be open, its browser not yet closed, when the page process comes back.
void closeBlocked(DWORD ms) {
  const DWORD pid = YrqTestPageProcessId(browserId);
  if (pid) forEachThread(pid, true);
  std::string during;
  std::thread watcher([&] {
    Sleep(ms);
    during = std::string(key::kDuring) + std::to_string(YrqTestCallsNamed("CefBrowserHost::CloseBrowser").size()) +
             "," + (IsWindow(view) ? "1" : "0");
    if (pid) forEachThread(pid, false);
  });
  SendMessageW(view, WM_CLOSE, 0, 0);
  watcher.join();
  add(during);
  add(std::string(key::kPageProcess) + (pid ? "1" : "0"));
}

void probeState() {
  add(std::string(key::kAlive) + (IsWindow(view) ? "1" : "0"));
  // Only a view in the registry whose browser exists passes the focus on.
  YrqTestClearCalls();
  SetFouceWebView(view, true);
  add(std::string(key::kInRegistry) + std::to_string(YrqTestCallsNamed("CefBrowserHost::SendFocusEvent").size()));
  YrqTestClearCalls();
}

bool pageShown() {
  const POINT p = toScreen(kViewW - 5, kViewH - 5);
  return tessark_test::screenPixel(p.x, p.y) == kPageColour;
}

void runCommand(const std::string& line) {
  std::istringstream in(line);
  std::string cmd;
  in >> cmd;
  if (cmd.empty() || cmd[0] == '#') return;
  recordEngineCalls();  // calls of the previous command belong to the case before a new one
  if (cmd == "case") {
    in >> currentCase;
    report[currentCase];
  } else if (cmd == "send") {
    unsigned msg = 0, wp = 0;
    int x = 0, y = 0;
    in >> msg >> wp >> x >> y;
    SendMessageW(view, msg, wp, pointParam(x, y));
    if (msg == WM_LBUTTONDOWN) {
      add(std::string(key::kCapture) + (GetCapture() == view ? "1" : "0"));
      add(std::string(key::kFocus) + (GetFocus() == view ? "1" : "0"));
    }
  } else if (cmd == "ready") {
    const bool ok = pumpUntil([] { return browserId != 0 && pageShown(); }, kReadyBoundMs);
    add(std::string(key::kReady) + (ok ? "1" : "0"));
    pumpFor(100);
    YrqTestClearCalls();
  } else if (cmd == "cursor") {
    int x = 0, y = 0;
    in >> x >> y;
    const POINT p = toScreen(x, y);
    SetCursorPos(p.x, p.y);
    pumpFor(150);
  } else if (cmd == "cursorother") {
    RECT r = {};
    GetWindowRect(otherWindow, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  } else if (cmd == "keys") {
    setKeys(in);
  } else if (cmd == "post" || cmd == "screen") {
    unsigned msg = 0, wp = 0;
    int x = 0, y = 0;
    in >> msg >> wp >> x >> y;
    if (cmd == "screen") {
      const POINT p = toScreen(x, y);
      x = p.x;
      y = p.y;
    }
    PostMessageW(view, msg, wp, pointParam(x, y));
    if (msg == WM_MOUSEMOVE) lastMove = pointParam(x, y);
    pumpFor(30);
  } else if (cmd == "postraw") {
    unsigned msg = 0;
    std::string wp, lp;
    in >> msg >> wp >> lp;
    PostMessageW(view, msg, std::stoul(wp, nullptr, 0), std::stoul(lp, nullptr, 0));
    pumpFor(30);
  } else if (cmd == "other") {
    unsigned msg = 0, wp = 0;
    in >> msg >> wp;
    RECT r = {};
    GetWindowRect(otherWindow, &r);
    PostMessageW(view, msg, wp, pointParam((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    pumpFor(30);
  } else if (cmd == "wait") {
    DWORD ms = 0;
    in >> ms;
    pumpFor(ms);
  } else if (cmd == "tip") {
    std::string expect;
    std::getline(in >> std::ws, expect);
    // A leave notice that another test's window causes takes the page's tooltip away
    // until the next move: a tooltip that is awaited gets the move again now and then.
    DWORD nextMove = GetTickCount() + kTipMoveAgainMs;
    pumpUntil(
        [&] {
          if (expect != "none" && static_cast<LONG>(GetTickCount() - nextMove) >= 0) {
            PostMessageW(view, WM_MOUSEMOVE, 0, lastMove);
            nextMove = GetTickCount() + kTipMoveAgainMs;
          }
          return tooltipState() == expect || (expect != "none" && tipsSeen.count(expect));
        },
        kTipBoundMs);
    add(std::string(key::kTip) + (expect != "none" && tipsSeen.count(expect) ? expect : tooltipState()));
    tipsSeen.clear();
  } else if (cmd == "focus") {
    std::string which;
    in >> which;
    SetFocus(which == "view" ? view : otherWindow);
    pumpFor(50);
  } else if (cmd == "closeblocked") {
    DWORD ms = 0;
    in >> ms;
    closeBlocked(ms);
    pumpFor(50);
  } else if (cmd == "state") {
    probeState();
  } else if (cmd == "popup") {
    int x = 0, y = 0, w = 0, h = 0;
    in >> x >> y >> w >> h;
    add(std::string(key::kPopup) + (YrqTestPopupWidget(browserId, w > 0, CefRect(x, y, w, h)) ? "1" : "0"));
  } else if (cmd == "capture") {
    add(std::string(key::kCapture) + (GetCapture() == view ? "1" : "0"));
  }
  recordEngineCalls();
}

void __stdcall onBrowserCreated(HWND*, HWND*, int*, int* id) { browserId = *id; }
void __stdcall onBrowserClosed(int*) {}
EchoCallbacks echo = {};

std::string writePage() {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring path = std::wstring(tmp) + L"tessark_view_input.html";
  std::ofstream(path.c_str(), std::ios::binary)
      << "<html><body style='margin:0;background:#336699'>"
         "<div title='Hello tip' style='position:absolute;left:20px;top:20px;width:60px;height:40px;"
         "background:#ffffff'></div>"
         "<div title='Other tip' style='position:absolute;left:100px;top:20px;width:60px;height:40px;"
         "background:#eeeeee'></div>"
         // What the page hears of presses, shown as this box's title.
         "<div id='presses' title='presses' style='position:absolute;left:150px;top:65px;width:40px;"
         "height:25px;background:#cccccc'></div>"
         "<script>var box = document.getElementById('presses'); var seen = [];"
         "box.addEventListener('mousedown', function (e) {"
         "  seen.push(e.button + ':' + e.detail + (e.ctrlKey ? 'c' : '') + (e.shiftKey ? 's' : ''));"
         "  box.setAttribute('title', 'presses ' + seen.join(' '));"
         "});</script>"
         "</body></html>";
  return tessark_test::fileUrl(path);
}

LRESULT CALLBACK otherProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

HWND makeOtherWindow() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = otherProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ViewInputOther";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, wc.lpszClassName, L"other", WS_POPUP | WS_VISIBLE, kViewX, kViewY + kViewH + 40, 80, 40,
                           nullptr, nullptr, wc.hInstance, nullptr);
  return w;
}

std::wstring ownPath() {
  wchar_t p[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, p, MAX_PATH);
  return p;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Multi: this executable is also the page process (the engine starts it without our
  // arguments, and InitLibrary then answers 0 or more).
  const bool multi = argc > 3 && std::wstring(argv[3]) == L"multi";
  const std::wstring self = ownPath();
  const int code = InitLibrary(GetModuleHandleW(nullptr), multi ? self.c_str() : nullptr);
  if (code >= 0) return code;
  if (argc < 4) return 2;
  echo.onBrowserCreated = onBrowserCreated;
  echo.onBrowserClosed = onBrowserClosed;
  InitEchoFn(&echo);
  otherWindow = makeOtherWindow();
  const std::wstring url = CefString(writePage()).ToWString();
  view = CreateWebView(kViewX, kViewY, kViewW, kViewH, url.c_str(), 255, true, false);
  ShowWindow(view, SW_SHOWNOACTIVATE);
  // Above the windows of tests running beside this one: wheel points and the mouse are
  // taken by the window on top.
  SetWindowPos(view, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  YrqTestClearCalls();
  std::ifstream script(argv[2]);
  std::string line;
  while (std::getline(script, line)) runCommand(line);
  recordEngineCalls();
  if (IsWindow(view)) CloseWebview(view);
  pumpUntil([] { return !IsWindow(view); }, 5000);
  pumpFor(100);
  tessark_test::writeReportFile(argv[1], report);
  InitEchoFn(nullptr);
  DestroyWindow(otherWindow);
  TessarkFreeLibrary();
  return 0;
}
