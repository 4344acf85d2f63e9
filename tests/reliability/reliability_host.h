#pragma once
// The host of the reliability tests, in the test process: the library's application
// object and host call engine, the engine started on the test's main thread (its UI
// thread), and browsers whose page processes the engine starts from
// reliability_page.exe. The host's view registry is a lookup of the tests' own that
// tracks browser ids; registration binds each to its page process's channel as the
// library's view registry would.
#include <windows.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "app/client_app.h"
#include "tests/support/page_fixture.h"
#include "yrq_client.h"
#include "yrq_frame.h"
#include "yrq_load_handler.h"

namespace reliability {

// UI thread. The creation notice gives the browser's id, which the host's view registry
// then tracks: before the page process can register it, since the engine tells the page
// about its browser only after this notice.
class Client : public CefClient, public CefLifeSpanHandler, public CefLoadHandler {
 public:
  explicit Client(tessark_test::FakeBrowsers* views) : views_(views) {}
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  void OnAfterCreated(CefRefPtr<CefBrowser> b) override {
    browser = b;
    views_->track(b->GetIdentifier());
  }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override { closed = true; }
  void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int) override {
    if (frame && frame->IsMain()) loaded = true;
  }

  CefRefPtr<CefBrowser> browser;
  bool closed = false;
  bool loaded = false;  // the main frame has loaded

 private:
  tessark_test::FakeBrowsers* views_;
  IMPLEMENT_REFCOUNTING(Client);
};

struct PageAnswer {
  bool success = false;
  std::string text;  // the first answer value as UTF-8; empty without one
};

// What the process holds at one moment.
struct ProcessFigures {
  DWORD handles = 0;
  DWORD threads = 0;
  SIZE_T privateBytes = 0;
};
ProcessFigures processFigures();

// The one rule for "the host holds nothing more" between two settled samples: the same
// threads and at most kLateHandles more handles. A lock's wait event is made when the
// lock is first contended and then kept with it, so a handle or two may appear late
// without anything being lost; a channel left behind holds four threads and a dozen
// handles, which the rule still catches.
constexpr DWORD kLateHandles = 2;
inline bool holdsNoMore(const ProcessFigures& earlier, const ProcessFigures& later) {
  return later.threads == earlier.threads && later.handles <= earlier.handles + kLateHandles;
}
// Committed private memory alone: cheaper than all the figures.
SIZE_T committedPrivateBytes();

// The library's application object with a hook behind the preparation of each page
// process's channel (an engine thread of the host, before the process starts).
class HookedApp : public ClientApp {
 public:
  using Hook = std::function<void(CefRefPtr<CefListValue> extraInfo)>;
  void setChannelHook(Hook hook);
  void OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) override;

 private:
  std::mutex lock_;
  Hook hook_;
};

class Host {
 public:
  // Starts the engine once per test process, on the calling thread.
  static Host& get();

  // Opens a browser on the test page and waits until its page process has registered it
  // and its page has loaded; its id (from the creation notice), 0 on failure. `mode`
  // goes to the page process's environment.
  int open(const char* mode = "");
  // Opens a browser without waiting for registration (for pages that never register).
  int openUnwaited(const char* mode);
  void close(int id);
  // Closes every browser still open and waits for the page processes to end.
  void closeAll();

  // UI thread: two-way calls into the page over the library's host call engine.
  PageAnswer callPage(int id, const std::string& function, const std::string& argument);
  // One-way: the page's invokeMethod(module, method, parameters, flag).
  void notePage(int id, const std::string& method, const std::string& parameters);
  // A two-way call that may come back without any reply (no channel): false then.
  bool reaches(int id);

  // Runs the UI thread's tasks until `done` or `ms` milliseconds have passed.
  bool pumpUntil(const std::function<bool()>& done, DWORD ms = 15000);
  void pumpFor(DWORD ms);
  // Runs the tasks already queued on the UI thread.
  void drain();

  // The figures once the UI thread is idle: the least handles and threads seen over a
  // few samples, so that a handle held for a moment by a task in flight does not count.
  ProcessFigures settledFigures();

  // The unit bound to the browser; 0 or less while nothing is bound.
  int unitOf(int id) { return views.unitOf(id); }
  bool loaded(int id) { return clients_.count(id) && clients_[id]->loaded; }
  DWORD pageProcessId(int id);
  // The event a page process sets through soak.signal(what).
  HANDLE pageEvent(int id, const wchar_t* what);

  CefRefPtr<HookedApp> app;
  tessark_test::FakeBrowsers views;

 private:
  Host();
  std::string pageUrl_;
  std::map<int, CefRefPtr<Client>> clients_;
};

// Kills a process by id from any thread; true when it has ended.
bool killProcess(DWORD pid);

}  // namespace reliability
