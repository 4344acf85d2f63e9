// The test page process: a page-side call engine on a unit to the test host, with a
// table of test handlers, and a renderer thread of its own (a task loop).
// Usage: calls_page <srv pipe> <cli pipe> <browser id>[,<browser id>...]
//        calls_page <srv pipe> <cli pipe> --raw-echo   (the unit alone echoes every message)
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "handlers/response_handle.h"
#include "ipc/engines/browser_lookup.h"
#include "ipc/channel/ipc_manager.h"
#include "ipc/engines/render_thread_combin.h"
#include "ipc/wire/requests_to_host.h"
#include "ipc/engines/unit_access.h"
#include "tests/calls/bare_pipe.h"
#include "tests/calls/call_names.h"
#include "tests/support/task_loop.h"

using zolv::Instruct;
using InstructPtr = std::shared_ptr<Instruct>;

namespace {

tessark_test::TaskLoop* renderer = nullptr;
zolv::RenderThreadCombin* engine = nullptr;
std::wstring srvName, cliName;

// Browser ids known to this page process.
class PageBrowsers : public zolv::BrowserLookup {
 public:
  std::set<int32_t> ids;
  bool findBrowser(int32_t browserId, CefRefPtr<CefBrowser>*, int*) override { return ids.count(browserId) != 0; }
};
PageBrowsers browsers;

bool onRenderer() { return renderer->isCurrent(); }

InstructPtr callHost(int32_t browserId, const char* name, const std::string& text = std::string()) {
  Instruct request;
  request.setName(name);
  if (!text.empty()) request.values.appendString(text);
  InstructPtr reply;
  engine->invokeSync(browserId, &request, &reply);
  return reply ? reply : std::make_shared<Instruct>();
}

void copyValues(const Instruct& from, Instruct& to) {
  for (const zolv::zolv_value& v : from.values) {
    switch (v.type) {
      case zolv::kValueBool:
        to.values.appendBool(v.boolValue);
        break;
      case zolv::kValueInt:
        to.values.appendInt(v.intValue);
        break;
      case zolv::kValueDouble:
        to.values.appendDouble(v.doubleValue);
        break;
      case zolv::kValueString:
        to.values.appendString(v.stringValue);
        break;
      case zolv::kValueWString:
        to.values.appendWString(v.wstringValue);
        break;
      case zolv::kValueInt64:
        to.values.appendInt64(v.int64Value);
        break;
    }
  }
}

// 0 waiting, 1 success, 2 failure
std::atomic<int> hold5{0}, hold6{0};
std::vector<std::string> noteLog;  // renderer thread only

double micros(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

class PageTable : public ResponseHandle {
 public:
  PageTable() {
    registerHandler("rsp_echo", &PageTable::echo);
    registerHandler("rsp_nest1", &PageTable::nest1);
    registerHandler("rsp_nest3", &PageTable::nest3);
    registerHandler("rsp_hang", &PageTable::hang);
    registerHandler("rsp_startHolds", &PageTable::startHolds);
    registerHandler("rsp_status", &PageTable::status);
    registerHandler("rsp_note", &PageTable::note);
    registerHandler("rsp_beginNested", &PageTable::beginNested);
    registerHandler("rsp_getLog", &PageTable::getLog);
    registerHandler("rsp_askForeign", &PageTable::askForeign);
    registerHandler("rsp_register", &PageTable::registerOther);
    registerHandler("rsp_bareServe", &PageTable::bareServe);
    registerHandler("rsp_benchHost", &PageTable::benchHost);
    registerHandler("rsp_chain", &PageTable::chain);
    registerHandler("rsp_tally", &PageTable::tally);
    registerHandler("rsp_tallyCount", &PageTable::tallyCount);
    registerHandler("rsp_askToBeClosed", &PageTable::askToBeClosed);
  }

  // The values move over: an echo of a megabyte costs no copy of it.
  bool echo(const zolv::ResolvedBrowser&, InstructPtr request, InstructPtr reply) {
    reply->values = std::move(request->values);
    reply->values.appendBool(onRenderer());
    return true;
  }
  // Host calls page, page calls host back ("nest2"), host calls page again ("nest3").
  bool nest1(const zolv::ResolvedBrowser&, InstructPtr request, InstructPtr reply) {
    reply->values.appendBool(onRenderer());
    reply->values.appendInt(request->transactionId);
    reply->values.appendBool(request->newTransaction);
    InstructPtr back = callHost(request->browserId, "nest2");
    copyValues(*back, *reply);
    return back->success;
  }
  bool nest3(const zolv::ResolvedBrowser&, InstructPtr request, InstructPtr reply) {
    reply->values.appendBool(onRenderer());
    reply->values.appendInt(request->transactionId);
    reply->values.appendBool(request->newTransaction);
    return true;
  }
  bool hang(const zolv::ResolvedBrowser&, InstructPtr, InstructPtr) {
    wchar_t name[64];
    swprintf(name, 64, calls_test::kHangEventFormat, GetCurrentProcessId());
    HANDLE started = CreateEventW(nullptr, TRUE, FALSE, name);
    SetEvent(started);
    Sleep(INFINITE);
    return false;
  }
  // One-way: a call for browser 6 waits on another thread, then the renderer's own call
  // for browser 5 waits on top of it.
  bool startHolds(const zolv::ResolvedBrowser&, InstructPtr, InstructPtr) {
    std::thread([] { hold6 = callHost(6, "hold")->success ? 1 : 2; }).detach();
    for (int i = 0; i < 500 && engine->pendingCallCount() < 1; ++i) Sleep(10);
    hold5 = callHost(5, "hold")->success ? 1 : 2;
    return true;
  }
  bool status(const zolv::ResolvedBrowser&, InstructPtr, InstructPtr reply) {
    reply->values.appendInt(hold5);
    reply->values.appendInt(hold6);
    reply->values.appendInt(static_cast<int32_t>(engine->pendingCallCount()));
    reply->values.appendBool(callHost(5, "hold")->success);
    return true;
  }
  bool note(const zolv::ResolvedBrowser&, InstructPtr request, InstructPtr) {
    noteLog.push_back(std::to_string(request->values.getInt(0)) + (onRenderer() ? "" : "!"));
    return true;
  }
  bool beginNested(const zolv::ResolvedBrowser&, InstructPtr request, InstructPtr) {
    bool ok = callHost(request->browserId, "fireNotes")->success;
    noteLog.push_back("returned");
    return ok;
  }
  bool getLog(const zolv::ResolvedBrowser&, InstructPtr, InstructPtr reply) {
    std::string text;
    for (const std::string& s : noteLog) text += (text.empty() ? "" : ",") + s;
    reply->values.appendString(text);
    return true;
  }
  // Asks the host about a browser of another page process.
  bool askForeign(const zolv::ResolvedBrowser&, InstructPtr request, InstructPtr reply) {
    reply->values.appendBool(callHost(request->values.getInt(0), "echoHost")->success);
    return true;
  }
  // Registers a browser id with this process's pipe names, or with the two names given.
  bool registerOther(const zolv::ResolvedBrowser&, InstructPtr request, InstructPtr reply) {
    Instruct r;
    r.setName(zolv::to_host::kRegisterBrowser.name());
    const bool named = request->values.size() >= 3;
    r.values.appendWString(named ? request->values.getWString(1) : srvName);
    r.values.appendWString(named ? request->values.getWString(2) : cliName);
    InstructPtr answer;
    engine->invokeSync(request->values.getInt(0), &r, &answer);
    reply->values.appendBool(answer && answer->success);
    reply->values.appendInt(answer && !answer->values.empty() ? answer->values.getInt(0) : -1);
    return true;
  }
  // Calls the host, whose handler closes this browser while the call waits:
  // (call succeeded, browser closed, calls still waiting).
  bool askToBeClosed(const zolv::ResolvedBrowser&, InstructPtr request, InstructPtr reply) {
    InstructPtr back = callHost(request->browserId, "closeMe");
    reply->values.appendBool(back->success);
    reply->values.appendBool(engine->isClosed(request->browserId));
    reply->values.appendInt(static_cast<int32_t>(engine->pendingCallCount()));
    return true;
  }
  // One link of a nested chain: (depth) → calls the host's "chain" with depth - 1.
  bool chain(const zolv::ResolvedBrowser&, InstructPtr request, InstructPtr reply) {
    const int depth = request->values.getInt(0);
    if (depth <= 1) return true;
    Instruct next;
    next.setName("chain");
    next.values.appendInt(depth - 1);
    InstructPtr back;
    engine->invokeSync(request->browserId, &next, &back);
    reply->values.appendBool(onRenderer());
    return back && back->success;
  }
  // One-way calls counted on the renderer thread, and the count asked two-way.
  bool tally(const zolv::ResolvedBrowser&, InstructPtr, InstructPtr) {
    ++tallies;
    return true;
  }
  bool tallyCount(const zolv::ResolvedBrowser&, InstructPtr, InstructPtr reply) {
    reply->values.appendInt(tallies);
    tallies = 0;
    return true;
  }
  int tallies = 0;  // renderer thread only
  bool bareServe(const zolv::ResolvedBrowser&, InstructPtr, InstructPtr) {
    wchar_t name[64];
    swprintf(name, 64, calls_test::kBarePageFormat, GetCurrentProcessId());
    calls_test::startBareEcho(name);
    return true;
  }
  // Page-to-host round trips: (rounds, size, host pid, with packet floor) → (call µs,
  // bare µs[, packet floor µs]).
  bool benchHost(const zolv::ResolvedBrowser&, InstructPtr request, InstructPtr reply) {
    const int rounds = request->values.getInt(0);
    const std::string text(static_cast<size_t>(request->values.getInt(1)), 'p');
    // The same request each round, as the host's side of the benchmark does.
    Instruct echo;
    echo.setName("echoHost");
    if (!text.empty()) echo.values.appendString(text);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
      InstructPtr back;
      engine->invokeSync(request->browserId, &echo, &back);
      if (!back || !back->success) return false;
    }
    const double call = micros(std::chrono::steady_clock::now() - start) / rounds;
    wchar_t name[64];
    swprintf(name, 64, calls_test::kBareHostFormat, static_cast<unsigned long>(request->values.getInt(2)));
    const size_t messageSize = text.empty() ? 48 : text.size() + 48;
    const double bare = calls_test::bareRoundTrip(name, rounds, messageSize);
    reply->values.appendDouble(call);
    reply->values.appendDouble(bare);
    if (request->values.size() > 3 && request->values.getBool(3)) {
      swprintf(name, 64, calls_test::kBareHostPacketFormat, static_cast<unsigned long>(request->values.getInt(2)));
      reply->values.appendDouble(calls_test::barePacketRoundTrip(name, rounds, messageSize));
    }
    return true;
  }
};

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc < 4) {
    std::fprintf(stderr, "usage: calls_page <srv pipe> <cli pipe> <browser ids>\n");
    return 2;
  }
  srvName = argv[1];
  cliName = argv[2];
  if (std::wstring(argv[3]) == L"--raw-echo") {
    std::shared_ptr<zolv::IPCUnit> unit = ipcManager.createUnit(cliName, srvName);
    zolv::IPCUnit* echo = unit.get();
    unit->setOnMessage([echo](const char* data, size_t length) { echo->send(data, length); });
    while (zolv::unitAlive(unit->id())) Sleep(50);
    ExitProcess(0);
  }
  std::wstringstream ids(argv[3]);
  for (std::wstring id; std::getline(ids, id, L',');) browsers.ids.insert(std::stoi(id));
  zolv::setPageBrowserLookup(&browsers);

  tessark_test::TaskLoop loop;
  renderer = &loop;
  zolv::OwnerThread owner;
  owner.post = [&loop](std::function<void()> task) {
    loop.post(std::move(task));
    return true;
  };
  owner.isCurrent = [&loop] { return loop.isCurrent(); };
  CefRefPtr<zolv::RenderThreadCombin> pageEngine(
      new zolv::RenderThreadCombin(std::unique_ptr<ResponseHandle>(new PageTable), owner));
  engine = pageEngine.get();

  // The page writes "cli" and reads "srv".
  std::shared_ptr<zolv::IPCUnit> unit = ipcManager.createUnit(cliName, srvName);
  zolv::bindUnitToRenderCombin(unit, engine);
  engine->setUnit(unit);
  const int unitId = zolv::unitIdOf(unit);

  // Register every browser, one after the other, from the renderer thread.
  for (int32_t id : browsers.ids) {
    loop.post([id] {
      Instruct r;
      r.setName(zolv::to_host::kRegisterBrowser.name());
      r.values.appendWString(srvName);
      r.values.appendWString(cliName);
      InstructPtr answer;
      engine->invokeSync(id, &r, &answer);
    });
  }
  // Ends when the host goes: its pipe breaks and the unit leaves the registry.
  while (zolv::unitAlive(unitId)) Sleep(50);
  ExitProcess(0);
}
