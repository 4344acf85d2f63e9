#pragma once
// The test host: a host call engine whose UI thread is a task loop, a view registry of
// plain browser ids, a host table with test handlers on top of the real one, and page
// processes started from calls_page.exe, each on a unit of its own.
#include <windows.h>

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "handlers/response_ui.h"
#include "ipc/engines/browser_lookup.h"
#include "ipc/channel/ipc_unit.h"
#include "ipc/engines/ui_thread_combin.h"
#include "yrq_app.h"
#include "yrq_task.h"

namespace calls_test {

using zolv::Instruct;
using InstructPtr = std::shared_ptr<Instruct>;

// Views known to the host, by browser id, with the unit bound to each. Used on the UI
// thread and, in tests, on the test's own thread too, hence the lock.
class HostViews : public zolv::BrowserLookup {
 public:
  void add(int32_t browserId);
  int boundUnit(int32_t browserId);
  bool findBrowser(int32_t browserId, CefRefPtr<CefBrowser>* browser, int* unitId) override;
  bool bindUnit(int32_t browserId, int unitId) override;

 private:
  std::mutex lock_;
  std::map<int32_t, int> units_;
};

class HostTable;

// The host's UI thread: the engine's own TID_UI, made by CefInitialize on a thread that
// then runs the engine's message loop. One per process, started on first use.
class HostUi {
 public:
  static HostUi& get();

  void post(std::function<void()> task) { CefPostTask(TID_UI, CefCreateClosureTask(std::move(task))); }
  bool isCurrent() const { return CefCurrentlyOn(TID_UI); }
  // Runs `task` on the UI thread and waits for it (not from the UI thread itself).
  template <class F>
  auto call(F task) -> decltype(task()) {
    auto packaged = std::make_shared<std::packaged_task<decltype(task())()>>(std::move(task));
    auto result = packaged->get_future();
    post([packaged] { (*packaged)(); });
    return result.get();
  }
  void drain() {
    call([] { return 0; });
  }

 private:
  HostUi();
};

class CallHost {
 public:
  CallHost();
  ~CallHost();

  HostUi& ui = HostUi::get();
  HostViews views;
  HostViews controls;  // web controls: one-way calls only
  CefRefPtr<zolv::UIThreadCombin> engine;
  HostTable* table = nullptr;  // owned by the engine

  // A two-way call from the UI thread; the reply, or null when none came.
  InstructPtr callOnUi(int32_t browserId, Instruct request);
  // A two-way call from the calling thread.
  InstructPtr call(int32_t browserId, Instruct request);
  // The same, with a deadline: for the tests' own thread.
  InstructPtr callBounded(int32_t browserId, Instruct request);
};

class PageProcess {
 public:
  // Starts calls_page.exe for these browsers (views, then web controls) and waits until
  // each is bound to its unit.
  PageProcess(CallHost& host, const std::vector<int32_t>& views, const std::vector<int32_t>& controls = {});
  ~PageProcess();

  void kill();
  int unitId() const { return unitId_; }
  DWORD pid() const { return pid_; }
  bool started() const { return started_; }
  const std::wstring& srvName() const { return srv_; }
  const std::wstring& cliName() const { return cli_; }

 private:
  CallHost& host_;
  std::shared_ptr<zolv::IPCUnit> unit_;
  std::wstring srv_, cli_;
  int unitId_ = 0;
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
  bool started_ = false;
};

Instruct request(const char* name);

// Ends this process with a message when it is still alive after `seconds`: a call that
// never returns would otherwise hold the test until the runner's time-out.
class Deadline {
 public:
  Deadline(int seconds, const char* what);
  ~Deadline();

 private:
  HANDLE done_;
  HANDLE thread_;
};
std::string folderOfThisProgram();

// The real host table with test handlers added.
class HostTable : public ResponseUI {
 public:
  explicit HostTable(CallHost& host) : host_(host) {
    registerHandler("rsp_nest2", &HostTable::nest2);
    registerHandler("rsp_echoHost", &HostTable::echoHost);
    registerHandler("rsp_fireNotes", &HostTable::fireNotes);
    registerHandler("rsp_hold", &HostTable::hold);
    registerHandler("rsp_closeMe", &HostTable::closeMe);
    registerHandler("rsp_chain", &HostTable::chain);
  }
  std::atomic<int> holds5{0}, holds6{0}, echoes{0};

 private:
  bool onUi() { return host_.ui.isCurrent(); }
  bool nest2(const zolv::ResolvedBrowser&, InstructPtr r, InstructPtr reply) {
    reply->values.appendBool(onUi());
    reply->values.appendInt(r->transactionId);
    reply->values.appendBool(r->newTransaction);
    InstructPtr again = host_.call(r->browserId, request("nest3"));
    if (!again) return false;
    for (const zolv::zolv_value& v : again->values) {
      if (v.type == zolv::kValueBool) reply->values.appendBool(v.boolValue);
      if (v.type == zolv::kValueInt) reply->values.appendInt(v.intValue);
    }
    return again->success;
  }
  bool echoHost(const zolv::ResolvedBrowser&, InstructPtr r, InstructPtr reply) {
    ++echoes;
    // A lone text moves over: an echo of a megabyte costs no copy of it.
    if (r->values.size() == 1 && r->values.at(0).type == zolv::kValueString)
      reply->values = std::move(r->values);
    else
      reply->values.appendString(r->values.getString(0));
    reply->values.appendBool(onUi());
    return true;
  }
  bool fireNotes(const zolv::ResolvedBrowser&, InstructPtr r, InstructPtr) {
    for (int i = 1; i <= 3; ++i) {
      Instruct note = request("note");
      note.values.appendInt(i);
      host_.engine->invokeAsync(r->browserId, &note);
    }
    return true;
  }
  // Served for a page that waits for it: closes that page's browser with a two-way
  // "closeBrowser" before answering.
  bool closeMe(const zolv::ResolvedBrowser&, InstructPtr r, InstructPtr reply) {
    Instruct close = request("closeBrowser");
    close.values.appendInt(r->browserId);
    InstructPtr closed = host_.call(r->browserId, close);
    reply->values.appendBool(closed && closed->success);
    return true;
  }
  // One link of a nested chain: (depth) → calls the page's "chain" with depth - 1.
  bool chain(const zolv::ResolvedBrowser&, InstructPtr r, InstructPtr) {
    const int depth = r->values.getInt(0);
    if (depth <= 1) return true;
    Instruct next = request("chain");
    next.values.appendInt(depth - 1);
    InstructPtr back = host_.call(r->browserId, next);
    return back && back->success;
  }
  bool hold(const zolv::ResolvedBrowser&, InstructPtr r, InstructPtr) {
    ++(r->browserId == 5 ? holds5 : holds6);
    return true;
  }
  CallHost& host_;
};

}  // namespace calls_test
