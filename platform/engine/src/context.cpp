// Process start, initialisation, the message loop and shut-down; the engine's
// process-wide state and task posting.
#include "engine.h"
#include "host_browser.h"
#include "link.h"
#include "page_process.h"
#include "page_side.h"
#include "scheme_registry.h"
#include "yrq_test.h"

namespace yrq {

Engine& engine() {
  static Engine* e = new Engine;  // never destroyed: threads may outlive static destruction
  return *e;
}

bool threadRuns(CefThreadId tid) {
  Engine& e = engine();
  std::lock_guard<std::recursive_mutex> g(e.lock);
  switch (tid) {
    case TID_UI:
      return e.ui != nullptr;
    case TID_IO:
      return e.io != nullptr;
    case TID_FILE:
      return e.file != nullptr;
    case TID_PROCESS_LAUNCHER:
      return e.launcher != nullptr;
    case TID_RENDERER:
      return e.renderer != nullptr;
    default:
      return false;
  }
}

bool postTask(CefThreadId tid, CefRefPtr<CefTask> task, int64 delay_ms) {
  Engine& e = engine();
  std::shared_ptr<UIQueue> ui;
  std::shared_ptr<TaskThread> t;
  {
    std::lock_guard<std::recursive_mutex> g(e.lock);
    switch (tid) {
      case TID_UI:
        ui = e.ui;
        break;
      case TID_IO:
        t = e.io;
        break;
      case TID_FILE:
        t = e.file;
        break;
      case TID_PROCESS_LAUNCHER:
        t = e.launcher;
        break;
      case TID_RENDERER:
        t = e.renderer;
        break;
      default:
        break;
    }
  }
  if (ui) return ui->post(task, delay_ms);
  if (t) return t->post(task, delay_ms);
  return false;
}

// Takes its own reference to the application under the lock, then calls it unlocked, so
// application code does not run while this function holds the engine lock. Null when there is no
// application.
CefRefPtr<CefBrowserProcessHandler> browserProcessHandler() {
  CefRefPtr<CefApp> app;
  {
    std::lock_guard<std::recursive_mutex> g(engine().lock);
    app = engine().app;
  }
  return app ? app->GetBrowserProcessHandler() : nullptr;
}

CefRefPtr<CefRenderProcessHandler> renderProcessHandler() {
  CefRefPtr<CefApp> app;
  {
    std::lock_guard<std::recursive_mutex> g(engine().lock);
    app = engine().app;
  }
  return app ? app->GetRenderProcessHandler() : nullptr;
}

namespace {

// Empties the slot first, so later posts to this thread fail, then stops the thread outside the
// lock so that work on it which needs the engine lock is not blocked by this caller. Calling it
// again on an empty slot does nothing.
void stopThread(std::shared_ptr<TaskThread>& slot) {
  std::shared_ptr<TaskThread> t;
  {
    std::lock_guard<std::recursive_mutex> g(engine().lock);
    t.swap(slot);
  }
  if (t) t->stop();
}

// Lets the renderer thread finish what it has, forgets the page side's browsers
// there (bounded wait), then closes the link.
void finishPageSide(const std::shared_ptr<PageSide>& page) {
  const DWORD kDrainWaitMs = 5000;
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Needs the renderer thread still in place, so callers run this before stopThread(e.renderer).
  // If the post fails there is nothing to wait for, and the link is closed straight away.
  if (postTo(TID_RENDERER, [page, done] {
        page->dropAll();
        SetEvent(done);
      }))
    WaitForSingleObject(done, kDrainWaitMs);
  CloseHandle(done);
  page->closeLink();
}

int runPageProcess(CefRefPtr<CefCommandLine> cmd) {
  Engine& e = engine();
  std::wstring base = cmd->GetSwitchValue("yrq-link").ToWString();
  if (base.empty()) return 1;
  std::shared_ptr<PageSide> page = std::make_shared<PageSide>(false);
  {
    std::lock_guard<std::recursive_mutex> g(e.lock);
    e.page = page;
    e.renderer = std::make_shared<TaskThread>(TID_RENDERER, "renderer");
    e.renderer->start();
  }
  std::weak_ptr<PageSide> weak = page;
  std::unique_ptr<Link> link = openPagePipeLink(
      base,
      [weak](Bytes m) {
        if (auto p = weak.lock()) p->receive(std::move(m));
      },
      [weak]() {
        if (auto p = weak.lock()) p->onBroken();
      });
  if (!link) {
    stopThread(e.renderer);
    return 1;
  }
  page->setLink(std::move(link));
  int code = page->waitForExit();
  // Let the renderer finish what the host sent, then forget the browsers.
  finishPageSide(page);
  stopThread(e.renderer);
  {
    std::lock_guard<std::recursive_mutex> g(e.lock);
    e.page.reset();
    e.app = nullptr;
  }
  return code;
}

}  // namespace

}  // namespace yrq

using namespace yrq;

// Decides by the "type" switch what this process is. Without it this is the host, and -1 tells the
// caller to carry on to CefInitialize. Otherwise the process's work is done here and the result is
// its exit code; types other than "renderer" return 0 once the application's hooks have run.
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void* sandbox_info) {
  CefRefPtr<CefCommandLine> cmd = CefCommandLine::GetGlobalCommandLine();
  std::string type = narrow(cmd->GetSwitchValue("type"));
  logCall("CefExecuteProcess", type + "," + (sandbox_info ? "sandbox" : "null"));
  if (type.empty()) return -1;
  Engine& e = engine();
  {
    std::lock_guard<std::recursive_mutex> g(e.lock);
    // From here on CefInitialize refuses to run in this process.
    e.page_process = true;
    e.app = application;
  }
  if (application) {
    setGlobalCommandLineWritable(true);
    application->OnBeforeCommandLineProcessing(type, cmd);
    setGlobalCommandLineWritable(false);
    registerCustomSchemes(application);
  }
  if (type != "renderer") return 0;
  return runPageProcess(cmd);
}

// Makes the calling thread the UI thread and starts the io, file and launcher threads. Returns
// false if the engine is already initialised, if this is a page process, or if the UI queue cannot
// be created.
bool CefInitialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application,
                   void* sandbox_info) {
  logCall("CefInitialize", std::string("single_process=") + (settings.single_process ? "1" : "0") +
                               ",subprocess=" + narrow(settings.browser_subprocess_path) +
                               ",sandbox=" + (sandbox_info ? "set" : "null"));
  Engine& e = engine();
  {
    std::lock_guard<std::recursive_mutex> g(e.lock);
    if (e.host || e.page_process) return false;
    // Claimed in the same locked step as the test above, so of two concurrent calls just one can
    // go on.
    e.host = true;
    e.shutting_down = false;
    e.settings = settings;
    e.app = application;
    e.ui_thread = GetCurrentThreadId();
    // Counters and schemes start afresh because the engine object outlives CefShutdown and may be
    // initialised again.
    e.next_browser_id = 1;
    e.page_process_count = 0;
    e.custom_schemes.clear();
  }
  setCurrentThreadId(TID_UI);
  CefRefPtr<CefCommandLine> cmd = CefCommandLine::GetGlobalCommandLine();
  if (application) {
    setGlobalCommandLineWritable(true);
    application->OnBeforeCommandLineProcessing(CefString(), cmd);
    setGlobalCommandLineWritable(false);
    registerCustomSchemes(application);
  }
  std::shared_ptr<UIQueue> ui = std::make_shared<UIQueue>();
  if (!ui->create()) {
    std::lock_guard<std::recursive_mutex> g(e.lock);
    // Gives up the claim made above, so that a later call can try again.
    e.host = false;
    e.app = nullptr;
    setCurrentThreadId(-1);
    return false;
  }
  {
    std::lock_guard<std::recursive_mutex> g(e.lock);
    // Read after the application's hook, so a single-process switch added there takes effect just
    // like the setting.
    e.single_process = settings.single_process != 0 || cmd->HasSwitch("single-process");
    e.windowless_enabled = settings.windowless_rendering_enabled != 0;
    // The slots are filled and the threads started under one lock, so postTask sees either none of
    // them or the full set.
    e.ui = ui;
    e.io = std::make_shared<TaskThread>(TID_IO, "io");
    e.file = std::make_shared<TaskThread>(TID_FILE, "file");
    e.launcher = std::make_shared<TaskThread>(TID_PROCESS_LAUNCHER, "launcher");
    e.io->start();
    e.file->start();
    e.launcher->start();
  }
  // Has to follow the filling of e.ui, since a post to the UI thread fails while that slot is
  // empty.
  postTo(TID_UI, [] {
    CefRefPtr<CefBrowserProcessHandler> h = browserProcessHandler();
    if (h) h->OnContextInitialized();
  });
  return true;
}

// Takes the engine down in dependency order: browsers, launcher, page processes, in-host page
// side, remaining threads, then the UI queue. It returns at once if the engine is not initialised
// or a shutdown is already under way.
void CefShutdown() {
  logCall("CefShutdown");
  Engine& e = engine();
  {
    std::lock_guard<std::recursive_mutex> g(e.lock);
    if (!e.host || e.shutting_down) return;
    // Refuses new browsers from now on, while host stays true so that CefInitialize is refused
    // until everything is down.
    e.shutting_down = true;
  }
  // Browsers still open are closed as a forced close would.
  std::map<int, CefRefPtr<HostBrowser>> browsers;
  {
    std::lock_guard<std::recursive_mutex> g(e.lock);
    // Works on a copy so that destroy() runs without the lock, and so that changes to e.browsers
    // meanwhile cannot upset the loop.
    browsers = e.browsers;
  }
  for (auto& b : browsers) b.second->destroy();
  browsers.clear();
  // Launches in flight finish first; then every page process is ended.
  stopThread(e.launcher);
  std::vector<std::shared_ptr<PageProcess>> processes;
  {
    std::lock_guard<std::recursive_mutex> g(e.lock);
    processes = e.processes;
  }
  for (auto& p : processes) p->end();
  processes.clear();
  // The in-host page side finishes its work and forgets its browsers.
  std::shared_ptr<PageSide> page;
  {
    std::lock_guard<std::recursive_mutex> g(e.lock);
    page = e.page;
  }
  if (page) {
    finishPageSide(page);
  }
  stopThread(e.renderer);
  stopThread(e.io);
  stopThread(e.file);
  std::shared_ptr<UIQueue> ui;
  {
    std::lock_guard<std::recursive_mutex> g(e.lock);
    // Emptying the slot before destroy() makes further posts to the UI thread return false instead
    // of reaching a queue that is being torn down.
    ui.swap(e.ui);
  }
  if (ui) ui->destroy();
  clearSchemeFactories();
  {
    std::lock_guard<std::recursive_mutex> g(e.lock);
    e.page.reset();
    e.processes.clear();
    e.browsers.clear();
    // The application is released last, as the steps above may still call its handlers. Clearing
    // the two flags below lets CefInitialize succeed again.
    e.app = nullptr;
    e.host = false;
    e.shutting_down = false;
  }
  setCurrentThreadId(-1);
}

// Handles the window messages waiting now, then the pending UI tasks, and returns without waiting
// for more. It suits hosts that run their own loop.
void CefDoMessageLoopWork() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // PeekMessageW has removed the quit message, so it is posted again for the host's own loop
      // to find. The break matters: going on would fetch the same message over and over.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  std::shared_ptr<UIQueue> ui;
  {
    std::lock_guard<std::recursive_mutex> g(engine().lock);
    ui = engine().ui;
  }
  // UI tasks must run on the UI thread, so a call from another thread stops after its own window
  // messages.
  if (ui && CefCurrentlyOn(TID_UI)) ui->runPending();
}

void CefRunMessageLoop() {
  logCall("CefRunMessageLoop");
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT and -1 on error; comparing with 0 ends the loop in both
  // cases.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Does nothing when there is no UI queue, that is before CefInitialize or after CefShutdown.
void CefQuitMessageLoop() {
  logCall("CefQuitMessageLoop");
  std::shared_ptr<UIQueue> ui;
  {
    std::lock_guard<std::recursive_mutex> g(engine().lock);
    ui = engine().ui;
  }
  if (ui) ui->quitLoop();
}

void CefSetOSModalLoop(bool) {}

bool CefBrowserHost::CreateBrowser(const CefWindowInfo& info, CefRefPtr<CefClient> client, const CefString& url,
                                   const CefBrowserSettings& settings, CefRefPtr<CefRequestContext> context) {
  logCall("CefBrowserHost::CreateBrowser", narrow(url) +
                                               ",windowless=" + (info.windowless_rendering_enabled ? "1" : "0") +
                                               ",transparent=" + (info.transparent_painting_enabled ? "1" : "0"));
  return createBrowser(info, client, url, settings, context, false);
}

namespace yrq {

// Registers the browser, then starts it on the UI thread, so it may be called from other threads.
bool createBrowser(const CefWindowInfo& info, CefRefPtr<CefClient> client, const CefString& url,
                   const CefBrowserSettings& settings, CefRefPtr<CefRequestContext> context, bool popup) {
  Engine& e = engine();
  CefRefPtr<HostBrowser> b;
  {
    std::lock_guard<std::recursive_mutex> g(e.lock);
    // Testing the flags and adding to the map happen under one lock. A browser is therefore either
    // refused or already in the map when CefShutdown copies it.
    if (!e.host || e.shutting_down) return false;
    b = new HostBrowser(e.next_browser_id++, info, client, settings, context, popup);
    e.browsers[b->GetIdentifier()] = b;
  }
  CefString u = url;
  if (!postTo(TID_UI, [b, u] { b->start(u); })) {
    std::lock_guard<std::recursive_mutex> g(e.lock);
    // A browser whose start could not be posted is taken out again. Its number is not reused: if 3
    // fails, the next browser is 4.
    e.browsers.erase(b->GetIdentifier());
    return false;
  }
  return true;
}

}  // namespace yrq

// Starts the browser directly instead of posting, so start() has run by the time the caller gets
// the pointer. That is why it returns null off the UI thread.
CefRefPtr<CefBrowser> CefBrowserHost::CreateBrowserSync(const CefWindowInfo& info, CefRefPtr<CefClient> client,
                                                        const CefString& url, const CefBrowserSettings& settings,
                                                        CefRefPtr<CefRequestContext> context) {
  logCall("CefBrowserHost::CreateBrowserSync", narrow(url));
  if (!CefCurrentlyOn(TID_UI)) return nullptr;
  Engine& e = engine();
  CefRefPtr<HostBrowser> b;
  {
    std::lock_guard<std::recursive_mutex> g(e.lock);
    if (!e.host || e.shutting_down) return nullptr;
    b = new HostBrowser(e.next_browser_id++, info, client, settings, context, false);
    e.browsers[b->GetIdentifier()] = b;
  }
  b->start(url);
  return b.get();
}

// Counts filled thread slots, from 0 to 4. The UI queue is left out because it runs on the host's
// own thread. Once CefInitialize has filled its slots the count is 3, or 4 with a renderer thread
// in this process.
int YrqTestEngineThreadCount() {
  Engine& e = engine();
  std::lock_guard<std::recursive_mutex> g(e.lock);
  int n = 0;
  for (auto* t : {&e.io, &e.file, &e.launcher, &e.renderer})
    if (*t) ++n;
  return n;
}
