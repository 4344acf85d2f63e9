// The application object of the engine tests, used by the test host and by its
// page processes (the host executable itself, or yrq_test_page.exe).
#pragma once

#include <atomic>

#include "yrq_engine.h"

namespace yrqtest {

// Switch added by the host in OnBeforeChildProcessLaunch.
extern const char kTestSwitch[];
extern const char kTestSwitchValue[];

// Set by the host's OnAfterCreated (single-process mode: seen by the page side).
extern std::atomic<int> g_after_created_count;

// Counted by the host client's OnBeforeClose and the page side's
// OnBrowserDestroyed (the latter seen by the host in single-process mode only).
extern std::atomic<int> g_before_close_count;
extern std::atomic<int> g_browser_destroyed_count;
// The value of g_before_close_count when the page side last heard OnBrowserDestroyed.
extern std::atomic<int> g_before_close_seen_at_destroy;

// Fills the start-up list as the host's OnRenderProcessThreadCreated does.
void fillExtraInfo(CefRefPtr<CefListValue> list);
// Whether a list holds exactly what fillExtraInfo put there.
bool isExpectedExtraInfo(CefRefPtr<CefListValue> list, std::string& why);

class TestApp : public CefApp, public CefBrowserProcessHandler, public CefRenderProcessHandler {
 public:
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

  // Host side.
  void OnContextInitialized() override;
  void OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> command_line) override;
  void OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) override;

  // Page side: reports what it got to the host as process message "page.hello"
  // and echoes "echo" messages back as "echo.reply".
  void OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) override;
  void OnBrowserCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) override;
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source,
                                CefRefPtr<CefProcessMessage> message) override;

  std::atomic<int> context_initialized_thread{-2};
  std::atomic<int> launch_thread{-2};
  std::atomic<int> thread_created_thread{-2};
  std::atomic<int> launches{0};

 private:
  CefRefPtr<CefListValue> extra_;
  IMPLEMENT_REFCOUNTING(TestApp);
};

// Runs the page side when this process is a page process; -1 otherwise.
int runIfPageProcess();

}  // namespace yrqtest
