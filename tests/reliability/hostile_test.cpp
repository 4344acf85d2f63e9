// Hostile input: a rogue local process (rogue_peer.exe) on a channel that the host
// prepared exactly as for a page process writes random and crafted packets and messages,
// asks for another page's browser and tries that page's pipes. The host keeps running,
// serves nothing for a browser the rogue does not own, keeps serving the rightful page,
// and holds no more threads, handles or memory once the rogue has gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ipc/channel/ipc_manager.h"
#include "ipc/channel/ipc_unit.h"
#include "ipc/wire/packet.h"
#include "ipc/engines/ui_thread_combin.h"
#include "tests/reliability/reliability_host.h"
#include "tests/reliability/rogue_peer_report.h"
#include "tests/support/host_report.h"

using namespace reliability;
using tessark_test::Report;
namespace key = rogue_peer_report;

namespace {

constexpr DWORD kRogueBoundMs = 60000;
constexpr SIZE_T kMemoryBound = 8u << 20;  // growth allowed between the first and the last rogue
constexpr DWORD kSampleMs = 25;            // between samples of the host's memory while a rogue runs

struct RogueRun {
  Report report;
  DWORD exitCode = STILL_ACTIVE;
  SIZE_T peakBytes = 0;
  int unit = 0;
  std::weak_ptr<zolv::IPCUnit> channel;
  int victimCalls = 0;  // calls into the rightful page while the rogue ran
  int victimWrong = 0;
};

RogueRun runRogue(int rogueId, int victim, const wchar_t* extra = L"") {
  Host& host = Host::get();
  RogueRun run;
  // The channel as the library prepares it for a new page process.
  CefRefPtr<CefListValue> list = CefListValue::Create();
  host.app->OnRenderProcessThreadCreated(list);
  const std::wstring srv = list->GetString(0).ToWString(), cli = list->GetString(1).ToWString();
  run.unit = ipcManager.findUnitByNames(srv, cli);
  run.channel = ipcManager.findUnit(run.unit);
  host.views.track(rogueId);
  std::shared_ptr<zolv::IPCUnit> victimUnit = ipcManager.findUnit(host.unitOf(victim));
  if (!victimUnit) return run;
  const std::wstring reportPath = tessark_test::binFolder() + L"\\rogue_" + std::to_wstring(rogueId) + L".txt";
  DeleteFileW(reportPath.c_str());
  const std::wstring exe = tessark_test::binFolder() + L"\\rogue_peer.exe";
  std::wstring command = L"\"" + exe + L"\" " + srv + L" " + cli + L" " + std::to_wstring(rogueId) + L" " +
                         std::to_wstring(victim) + L" " + victimUnit->firstName() + L" " + victimUnit->secondName() +
                         L" \"" + reportPath + L"\" " + extra;
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return run;
  CloseHandle(pi.hThread);
  DWORD sampled = 0;
  host.pumpUntil(
      [&] {
        if (GetTickCount() - sampled >= kSampleMs) {
          run.peakBytes = std::max(run.peakBytes, committedPrivateBytes());
          // The rightful page is served all the while.
          const std::string text = std::to_string(++run.victimCalls);
          if (host.callPage(victim, "probe", text).text != "probe:" + text) ++run.victimWrong;
          sampled = GetTickCount();
        }
        return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0;
      },
      kRogueBoundMs);
  if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 9);
  GetExitCodeProcess(pi.hProcess, &run.exitCode);
  CloseHandle(pi.hProcess);
  run.report = tessark_test::readReport(reportPath);
  return run;
}

void expectAnswersOf(int id) {
  const std::string round = std::to_string(id) + ":7";
  EXPECT_EQ(round + ":0", Host::get().callPage(id, "round", round + ":2").text) << "browser " << id;
}

struct Hostile : ::testing::Test {
  static void TearDownTestSuite() { Host::get().closeAll(); }
};

// Rogues one after the other: the first warms the host up, and after the last the host
// holds what it held after the first.
TEST_F(Hostile, RoguesOnAChannelServeNothingForeignAndLeaveNothingBehind) {
  Host& host = Host::get();
  const int victim = host.open();
  ASSERT_NE(0, victim);
  const PageAnswer first = host.callPage(victim, "round", std::to_string(victim) + ":9:3");
  ASSERT_EQ(std::to_string(victim) + ":9:0", first.text);
  host.pumpFor(100);
  ASSERT_EQ("r9", host.callPage(victim, "check", std::to_string(victim)).text);
  CefRefPtr<zolv::UIThreadCombin> engine = host.app->getUIThreadCombin();

  constexpr int kRogues = 3;
  ProcessFigures figures[kRogues];
  long inputs = 0;
  for (int i = 0; i < kRogues; ++i) {
    SCOPED_TRACE(i);
    const RogueRun run = runRogue(5000 + i, victim);
    ASSERT_EQ(0u, run.exitCode) << "the rogue did not finish";
    tessark_test::expectFields(run.report, {{key::kConnected, "1"},
                                            {key::kOpenVictimPipe, "refused"},
                                            {key::kCreateVictimPipe, "refused"},
                                            {key::kForeignAnswered, "5"},
                                            {key::kForeignServed, "0"},
                                            {key::kOwnRegistered, "1"},
                                            {key::kOwnValue, "mine"}});
    ASSERT_TRUE(host.pumpUntil([&] { return !ipcManager.findUnit(run.unit); }, 5000)) << "the rogue's channel stays";
    EXPECT_TRUE(host.pumpUntil([&] { return run.channel.expired(); }, 5000)) << "the rogue's channel lives on";
    host.pumpFor(200);

    // The rightful page was not touched and still answers.
    EXPECT_EQ("r" + std::to_string(9 + i), host.callPage(victim, "check", std::to_string(victim)).text)
        << "the rogue's one-way set was served";
    const std::string round = std::to_string(victim) + ":" + std::to_string(10 + i);
    EXPECT_EQ(round + ":0", host.callPage(victim, "round", round + ":3").text);
    EXPECT_EQ(0u, engine->pendingCallCount());
    EXPECT_EQ(0u, engine->servedCount());
    EXPECT_EQ(0u, engine->deferredCount());
    EXPECT_GT(run.victimCalls, 0);
    EXPECT_EQ(0, run.victimWrong) << "calls into the rightful page went wrong during the attack";

    figures[i] = host.settledFigures();
    inputs += std::atol(tessark_test::field(run.report, key::kInputs).c_str());
    std::printf(
        "hostile: rogue %d: %s inputs (%s random), %s replies read, %s served for another page's browser; "
        "%d calls into the rightful page meanwhile, %d wrong; host peak %lu KiB, after %lu handles, "
        "%lu threads, %lu KiB\n",
        i + 1, tessark_test::field(run.report, key::kInputs).c_str(),
        tessark_test::field(run.report, key::kRandomInputs).c_str(),
        tessark_test::field(run.report, key::kReplies).c_str(),
        tessark_test::field(run.report, key::kForeignServed).c_str(), run.victimCalls, run.victimWrong,
        static_cast<unsigned long>(run.peakBytes >> 10), figures[i].handles, figures[i].threads,
        static_cast<unsigned long>(figures[i].privateBytes >> 10));
    std::fflush(stdout);
  }
  std::printf("hostile: %ld inputs tried in all\n", inputs);
  const ProcessFigures& warm = figures[0];
  const ProcessFigures& last = figures[kRogues - 1];
  EXPECT_TRUE(holdsNoMore(warm, last)) << "after the first rogue " << warm.handles << " handles, " << warm.threads
                                       << " threads; after the last " << last.handles << " handles, " << last.threads
                                       << " threads";
  EXPECT_LE(last.privateBytes, warm.privateBytes + kMemoryBound);
}

// What the writer's queue can hold for a peer that never reads: 20480 packets of 4120
// bytes (the largest message, 64 MiB in 4096-byte chunks, and 4096 packets more).
constexpr SIZE_T kQueueWorth = SIZE_T(20480) * 4120;
// What "near" allows, well below a queue's worth.
constexpr SIZE_T kNear = 16u << 20;

// Twice. The answers a rogue never reads are bounded by the writer's queue, and they go
// with the rogue's channel once it has gone. The heaps keep freed pages committed for
// their next allocations (committed memory stays up after a run), so what shows that the
// answers were given back is the second run: it reuses them and does not add a second
// queue's worth on top of the first run's peak.
TEST_F(Hostile, RogueThatNeverReadsItsAnswers) {
  Host& host = Host::get();
  const int victim = host.open();
  ASSERT_NE(0, victim);
  const ProcessFigures before = host.settledFigures();
  RogueRun runs[2];
  ProcessFigures after[2];
  for (int i = 0; i < 2; ++i) {
    runs[i] = runRogue(5100 + i, victim, L"noread");
    ASSERT_EQ("1", tessark_test::field(runs[i].report, key::kConnected));
    ASSERT_TRUE(host.pumpUntil([&] { return !ipcManager.findUnit(runs[i].unit); }, 5000));
    // The queue goes with the last share of the channel.
    EXPECT_TRUE(host.pumpUntil([&] { return runs[i].channel.expired(); }, 5000)) << "the rogue's channel lives on";
    after[i] = host.settledFigures();
    std::printf("hostile: %s unread requests in %s ms; host committed before %lu KiB, peak %lu KiB, after %lu KiB\n",
                tessark_test::field(runs[i].report, key::kInputs).c_str(),
                tessark_test::field(runs[i].report, key::kSendMs).c_str(),
                static_cast<unsigned long>(before.privateBytes >> 10),
                static_cast<unsigned long>(runs[i].peakBytes >> 10),
                static_cast<unsigned long>(after[i].privateBytes >> 10));
    std::fflush(stdout);
    EXPECT_EQ(std::to_string(victim) + ":3:0", host.callPage(victim, "round", std::to_string(victim) + ":3:2").text);
    EXPECT_EQ(0, runs[i].victimWrong);
    // The answers it never read are bounded by the writer's queue.
    EXPECT_LE(runs[i].peakBytes, before.privateBytes + kQueueWorth + kQueueWorth / 2) << "run " << i;
  }
  EXPECT_EQ(after[0].threads, after[1].threads);
  EXPECT_LE(runs[1].peakBytes, runs[0].peakBytes + kQueueWorth / 2) << "the second rogue grew the host further";
  EXPECT_LE(after[1].privateBytes, runs[0].peakBytes + kNear);
}

// A local process takes the host's pipe of a new page process before the page opens it:
// the page gives up on the host within its bound instead of hanging on its registration,
// the host never binds the browser to that channel, and everything else goes on.
TEST_F(Hostile, PipeTakenBeforeThePageOpensIt) {
  Host& host = Host::get();
  const int bystander = host.open();
  ASSERT_NE(0, bystander);
  const std::wstring readyName = L"Local\\tessark_rel_squat_" + std::to_wstring(GetCurrentProcessId());
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
  HANDLE squatter = nullptr;
  host.app->setChannelHook([&](CefRefPtr<CefListValue> list) {
    // Engine thread, before the page process is started.
    const std::wstring srv = list->GetString(static_cast<int>(list->GetSize()) - 3).ToWString();
    const std::wstring exe = tessark_test::binFolder() + L"\\rogue_peer.exe";
    const std::wstring reportPath = tessark_test::binFolder() + L"\\rogue_squat.txt";
    std::wstring command = L"\"" + exe + L"\" --squat " + srv + L" " + readyName + L" \"" + reportPath + L"\"";
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
    CloseHandle(pi.hThread);
    squatter = pi.hProcess;
    WaitForSingleObject(ready, 10000);
  });
  const int id = host.openUnwaited("");
  host.app->setChannelHook(nullptr);
  ASSERT_NE(0, id);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ready, 0)) << "the rogue did not get the pipe";
  CloseHandle(ready);

  // The page loads once its browser's registration has given up.
  const DWORD start = GetTickCount();
  EXPECT_TRUE(host.pumpUntil([&] { return host.loaded(id); }, 10000)) << "the page hangs on its registration";
  std::printf("hostile: page whose host pipe was taken loaded after %lu ms, unregistered\n", GetTickCount() - start);
  std::fflush(stdout);
  EXPECT_LE(host.unitOf(id), 0) << "the browser was bound to a channel a rogue holds";
  EXPECT_FALSE(host.reaches(id));
  expectAnswersOf(bystander);
  const int fresh = host.open();
  ASSERT_NE(0, fresh);
  expectAnswersOf(fresh);
  if (squatter) {
    TerminateProcess(squatter, 9);
    WaitForSingleObject(squatter, 5000);
    CloseHandle(squatter);
  }
  host.close(fresh);
  host.close(id);
}

// The other way round: a rogue plays the host of a real page process (calls_page.exe,
// the library's page-side call engine on a unit of its own), answers its registration,
// then writes the same hostile input into it. The page keeps serving, and ends cleanly
// when the rogue goes.
TEST(HostilePage, ARogueHostCannotBreakAPageProcess) {
  const std::wstring tag = std::to_wstring(GetCurrentProcessId());
  const std::wstring srv = L"\\\\.\\pipe\\srv_roguehost" + tag, cli = L"\\\\.\\pipe\\cli_roguehost" + tag;
  const std::wstring reportPath = tessark_test::binFolder() + L"\\rogue_host.txt";
  DeleteFileW(reportPath.c_str());
  auto start = [](const std::wstring& exe, std::wstring command) {
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
      return HANDLE();
    CloseHandle(pi.hThread);
    return pi.hProcess;
  };
  const std::wstring rogueExe = tessark_test::binFolder() + L"\\rogue_peer.exe";
  const std::wstring pageExe = tessark_test::binFolder() + L"\\calls_page.exe";
  HANDLE rogue = start(rogueExe, L"\"" + rogueExe + L"\" --host " + srv + L" " + cli + L" 1 \"" + reportPath + L"\"");
  ASSERT_TRUE(rogue);
  HANDLE page = start(pageExe, L"\"" + pageExe + L"\" " + srv + L" " + cli + L" 1");
  ASSERT_TRUE(page);
  const bool rogueEnded = WaitForSingleObject(rogue, kRogueBoundMs) == WAIT_OBJECT_0;
  if (!rogueEnded) TerminateProcess(rogue, 9);
  const bool pageEnded = WaitForSingleObject(page, 10000) == WAIT_OBJECT_0;
  if (!pageEnded) TerminateProcess(page, 9);
  DWORD pageExit = 99;
  GetExitCodeProcess(page, &pageExit);
  CloseHandle(rogue);
  CloseHandle(page);
  EXPECT_TRUE(rogueEnded) << "the rogue did not finish";
  EXPECT_TRUE(pageEnded) << "the page process did not end with its channel";
  EXPECT_EQ(0u, pageExit) << "the page process did not end cleanly";
  const Report r = tessark_test::readReport(reportPath);
  tessark_test::expectFields(r, {{key::kConnected, "1"}, {key::kRegistered, "1"}, {key::kEcho, "31337"}});
  std::printf("hostile: rogue host: %s inputs (%s random) into a page process, %s replies, page still served\n",
              tessark_test::field(r, key::kInputs).c_str(), tessark_test::field(r, key::kRandomInputs).c_str(),
              tessark_test::field(r, key::kReplies).c_str());
  std::fflush(stdout);
}

}  // namespace
