#include "app/engine_state.h"

#include <atomic>

#include "yrq_app.h"

namespace {
std::atomic<bool> up{false};
std::atomic<DWORD> startThread{0};
}  // namespace

void markEngineUp() {
  startThread = GetCurrentThreadId();
  up = true;
}

bool engineUp() { return up; }

bool onEngineThread() { return up && startThread == GetCurrentThreadId(); }

bool takeEngineDown() {
  if (startThread != GetCurrentThreadId()) return false;
  bool expected = true;
  return up.compare_exchange_strong(expected, false);
}

void quitMessageLoop() {
  if (engineUp()) CefQuitMessageLoop();
}
