/*
 * Reads the Windows clocks behind page time and hands wall time to Duktape as FILETIME or
 * SYSTEMTIME. The wall clock is sampled once, on first use, and later readings add elapsed ticks,
 * so adjusting the system clock afterwards does not move Date. Both exported functions go through
 * WallClockMs.
 */
#include "page_clock.h"

#include <windows.h>
#include <mmsystem.h>

#include <mutex>

namespace yrq {
namespace page {
namespace {

struct WallBase {
  double wall_ms;
  DWORD tick;
};

WallBase& Base() {
  static WallBase base = [] {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    ULARGE_INTEGER u;
    u.LowPart = ft.dwLowDateTime;
    u.HighPart = ft.dwHighDateTime;
    // 100 ns units since 1601 to ms since 1970.
    double ms = static_cast<double>(u.QuadPart / 10000ULL) - 11644473600000.0;
    return WallBase{ms, GetTickCount()};
  }();
  return base;
}

}  // namespace

uint32_t TimerClockMs() { return timeGetTime(); }

double WallClockMs() {
  WallBase& b = Base();
  // Subtracting as DWORD keeps the difference right when the tick counter wraps: from 0xFFFFFFF0
  // to 0x10 gives 32 ms.
  return b.wall_ms + static_cast<double>(static_cast<DWORD>(GetTickCount() - b.tick));
}

double MonotonicMs() {
  static const double freq = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) * 1000.0 / freq;
}

}  // namespace page
}  // namespace yrq

// Duktape's own clock for Date (see duktape_unit.c).
extern "C" void yrq_page_date_file_time(FILETIME* out) {
  double ms = yrq::page::WallClockMs();
  ULARGE_INTEGER u;
  u.QuadPart = static_cast<ULONGLONG>((ms + 11644473600000.0) * 10000.0);
  out->dwLowDateTime = u.LowPart;
  out->dwHighDateTime = u.HighPart;
}

extern "C" void yrq_page_date_system_time(SYSTEMTIME* out) {
  FILETIME ft;
  yrq_page_date_file_time(&ft);
  FileTimeToSystemTime(&ft, out);
}
