// Loading Tessark.dll switches data-execution prevention on for good in this process and
// exports IsSandboxedProcess, which answers false here.
#include <gtest/gtest.h>
#include <windows.h>

namespace {

struct DepState {
  bool on = false;
  bool permanent = false;
};

DepState depState() {
  DWORD flags = 0;
  BOOL permanent = FALSE;
  DepState s;
  if (GetProcessDEPPolicy(GetCurrentProcess(), &flags, &permanent)) {
    s.on = (flags & PROCESS_DEP_ENABLE) != 0;
    s.permanent = permanent != FALSE;
  }
  return s;
}

TEST(SandboxRecord, LoadingTessarkSwitchesDepOnAndAnswersNotSandboxed) {
  // This program links nothing of Tessark: only the load below can fix the policy. (Wine
  // starts 32-bit processes with DEP on but changeable; the load makes it permanent.)
  const DepState before = depState();
  EXPECT_FALSE(before.permanent) << "the policy was fixed before the load";
  HMODULE tessark = LoadLibraryW(L"Tessark.dll");
  ASSERT_NE(tessark, nullptr) << GetLastError();
  const DepState after = depState();
  EXPECT_TRUE(after.on);
  EXPECT_TRUE(after.permanent);

  using IsSandboxed = int(__cdecl*)();
  auto isSandboxed = reinterpret_cast<IsSandboxed>(GetProcAddress(tessark, "IsSandboxedProcess"));
  ASSERT_NE(isSandboxed, nullptr);
  EXPECT_EQ(isSandboxed(), 0);
  EXPECT_TRUE(FreeLibrary(tessark));
}

}  // namespace
