// The engine's process-wide state: role of the process, threads, the browsers
// and page processes of a host, the page side of a page process.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "internal.h"
#include "yrq_app.h"

namespace yrq {

class HostBrowser;
class PageProcess;
class PageSide;

struct CustomScheme {
  std::string name;
  bool standard = false;
  bool local = false;
  bool display_isolated = false;
};

struct Engine {
  // Guards the fields below that other threads read (threads, registries).
  std::recursive_mutex lock;

  bool host = false;          // CefInitialize has run and CefShutdown has not
  bool page_process = false;  // this process runs as a page process
  bool shutting_down = false;
  bool single_process = false;
  bool windowless_enabled = false;
  CefSettings settings;
  CefRefPtr<CefApp> app;

  std::shared_ptr<UIQueue> ui;
  DWORD ui_thread = 0;
  std::shared_ptr<TaskThread> io, file, launcher, renderer;

  std::map<int, CefRefPtr<HostBrowser>> browsers;
  std::vector<std::shared_ptr<PageProcess>> processes;
  std::shared_ptr<PageSide> page;  // page side (page process, or in the host in single-process mode)
  int next_browser_id = 1;
  int page_process_count = 0;  // page processes prepared so far

  std::vector<CustomScheme> custom_schemes;
};

Engine& engine();

bool postTask(CefThreadId tid, CefRefPtr<CefTask> task, int64 delay_ms);
bool threadRuns(CefThreadId tid);

// Any thread: a new browser (asynchronous, as CefBrowserHost::CreateBrowser); popup
// for browsers a page opened.
bool createBrowser(const CefWindowInfo& info, CefRefPtr<CefClient> client, const CefString& url,
                   const CefBrowserSettings& settings, CefRefPtr<CefRequestContext> context, bool popup);

CefRefPtr<CefBrowserProcessHandler> browserProcessHandler();
CefRefPtr<CefRenderProcessHandler> renderProcessHandler();

// Calls OnRegisterCustomSchemes of the application with the engine's registrar.
void registerCustomSchemes(CefRefPtr<CefApp> app);
bool isStandardScheme(const std::string& scheme);

// Makes the global command line writable for OnBeforeCommandLineProcessing.
void setGlobalCommandLineWritable(bool writable);

}  // namespace yrq
