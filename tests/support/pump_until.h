#pragma once
// For tests whose own thread is the engine's UI thread: pump its messages (and so the
// engine's UI tasks) until a condition holds or a bound passes.
#include <windows.h>

#include <functional>

namespace tessark_test {

inline bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 15000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeoutMs) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

}  // namespace tessark_test
