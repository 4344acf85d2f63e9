#include "lifecycle/app_data_folder.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "lifecycle/process_values.h"

bool localAppDataFolder(std::wstring& out) {
  wchar_t folder[kPathChars] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder)))
    return false;
  wchar_t exe[kPathChars] = {};
  const DWORD n = GetModuleFileNameW(nullptr, exe, kPathChars);
  if (n == 0 || n >= kPathChars) return false;  // truncated paths are refused
  PathRemoveExtensionW(exe);
  const wchar_t* base = PathFindFileNameW(exe);
  if (!base || !*base) return false;
  out = std::wstring(folder) + L"\\" + base + L"\\";
  return true;
}
