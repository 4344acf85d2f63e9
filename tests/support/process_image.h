#pragma once
// The file name of a running process's program, without its folder; empty when the
// process cannot be asked.
#include <windows.h>

#include <string>

inline std::wstring processImageName(DWORD pid) {
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!h) return std::wstring();
  wchar_t path[MAX_PATH] = {};
  DWORD n = MAX_PATH;
  const bool ok = QueryFullProcessImageNameW(h, 0, path, &n);
  CloseHandle(h);
  if (!ok) return std::wstring();
  const std::wstring p(path, n);
  return p.substr(p.find_last_of(L"\\/") + 1);
}
