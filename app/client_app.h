#pragma once
// The engine application object of every process: host and page processes alike.
// Builds both call engines; every sender reaches them through the global `clientApp`.
#include <set>
#include <vector>

#include "ipc/engines/render_thread_combin.h"
#include "ipc/channel/win_handle.h"
#include "ipc/engines/ui_thread_combin.h"
#include "yrq_app.h"

class ClientApp : public CefApp, public CefBrowserProcessHandler, public CefRenderProcessHandler {
 public:
  class RenderDelegate;
  typedef std::set<CefRefPtr<RenderDelegate>> RenderDelegateSet;
  // Fills in the page process's delegates once, when its renderer thread starts.
  using DelegateMaker = void (*)(RenderDelegateSet& delegates);

  // Builds both call engines over the library's request tables. Without a maker the page
  // process has only the delegates added to it.
  explicit ClientApp(DelegateMaker maker = nullptr);
  ~ClientApp() override;

  CefRefPtr<zolv::UIThreadCombin> getUIThreadCombin();
  CefRefPtr<zolv::RenderThreadCombin> getRenderThreadCombin();

  // Renderer thread only, while the thread starts.
  void addRenderDelegate(CefRefPtr<RenderDelegate> delegate);

  // CefApp: every process, during its start-up.
  void OnBeforeCommandLineProcessing(const CefString& process_type, CefRefPtr<CefCommandLine> command_line) override;
  void OnRegisterCustomSchemes(CefRefPtr<CefSchemeRegistrar> registrar) override;
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

  // CefBrowserProcessHandler: host process.
  void OnContextInitialized() override;  // UI thread
  void OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> command_line) override {}
  // An engine thread other than the UI thread, once per new page process.
  void OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) override;
  CefRefPtr<CefPrintHandler> GetPrintHandler() override { return nullptr; }

  // CefRenderProcessHandler: renderer thread; each passes the callback on to the delegates.
  void OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) override;
  void OnWebKitInitialized() override;
  void OnBrowserCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) override;
  CefRefPtr<CefLoadHandler> GetLoadHandler() override;
  bool OnBeforeNavigation(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                          NavigationType navigation_type, bool is_redirect) override;
  void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override;
  void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override;
  void OnUncaughtException(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context,
                           CefRefPtr<CefV8Exception> exception, CefRefPtr<CefV8StackTrace> stackTrace) override;
  void OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefDOMNode> node) override;
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override;
  bool OnProcessMessageRequest(CefRefPtr<CefBrowser> browser, int source_process, CefRefPtr<CefProcessMessage> message,
                               CefRefPtr<CefListValue> reply, bool& handled) override;
  bool OnProcessMessageReply(CefRefPtr<CefBrowser> browser, int source_process, int request_id, bool success,
                             CefRefPtr<CefListValue> reply) override;
  bool OnProcessMessageNotice(CefRefPtr<CefBrowser> browser, int source_process, int notice) override;

 private:
  // Renderer thread: records the browser and asks the host what kind it is; blocks until
  // the host answers.
  void registerBrowser(CefRefPtr<CefBrowser> browser);
  // Filled and read on the renderer thread only; ordered by address.
  RenderDelegateSet renderDelegates_;
  DelegateMaker delegateMaker_;
  std::vector<CefString> cookieSchemes_;
  CefRefPtr<zolv::UIThreadCombin> uiThreadCombin_;
  CefRefPtr<zolv::RenderThreadCombin> renderThreadCombin_;
  // Page process: the host named in the start-up list, watched while a browser waits
  // for the host's pipe. Renderer thread.
  zolv::ScopedHandle hostProcess_;

  IMPLEMENT_REFCOUNTING(ClientApp);
};

// The most recently constructed ClientApp; null once that object is gone. Written before
// the engine starts a thread, read afterwards.
extern ClientApp* clientApp;

// Shorthands for the senders: empty when there is no ClientApp.
CefRefPtr<zolv::UIThreadCombin> getUIThreadCombin();
CefRefPtr<zolv::RenderThreadCombin> getRenderThreadCombin();
