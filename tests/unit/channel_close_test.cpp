// Several threads close the same connected units at once, while the units' own read
// threads see their pipes break. Every handle of a unit is closed exactly once: a close
// that the system refuses means a handle was closed twice (or a stranger's handle that
// took its value was closed).
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../hooks/hook_once.h"
#include "ipc/channel/ipc_manager.h"

namespace {

using CloseFn = BOOL(WINAPI*)(HANDLE);
CloseFn realCloseHandle = nullptr;
std::atomic<int> refusedCloses{0};

BOOL WINAPI countingCloseHandle(HANDLE handle) {
  const BOOL closed = realCloseHandle(handle);
  if (!closed) ++refusedCloses;
  return closed;
}

std::pair<std::wstring, std::wstring> closeTestNames(int round) {
  const std::wstring n = std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(round);
  return {L"\\\\.\\pipe\\srv_cls_" + n, L"\\\\.\\pipe\\cli_cls_" + n};
}

bool connected(const std::shared_ptr<zolv::IPCUnit>& unit) {
  const HANDLE events[] = {unit->reader().connectedEvent(), unit->writer().connectedEvent()};
  return ::WaitForMultipleObjects(2, events, TRUE, 30000) == WAIT_OBJECT_0;
}

}  // namespace

TEST(ChannelClose, ConcurrentClosesCloseEveryHandleOnce) {
  realCloseHandle = reinterpret_cast<CloseFn>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "CloseHandle"));
  ASSERT_TRUE(realCloseHandle);
  ASSERT_EQ(NO_ERROR,
            hookOnce(true, reinterpret_cast<PVOID*>(&realCloseHandle), reinterpret_cast<PVOID>(&countingCloseHandle)));
  constexpr int kRounds = 30, kClosers = 3;
  int roundsRun = 0;
  for (int round = 0; round < kRounds; ++round) {
    const auto names = closeTestNames(round);
    std::shared_ptr<zolv::IPCUnit> a = ipcManager.createUnit(names.first, names.second);
    std::shared_ptr<zolv::IPCUnit> b = ipcManager.createUnit(names.second, names.first);
    if (!connected(a) || !connected(b)) {
      ADD_FAILURE() << "round " << round << ": the units did not connect";
      break;
    }
    zolv::Event go(zolv::Event::kManual);
    std::vector<std::thread> closers;
    for (int i = 0; i < kClosers; ++i) {
      closers.emplace_back([&] {
        go.wait(INFINITE);
        a->close();
      });
      closers.emplace_back([&] {
        go.wait(INFINITE);
        b->close();
      });
    }
    ::Sleep(5);
    go.set();
    for (std::thread& t : closers) t.join();
    ipcManager.removeUnit(a->id());
    ipcManager.removeUnit(b->id());
    a.reset();
    b.reset();
    ++roundsRun;
  }
  const int refused = refusedCloses.load();
  EXPECT_EQ(NO_ERROR,
            hookOnce(false, reinterpret_cast<PVOID*>(&realCloseHandle), reinterpret_cast<PVOID>(&countingCloseHandle)));
  EXPECT_EQ(kRounds, roundsRun);
  EXPECT_EQ(0, refused) << "handles closed twice over " << roundsRun << " rounds";
}
