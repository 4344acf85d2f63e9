// The wrapper's query message router. Page scripts call
// window.cefQuery({request, persistent, onSuccess, onFailure}) and
// window.cefQueryCancel(id); queries travel as process messages named after the
// configured functions with "Msg" appended:
//   page -> host  query:  [context id, request id, request, persistent, frame id text]
//   page -> host  cancel: [context id, request id (-1: all of the context)]
//   host -> page  answer: [context id, request id, success, response | error code, error text]
#include <map>
#include <mutex>

#include "internal.h"
#include "yrq_message_router.h"

namespace {

// Lets page scripts put queries to the host program and get answers by process message. On the
// renderer side two script functions are set on each new context; a query stores its callbacks
// under context id and request id, and those ids travel with the text. The browser side gives the
// query an id of its own, offers it to the handlers in turn and sends the answer back under the
// page's ids. Each side keeps a map of open queries and ignores answers to queries no longer in
// it. Both sides must be configured with the same function names, as the message names are built
// from them.
CefString messageName(const CefString& fn) { return CefString(fn.ToWString() + L"Msg"); }

// ---- browser side (UI thread)

class BrowserRouter;

// Holds ids, not the query itself, so a handler may keep it after the query has ended: a late
// answer then finds no entry and is dropped. Answers may come from any thread, as they are posted
// to the UI thread.
class QueryCallback : public CefMessageRouterBrowserSide::Callback {
 public:
  QueryCallback(CefRefPtr<BrowserRouter> router, int browser, int64 query)
      : router_(router), browser_(browser), query_(query) {}
  void Success(const CefString& response) override;
  void Failure(int error_code, const CefString& error_message) override;

 private:
  CefRefPtr<BrowserRouter> router_;
  int browser_;
  int64 query_;
  IMPLEMENT_REFCOUNTING(QueryCallback);
};

class BrowserRouter : public CefMessageRouterBrowserSide {
 public:
  explicit BrowserRouter(const CefMessageRouterConfig& c)
      : query_name_(messageName(c.js_query_function)), cancel_name_(messageName(c.js_cancel_function)) {}

  bool AddHandler(Handler* handler, bool first) override {
    if (!handler) return false;
    for (auto* h : handlers_)
      if (h == handler) return false;
    if (first)
      handlers_.insert(handlers_.begin(), handler);
    else
      handlers_.push_back(handler);
    return true;
  }
  bool RemoveHandler(Handler* handler) override {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
      if (*it == handler) {
        handlers_.erase(it);
        cancel(nullptr, -1, handler);
        return true;
      }
    return false;
  }
  void CancelPending(CefRefPtr<CefBrowser> browser, Handler* handler) override { cancel(browser, -1, handler); }
  int GetPendingCount(CefRefPtr<CefBrowser> browser, Handler* handler) override {
    int n = 0;
    for (auto& q : queries_)
      if ((!browser || q.second.browser->GetIdentifier() == browser->GetIdentifier()) &&
          (!handler || q.second.handler == handler))
        ++n;
    return n;
  }
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override { cancel(browser, -1, nullptr); }
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser) override { cancel(browser, -1, nullptr); }
  void OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) override {
    if (frame && frame->IsMain())
      cancel(browser, -1, nullptr);
    else if (frame)
      cancel(browser, frame->GetIdentifier(), nullptr);
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId,
                                CefRefPtr<CefProcessMessage> message) override {
    CefString name = message->GetName();
    CefRefPtr<CefListValue> a = message->GetArgumentList();
    if (name == query_name_) {
      Query q;
      q.browser = browser;
      q.context = a->GetInt(0);
      q.request = a->GetInt(1);
      q.persistent = a->GetBool(3);
      q.frame = _atoi64(a->GetString(4).ToString().c_str());
      CefString request = a->GetString(2);
      int64 id = ++next_query_;
      CefRefPtr<CefFrame> frame = browser->GetFrame(q.frame);
      if (!frame) frame = browser->GetMainFrame();
      queries_[id] = q;
      CefRefPtr<QueryCallback> cb = new QueryCallback(this, browser->GetIdentifier(), id);
      for (auto* h : handlers_) {
        if (h->OnQuery(browser, frame, id, request, q.persistent, cb.get())) {
          auto it = queries_.find(id);
          if (it != queries_.end()) it->second.handler = h;
          return true;
        }
      }
      queries_.erase(id);
      sendAnswer(browser, q.context, q.request, false, CefString(), -1, "Unhandled query");
      return true;
    }
    if (name == cancel_name_) {
      int context = a->GetInt(0), request = a->GetInt(1);
      cancelWhere([&](const Query& q) {
        return q.browser->GetIdentifier() == browser->GetIdentifier() && q.context == context &&
               (request == -1 || q.request == request);
      });
      return true;
    }
    return false;
  }
  bool OnProcessMessageRequest(CefRefPtr<CefBrowser>, int, CefRefPtr<CefProcessMessage>, CefRefPtr<CefListValue>,
                               bool&) override {
    return false;
  }
  bool OnProcessMessageReply(CefRefPtr<CefBrowser>, int, int, bool, CefRefPtr<CefListValue>) override { return false; }
  bool OnProcessMessageNotice(CefRefPtr<CefBrowser>, int, int) override { return false; }

  void answer(int browser, int64 query, bool success, const CefString& response, int code, const CefString& text) {
    auto it = queries_.find(query);
    if (it == queries_.end() || it->second.browser->GetIdentifier() != browser) return;
    Query q = it->second;
    if (!success || !q.persistent) queries_.erase(it);
    sendAnswer(q.browser, q.context, q.request, success, response, code, text);
  }

 private:
  struct Query {
    CefRefPtr<CefBrowser> browser;
    int context = 0;
    int request = 0;
    bool persistent = false;
    int64 frame = 0;
    Handler* handler = nullptr;
  };

  // frame -1: every frame of the browser; browser empty: every browser.
  void cancel(CefRefPtr<CefBrowser> browser, int64 frame, Handler* handler) {
    cancelWhere([&](const Query& q) {
      return (!browser || q.browser->GetIdentifier() == browser->GetIdentifier()) &&
             (frame == -1 || q.frame == frame) && (!handler || q.handler == handler);
    });
  }
  // Drops the matching queries, telling their handlers.
  template <class Match>
  void cancelWhere(Match match) {
    for (auto it = queries_.begin(); it != queries_.end();) {
      Query& q = it->second;
      if (match(q)) {
        if (q.handler) q.handler->OnQueryCanceled(q.browser, q.browser->GetFrame(q.frame), it->first);
        it = queries_.erase(it);
      } else {
        ++it;
      }
    }
  }
  void sendAnswer(CefRefPtr<CefBrowser> browser, int context, int request, bool success, const CefString& response,
                  int code, const CefString& text) {
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create(query_name_);
    CefRefPtr<CefListValue> a = m->GetArgumentList();
    a->SetInt(0, context);
    a->SetInt(1, request);
    a->SetBool(2, success);
    if (success) {
      a->SetString(3, response);
    } else {
      a->SetInt(3, code);
      a->SetString(4, text);
    }
    browser->SendProcessMessage(PID_RENDERER, m);
  }

  CefString query_name_, cancel_name_;
  // Not owned: a handler must be removed before it is destroyed.
  std::vector<Handler*> handlers_;
  std::map<int64, Query> queries_;
  int64 next_query_ = 0;
  IMPLEMENT_REFCOUNTING(BrowserRouter);
};

void QueryCallback::Success(const CefString& response) {
  CefRefPtr<BrowserRouter> r = router_;
  int b = browser_;
  int64 q = query_;
  // The closure holds its own reference to the router, which keeps it alive until the answer has
  // run.
  yrq::postTo(TID_UI, [r, b, q, response] { r->answer(b, q, true, response, 0, CefString()); });
}

void QueryCallback::Failure(int code, const CefString& text) {
  CefRefPtr<BrowserRouter> r = router_;
  int b = browser_;
  int64 q = query_;
  yrq::postTo(TID_UI, [r, b, q, code, text] { r->answer(b, q, false, CefString(), code, text); });
}

// ---- renderer side (renderer thread)

class RendererRouter;

// One class serves both script functions; cancel_ decides which router method a call goes to.
class QueryFunction : public CefV8Handler {
 public:
  QueryFunction(RendererRouter* router, bool cancel) : router_(router), cancel_(cancel) {}
  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& args,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override;

 private:
  RendererRouter* router_;  // the router outlives the contexts it set up
  bool cancel_;
  IMPLEMENT_REFCOUNTING(QueryFunction);
};

class RendererRouter : public CefMessageRouterRendererSide {
 public:
  explicit RendererRouter(const CefMessageRouterConfig& c)
      : config_(c), query_name_(messageName(c.js_query_function)), cancel_name_(messageName(c.js_cancel_function)) {}

  int GetPendingCount(CefRefPtr<CefBrowser> browser, CefRefPtr<CefV8Context> context) override {
    int ctx = context ? contextId(context, false) : -1;
    int n = 0;
    for (auto& p : pending_)
      if ((!browser || p.second.browser == browser->GetIdentifier()) && (ctx == -1 || p.first.first == ctx)) ++n;
    return n;
  }
  void OnContextCreated(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context> context) override {
    CefRefPtr<CefV8Value> global = context ? context->GetGlobal() : nullptr;
    if (!global) return;
    const int attrs =
        V8_PROPERTY_ATTRIBUTE_READONLY | V8_PROPERTY_ATTRIBUTE_DONTENUM | V8_PROPERTY_ATTRIBUTE_DONTDELETE;
    CefRefPtr<CefV8Value> q = CefV8Value::CreateFunction(config_.js_query_function, new QueryFunction(this, false));
    CefRefPtr<CefV8Value> c = CefV8Value::CreateFunction(config_.js_cancel_function, new QueryFunction(this, true));
    if (q) global->SetValue(config_.js_query_function, q, static_cast<CefV8Value::PropertyAttribute>(attrs));
    if (c) global->SetValue(config_.js_cancel_function, c, static_cast<CefV8Value::PropertyAttribute>(attrs));
    contextId(context, true);
  }
  void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context> context) override {
    int ctx = contextId(context, false);
    if (ctx < 0) return;
    bool any = false;
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->first.first == ctx) {
        it = pending_.erase(it);
        any = true;
      } else {
        ++it;
      }
    }
    if (any && browser) sendCancel(browser, ctx, -1);
    for (auto it = contexts_.begin(); it != contexts_.end(); ++it)
      if (it->second == ctx) {
        contexts_.erase(it);
        break;
      }
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage> message) override {
    if (message->GetName() != query_name_) return false;
    CefRefPtr<CefListValue> a = message->GetArgumentList();
    auto key = std::make_pair(a->GetInt(0), a->GetInt(1));
    auto it = pending_.find(key);
    if (it == pending_.end()) return true;
    Pending p = it->second;
    bool success = a->GetBool(2);
    if (!success || !p.persistent) pending_.erase(it);
    CefV8ValueList args;
    CefRefPtr<CefV8Value> fn;
    if (success) {
      fn = p.on_success;
      args.push_back(CefV8Value::CreateString(a->GetString(3)));
    } else {
      fn = p.on_failure;
      args.push_back(CefV8Value::CreateInt(a->GetInt(3)));
      args.push_back(CefV8Value::CreateString(a->GetString(4)));
    }
    if (fn && fn->IsFunction()) fn->ExecuteFunctionWithContext(p.context, nullptr, args);
    return true;
  }
  bool OnProcessMessageRequest(CefRefPtr<CefBrowser>, int, CefRefPtr<CefProcessMessage>, CefRefPtr<CefListValue>,
                               bool&) override {
    return false;
  }
  bool OnProcessMessageReply(CefRefPtr<CefBrowser>, int, int, bool, CefRefPtr<CefListValue>) override { return false; }
  bool OnProcessMessageNotice(CefRefPtr<CefBrowser>, int, int) override { return false; }

  // From the script functions, inside their context.
  bool query(CefRefPtr<CefV8Value> spec, CefRefPtr<CefV8Value>& retval, CefString& exception) {
    CefRefPtr<CefV8Context> ctx = CefV8Context::GetCurrentContext();
    if (!ctx || !spec || !spec->IsObject() || !spec->HasValue("request") || !spec->GetValue("request")->IsString()) {
      exception = "Invalid arguments; expecting a single object with a request string";
      return true;
    }
    Pending p;
    p.context = ctx;
    p.browser = ctx->GetBrowser() ? ctx->GetBrowser()->GetIdentifier() : 0;
    p.persistent = spec->HasValue("persistent") && spec->GetValue("persistent")->GetBoolValue();
    if (spec->HasValue("onSuccess")) p.on_success = spec->GetValue("onSuccess");
    if (spec->HasValue("onFailure")) p.on_failure = spec->GetValue("onFailure");
    int cid = contextId(ctx, true);
    int rid = ++next_request_;
    pending_[std::make_pair(cid, rid)] = p;
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create(query_name_);
    CefRefPtr<CefListValue> a = m->GetArgumentList();
    a->SetInt(0, cid);
    a->SetInt(1, rid);
    a->SetString(2, spec->GetValue("request")->GetStringValue());
    a->SetBool(3, p.persistent);
    CefRefPtr<CefFrame> frame = ctx->GetFrame();
    a->SetString(4, std::to_string(frame ? frame->GetIdentifier() : 0));
    if (ctx->GetBrowser()) ctx->GetBrowser()->SendProcessMessage(PID_BROWSER, m);
    retval = CefV8Value::CreateInt(rid);
    return true;
  }
  bool cancel(CefRefPtr<CefV8Value> id, CefRefPtr<CefV8Value>& retval) {
    CefRefPtr<CefV8Context> ctx = CefV8Context::GetCurrentContext();
    bool done = false;
    if (ctx && id && id->IsInt()) {
      int cid = contextId(ctx, false);
      auto it = pending_.find(std::make_pair(cid, id->GetIntValue()));
      if (it != pending_.end()) {
        pending_.erase(it);
        if (ctx->GetBrowser()) sendCancel(ctx->GetBrowser(), cid, id->GetIntValue());
        done = true;
      }
    }
    retval = CefV8Value::CreateBool(done);
    return true;
  }

 private:
  struct Pending {
    CefRefPtr<CefV8Context> context;
    int browser = 0;
    bool persistent = false;
    CefRefPtr<CefV8Value> on_success, on_failure;
  };
  int contextId(CefRefPtr<CefV8Context> ctx, bool add) {
    // Compared with IsSame() because two references to one script context can be different
    // objects.
    for (auto& c : contexts_)
      if (c.first->IsSame(ctx)) return c.second;
    // Real ids start at 1, so -1 cannot be mistaken for one.
    if (!add) return -1;
    contexts_.push_back(std::make_pair(ctx, ++next_context_));
    return next_context_;
  }
  void sendCancel(CefRefPtr<CefBrowser> browser, int ctx, int request) {
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create(cancel_name_);
    m->GetArgumentList()->SetInt(0, ctx);
    m->GetArgumentList()->SetInt(1, request);
    browser->SendProcessMessage(PID_BROWSER, m);
  }

  CefMessageRouterConfig config_;
  CefString query_name_, cancel_name_;
  std::vector<std::pair<CefRefPtr<CefV8Context>, int>> contexts_;
  // Keyed by context id, then request id, the same pair that the messages carry in their first two
  // slots.
  std::map<std::pair<int, int>, Pending> pending_;
  int next_context_ = 0, next_request_ = 0;
  IMPLEMENT_REFCOUNTING(RendererRouter);
};

bool QueryFunction::Execute(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& args,
                            CefRefPtr<CefV8Value>& retval, CefString& exception) {
  // Both script functions take exactly one argument: the query object or the id to cancel.
  if (args.size() != 1) {
    exception = "Invalid arguments; expecting a single argument";
    return true;
  }
  return cancel_ ? router_->cancel(args[0], retval) : router_->query(args[0], retval, exception);
}

}  // namespace

CefRefPtr<CefMessageRouterBrowserSide> CefMessageRouterBrowserSide::Create(const CefMessageRouterConfig& config) {
  return new BrowserRouter(config);
}

CefRefPtr<CefMessageRouterRendererSide> CefMessageRouterRendererSide::Create(const CefMessageRouterConfig& config) {
  return new RendererRouter(config);
}
