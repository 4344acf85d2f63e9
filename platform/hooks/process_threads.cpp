/*
 * Walks a snapshot of the system's threads and opens those of this process with the rights needed
 * to suspend them and change their context.
 */
#include "process_threads.h"

#include <tlhelp32.h>

#include <algorithm>

namespace tessark::hooks {

ProcessThreads::~ProcessThreads() {
  for (HANDLE h : handles_) CloseHandle(h);
}

void ProcessThreads::collect(const std::vector<HANDLE>& known) {
  // Suspending the calling thread would stop the commit for good.
  std::vector<DWORD> skip = {GetCurrentThreadId()};
  for (HANDLE h : known) skip.push_back(GetThreadId(h));

  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  // Without a snapshot the commit holds only the threads named to it.
  if (snapshot == INVALID_HANDLE_VALUE) return;
  const DWORD process = GetCurrentProcessId();
  constexpr DWORD kAccess = THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_SET_CONTEXT | THREAD_QUERY_INFORMATION;
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    // TH32CS_SNAPTHREAD ignores the process id argument and lists the threads of every process.
    if (entry.th32OwnerProcessID != process) continue;
    if (std::find(skip.begin(), skip.end(), entry.th32ThreadID) != skip.end()) continue;
    if (HANDLE h = OpenThread(kAccess, FALSE, entry.th32ThreadID)) handles_.push_back(h);
    entry.dwSize = sizeof entry;
  }
  CloseHandle(snapshot);
}

}  // namespace tessark::hooks
