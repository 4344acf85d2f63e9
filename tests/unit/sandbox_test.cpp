// Loading Tessark.dll switches data-execution prevention on for the process and exports
// IsSandboxedProcess, which answers false here.
#include <gtest/gtest.h>
#include <windows.h>

namespace {

bool depOn() {
  DWORD flags = 0;
  BOOL permanent = FALSE;
  return GetProcessDEPPolicy(GetCurrentProcess(), &flags, &permanent) && (flags & PROCESS_DEP_ENABLE);
}

TEST(SandboxRecord, LoadingTessarkSwitchesDepOnAndAnswersNotSandboxed) {
  // This program links nothing of Tessark: only the load below can switch DEP on.
  const bool before = depOn();
  HMODULE tessark = LoadLibraryW(L"Tessark.dll");
  ASSERT_NE(tessark, nullptr) << GetLastError();
  EXPECT_TRUE(depOn()) << "DEP was " << (before ? "on" : "off") << " before the load";

  using IsSandboxed = int(__cdecl*)();
  auto isSandboxed = reinterpret_cast<IsSandboxed>(GetProcAddress(tessark, "IsSandboxedProcess"));
  ASSERT_NE(isSandboxed, nullptr);
  EXPECT_EQ(isSandboxed(), 0);
  EXPECT_TRUE(FreeLibrary(tessark));
}

}  // namespace
