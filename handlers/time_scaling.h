#pragma once
// Scaled time for the whole page process: GetTickCount, QueryPerformanceCounter and
// timeGetTime are replaced through the hooking kit for every caller, the engine's timers
// and scripts included. The state below is written on the renderer thread only (by the
// render-speed request); the hooks run on whatever thread asks for the time.
#include <windows.h>

extern float timeScale;          // read by the hooks without a lock (one 32-bit store)
extern bool timeScaleChanged;    // a factor away from 1 was applied once; never cleared
extern bool timeHooksInstalled;  // set by the first attach, whatever its commit gave

// The real functions; while attached, the trampolines that run them.
extern DWORD(WINAPI* realGetTickCount)();
extern BOOL(WINAPI* realQueryPerformanceCounter)(LARGE_INTEGER*);
extern DWORD(WINAPI* realTimeGetTime)();

// On: attaches the three hooks in one transaction (false when already installed or the
// commit failed). Off: detaches them (false when not installed or the commit failed).
bool enableTimeScaling(bool on);

// The render-speed rule for one requested factor: a factor at least 0.01 away from 1
// attaches the hooks and scales by it; a factor near 1 afterwards scales by 1.001 and
// keeps them; a factor near 1 before any other attaches nothing. A factor that is not a
// finite number of 0 or more changes nothing.
void applyRenderSpeed(double factor);

DWORD WINAPI scaledGetTickCount();
DWORD WINAPI scaledTimeGetTime();
BOOL WINAPI scaledQueryPerformanceCounter(LARGE_INTEGER* counter);
