// Faults: a page process killed in each state of its channel (idle, while the host waits
// on it, while it waits on the host, while a message is half written) and a page that
// never registers. After each, the host still runs, every call that waited has ended
// with failure, the dead channel has left the registry, and both a bystander page and a
// newly opened page answer correctly.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "ipc/channel/ipc_manager.h"
#include "ipc/engines/ui_thread_combin.h"
#include "tests/reliability/reliability_host.h"

using namespace reliability;

namespace {

constexpr DWORD kPromptMs = 3000;  // how soon a waiting call must end once its page died
// A call with no channel to write on returns without waiting; one that waited would wait
// without end. The bound only leaves room for a thread kept off the processor a while
// on a loaded machine.
constexpr DWORD kNoWaitMs = 1000;

int faultsSurvived = 0;

CefRefPtr<zolv::UIThreadCombin> engine() { return Host::get().app->getUIThreadCombin(); }

// A round of nested calls that must come back right.
void expectAnswers(int id, const char* who) {
  const std::string arg = std::to_string(id) + ":9:3";
  const PageAnswer a = Host::get().callPage(id, "round", arg);
  EXPECT_TRUE(a.success) << who;
  EXPECT_EQ(std::to_string(id) + ":9:0", a.text) << who;
}

// The checks every fault ends with.
void expectRecovered(int bystander, int deadUnit) {
  Host& host = Host::get();
  EXPECT_TRUE(host.pumpUntil([&] { return !ipcManager.findUnit(deadUnit); }, 5000)) << "the dead channel stays";
  host.pumpFor(50);
  EXPECT_EQ(0u, engine()->pendingCallCount());
  EXPECT_EQ(0u, engine()->servedCount());
  EXPECT_EQ(0u, engine()->deferredCount());
  expectAnswers(bystander, "bystander");
  const int fresh = host.open();
  ASSERT_NE(0, fresh) << "a new page does not come up";
  expectAnswers(fresh, "new page");
  host.close(fresh);
  ++faultsSurvived;
}

// The figure for the whole program, once every test has run.
struct FaultCount : ::testing::Environment {
  void TearDown() override {
    std::printf("faults: %d survived\n", faultsSurvived);
    std::fflush(stdout);
  }
};
const ::testing::Environment* const faultCount = ::testing::AddGlobalTestEnvironment(new FaultCount);

struct Faults : ::testing::Test {
  static void SetUpTestSuite() { bystander = Host::get().open(); }
  static void TearDownTestSuite() { Host::get().closeAll(); }
  void SetUp() override { ASSERT_NE(0, bystander); }
  static int bystander;
};
int Faults::bystander = 0;

// A page that the test kills, opened for each test and closed after it.
struct KilledPage : Faults {
  void SetUp() override {
    Faults::SetUp();
    victim = host.open();
    ASSERT_NE(0, victim);
    unit = host.unitOf(victim);
  }
  void TearDown() override { host.close(victim); }
  Host& host = Host::get();
  int victim = 0;
  int unit = 0;
};

TEST_F(KilledPage, WhileIdle) {
  ASSERT_TRUE(killProcess(host.pageProcessId(victim)));
  expectRecovered(bystander, unit);
  const DWORD before = GetTickCount();
  EXPECT_FALSE(host.reaches(victim)) << "a call for the dead page writes nothing and gets no reply";
  EXPECT_LT(GetTickCount() - before, kNoWaitMs);
  EXPECT_EQ(0u, engine()->pendingCallCount());
}

TEST_F(KilledPage, WhileTheHostWaitsOnIt) {
  const DWORD pid = host.pageProcessId(victim);
  HANDLE spinning = host.pageEvent(victim, L"spinning");
  // A second caller on another thread waits on the same page; the killer strikes once
  // both calls wait.
  std::atomic<int> other{-1};
  std::atomic<DWORD> killedAt{0};
  std::thread caller([&] {
    if (WaitForSingleObject(spinning, 10000) != WAIT_OBJECT_0) return;
    zolv::Instruct request;
    request.setName("callJSMethod");
    for (const char* v : {"ready", "", ""}) request.values.appendString(v);
    zolv::InstructPtr reply;
    engine()->invokeSync(victim, &request, &reply);
    other = reply && reply->success ? 1 : 0;
  });
  std::thread killer([&] {
    if (WaitForSingleObject(spinning, 10000) != WAIT_OBJECT_0) return;
    for (int i = 0; i < 500 && engine()->pendingCallCount() < 2; ++i) Sleep(10);
    killedAt = GetTickCount();
    killProcess(pid);
  });
  const PageAnswer a = host.callPage(victim, "spin", "");  // the page never answers by itself
  const DWORD returnedAt = GetTickCount();
  killer.join();
  caller.join();
  CloseHandle(spinning);
  ASSERT_NE(0u, killedAt.load()) << "the page never started to spin";
  EXPECT_FALSE(a.success);
  EXPECT_EQ(0, other.load()) << "the second waiting call ends with failure too";
  EXPECT_LT(returnedAt - killedAt, kPromptMs);
  std::printf("faults: both calls waiting on the killed page ended with failure, %lu ms after the kill\n",
              returnedAt - killedAt.load());
  std::fflush(stdout);
  expectRecovered(bystander, unit);
}

TEST_F(KilledPage, WhileItWaitsOnTheHost) {
  HANDLE waiting = host.pageEvent(victim, L"waiting");
  host.notePage(victim, "waitOnHost", "");
  // The UI thread does not run its tasks now, so the page's request stays queued there.
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(waiting, 10000)) << "the page never called the host";
  CloseHandle(waiting);
  for (int i = 0; i < 500 && engine()->deferredCount() == 0; ++i) Sleep(10);
  ASSERT_EQ(1u, engine()->deferredCount()) << "the page's request did not reach the host";
  ASSERT_TRUE(killProcess(host.pageProcessId(victim)));
  for (int i = 0; i < 500 && ipcManager.findUnit(unit); ++i) Sleep(10);
  // Now the host serves the dead page's request; its answer has nowhere to go.
  expectRecovered(bystander, unit);
}

TEST_F(KilledPage, WhileAMessageIsHalfWritten) {
  const SIZE_T before = processFigures().privateBytes;
  HANDLE sent = host.pageEvent(victim, L"sent");
  host.notePage(victim, "bigSend", "48");
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(sent, 10000));
  CloseHandle(sent);
  // The host's reader holds the message's buffer from its first packet on.
  const SIZE_T message = SIZE_T(48) << 20;
  ASSERT_TRUE(host.pumpUntil([&] { return processFigures().privateBytes > before + message - (4u << 20); }, 5000))
      << "the message did not start to arrive";
  ASSERT_TRUE(killProcess(host.pageProcessId(victim)));
  expectRecovered(bystander, unit);
  const SIZE_T after = processFigures().privateBytes;
  std::printf("faults: half-written 48 MiB message: %lu KiB before, %lu KiB after the page died\n",
              static_cast<unsigned long>(before >> 10), static_cast<unsigned long>(after >> 10));
  EXPECT_LT(after, before + (8u << 20)) << "the unfinished message's buffer went with its channel";
}

TEST_F(Faults, APageThatNeverRegisters) {
  Host& host = Host::get();
  const int silent = host.openUnwaited("silent");
  ASSERT_NE(0, silent);
  host.pumpFor(500);
  EXPECT_LE(host.unitOf(silent), 0) << "nothing bound it";
  const DWORD before = GetTickCount();
  EXPECT_FALSE(host.reaches(silent)) << "no channel: no call is written, none waits";
  EXPECT_LT(GetTickCount() - before, kNoWaitMs);
  EXPECT_EQ(0u, engine()->pendingCallCount());
  host.notePage(silent, "note", "");  // dropped: no channel
  expectAnswers(bystander, "bystander");
  const int fresh = host.open();
  ASSERT_NE(0, fresh);
  expectAnswers(fresh, "new page");
  host.close(fresh);
  host.close(silent);
  ++faultsSurvived;
}

}  // namespace
