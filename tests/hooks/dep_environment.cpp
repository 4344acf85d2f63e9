// Every hooking test runs with data-execution prevention on, as in a process that loads
// Tessark; the first test proves that it is enforced.
#include <gtest/gtest.h>
#include <windows.h>

namespace {

class DepOn : public ::testing::Environment {
 public:
  void SetUp() override {
    SetProcessDEPPolicy(PROCESS_DEP_ENABLE);  // fails when already on and permanent
    DWORD flags = 0;
    BOOL permanent = FALSE;
    ASSERT_TRUE(GetProcessDEPPolicy(GetCurrentProcess(), &flags, &permanent));
    ASSERT_TRUE(flags & PROCESS_DEP_ENABLE) << "data-execution prevention is off";
  }
};

::testing::Environment* const kDepOn = ::testing::AddGlobalTestEnvironment(new DepOn);

volatile LONG gExecuteFaults = 0;

// Turns an execute fault at a page of plain data into a return from the call that ran it.
LONG CALLBACK skipExecuteFault(EXCEPTION_POINTERS* e) {
  const EXCEPTION_RECORD* r = e->ExceptionRecord;
  if (r->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || r->NumberParameters < 2 || r->ExceptionInformation[0] != 8)
    return EXCEPTION_CONTINUE_SEARCH;  // not an execute fault
  InterlockedIncrement(&gExecuteFaults);
  CONTEXT* c = e->ContextRecord;
  c->Eip = *reinterpret_cast<DWORD*>(c->Esp);
  c->Esp += 4;
  return EXCEPTION_CONTINUE_EXECUTION;
}

TEST(DataExecutionPrevention, CodeInReadWriteMemoryFaults) {
  auto* page = static_cast<uint8_t*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(page, nullptr);
  page[0] = 0xC3;  // ret
  PVOID handler = AddVectoredExceptionHandler(1, skipExecuteFault);
  reinterpret_cast<void (*)()>(page)();
  RemoveVectoredExceptionHandler(handler);
  EXPECT_EQ(gExecuteFaults, 1);

  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(page, 4096, PAGE_EXECUTE_READ, &old));
  reinterpret_cast<void (*)()>(page)();  // the same byte, now executable, just returns
  VirtualFree(page, 0, MEM_RELEASE);
}

}  // namespace
