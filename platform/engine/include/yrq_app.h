// The application object, process-level handlers and the engine's start, loop and
// shut-down functions.
#pragma once

#include "yrq_client.h"
#include "yrq_command_line.h"
#include "yrq_scheme.h"
#include "yrq_task.h"

class CefResourceBundleHandler : public CefBase {
 public:
  virtual bool GetLocalizedString(int message_id, CefString& string) { return false; }
  virtual bool GetDataResource(int resource_id, void*& data, size_t& data_size) { return false; }
};

class CefPrintHandler : public CefBase {
 public:
  virtual void OnPrintReset() {}
};

// Host process.
class CefBrowserProcessHandler : public CefBase {
 public:
  // UI thread, after CefInitialize.
  virtual void OnContextInitialized() {}
  // Before a page process starts (UI thread); switches may be added.
  virtual void OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> command_line) {}
  // An engine thread that is not the UI thread, once per page process before it
  // starts; what extra_info holds reaches its OnRenderThreadCreated unchanged.
  virtual void OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) {}
  virtual CefRefPtr<CefPrintHandler> GetPrintHandler() { return nullptr; }
};

// Page side: renderer thread of a page process (or of the host in single-process mode).
class CefRenderProcessHandler : public CefBase {
 public:
  typedef cef_navigation_type_t NavigationType;

  virtual void OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) {}
  virtual void OnWebKitInitialized() {}
  virtual void OnBrowserCreated(CefRefPtr<CefBrowser> browser) {}
  virtual void OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) {}
  virtual CefRefPtr<CefLoadHandler> GetLoadHandler() { return nullptr; }
  // true cancels a navigation started by the page.
  virtual bool OnBeforeNavigation(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                  CefRefPtr<CefRequest> request, NavigationType navigation_type, bool is_redirect) {
    return false;
  }
  virtual void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefV8Context> context) {}
  virtual void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                 CefRefPtr<CefV8Context> context) {}
  virtual void OnUncaughtException(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                   CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Exception> exception,
                                   CefRefPtr<CefV8StackTrace> stackTrace) {}
  // node is empty when no editable element has the focus.
  virtual void OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                    CefRefPtr<CefDOMNode> node) {}
  virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                        CefRefPtr<CefProcessMessage> message) {
    return false;
  }

  // Engine additions. A stock engine never calls the three hooks.
  virtual void OnEngineEvent() {}
  virtual bool OnProcessMessageRequest(CefRefPtr<CefBrowser> browser, int source_process,
                                       CefRefPtr<CefProcessMessage> message, CefRefPtr<CefListValue> reply,
                                       bool& handled) {
    return false;
  }
  virtual bool OnProcessMessageReply(CefRefPtr<CefBrowser> browser, int source_process, int request_id, bool success,
                                     CefRefPtr<CefListValue> reply) {
    return false;
  }
  virtual bool OnProcessMessageNotice(CefRefPtr<CefBrowser> browser, int source_process, int notice) { return false; }
};

class CefApp : public CefBase {
 public:
  // Every process, before anything else. process_type is empty in the host.
  virtual void OnBeforeCommandLineProcessing(const CefString& process_type, CefRefPtr<CefCommandLine> command_line) {}
  // Every process.
  virtual void OnRegisterCustomSchemes(CefRefPtr<CefSchemeRegistrar> registrar) {}
  virtual CefRefPtr<CefResourceBundleHandler> GetResourceBundleHandler() { return nullptr; }
  virtual CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() { return nullptr; }
  virtual CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() { return nullptr; }
};

// In the host: -1 at once. In a page process (--type=renderer) runs the page side
// until the host ends it or the link to the host breaks; gives the exit code (>= 0).
// windows_sandbox_info may be null.
YRQ_EXPORT int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void* windows_sandbox_info);
// Host only; the calling thread becomes TID_UI.
YRQ_EXPORT bool CefInitialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application,
                              void* windows_sandbox_info);
// UI thread. Ends every page process and joins every engine thread.
YRQ_EXPORT void CefShutdown();
// UI thread: one pass over pending UI work without blocking.
YRQ_EXPORT void CefDoMessageLoopWork();
// UI thread: pumps messages until CefQuitMessageLoop.
YRQ_EXPORT void CefRunMessageLoop();
// Any thread.
YRQ_EXPORT void CefQuitMessageLoop();
YRQ_EXPORT void CefSetOSModalLoop(bool osModalLoop);
