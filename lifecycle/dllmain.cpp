// The loader callback only records the library's folder: every global object is built
// before it runs, and no thread, window or engine object exists until a start function.
#include <windows.h>

#include <cwchar>

#include "lifecycle/process_values.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t path[kPathChars] = {};
  const DWORD n = GetModuleFileNameW(instance, path, kPathChars);
  // A truncated path would name another folder: leave moduleFolder empty then.
  if (n == 0 || n >= kPathChars) return TRUE;
  if (wchar_t* slash = std::wcsrchr(path, L'\\')) *slash = 0;
  wcsncpy_s(moduleFolder, kPathChars, path, _TRUNCATE);
  return TRUE;
}
