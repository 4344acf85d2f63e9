// Round trips of two-way calls between this host and a page process (calls_page.exe),
// empty and carrying 64 KiB, each beside a bare message-mode pipe ping-pong of the same
// size between the same two processes. Prints each pair and their ratio.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "tests/calls/bare_pipe.h"
#include "tests/calls/call_host.h"
#include "ipc/ipc_manager.h"
#include "tests/calls/call_names.h"

using namespace calls_test;

namespace {

constexpr int kRounds = 500;
constexpr size_t kEnvelope = 48;  // bytes of an empty message with a short name

void print(const char* what, double call, double bare) {
  std::printf("%-22s call %9.1f us   bare pipe %9.1f us   ratio %5.2f\n", what, call, bare, bare > 0 ? call / bare : 0);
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
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kRounds;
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

int main() {
  CallHost host;
  PageProcess page(host, {1});
  if (!page.started()) {
    std::fprintf(stderr, "the page process did not start\n");
    return 1;
  }
  for (size_t size : {size_t(0), size_t(64 * 1024)}) {
    const std::string text(size, 'h');
    // Host to page.
    const double call = host.ui.call([&] {
      Instruct echo = request("echo");
      if (size) echo.values.appendString(text);
      host.call(1, echo);  // warm up
      auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < kRounds; ++i) host.call(1, echo);
      return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kRounds;
    });
    host.callOnUi(1, request("bareServe"));
    const double bare = bareRoundTrip(nameOf(kBarePageFormat, page.pid()), kRounds, size + kEnvelope);
    print(size ? "host->page 64 KiB" : "host->page empty", call, bare);

    // Page to host.
    startBareEcho(nameOf(kBareHostFormat, GetCurrentProcessId()));
    Instruct bench = request("benchHost");
    bench.values.appendInt(kRounds);
    bench.values.appendInt(static_cast<int32_t>(size));
    bench.values.appendInt(static_cast<int32_t>(GetCurrentProcessId()));
    InstructPtr figures = host.callOnUi(1, bench);
    if (!figures || !figures->success) {
      std::fprintf(stderr, "page-to-host round trips failed\n");
      return 1;
    }
    print(size ? "page->host 64 KiB" : "page->host empty", figures->values.getDouble(0), figures->values.getDouble(1));
  }
  for (size_t size : {kEnvelope, size_t(64 * 1024) + kEnvelope}) {
    std::printf("units alone, one process, %6zu bytes: %9.1f us per round trip\n", size, unitRoundTrip(size));
    std::printf("units alone, two processes, %6zu bytes: %9.1f us per round trip\n", size, rawUnitRoundTrip(size));
  }
  return 0;
}
