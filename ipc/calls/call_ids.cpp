#include "ipc/calls/call_ids.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#include <chrono>
#endif

namespace zolv {
namespace {

constexpr double kDrawRange = 32768.0;
constexpr double kIdSpan = 268435454.0;

// Shared by every engine of the process (both run at once in single-process mode).
std::atomic<int32_t> callIdSeedCounter{0};
std::atomic<int32_t> requestIdCounter{0};

uint32_t processId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<uint32_t>(getpid());
#endif
}

uint32_t tickCount() {
#ifdef _WIN32
  return GetTickCount();
#else
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
#endif
}

}  // namespace

// On Windows read from the system clock directly: the C library's time() costs several
// microseconds a call under Wine, and every two-way call draws two ids.
uint32_t callIdSeconds() {
#ifdef _WIN32
  constexpr uint64_t kFileTimeAt1970 = 116444736000000000ULL;  // 100 ns units since 1601
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const uint64_t units = (uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return static_cast<uint32_t>((units - kFileTimeAt1970) / 10000000ULL);
#else
  return static_cast<uint32_t>(std::time(nullptr));
#endif
}

int32_t newCallId() {
  const int32_t count = callIdSeedCounter.fetch_add(1) + 1;
  const uint32_t seed = callIdSeconds() + static_cast<uint32_t>(count) + processId() + tickCount();
  std::srand(seed);
  const int r = std::rand() & 0x7FFF;
  return static_cast<int32_t>(std::floor((r + 0.5) / kDrawRange * kIdSpan + 1));
}

int32_t nextRequestCount() { return requestIdCounter.fetch_add(1) + 1; }

}  // namespace zolv
