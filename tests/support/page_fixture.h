#pragma once
// For in-process hosts that drive real page processes: pages written to the temp folder,
// a bounded message pump, and host registries that know browsers by id only.
#include <windows.h>

#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "ipc/engines/browser_lookup.h"
#include "page_file.h"
#include "yrq_string.h"

namespace tessark_test {

// Pumps this thread's messages (the engine's UI tasks) until done() or the bound.
inline bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 15000) {
  const DWORD end = GetTickCount() + timeoutMs;
  while (!done()) {
    if (static_cast<int32_t>(GetTickCount() - end) > 0) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

// A folder of its own in the temp folder, with a trailing backslash.
inline std::wstring tempFolder(const wchar_t* tag) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + tag + std::to_wstring(GetCurrentProcessId()) + L"\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

inline std::wstring writePage(const std::wstring& folder, const wchar_t* name, const char* text) {
  const std::wstring path = folder + name;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
  CloseHandle(f);
  return path;
}

// A host registry as the handlers see it: the ids it tracks and the unit each was bound
// to by "rsp_RegisterBrowser" (-1 before).
class FakeBrowsers : public zolv::BrowserLookup {
 public:
  void track(int32_t id) {
    std::lock_guard<std::mutex> g(lock_);
    units_[id] = -1;
  }
  int unitOf(int32_t id) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = units_.find(id);
    return it == units_.end() ? 0 : it->second;
  }
  bool findBrowser(int32_t id, CefRefPtr<CefBrowser>*, int* unitId) override {
    std::lock_guard<std::mutex> g(lock_);
    auto it = units_.find(id);
    if (it == units_.end()) return false;
    if (unitId) *unitId = it->second > 0 ? it->second : 0;
    return true;
  }
  bool bindUnit(int32_t id, int unitId) override {
    std::lock_guard<std::mutex> g(lock_);
    auto it = units_.find(id);
    if (it == units_.end()) return false;
    it->second = unitId;
    return true;
  }

 private:
  std::mutex lock_;
  std::map<int32_t, int> units_;
};

}  // namespace tessark_test
