// A module with the scaled clocks attached is freed while the process goes on: the
// clocks get their own code back and keep real time, instead of leading into code that
// is gone.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>

namespace {

// The bytes a hook rewrites: the hot-patch pad and entry of GetTickCount, the entries of
// timeGetTime and of ntdll's counter (where QueryPerformanceCounter leads).
std::string patchedBytes() {
  const struct {
    const wchar_t* module;
    const char* name;
    int before;
  } places[] = {{L"kernel32.dll", "GetTickCount", 5},
                {L"winmm.dll", "timeGetTime", 0},
                {L"ntdll.dll", "RtlQueryPerformanceCounter", 0}};
  std::string bytes;
  for (const auto& p : places) {
    const char* code = reinterpret_cast<const char*>(GetProcAddress(GetModuleHandleW(p.module), p.name));
    bytes.append(code - p.before, 8 + p.before);
  }
  return bytes;
}

int64_t systemMs() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime) / 10000);
}

// GetTickCount over about 200 ms of real time runs at `factor`: its interval lies between
// the real interval read inside its two readings and the one read around them, however
// long the thread was switched out in between. The scaled clock moves in steps of the
// real one's (up to 16 ms here) times the factor.
void expectTickRate(double factor) {
  const int64_t r0 = systemMs();
  const DWORD t0 = GetTickCount();
  const int64_t r1 = systemMs();
  Sleep(200);
  const int64_t r2 = systemMs();
  const DWORD t1 = GetTickCount();
  const int64_t r3 = systemMs();
  const int64_t tick = static_cast<int64_t>(t1 - t0), inner = r2 - r1, outer = r3 - r0;
  const double slack = 16 * factor + 20;
  EXPECT_GE(tick, inner * factor - slack) << "factor " << factor << ": " << tick << " over " << inner << " real ms";
  EXPECT_LE(tick, outer * factor + slack) << "factor " << factor << ": " << tick << " over " << outer << " real ms";
}

TEST(RenderSpeed, FreeingTheModuleGivesTheClocksBack) {
  LoadLibraryW(L"winmm.dll");
  const std::string original = patchedBytes();
  HMODULE probe = LoadLibraryW(L"scaling_probe.dll");
  ASSERT_NE(nullptr, probe) << GetLastError();
  auto apply = reinterpret_cast<void (*)(double)>(GetProcAddress(probe, "probeApplyRenderSpeed"));
  auto installed = reinterpret_cast<bool (*)()>(GetProcAddress(probe, "probeHooksInstalled"));
  ASSERT_TRUE(apply && installed);
  apply(3.0);
  ASSERT_TRUE(installed());
  EXPECT_NE(original, patchedBytes());
  expectTickRate(3.0);

  ASSERT_TRUE(FreeLibrary(probe));
  EXPECT_EQ(nullptr, GetModuleHandleW(L"scaling_probe.dll"));
  EXPECT_EQ(original, patchedBytes());
  expectTickRate(1.0);
  LARGE_INTEGER counter;
  EXPECT_TRUE(QueryPerformanceCounter(&counter));
}

}  // namespace
