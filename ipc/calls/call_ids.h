#pragma once
// Transaction and request ids of two-way calls.
#include <cstdint>

namespace zolv {

// One of 32768 values between 4096 and 268431359, never 0. Drawn from the C library's
// generator, freshly seeded from the time, a call counter, the process id and the tick
// count. The counter is atomic; the generator's seed and draw are not one step, so each
// engine still calls it under its id lock.
int32_t newCallId();

// The time part of that seed: the current time in seconds since 1970, as time() gives it.
uint32_t callIdSeconds();

// The process-wide count of two-way calls, incremented atomically; added to a drawn id
// so that two calls never share a request id even when the draws repeat.
int32_t nextRequestCount();

}  // namespace zolv
