// Call channel figures between this host and a page process (calls_page.exe), each
// beside a baseline measured in the same run between the same two processes: two-way
// calls empty and carrying 4 KiB, 64 KiB and 1 MiB against a bare message-mode pipe
// ping-pong of the same size (64 KiB and 1 MiB also against the packet floor: the same
// 4120-byte packets written bare, one pipe message each), one-way calls per second against bare pipe writes, and a
// nested chain 8 deep against 8 sequential calls. Prints one table of ratios.
// Usage: call_bench [--smoke]   (--smoke: a few rounds each, to keep it working)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/median.h"
#include "tests/calls/bare_pipe.h"
#include "tests/calls/call_host.h"
#include "ipc/channel/ipc_manager.h"
#include "tests/calls/call_names.h"

using namespace calls_test;

namespace {

constexpr size_t kEnvelope = 48;  // bytes of an empty message with a short name
constexpr int kChainDepth = 8;
int kRounds = 500;  // lowered by --smoke
// Each figure and its baseline are measured in turn this many times and the medians
// compared, so a burst of load on the machine moves neither alone.
int kRepeats = 5;    // 1 with --smoke
bool smoke = false;  // --smoke also checks the content of every reply

// Rounds for a payload: fewer for big ones, so each figure takes about as long.
int roundsFor(size_t size) {
  int rounds = size >= (1 << 20) ? kRounds / 16 : size >= (1 << 16) ? kRounds / 4 : kRounds;
  return rounds < 2 ? 2 : rounds;
}

struct Row {
  std::string what;
  double measured, baseline;
  const char* unit;
  double target;  // 0: none
  bool higherIsBetter;
};
std::vector<Row> rows;

void add(const std::string& what, double measured, double baseline, const char* unit, double target = 0,
         bool higherIsBetter = false) {
  rows.push_back({what, measured, baseline, unit, target, higherIsBetter});
}

void printTable() {
  std::printf("\n%-34s %14s %14s %8s %8s\n", "figure", "Tessark", "baseline", "ratio", "target");
  for (const Row& r : rows) {
    double ratio = 0;
    if (r.measured > 0 && r.baseline > 0) ratio = r.higherIsBetter ? r.baseline / r.measured : r.measured / r.baseline;
    char target[16] = "-";
    if (r.target > 0) std::snprintf(target, sizeof target, "%.1fx", r.target);
    std::printf("%-34s %11.1f %-2s %11.1f %-2s %7.2fx %8s\n", r.what.c_str(), r.measured, r.unit, r.baseline, r.unit,
                ratio, target);
  }
  std::printf("(ratio: how many times the baseline's cost; for rates, baseline rate / Tessark rate)\n");
}

const char* sizeName(size_t size) {
  switch (size) {
    case 0:
      return "empty";
    case 4 * 1024:
      return "4 KiB";
    case 64 * 1024:
      return "64 KiB";
    case 1024 * 1024:
      return "1 MiB";
  }
  return "?";
}

// A text of `size` bytes that differs from a shifted or shortened copy of itself.
std::string patternText(size_t size) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return text;
}

// The page's echo: success, the text sent (none for an empty call) and that it was
// served on the page's renderer thread.
bool echoed(const InstructPtr& reply, const std::string& text) {
  if (!reply || !reply->success) return false;
  const size_t texts = text.empty() ? 0 : 1;
  if (reply->values.size() != texts + 1) return false;
  if (texts && (reply->values.at(0).type != zolv::kValueString || reply->values.getString(0) != text)) return false;
  return reply->values.at(texts).type == zolv::kValueBool && reply->values.getBool(texts);
}

std::wstring nameOf(const wchar_t* format, unsigned long pid) {
  wchar_t name[64];
  swprintf(name, 64, format, pid);
  return name;
}

// Two units of this process joined to each other, one echoing: what the channel alone
// costs per round trip, without the call engine and without a second process.
double unitRoundTrip(size_t size) {
  const std::wstring a = nameOf(L"\\\\.\\pipe\\bench_a_%lu", GetCurrentProcessId());
  const std::wstring b = nameOf(L"\\\\.\\pipe\\bench_b_%lu", GetCurrentProcessId());
  std::shared_ptr<zolv::IPCUnit> left = ipcManager.createUnit(a, b), right = ipcManager.createUnit(b, a);
  HANDLE back = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  zolv::IPCUnit* echo = right.get();
  right->setOnMessage([echo](const char* data, size_t length) { echo->send(data, length); });
  left->setOnMessage([back](const char*, size_t) { SetEvent(back); });
  std::string message(size, 'u');
  left->send(message.data(), message.size());
  WaitForSingleObject(back, 5000);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    left->send(message.data(), message.size());
    WaitForSingleObject(back, INFINITE);
  }
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kRounds;
  left->close();
  right->close();
  ipcManager.removeUnit(left->id());
  ipcManager.removeUnit(right->id());
  CloseHandle(back);
  return us;
}

// The same between this process and a page process whose unit echoes by itself: the
// channel alone across the two processes.
double rawUnitRoundTrip(size_t size) {
  const std::wstring srv = nameOf(L"\\\\.\\pipe\\bench_srv_%lu", GetCurrentProcessId());
  const std::wstring cli = nameOf(L"\\\\.\\pipe\\bench_cli_%lu", GetCurrentProcessId());
  std::shared_ptr<zolv::IPCUnit> unit = ipcManager.createUnit(srv, cli);
  HANDLE back = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  unit->setOnMessage([back](const char*, size_t) { SetEvent(back); });
  const std::string folder = folderOfThisProgram();
  std::wstring exe = std::wstring(folder.begin(), folder.end()) + L"\\calls_page.exe";
  std::wstring command = L"\"" + exe + L"\" " + srv + L" " + cli + L" --raw-echo";
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  double us = -1;
  if (CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::string message(size, 'r');
    unit->send(message.data(), message.size());
    if (WaitForSingleObject(back, 10000) == WAIT_OBJECT_0) {
      auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < kRounds; ++i) {
        unit->send(message.data(), message.size());
        WaitForSingleObject(back, INFINITE);
      }
      us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kRounds;
    }
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  unit->close();
  ipcManager.removeUnit(unit->id());
  CloseHandle(back);
  return us;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--smoke") == 0) {
    kRounds = 4;
    kRepeats = 1;
    smoke = true;
  }
  CallHost host;
  PageProcess page(host, {1});
  if (!page.started()) {
    std::fprintf(stderr, "the page process did not start\n");
    return 1;
  }
  const size_t sizes[] = {0, 4 * 1024, 64 * 1024, 1024 * 1024};
  for (size_t size : sizes) {
    const std::string text = patternText(size);
    const int rounds = roundsFor(size);
    const double target = size == 0 ? 1.4 : size == (1 << 20) ? 1.5 : 0;
    const bool packetFloor = size >= 64 * 1024;
    std::vector<double> toPage, toPageBare, toHost, toHostBare, toPageFloor, toHostFloor;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      // Host to page (callJSMethod's path: a two-way call from the host's UI thread).
      bool intact = true;
      toPage.push_back(host.ui.call([&] {
        Instruct echo = request("echo");
        if (size) echo.values.appendString(text);
        // The same request each round, as a host reuses one: no copy of it per call.
        InstructPtr reply;
        host.engine->invokeSync(1, &echo, &reply);  // warm up
        intact = echoed(reply, text);
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i) {
          host.engine->invokeSync(1, &echo, &reply);
          if (smoke) intact = intact && echoed(reply, text);
        }
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / rounds;
      }));
      if (!intact) {
        std::fprintf(stderr, "the page's echo of %s did not give back what was sent\n", sizeName(size));
        return 1;
      }
      host.callOnUi(1, request("bareServe"));
      toPageBare.push_back(bareRoundTrip(nameOf(kBarePageFormat, page.pid()), rounds, size + kEnvelope));
      if (packetFloor) {
        host.callOnUi(1, request("bareServe"));
        toPageFloor.push_back(barePacketRoundTrip(nameOf(kBarePageFormat, page.pid()), rounds, size + kEnvelope));
      }

      // Page to host.
      startBareEcho(nameOf(kBareHostFormat, GetCurrentProcessId()));
      if (packetFloor) startBareEcho(nameOf(kBareHostPacketFormat, GetCurrentProcessId()));
      Instruct bench = request("benchHost");
      bench.values.appendInt(rounds);
      bench.values.appendInt(static_cast<int32_t>(size));
      bench.values.appendInt(static_cast<int32_t>(GetCurrentProcessId()));
      bench.values.appendBool(packetFloor);
      InstructPtr figures = host.callOnUi(1, bench);
      if (!figures || !figures->success || figures->values.size() < (packetFloor ? 3u : 2u)) {
        std::fprintf(stderr, "page-to-host round trips of %s failed\n", sizeName(size));
        return 1;
      }
      toHost.push_back(figures->values.getDouble(0));
      toHostBare.push_back(figures->values.getDouble(1));
      if (packetFloor) toHostFloor.push_back(figures->values.getDouble(2));
    }
    add(std::string("two-way host->page ") + sizeName(size), median(toPage), median(toPageBare), "us", target);
    add(std::string("two-way page->host ") + sizeName(size), median(toHost), median(toHostBare), "us", target);
    if (packetFloor) {
      add(std::string("  host->page ") + sizeName(size) + " vs packets", median(toPage), median(toPageFloor), "us",
          1.3);
      add(std::string("  page->host ") + sizeName(size) + " vs packets", median(toHost), median(toHostFloor), "us",
          1.3);
    }
  }

  // One-way host to page: the count asked two-way at the end confirms every call arrived.
  {
    const int count = kRounds * 4;
    double perSecond = -1;
    host.ui.call([&] {
      auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < count; ++i) {
        Instruct tally = request("tally");
        host.engine->invokeAsync(1, &tally);
      }
      InstructPtr counted = host.call(1, request("tallyCount"));
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (counted && counted->success && counted->values.getInt(0) == count) perSecond = count / seconds;
      return 0;
    });
    if (perSecond < 0) {
      std::fprintf(stderr, "one-way calls were lost\n");
      return 1;
    }
    host.callOnUi(1, request("bareServe"));
    const double bare = bareWritesPerSecond(nameOf(kBarePageFormat, page.pid()), count, kEnvelope);
    add("one-way host->page, calls/s", perSecond, bare, "/s", 0, true);
  }

  // A chain 8 deep (host, page, host, ...) against 8 sequential host->page calls.
  {
    const int rounds = kRounds / 4 < 2 ? 2 : kRounds / 4;
    bool ok = true;
    double chain = host.ui.call([&] {
      Instruct first = request("chain");
      first.values.appendInt(kChainDepth);
      auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < rounds; ++i) {
        InstructPtr r = host.call(1, first);
        ok = ok && r && r->success;
      }
      return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / rounds;
    });
    double sequential = host.ui.call([&] {
      Instruct echo = request("echo");
      auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < rounds; ++i)
        for (int d = 0; d < kChainDepth; ++d) host.call(1, echo);
      return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / rounds;
    });
    if (!ok) {
      std::fprintf(stderr, "the nested chain failed\n");
      return 1;
    }
    add("chain 8 deep vs 8 sequential", chain, sequential, "us");
  }

  // The channel alone, without the call engine: where the engine's share shows.
  for (size_t size : {size_t(0), size_t(64 * 1024)}) {
    std::vector<double> one, two, bare;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      one.push_back(unitRoundTrip(size + kEnvelope));
      two.push_back(rawUnitRoundTrip(size + kEnvelope));
      host.callOnUi(1, request("bareServe"));
      bare.push_back(bareRoundTrip(nameOf(kBarePageFormat, page.pid()), kRounds, size + kEnvelope));
    }
    add(std::string("units alone 2 processes ") + sizeName(size), median(two), median(bare), "us");
    add(std::string("units alone 1 process ") + sizeName(size), median(one), median(bare), "us");
  }
  printTable();
  return 0;
}
