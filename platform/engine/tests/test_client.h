// A browser client of the engine tests: records what the engine reports, on
// which thread, and serves a few addresses itself.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "yrq_engine.h"
#include "yrq_test.h"

namespace yrqtest {

// Pumps the UI thread until pred() holds or timeout_ms passed; false on time-out.
bool pumpUntil(const std::function<bool()>& pred, int timeout_ms = 10000);
// Pumps for a while (to show that something does not happen).
void pumpFor(int ms);

// One recorded callback. `thread` is the value of YrqTestCurrentThread at the time of the call,
// and `browser` is 0 when no browser was given.
struct Event {
  std::string what;  // e.g. "OnLoadEnd"
  std::string arg;
  int thread;
  int browser;
};

class TestClient : public CefClient,
                   public CefLifeSpanHandler,
                   public CefLoadHandler,
                   public CefDisplayHandler,
                   public CefRenderHandler,
                   public CefRequestHandler {
 public:
  // The default size of 0 means no off-screen rendering; a test that wants paints passes a size,
  // such as 800 by 600.
  explicit TestClient(int w = 0, int h = 0) : view_w(w), view_h(h) {}

  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  // Only the width decides: with width 0 there is no render handler, whatever the height.
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return view_w ? this : nullptr; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source,
                                CefRefPtr<CefProcessMessage> message) override;

  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;
  bool DoClose(CefRefPtr<CefBrowser> browser) override;

  void OnLoadingStateChange(CefRefPtr<CefBrowser> b, bool loading, bool, bool) override;
  void OnLoadStart(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f) override;
  void OnLoadEnd(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, int status) override;
  void OnLoadError(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, ErrorCode code, const CefString& text,
                   const CefString& url) override;
  void OnAddressChange(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, const CefString& url) override;
  void OnTitleChange(CefRefPtr<CefBrowser> b, const CefString& title) override;

  bool GetViewRect(CefRefPtr<CefBrowser> b, CefRect& rect) override;
  void OnPaint(CefRefPtr<CefBrowser> b, PaintElementType type, const RectList& dirty, const void* buffer, int width,
               int height) override;

  bool OnBeforeBrowse(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, CefRefPtr<CefRequest> request,
                      bool is_redirect) override;
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f,
                                                   CefRefPtr<CefRequest> request) override;
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> b, TerminationStatus status) override;

  // Test side.
  std::vector<Event> events();
  std::vector<Event> eventsNamed(const std::string& what);
  // Takes the lock through eventsNamed, so it must not be called while holding `lock`.
  int count(const std::string& what);
  void clearEvents();
  // Null before OnAfterCreated and again after OnBeforeClose.
  CefRefPtr<CefBrowser> browser();
  CefRefPtr<CefProcessMessage> lastMessage(const std::string& name);

  // Gets process messages first when set.
  CefRefPtr<CefMessageRouterBrowserSide> router;
  // GetViewRect reports this size and OnPaint checks against it. After a change, a late paint in
  // the old size clears paint_size_ok.
  int view_w, view_h;
  std::string block_substring = "blocked";  // OnBeforeBrowse cancels such addresses
  // What OnResourceHandler serves itself: addresses containing this.
  std::string own_substring = "client-first";

  // Guards the events, messages, browser and paint fields. The methods above take it themselves; a
  // test reading the paint fields directly has to lock it.
  std::mutex lock;
  int paints = 0;
  int paint_w = 0, paint_h = 0;
  // Taken from the start of the latest paint buffer. Opaque red is the bytes 00 00 FF FF and reads
  // as 0xFFFF0000.
  uint32_t first_pixel = 0;  // BGRA as a little-endian word
  // Also true when nothing was painted, so check `paints` as well.
  bool paint_size_ok = true;

 private:
  void add(const std::string& what, const std::string& arg, CefRefPtr<CefBrowser> b);
  std::vector<Event> events_;
  std::vector<CefRefPtr<CefProcessMessage>> messages_;
  // A counted reference, dropped in OnBeforeClose because CEF expects browser references to be
  // released by then.
  CefRefPtr<CefBrowser> browser_;
  IMPLEMENT_REFCOUNTING(TestClient);
};

// Serves a fixed text with status 200.
class TextHandler : public CefResourceHandler {
 public:
  TextHandler(const std::string& mime, const std::string& body) : mime_(mime), body_(body) {}
  bool ProcessRequest(CefRefPtr<CefRequest>, CefRefPtr<CefCallback> callback) override {
    // The body is already in memory, so the headers can be asked for at once.
    callback->Continue();
    return true;
  }
  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& length, CefString&) override {
    response->SetMimeType(mime_);
    response->SetStatus(200);
    // The exact byte count, not a character count; it has to match what ReadResponse delivers in
    // total.
    length = static_cast<int64>(body_.size());
  }
  bool ReadResponse(void* out, int n, int& read, CefRefPtr<CefCallback>) override {
    size_t left = body_.size() - pos_;
    // pos_ never passes the size, so `left` cannot wrap. A body of 10 bytes read with n = 4 gives
    // 4, 4 and 2, then false for the end.
    if (!left) return false;
    read = static_cast<int>(std::min<size_t>(left, n));
    memcpy(out, body_.data() + pos_, read);
    pos_ += read;
    return true;
  }
  // Nothing is pending between calls, so there is nothing to stop.
  void Cancel() override {}

 private:
  std::string mime_, body_;
  // Only moves forward, so one handler serves one response.
  size_t pos_ = 0;
  IMPLEMENT_REFCOUNTING(TextHandler);
};

}  // namespace yrqtest
