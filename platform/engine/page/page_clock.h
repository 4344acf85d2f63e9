// Page time. Each reading asks the system clock anew through the import table, so a
// hook on GetTickCount, QueryPerformanceCounter or timeGetTime changes page time:
//  - timers run on timeGetTime,
//  - Date.now and new Date() run from the wall clock at start plus GetTickCount,
//  - performance.now runs on QueryPerformanceCounter.
#pragma once

#include <cstdint>

namespace yrq {
namespace page {

uint32_t TimerClockMs();  // timeGetTime
double WallClockMs();     // ms since 1970 as Date sees it
double MonotonicMs();     // QueryPerformanceCounter in ms

}  // namespace page
}  // namespace yrq
