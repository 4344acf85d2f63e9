#pragma once
// The host side of the page-bridge tests, in the test process itself: the engine's UI
// thread is the test's main thread, the page processes are pagebridge_page.exe. The
// host's request table records every request the pages send, serves registration and the
// profile and store requests with the library's own handlers, and answers the others
// with fixed values (or with failure while failing).
#include <windows.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/page_fixture.h"
#include "handlers/response_ui.h"
#include "ipc/engines/browser_lookup.h"
#include "ipc/wire/instruct.h"
#include "ipc/engines/ui_thread_combin.h"
#include "yrq_engine.h"

namespace bridge_test {

// How the host tracks a browser: as a view, a web control, or a view that cannot be
// bound (its registration answers 0). Untracked browsers are simply absent.
enum class Kind { View, Control, Unbindable };

// The host's views and web controls by id; the UI thread only.
class Registry : public zolv::BrowserLookup {
 public:
  explicit Registry(Kind served) : served_(served) {}
  void track(int32_t id, Kind kind) { kinds_[id] = kind; }
  bool findBrowser(int32_t id, CefRefPtr<CefBrowser>*, int* unitId) override;
  bool bindUnit(int32_t id, int unitId) override;

 private:
  const Kind served_;
  std::map<int32_t, Kind> kinds_;
  std::map<int32_t, int> units_;
};

// A request as text: name(values), values as I<int>, B<0|1>, W"<UTF-8 of the units>",
// S"<bytes>".
std::string describe(const zolv::Instruct& request);

class RecordingTable : public ResponseHandle {
 public:
  RecordingTable();

  // Every request served, in order ("RegisterBrowser" left out).
  std::vector<std::string> log;
  // While set, every request but the test's own ("invokeMethod" of module "Test") fails.
  bool failing = false;
  // invokeMethod("Test", <method>, ...) runs the hook of that name, which answers.
  std::map<std::string, std::function<std::wstring(CefRefPtr<CefBrowser>, const zolv::Instruct&)>> testHooks;

 private:
  bool serve(const std::string& name, const zolv::ResolvedBrowser& target, std::shared_ptr<zolv::Instruct> request,
             std::shared_ptr<zolv::Instruct> reply);
  ResponseUI library_;
};

// The test process as a host: its application object hands each page process its pipe
// names and serves its requests with a RecordingTable.
class HostApp : public CefApp, public CefBrowserProcessHandler {
 public:
  HostApp();
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  void OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) override;

  RecordingTable* table;  // owned by engine
  CefRefPtr<zolv::UIThreadCombin> engine;

  IMPLEMENT_REFCOUNTING(HostApp);
};

// A windowless browser of the test host: its title changes, focus messages and query
// answers as the page process sends them.
class PageClient : public CefClient,
                   public CefLifeSpanHandler,
                   public CefDisplayHandler,
                   public CefLoadHandler,
                   public CefRenderHandler {
 public:
  PageClient(Kind kind, bool tracked);
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source,
                                CefRefPtr<CefProcessMessage> message) override;
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;
  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override { this->title = title; }
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int status) override;
  void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode code, const CefString& text,
                   const CefString& url) override;
  bool GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  void OnPaint(CefRefPtr<CefBrowser>, PaintElementType, const RectList&, const void*, int, int) override {}

  const Kind kind;
  const bool tracked;
  CefRefPtr<CefBrowser> browser;
  CefString title;
  std::vector<bool> focusMessages;
  std::vector<std::string> loadedFrames;  // names of frames whose load ended ("" main)
  std::vector<std::string> failedFrames;  // names of frames whose load failed
  bool closed = false;

 private:
  CefRefPtr<CefMessageRouterBrowserSide> router_;
  IMPLEMENT_REFCOUNTING(PageClient);
};

// The engine, started once for the test program and shut down at its end.
HostApp& host();
Registry& views();
Registry& controls();

using tessark_test::pumpUntil;

// A browser loading url; waits for the page process to have registered it. Null when
// it did not come up.
CefRefPtr<PageClient> openPage(Kind kind, bool tracked, const std::string& url);
void closePage(CefRefPtr<PageClient> page);

// A file URL of a page written to the test's own temporary folder.
std::string pageUrl(const std::string& name, const std::string& html);
std::wstring tempFolder();

struct CallResult {
  bool success;
  std::string text;  // value 0 as UTF-8 (its wide text); "<none>" without one
};
// The page function `function(argument)` in the frame named (main frame for "").
CallResult callPage(int browserId, const std::string& function, const std::string& argument = "",
                    const std::string& frame = "");
// The host's element hit test at a view point.
CallResult queryAttribute(int browserId, int x, int y);

}  // namespace bridge_test
