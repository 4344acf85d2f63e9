#include "app/pipe_owner.h"

#include <windows.h>
#include <winternl.h>

namespace {

using QueryProcess = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);

bool parentOf(HANDLE process, DWORD* parent) {
  static const QueryProcess query = reinterpret_cast<QueryProcess>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  if (!query) return false;
  PROCESS_BASIC_INFORMATION info = {};
  ULONG length = 0;
  if (query(process, ProcessBasicInformation, &info, sizeof info, &length) != 0) return false;
  *parent = static_cast<DWORD>(info.InheritedFromUniqueProcessId);
  return true;
}

bool startTime(HANDLE process, ULONGLONG* time) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return false;
  *time = (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  return true;
}

}  // namespace

bool startedByThisProcess(unsigned long processId) {
  const DWORD self = GetCurrentProcessId();
  if (processId == self) return true;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (!process) return false;
  DWORD parent = 0;
  ULONGLONG childStart = 0, ownStart = 0;
  const bool ours = parentOf(process, &parent) && parent == self && startTime(process, &childStart) &&
                    startTime(GetCurrentProcess(), &ownStart) && childStart >= ownStart;
  CloseHandle(process);
  return ours;
}
