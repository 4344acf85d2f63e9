// A DLL that reads the three clocks through its own import table, as any other module
// of a process does.
#include <windows.h>
#include <mmsystem.h>

extern "C" {
__declspec(dllexport) DWORD probe_tick(void) { return GetTickCount(); }
__declspec(dllexport) DWORD probe_time(void) { return timeGetTime(); }
__declspec(dllexport) LONGLONG probe_perf(void) {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return counter.QuadPart;
}
}
