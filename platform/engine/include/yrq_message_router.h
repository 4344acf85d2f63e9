// The wrapper's query message router: page scripts call window.cefQuery({request,
// persistent, onSuccess, onFailure}) and window.cefQueryCancel(id); the host's
// handlers answer through a callback.
#pragma once

#include "yrq_app.h"

// Connects query calls made by page scripts with handlers in the host. The renderer side follows
// the script contexts of the page process, and the browser side offers incoming queries to its
// registered handlers, which answer through a Callback. Both sides are driven from outside: the
// host's client and the page side must forward their own events and process messages to the
// methods of the same names here.
struct CefMessageRouterConfig {
  // The defaults make an untouched config usable. If the names are changed, give both sides the
  // same config and have the page scripts call the new names.
  CefMessageRouterConfig() : js_query_function("cefQuery"), js_cancel_function("cefQueryCancel") {}
  CefString js_query_function;
  CefString js_cancel_function;
};

class CefMessageRouterBrowserSide : public CefBase {
 public:
  class Callback : public CefBase {
   public:
    // A persistent query can be answered many times with Success, while a plain one is finished by
    // its first answer.
    virtual void Success(const CefString& response) = 0;
    // Ends the query, a persistent one too.
    virtual void Failure(int error_code, const CefString& error_message) = 0;
  };

  // Handlers run on the UI thread.
  class Handler {
   public:
    typedef CefMessageRouterBrowserSide::Callback Callback;
    virtual ~Handler() {}
    // true: the handler answers (now or later) through the callback.
    virtual bool OnQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64 query_id,
                         const CefString& request, bool persistent, CefRefPtr<Callback> callback) {
      return false;
    }
    virtual void OnQueryCanceled(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64 query_id) {}
  };

  YRQ_EXPORT static CefRefPtr<CefMessageRouterBrowserSide> Create(const CefMessageRouterConfig& config);

  // Handler is not reference counted and is passed as a raw pointer, so the caller owns it and
  // must keep it alive until RemoveHandler. first puts it ahead of the handlers already added,
  // which matters because an earlier one can take the query.
  virtual bool AddHandler(Handler* handler, bool first) = 0;
  virtual bool RemoveHandler(Handler* handler) = 0;
  virtual void CancelPending(CefRefPtr<CefBrowser> browser, Handler* handler) = 0;
  virtual int GetPendingCount(CefRefPtr<CefBrowser> browser, Handler* handler) = 0;

  virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser) = 0;
  virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser) = 0;
  virtual void OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) = 0;
  virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                        CefRefPtr<CefProcessMessage> message) = 0;
  // Engine additions: the router never handles them (answers false).
  virtual bool OnProcessMessageRequest(CefRefPtr<CefBrowser> browser, int source_process,
                                       CefRefPtr<CefProcessMessage> message, CefRefPtr<CefListValue> reply,
                                       bool& handled) = 0;
  virtual bool OnProcessMessageReply(CefRefPtr<CefBrowser> browser, int source_process, int request_id, bool success,
                                     CefRefPtr<CefListValue> reply) = 0;
  virtual bool OnProcessMessageNotice(CefRefPtr<CefBrowser> browser, int source_process, int notice) = 0;
};

class CefMessageRouterRendererSide : public CefBase {
 public:
  YRQ_EXPORT static CefRefPtr<CefMessageRouterRendererSide> Create(const CefMessageRouterConfig& config);

  virtual int GetPendingCount(CefRefPtr<CefBrowser> browser, CefRefPtr<CefV8Context> context) = 0;
  virtual void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefV8Context> context) = 0;
  virtual void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                 CefRefPtr<CefV8Context> context) = 0;
  virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                        CefRefPtr<CefProcessMessage> message) = 0;
  // Engine additions: the router never handles them (answers false).
  virtual bool OnProcessMessageRequest(CefRefPtr<CefBrowser> browser, int source_process,
                                       CefRefPtr<CefProcessMessage> message, CefRefPtr<CefListValue> reply,
                                       bool& handled) = 0;
  virtual bool OnProcessMessageReply(CefRefPtr<CefBrowser> browser, int source_process, int request_id, bool success,
                                     CefRefPtr<CefListValue> reply) = 0;
  virtual bool OnProcessMessageNotice(CefRefPtr<CefBrowser> browser, int source_process, int notice) = 0;
};
