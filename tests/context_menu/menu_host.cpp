// A host built against tessark.h (and the stand-in engine's test interface) that right-
// clicks the fields of one web view as a user would, with text on the clipboard, without,
// and with the clipboard held by another thread, then the same page in a web control,
// chooses items of the menus the engine opens, and writes what it saw as key=value lines
// to <report>.
//
//   menu_host <report>
//
// Page processes are the library's render.exe. The loop ends when the view closes; a
// bound quits it otherwise and says so.
#include <windows.h>
#include <shellapi.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../support/message_window.h"
#include "../support/page_file.h"
#include "../support/quiet_tables.h"
#include "../support/report_file.h"
#include "tessark.h"
#include "yrq_engine.h"
#include "yrq_test.h"
#include "menu_host_report.h"

namespace {

namespace key = menu_host_report;

const DWORD kBoundMs = 30000;
const UINT kTimerMs = 30;
const int kPasteAndVisit = 26508;
// Away from where other test programs put their windows.
const int kViewX = 1700, kViewY = 600, kViewW = 200, kViewH = 120;
// Points in the view: the address field, its look-alike whose mark differs in case, and
// a plain element with the mark. Clicks alternate between two points of a field so that
// each right click starts a new click series.
const POINT kAddressField[2] = {{20, 15}, {40, 15}};
const POINT kLookAlikeField[2] = {{20, 65}, {40, 65}};
const POINT kPlainMark[2] = {{20, 100}, {40, 100}};

std::map<std::string, std::string> report;

std::string pageUrl() {
  const char html[] =
      "<html><body style='margin:0'>"
      "<input data-nc='inputUrl' style='position:absolute;left:0;top:0;width:120px;height:30px'>"
      "<input data-nc='InputUrl' style='position:absolute;left:0;top:50px;width:120px;height:30px'>"
      "<div data-nc='inputUrl' style='position:absolute;left:0;top:90px;width:120px;height:20px'>mark</div>"
      "</body></html>";
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring path = std::wstring(tmp) + L"tessark_menu.html";
  std::ofstream(path.c_str(), std::ios::binary) << html;
  return tessark_test::fileUrl(path);
}

HWND hostWindow = nullptr;

void setClipboardText(const char* text) {
  if (!OpenClipboard(hostWindow)) return;
  EmptyClipboard();
  if (text) {
    const size_t n = strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, n);
    memcpy(GlobalLock(block), text, n);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
  }
  CloseClipboard();
}

// Another thread keeps the clipboard open, as a program in the middle of a copy would.
class ClipboardHolder {
 public:
  void hold() {
    opened_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this] {
      HWND w = tessark_test::makeMessageWindow(DefWindowProcW, L"MenuClipboardHolder");
      const bool ok = OpenClipboard(w) != 0;
      SetEvent(opened_);
      WaitForSingleObject(release, INFINITE);
      if (ok) CloseClipboard();
      DestroyWindow(w);
    });
    WaitForSingleObject(opened_, INFINITE);
  }
  void letGo() {
    if (!thread_.joinable()) return;
    SetEvent(release);
    thread_.join();
    CloseHandle(opened_);
    CloseHandle(release);
  }

 private:
  std::thread thread_;
  HANDLE opened_ = nullptr, release = nullptr;
};
ClipboardHolder clipboardHolder;

// Host tables: the view table's onContextMenuCommand is recorded and answers
// `handleCommands`; the creation notice tells the view's browser from the control's.
int browserId = 0;  // the view's
HWND view = nullptr;
HWND controlHost = nullptr;
int controlId = 0;
HWND controlWindow = nullptr;
// The browser the steps right-click: the view's, later the control's.
HWND target = nullptr;
int targetId = 0;
bool handleCommands = false;
std::vector<std::string> hostCommands;  // "<command id>@<1 when the view's window>"

void __stdcall onBrowserCreated(HWND*, HWND* window, int*, int* id) {
  if (*window == view) {
    browserId = *id;
  } else {
    controlId = *id;
    controlWindow = *window;
  }
}
bool __stdcall onContextMenuCommand(HWND* window, int* command) {
  hostCommands.push_back(std::to_string(*command) + "@" + (*window == view ? "1" : "0"));
  return handleCommands;
}
// Kept for the life of the process: the library reads the tables at every use.
WindowCallbacks windows;
EchoCallbacks echo;

// Right clicks and the menus they open.
size_t menusShown() { return YrqTestCallsNamed("context menu").size(); }
size_t defaultRuns(int command) {
  size_t n = 0;
  for (const YrqCall& c : YrqTestCallsNamed("context menu default command"))
    if (c.args == std::to_string(command)) ++n;
  return n;
}

// Every right click opens one menu (the engine's, with or without the item), so a step
// waits until the menus shown catch up with the clicks posted: the menu of an earlier
// click is never taken for a later one.
size_t clicksPosted = 0;
void rightClick(const POINT (&field)[2]) {
  const POINT p = field[clicksPosted++ % 2];
  PostMessageW(target, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
  PostMessageW(target, WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}
bool clicksAnswered() { return menusShown() >= clicksPosted; }

std::string join(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& i : items) out += (out.empty() ? "" : "|") + i;
  return out;
}
bool hasItem(const std::vector<std::string>& items, int command) {
  const std::string prefix = std::to_string(command) + ":";
  for (const auto& i : items)
    if (i.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

// The steps, one per timer tick until each answers true.
std::vector<std::function<bool()>> steps;
size_t stepIndex = 0;
DWORD deadline = 0;
DWORD nextProbe = 0;
const DWORD kProbeMs = 250;

// Right-clicks the address field until the menu holds `command`, and records that menu
// under `key`: the page must have loaded (and, for the item, its document be complete).
std::function<bool()> probeUntil(int command, const char* key) {
  return [command, key] {
    if (!clicksAnswered()) return false;
    const std::vector<std::string> items = YrqTestContextMenuItems(targetId);
    if (hasItem(items, command)) {
      report[key] = join(items);
      return true;
    }
    if (GetTickCount() >= nextProbe) {
      nextProbe = GetTickCount() + kProbeMs;
      rightClick(kAddressField);
    }
    return false;
  };
}

// Clicks once and records the new menu's items under `key`, then runs `then`.
std::function<bool()> clickAndRecord(const POINT (&field)[2], const char* key, std::function<void()> then = {}) {
  auto clicked = std::make_shared<bool>(false);
  return [&field, key, then, clicked] {
    if (!*clicked) {
      rightClick(field);
      *clicked = true;
      return false;
    }
    if (!clicksAnswered()) return false;
    const std::vector<std::string> items = YrqTestContextMenuItems(targetId);
    report[key] = join(items);
    if (then) then();
    return true;
  };
}

void choose(const char* key, int command, bool hostHandles) {
  handleCommands = hostHandles;
  hostCommands.clear();
  const size_t before = defaultRuns(command);
  report[std::string(key) + "_chosen"] = YrqTestChooseContextMenuItem(targetId, command) ? "1" : "0";
  report[std::string(key) + "_host"] = join(hostCommands);
  report[std::string(key) + "_engine_ran"] = std::to_string(defaultRuns(command) - before);
}

void buildSteps() {
  steps.push_back([] {
    target = view;
    targetId = browserId;
    return browserId != 0;
  });
  steps.push_back(probeUntil(kPasteAndVisit, "menu_with_text"));
  // The item chosen: the host hears it first; it declines and the engine, which does not
  // know the id, runs its own (empty) command.
  steps.push_back([] {
    choose("paste", kPasteAndVisit, false);
    return true;
  });
  // An engine item (copy) chosen: the host handles it, so the engine does not.
  steps.push_back(clickAndRecord(kAddressField, "menu_for_copy", [] { choose("copy_handled", MENU_ID_COPY, true); }));
  steps.push_back(
      clickAndRecord(kAddressField, "menu_for_copy2", [] { choose("copy_declined", MENU_ID_COPY, false); }));
  // No text on the clipboard: the item is there but disabled (cannot be chosen).
  steps.push_back([] {
    setClipboardText(nullptr);
    return true;
  });
  steps.push_back(clickAndRecord(kAddressField, "menu_without_text", [] {
    report[key::kWithoutTextChoosable] = YrqTestChooseContextMenuItem(targetId, kPasteAndVisit) ? "1" : "0";
  }));
  // The clipboard held open by another thread: disabled as well.
  steps.push_back([] {
    setClipboardText("https://example.invalid/");
    clipboardHolder.hold();
    return true;
  });
  steps.push_back(clickAndRecord(kAddressField, "menu_clipboard_held", [] {
    report[key::kHeldChoosable] = YrqTestChooseContextMenuItem(targetId, kPasteAndVisit) ? "1" : "0";
    clipboardHolder.letGo();
  }));
  // The mark in another letter case, and the mark on an element that takes no text.
  steps.push_back(clickAndRecord(kLookAlikeField, "menu_look_alike"));
  steps.push_back(clickAndRecord(kPlainMark, "menu_plain_mark"));
  // The same page in a web control: its page has no view channel to ask, so no item; its
  // commands do not go to the view table, and the engine runs its own.
  steps.push_back([] {
    if (!controlWindow) return false;
    target = controlWindow;
    targetId = controlId;
    return true;
  });
  steps.push_back(probeUntil(MENU_ID_COPY, "control_menu"));
  steps.push_back([] {
    choose("control_copy", MENU_ID_COPY, true);
    CloseWebControl(controlHost);
    return true;
  });
  steps.push_back([] {
    CloseWebview(view);
    return true;
  });
}

LRESULT CALLBACK hostWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER) {
    if (GetTickCount() > deadline) {
      KillTimer(w, 1);
      report[key::kQuitByBound] = std::to_string(stepIndex);
      clipboardHolder.letGo();
      QuitLoop();
    } else if (stepIndex < steps.size() && steps[stepIndex]()) {
      ++stepIndex;
    }
    return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  const int code = InitLibrary(instance, L"render.exe");
  if (code >= 0) return code;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc < 2) return 2;
  windows = tessark_test::quietWindowCallbacks();
  windows.onContextMenuCommand = onContextMenuCommand;
  echo = tessark_test::quietEchoCallbacks();
  echo.onBrowserCreated = onBrowserCreated;
  InitVorn(&windows);
  InitEchoFn(&echo);

  hostWindow = tessark_test::makeMessageWindow(hostWindowProc, L"MenuTestHost");
  setClipboardText("https://example.invalid/");
  const std::wstring url = CefString(pageUrl()).ToWString();
  view = CreateWebView(kViewX, kViewY, kViewW, kViewH, url.c_str(), 255, false, false);
  ShowWindow(view, SW_SHOWNOACTIVATE);
  controlHost = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"control host", WS_POPUP | WS_VISIBLE, kViewX,
                                kViewY + kViewH + 20, kViewW, kViewH, nullptr, nullptr, instance, nullptr);
  CreateWebControl(controlHost, url.c_str(), nullptr);
  buildSteps();
  deadline = GetTickCount() + kBoundMs;
  SetTimer(hostWindow, 1, kTimerMs, nullptr);
  RunLoop();
  report[key::kLoopReturned] = "1";
  report[key::kStepsDone] = std::to_string(stepIndex);
  DestroyWindow(hostWindow);
  DestroyWindow(controlHost);
  UnInitBrowser();

  tessark_test::writeReportFile(argv[1], report);
  return 0;
}
