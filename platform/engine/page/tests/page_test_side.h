// The page side of the page tests: the render-process handler that binds a script
// function in every context and reports what it sees to the host as process messages
// ("page.event"), so that the host sees the same in single- and multi-process mode.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "yrq_app.h"
#include "yrq_dom.h"
#include "yrq_frame.h"
#include "yrq_load_handler.h"
#include "yrq_process_message.h"
#include "yrq_request.h"
#include "yrq_v8.h"
#include "yrq_values.h"

namespace pagetest {

// The text travels as argument 0 of the message, so each event is one string that starts with its
// kind, such as "page:start main".
inline void PageEvent(CefRefPtr<CefBrowser> browser, const std::string& text) {
  CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create("page.event");
  m->GetArgumentList()->SetString(0, text);
  browser->SendProcessMessage(PID_BROWSER, m);
}

// The main frame answers "main" whatever its own name is, so a test should not give a child frame
// that name.
inline std::string Name(CefRefPtr<CefFrame> f) { return f->IsMain() ? "main" : f->GetName().ToString(); }

class AddHandler : public CefV8Handler {
 public:
  // Both arguments are read by index, so a script has to pass two; hostAdd(2, 3) gives 5.
  // Returning true tells the engine that the call was handled.
  bool Execute(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& args, CefRefPtr<CefV8Value>& retval,
               CefString&) override {
    retval = CefV8Value::CreateInt(args[0]->GetIntValue() + args[1]->GetIntValue());
    return true;
  }
  IMPLEMENT_REFCOUNTING(AddHandler);
};

// One object serves as both the render-process handler and the load handler, so all events leave
// through the same place.
class PageSideHandler : public CefRenderProcessHandler, public CefLoadHandler {
 public:
  void OnBrowserCreated(CefRefPtr<CefBrowser> browser) override {
    PageEvent(browser, "page:browser " + std::to_string(browser->GetIdentifier()));
    // The lock is taken only after the event is sent, so no message goes out while it is held.
    std::lock_guard<std::mutex> g(lock);
    browsers.push_back(browser);
  }
  // Without this the engine has no load handler to call, and the start, complete and end events
  // would not be sent.
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override {
    PageEvent(browser, "page:context " + Name(frame));
    // Each context has its own global object, so the function is bound anew each time, with a
    // handler of its own.
    context->GetGlobal()->SetValue("hostAdd", CefV8Value::CreateFunction("hostAdd", new AddHandler()),
                                   V8_PROPERTY_ATTRIBUTE_NONE);
  }
  void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) override {
    PageEvent(browser, "page:start " + Name(frame));
  }
  void OnDocumentComplete(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int) override {
    PageEvent(browser, "page:complete " + Name(frame));
  }
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int) override {
    PageEvent(browser, "page:end " + Name(frame));
  }
  void OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, CefRefPtr<CefDOMNode> node) override {
    // A null node means that nothing holds the focus, and it is reported as "other".
    PageEvent(browser, std::string("page:focus ") + (node && node->IsEditable() ? "editable" : "other"));
  }
  void OnUncaughtException(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context>,
                           CefRefPtr<CefV8Exception> exception, CefRefPtr<CefV8StackTrace>) override {
    PageEvent(browser, "page:uncaught " + Name(frame) + " " + exception->GetMessage().ToString() + " line " +
                           std::to_string(exception->GetLineNumber()));
  }
  bool OnBeforeNavigation(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                          NavigationType, bool) override {
    std::string url = request->GetURL().ToString();
    // Sent before the decision below, so the host also sees refused navigations. Only the part
    // after the last slash is kept: "dir/a.html" gives "a.html". With no slash, npos + 1 wraps to
    // 0 and the whole URL is kept.
    PageEvent(browser, "page:navigate " + Name(frame) + " " + url.substr(url.rfind('/') + 1));
    // True cancels the navigation.
    return url.find("blocked") != std::string::npos;  // pages named "blocked" are refused
  }
  // Gives null when no browser with this id was created here. The lock guards against
  // OnBrowserCreated appending during the search.
  CefRefPtr<CefBrowser> Browser(int id) {
    std::lock_guard<std::mutex> g(lock);
    for (auto& b : browsers) {
      if (b->GetIdentifier() == id) return b;
    }
    return nullptr;
  }
  std::mutex lock;
  // Holds a reference to each browser for as long as the handler lives; nothing here removes
  // entries.
  std::vector<CefRefPtr<CefBrowser>> browsers;
  IMPLEMENT_REFCOUNTING(PageSideHandler);
};

class TestApp : public CefApp {
 public:
  TestApp() : page_(new PageSideHandler()) {}
  // The same handler is given each time, so a test can reach the browsers through page_.
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return page_; }
  CefRefPtr<PageSideHandler> page_;
  IMPLEMENT_REFCOUNTING(TestApp);
};

}  // namespace pagetest
