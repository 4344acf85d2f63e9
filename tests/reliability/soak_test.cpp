// Soak: eight browsers in eight page processes, many rounds of calls in both directions
// over the library's channels (host to page with page-to-host calls nested inside,
// page-initiated bursts served while the host waits on other pages, one-way calls both
// ways), every answer checked; the host's handles, threads and memory compared between
// the end of the warm-up and the end of the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ipc/channel/ipc_manager.h"
#include "tests/reliability/reliability_host.h"
#include "ipc/engines/ui_thread_combin.h"

using namespace reliability;

namespace {

constexpr int kPages = 8;
constexpr int kRounds = 100;
constexpr int kWarmupRounds = 10;
constexpr int kPairs = 4;       // nested set/get pairs per round
constexpr int kBurstEvery = 5;  // rounds between page-initiated bursts
constexpr int kBurstPairs = 5;
// Growth of the host's private memory from the warm-up to the end that the run may show.
constexpr SIZE_T kMemoryBound = 4u << 20;

std::string tag(int id, int round) { return std::to_string(id) + ":" + std::to_string(round); }

}  // namespace

TEST(Soak, EightPageProcessesAnswerEveryCallWithoutGrowth) {
  Host& host = Host::get();
  std::vector<int> ids;
  std::set<DWORD> processes;
  for (int i = 0; i < kPages; ++i) {
    const int id = host.open();
    ASSERT_NE(0, id) << "page " << i << " did not come up";
    ids.push_back(id);
    processes.insert(host.pageProcessId(id));
  }
  ASSERT_EQ(size_t(kPages), processes.size()) << "one page process per browser";

  long hostCalls = 0, nestedCalls = 0, hostOneWay = 0, pageOneWay = 0, wrong = 0;
  std::map<int, long> burstsExpected;
  ProcessFigures warm;
  const DWORD start = GetTickCount();
  for (int round = 0; round < kRounds; ++round) {
    if (round == kWarmupRounds) {
      host.pumpFor(200);
      warm = host.settledFigures();
    }
    for (int id : ids) {
      if (round > 0) {
        // The one-way set that the page sent last round has been served.
        const PageAnswer posted = host.callPage(id, "check", std::to_string(id));
        ++hostCalls, ++nestedCalls;
        if (!posted.success || posted.text != "r" + std::to_string(round - 1)) ++wrong;
      }
      const PageAnswer answer = host.callPage(id, "round", tag(id, round) + ":" + std::to_string(kPairs));
      ++hostCalls, nestedCalls += 2 * kPairs, ++pageOneWay;
      if (!answer.success || answer.text != tag(id, round) + ":0") {
        ++wrong;
        ADD_FAILURE() << "round " << round << " of browser " << id << ": " << answer.success << " '" << answer.text
                      << "'";
      }
      host.notePage(id, "note", "");
      ++hostOneWay;
      if (round % kBurstEvery == 0) {
        host.notePage(id, "burst", std::to_string(id) + ":" + std::to_string(kBurstPairs));
        ++hostOneWay;
        burstsExpected[id] += 2 * kBurstPairs;
      }
    }
    host.drain();  // one-way requests from the pages wait for the UI thread's turn
  }

  // The last bursts may still run; each page then reports what it counted.
  long burstCalls = 0, burstBad = 0, notes = 0;
  for (int id : ids) {
    const std::string expected = std::to_string(kRounds) + ":" + std::to_string(burstsExpected[id]) + ":0";
    std::string seen;
    EXPECT_TRUE(host.pumpUntil(
        [&] {
          seen = host.callPage(id, "stats", "").text;
          ++hostCalls;
          return seen == expected;
        },
        10000))
        << "browser " << id << ": notes:burst calls:bad " << seen << ", expected " << expected;
    int n = 0, calls = 0, bad = 0;
    std::sscanf(seen.c_str(), "%d:%d:%d", &n, &calls, &bad);
    notes += n, burstCalls += calls, burstBad += bad;
  }
  const DWORD elapsed = GetTickCount() - start;
  host.pumpFor(200);
  const ProcessFigures end = host.settledFigures();
  CefRefPtr<zolv::UIThreadCombin> engine = host.app->getUIThreadCombin();

  const long twoWay = hostCalls + nestedCalls + burstCalls;
  std::printf(
      "soak: %d page processes, %d rounds, %ld two-way calls (%ld host to page, %ld nested page to host, "
      "%ld started by pages), %ld one-way (%ld host to page, %ld page to host), %ld wrong, %lu ms\n",
      kPages, kRounds, twoWay, hostCalls, nestedCalls, burstCalls, hostOneWay + pageOneWay, hostOneWay, pageOneWay,
      wrong + burstBad, elapsed);
  std::printf("soak: after warm-up %lu handles, %lu threads, %lu KiB; at the end %lu handles, %lu threads, %lu KiB\n",
              warm.handles, warm.threads, static_cast<unsigned long>(warm.privateBytes >> 10), end.handles, end.threads,
              static_cast<unsigned long>(end.privateBytes >> 10));
  std::fflush(stdout);

  EXPECT_GE(twoWay, 10000);
  EXPECT_EQ(0, wrong);
  EXPECT_EQ(0, burstBad);
  EXPECT_EQ(long(kRounds) * kPages, notes) << "every one-way note arrived";
  EXPECT_EQ(0u, engine->pendingCallCount());
  EXPECT_EQ(0u, engine->servedCount());
  EXPECT_EQ(0u, engine->deferredCount());
  EXPECT_TRUE(holdsNoMore(warm, end)) << "after warm-up " << warm.handles << " handles, " << warm.threads
                                      << " threads; at the end " << end.handles << " handles, " << end.threads
                                      << " threads";
  EXPECT_LE(end.privateBytes, warm.privateBytes + kMemoryBound);

  host.closeAll();
  EXPECT_TRUE(host.pumpUntil([] { return ipcManager.size() == 0; }, 5000))
      << ipcManager.size() << " channels outlived their page processes";
}
