#pragma once
// The processes a test host started (its page processes) that still run.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdint>
#include <vector>

namespace tessark_test {

inline uint64_t fileTime(const FILETIME& t) { return static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime; }

inline uint64_t createdAt(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return fileTime(created);
}

// When an ended process ended; the largest time for one that still runs.
inline uint64_t exitedAt(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0 || !GetProcessTimes(process, &created, &exited, &kernel, &user))
    return UINT64_MAX;
  return fileTime(exited);
}

// Live processes that `parent` started. Ids are reused: a process made before the parent
// was born, or after it ended, is the child of another process that had the same id.
inline std::vector<DWORD> liveChildrenOf(DWORD parent, HANDLE parentProcess) {
  const uint64_t parentCreated = createdAt(parentProcess);
  const uint64_t parentExited = exitedAt(parentProcess);
  std::vector<DWORD> alive;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W pe = {};
  pe.dwSize = sizeof(pe);
  if (Process32FirstW(snap, &pe)) {
    do {
      if (pe.th32ParentProcessID != parent) continue;
      HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pe.th32ProcessID);
      if (h && WaitForSingleObject(h, 0) == WAIT_TIMEOUT && createdAt(h) >= parentCreated &&
          createdAt(h) <= parentExited)
        alive.push_back(pe.th32ProcessID);
      if (h) CloseHandle(h);
    } while (Process32NextW(snap, &pe));
  }
  CloseHandle(snap);
  return alive;
}

}  // namespace tessark_test
