#pragma once
// A message-only window of a test host, whose procedure drives the host's steps.
#include <windows.h>

namespace tessark_test {

inline HWND makeMessageWindow(WNDPROC proc, const wchar_t* className) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  RegisterClassW(&wc);
  return CreateWindowW(className, L"host", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

}  // namespace tessark_test
