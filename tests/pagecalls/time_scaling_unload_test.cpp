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

// GetTickCount's elapsed time over a real interval of about 200 ms, as a ratio.
double tickRate() {
  const int64_t r0 = systemMs();
  const DWORD t0 = GetTickCount();
  Sleep(200);
  const DWORD t1 = GetTickCount();
  return static_cast<double>(t1 - t0) / static_cast<double>(systemMs() - r0);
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
  EXPECT_NEAR(3.0, tickRate(), 0.6);

  ASSERT_TRUE(FreeLibrary(probe));
  EXPECT_EQ(nullptr, GetModuleHandleW(L"scaling_probe.dll"));
  EXPECT_EQ(original, patchedBytes());
  EXPECT_NEAR(1.0, tickRate(), 0.3);
  LARGE_INTEGER counter;
  EXPECT_TRUE(QueryPerformanceCounter(&counter));
}

}  // namespace
