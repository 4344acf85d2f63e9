/*
 * Turns the host's file name and data folder into engine settings. The result of pageProcessFile
 * goes to fillLibrarySettings, where a non-empty path replaces single-process mode with separate
 * page processes. An empty string stands for a failed lookup and leaves the matching path setting
 * as it was.
 */
#include "lifecycle/library_settings.h"

#include <windows.h>
#include <shlwapi.h>

#include <cwchar>

#include "lifecycle/process_values.h"

namespace {
const wchar_t kCacheFolder[] = L"cache";
const wchar_t kLogFileFormat[] = L"%ls\\debug.log";  // %ls: wide in every runtime mode
const char kLocale[] = "zh-CN";
}  // namespace

std::wstring pageProcessFile(const wchar_t* folder, const wchar_t* name) {
  if (!name || !*name) return std::wstring();
  // PathCombineW is given no buffer size, so a name that fills MAX_PATH is refused before it.
  if (wcsnlen(name, kPathChars) >= kPathChars) return std::wstring();
  wchar_t path[kPathChars] = {};
  if (!PathCombineW(path, folder, name) || !*path) return std::wstring();
  // An existence test only: what the file is, the engine finds out when it starts it.
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return std::wstring();
  return path;
}

std::wstring engineLogFile(const std::wstring& cachePath) {
  wchar_t log[kLogFileChars] = {};
  const int n = swprintf(log, kLogFileChars, kLogFileFormat, cachePath.c_str());
  // The suffix takes 10 units and the terminator one, so a cache path over 501 units gives an
  // empty result.
  if (n < 0 || static_cast<size_t>(n) >= kLogFileChars) return std::wstring();
  return log;
}

void fillLibrarySettings(CefSettings& settings, const std::wstring& appData, const std::wstring& pageFile) {
  settings.single_process = 1;
  settings.multi_threaded_message_loop = 0;
  std::wstring cachePath;
  if (!appData.empty()) {
    cachePath = appData + kCacheFolder;  // appData ends with a backslash
    settings.cache_path = cachePath;
  }
  settings.locale = kLocale;
  const std::wstring log = engineLogFile(cachePath);
  if (!log.empty()) settings.log_file = log;
  if (!pageFile.empty()) {
    settings.browser_subprocess_path = pageFile;
    settings.single_process = 0;
  }
}
