// Main thread: a timer of a message-only window steps through a list. Every step has a
// bound; after a step runs out of time it is reported, only the screenshots are still
// taken, and the driver goes on to closing, so the host always ends.
#include "driver.h"

#include <windows.h>
#include <tlhelp32.h>

#include <functional>
#include <memory>
#include <vector>

#include "sample_state.h"
#include "tessark.h"

namespace sample {
namespace {

const UINT kTickMs = 50;
const DWORD kLoadBoundMs = 30000;
const DWORD kStepBoundMs = 10000;
const DWORD kShotBoundMs = 20000;
const DWORD kCloseBoundMs = 15000;
// Step n of the drag lies at n/6 of kDragBy in integer arithmetic: step 1 is (16, 15), and step 6
// is exactly (100, 90).
const int kDragSteps = 6;
const Point kDragBy = {100, 90};

// One entry of the script. act runs once, when the step becomes current; done is then asked on
// every tick until it returns true or boundMs has passed.
struct Step {
  std::string name;
  std::function<void()> act;
  std::function<bool()> done;
  DWORD boundMs;
  bool isShot = false;  // still taken after an earlier step failed
};

std::vector<Step> steps;
size_t current = 0;
// Tells whether act of steps[current] has already run; it must be cleared whenever current moves
// on, or the next step would be polled without being started.
bool started = false;
DWORD startedAt = 0;
// Keeps the name of the first step that timed out. Once it is set, timerProc skips all steps that
// are not screenshots.
std::string failure;
std::wstring shots;
HWND timerWindow = nullptr;

// The page processes of this host: render.exe children (one per browser here).
int pageProcesses() {
  // Counts direct children only, by parent process id and file name without regard to case.
  // Returns -1 if the snapshot can't be taken, which differs from 0, none found.
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return -1;
  PROCESSENTRY32W pe = {};
  // Process32FirstW fails unless the structure's size is filled in first.
  pe.dwSize = sizeof(pe);
  int n = 0;
  for (BOOL ok = Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe))
    if (pe.th32ParentProcessID == GetCurrentProcessId() && lstrcmpiW(pe.szExeFile, L"render.exe") == 0) ++n;
  CloseHandle(snap);
  return n;
}

bool fileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The messages are posted, not sent, so the timer procedure returns at once and the target handles
// them from the message loop. p is in client coordinates of w.
void click(HWND w, Point p) {
  const LPARAM at = MAKELPARAM(p.x, p.y);
  PostMessageW(w, WM_MOUSEMOVE, 0, at);
  PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(w, WM_LBUTTONUP, 0, at);
}

// Reads the positions the view's page last reported with "ready", so it is useful only after the
// first wait step has passed.
Point viewPoint(const char* key) {
  Point p;
  pointOf(state().viewReady, key, &p);
  return p;
}

void wait(const std::string& name, std::function<bool()> done, DWORD bound = kStepBoundMs) {
  steps.push_back({name, [] {}, std::move(done), bound});
}

// act and done are separate closures, so they share the deadline through a shared_ptr. The signed
// difference survives the wrap of GetTickCount: with a deadline of 0x10 and a clock of 0xFFFFFFF0
// it is -32, still waiting. The extra second in the bound keeps a pause from counting as a
// timeout.
void pause(const std::string& name, DWORD ms) {
  auto until = std::make_shared<DWORD>(0);
  steps.push_back({name, [until, ms] { *until = GetTickCount() + ms; },
                   [until] { return static_cast<LONG>(GetTickCount() - *until) >= 0; }, ms + 1000});
}

// Without a folder no step is added at all, so shots must be set before the list is built.
void shot(const std::string& name) {
  if (shots.empty()) return;
  const std::wstring base = shots + L"\\" + wide(name);
  steps.push_back({"shot " + name,
                   [base] {
                     log(L"screenshot " + base + L".png");
                     // The empty .want file is only a signal, so its handle is closed straight
                     // away; the step is done when the .png beside it exists.
                     HANDLE f = CreateFileW((base + L".want").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
                     if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
                   },
                   [base] { return fileExists(base + L".png"); }, kShotBoundMs, true});
}

// The point is looked up when the step runs, not when it is built, since the page has reported
// nothing yet at build time. key is kept as a bare pointer and must outlive the step; string
// literals do.
void clickView(const std::string& name, const char* key, std::function<bool()> done) {
  steps.push_back({name, [key] { click(state().view, viewPoint(key)); }, std::move(done), kStepBoundMs});
}

// Press on the caption, move in a few steps (each after the window followed the last),
// release. Points are client points of the view at the moment each message is posted.
void drag() {
  auto moved = std::make_shared<int>(0);
  auto origin = std::make_shared<POINT>();
  steps.push_back({"press the caption",
                   [origin] {
                     const Point g = viewPoint("grip.at");
                     *origin = {g.x, g.y};
                     ClientToScreen(state().view, origin.get());
                     PostMessageW(state().view, WM_MOUSEMOVE, 0, MAKELPARAM(g.x, g.y));
                     PostMessageW(state().view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(g.x, g.y));
                   },
                   [] { return GetCapture() == state().view; }, kStepBoundMs});
  steps.push_back(
      {"drag the caption", [] {},
       [moved, origin] {
         if (*moved == kDragSteps) return true;
         ++*moved;
         POINT p = {origin->x + kDragBy.x * *moved / kDragSteps, origin->y + kDragBy.y * *moved / kDragSteps};
         ScreenToClient(state().view, &p);
         PostMessageW(state().view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
         return false;
       },
       kStepBoundMs});
  steps.push_back({"release the caption",
                   [] {
                     const Point g = viewPoint("grip.at");
                     PostMessageW(state().view, WM_LBUTTONUP, 0, MAKELPARAM(g.x, g.y));
                   },
                   [] { return state().drags > 0; }, kStepBoundMs});
}

void buildSteps() {
  State& s = state();
  wait(
      "the view's page is ready", [&s] { return s.viewLoaded && !s.viewReady.empty(); }, kLoadBoundMs);
  pause("let the view paint", 800);
  shot("1-started");
  clickView("click 'Ask the host'", "greet.at", [&s] { return s.greetings > 0; });
  clickView("click 'Next theme'", "theme.at", [&s] { return s.themeChanges > 0; });
  clickView("click 'Open web control'", "control.at", [&s] { return s.controlLoaded && !s.controlReady.empty(); });
  steps.push_back({"click 'Ping the host' in the web control",
                   [&s] {
                     Point p;
                     pointOf(s.controlReady, "ping.at", &p);
                     click(s.controlBrowser, p);
                   },
                   [&s] {
                     if (s.pings == 0 || s.asyncNotes == 0) return false;
                     s.report["page_processes"] = std::to_string(pageProcesses());
                     return true;
                   },
                   kStepBoundMs});
  drag();
  wait("the pages heard the host", [&s] { return !s.pageAnswer.empty() && !s.controlHeard.empty(); });
  pause("let both windows paint", 1000);
  shot("2-driven");
}

void finish() {
  KillTimer(timerWindow, 1);
  State& s = state();
  // Closing from the page: nativeapp.closeWindow reaches the host's closeWindow, which
  // closes every browser; the loop then ends by itself. A bound quits it otherwise.
  Point p;
  if (s.view && pointOf(s.viewReady, "close.at", &p))
    click(s.view, p);
  else
    CloseAllWebView();
  SetTimer(timerWindow, 2, kCloseBoundMs, nullptr);
}

// Advances the script by at most one step per tick. Timer 1 drives the steps; timer 2, set by
// finish, fires only if the loop is still running after the closing bound.
LRESULT CALLBACK timerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_TIMER) return DefWindowProcW(w, msg, wp, lp);
  if (wp == 2) {
    KillTimer(w, 2);
    state().report["loop_quit_by_bound"] = "1";
    log(L"the browsers did not close in time; quitting the loop");
    QuitLoop();
    return 0;
  }
  // After a failure only the screenshots are still taken.
  while (!failure.empty() && current < steps.size() && !steps[current].isShot) ++current;
  if (current >= steps.size()) {
    finish();
    return 0;
  }
  // The reference stays good through act and done because the list does not grow after buildSteps.
  Step& step = steps[current];
  if (!started) {
    log(L"driver: " + wide(step.name));
    started = true;
    startedAt = GetTickCount();
    step.act();
  }
  // Asked in the same tick as act and before the bound is checked, so a step that finishes late
  // but is seen as done still counts as passed.
  if (step.done()) {
    ++current;
    started = false;
  } else if (GetTickCount() - startedAt > step.boundMs) {
    // Later timeouts, such as a missing screenshot, must not replace the first cause.
    if (failure.empty()) failure = step.name;
    log(L"driver: gave up waiting for: " + wide(step.name));
    ++current;
    started = false;
  }
  return 0;
}

}  // namespace

// The folder is stored before buildSteps because shot reads it there, and the list is complete
// before the first tick can arrive. The message-only window is never visible; its ticks need the
// main thread's message loop to be running.
void startDriver(const std::wstring& shotFolder) {
  shots = shotFolder;
  buildSteps();
  WNDCLASSW wc = {};
  wc.lpfnWndProc = timerProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TessarkSampleDriver";
  RegisterClassW(&wc);
  timerWindow = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  SetTimer(timerWindow, 1, kTickMs, nullptr);
}

std::string driverFailure() { return failure; }

}  // namespace sample
