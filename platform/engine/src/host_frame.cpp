// Host-side frames: navigation requests go to the browser on the UI thread,
// script to the page side.
#include "engine.h"
#include "host_browser.h"
#include "messages.h"
#include "wire.h"

namespace yrq {

// Passes frame calls on to the owning browser: loads become UI-thread tasks that call navigate or
// loadString, while script is serialized and handed to sendToPage. URL, source and browser
// pointers are guarded by lock_, since callers may be on other threads. The frame holds a counted
// reference to its browser, whose frame map refers back to it, so detach() must run to break that
// cycle. After that, loads and scripts are dropped.
HostFrame::HostFrame(HostBrowser* browser, int64 id, const CefString& name, int64 parent)
    : browser_(browser), browser_ref_(browser), id_(id), name_(name), parent_(parent) {}

bool HostFrame::IsValid() {
  std::lock_guard<std::mutex> g(lock_);
  return browser_ != nullptr;
}

#define YRQ_EDIT_COMMAND(Method) \
  void HostFrame::Method() { logCall("CefFrame::" #Method, std::to_string(id_)); }
YRQ_EDIT_COMMAND(Undo)
YRQ_EDIT_COMMAND(Redo)
YRQ_EDIT_COMMAND(Cut)
YRQ_EDIT_COMMAND(Copy)
YRQ_EDIT_COMMAND(Paste)
YRQ_EDIT_COMMAND(Delete)
YRQ_EDIT_COMMAND(SelectAll)
YRQ_EDIT_COMMAND(ViewSource)
#undef YRQ_EDIT_COMMAND

void HostFrame::GetSource(CefRefPtr<CefStringVisitor> visitor) {
  if (!visitor) return;
  std::string s;
  {
    std::lock_guard<std::mutex> g(lock_);
    s = source_;
  }
  // The visitor gets a copy once the lock is released, so it can call back into this frame without
  // deadlocking on the non-recursive mutex.
  postTo(TID_UI, [visitor, s] { visitor->Visit(CefString(s)); });
}

void HostFrame::GetText(CefRefPtr<CefStringVisitor> visitor) { GetSource(visitor); }

void HostFrame::LoadRequest(CefRefPtr<CefRequest> request) {
  if (!request) return;
  logCall("CefFrame::LoadRequest", narrow(request->GetMethod()) + "," + narrow(request->GetURL()));
  CefRefPtr<HostFrame> self(this);
  CefRefPtr<CefBrowser> b = GetBrowser();
  if (!b) return;
  HostBrowser* hb = static_cast<HostBrowser*>(b.get());
  CefRefPtr<HostBrowser> keep(hb);
  // The captured references keep browser and frame alive until the task runs; -1 asks for a new
  // history entry.
  postTo(TID_UI, [keep, self, request] { keep->navigate(self, request, -1); });
}

void HostFrame::LoadURL(const CefString& url) {
  logCall("CefFrame::LoadURL", narrow(url));
  CefRefPtr<CefRequest> r = CefRequest::Create();
  r->SetURL(url);
  CefRefPtr<HostFrame> self(this);
  CefRefPtr<CefBrowser> b = GetBrowser();
  if (!b) return;
  CefRefPtr<HostBrowser> keep(static_cast<HostBrowser*>(b.get()));
  postTo(TID_UI, [keep, self, r] { keep->navigate(self, r, -1); });
}

void HostFrame::LoadString(const CefString& html, const CefString& url) {
  logCall("CefFrame::LoadString", narrow(url));
  CefRefPtr<HostFrame> self(this);
  CefRefPtr<CefBrowser> b = GetBrowser();
  if (!b) return;
  CefRefPtr<HostBrowser> keep(static_cast<HostBrowser*>(b.get()));
  postTo(TID_UI, [keep, self, html, url] { keep->loadString(self, html, url); });
}

void HostFrame::ExecuteJavaScript(const CefString& code, const CefString& url, int line) {
  logCall("CefFrame::ExecuteJavaScript", std::to_string(id_) + "," + narrow(url) + "," + std::to_string(line));
  CefRefPtr<CefBrowser> b = GetBrowser();
  if (!b) return;
  Writer w;
  w.u8(kMsgExecuteScript);
  w.i32(b->GetIdentifier());
  w.i64(id_);
  w.str(code);
  w.str(url);
  w.i32(line);
  static_cast<HostBrowser*>(b.get())->sendToPage(w.data());
}

bool HostFrame::IsFocused() { return IsMain(); }

CefRefPtr<CefFrame> HostFrame::GetParent() {
  // Parent id 0 marks the main frame, which has no parent.
  if (!parent_) return nullptr;
  CefRefPtr<CefBrowser> b = GetBrowser();
  return b ? b->GetFrame(parent_) : nullptr;
}

CefString HostFrame::GetURL() {
  std::lock_guard<std::mutex> g(lock_);
  return url_;
}

CefRefPtr<CefBrowser> HostFrame::GetBrowser() {
  std::lock_guard<std::mutex> g(lock_);
  // The reference is copied under the lock, so the caller's browser survives a concurrent
  // detach().
  return browser_ref_;
}

void HostFrame::setUrl(const CefString& url) {
  std::lock_guard<std::mutex> g(lock_);
  url_ = url;
}

void HostFrame::setSource(const std::vector<uint8_t>& body) {
  std::lock_guard<std::mutex> g(lock_);
  source_.assign(body.begin(), body.end());
}

void HostFrame::detach() {
  // Declared before the guard, so it is destroyed after the unlock: releasing the last browser
  // reference may run destructors that must not meet a held lock_.
  CefRefPtr<CefBrowser> drop;
  std::lock_guard<std::mutex> g(lock_);
  browser_ = nullptr;
  drop.swap(browser_ref_);
}

}  // namespace yrq
