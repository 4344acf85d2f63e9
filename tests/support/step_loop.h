#pragma once
// The loop of a test host of the library: a timer of a message window calls the host's
// current step while RunLoop runs, and the host's bound quits the loop when it passes.
// UI thread (the thread that called the start function).
#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "message_window.h"
#include "tessark.h"

namespace tessark_test {

struct StepLoop {
  std::function<bool()> step;  // answers true when it is done; then no step is left
  std::map<std::string, std::string>* report = nullptr;
  DWORD deadline = 0;
};

inline StepLoop& stepLoop() {
  static StepLoop loop;
  return loop;
}

inline LRESULT CALLBACK stepLoopProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_TIMER) return DefWindowProcW(w, msg, wp, lp);
  StepLoop& loop = stepLoop();
  if (GetTickCount() > loop.deadline) {
    KillTimer(w, 1);
    (*loop.report)["quit_by_bound"] = "1";
    QuitLoop();
  } else if (loop.step && loop.step()) {
    loop.step = nullptr;
  }
  return 0;
}

// A message window of the host's own (no view, no control).
inline HWND stepLoopWindow(const wchar_t* className) { return makeMessageWindow(stepLoopProc, className); }

// Runs RunLoop with the steps; "loop_returned" once it returned.
inline void runStepLoop(std::map<std::string, std::string>& report, DWORD boundMs, UINT timerMs,
                        const wchar_t* className) {
  StepLoop& loop = stepLoop();
  loop.report = &report;
  loop.deadline = GetTickCount() + boundMs;
  HWND w = stepLoopWindow(className);
  SetTimer(w, 1, timerMs, nullptr);
  RunLoop();
  report["loop_returned"] = "1";
  DestroyWindow(w);
}

}  // namespace tessark_test
