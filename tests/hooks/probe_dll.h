// The exports of hook_probe.dll.
#pragma once

#include <windows.h>

extern "C" {
__declspec(dllimport) DWORD probe_tick(void);
__declspec(dllimport) DWORD probe_time(void);
__declspec(dllimport) LONGLONG probe_perf(void);
}
