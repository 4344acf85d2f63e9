#include "test_client.h"

#include "test_app.h"

namespace yrqtest {

bool pumpUntil(const std::function<bool()>& pred, int timeout_ms) {
  DWORD start = GetTickCount();
  // The condition is tested before the clock, so one that already holds succeeds without pumping,
  // even with a timeout of 0.
  while (!pred()) {
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    if (static_cast<int>(GetTickCount() - start) > timeout_ms) return false;
    CefDoMessageLoopWork();
    // Sleeps until a window message arrives, but at most 5 ms, so that engine work that posts no
    // message is still picked up soon.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return true;
}

void pumpFor(int ms) {
  DWORD start = GetTickCount();
  // The condition ends the wait; the extra second only keeps the time-out from coming first.
  pumpUntil([&] { return static_cast<int>(GetTickCount() - start) >= ms; }, ms + 1000);
}

void TestClient::add(const std::string& what, const std::string& arg, CefRefPtr<CefBrowser> b) {
  // The mutex is not recursive, so a caller must not hold `lock` here.
  std::lock_guard<std::mutex> g(lock);
  events_.push_back(Event{what, arg, YrqTestCurrentThread(), b ? b->GetIdentifier() : 0});
}

std::vector<Event> TestClient::events() {
  std::lock_guard<std::mutex> g(lock);
  return events_;
}

std::vector<Event> TestClient::eventsNamed(const std::string& what) {
  std::lock_guard<std::mutex> g(lock);
  std::vector<Event> out;
  for (auto& e : events_)
    if (e.what == what) out.push_back(e);
  return out;
}

int TestClient::count(const std::string& what) { return static_cast<int>(eventsNamed(what).size()); }

void TestClient::clearEvents() {
  // Only events go; stored messages and the paint fields stay, so lastMessage can still find an
  // older message.
  std::lock_guard<std::mutex> g(lock);
  events_.clear();
}

CefRefPtr<CefBrowser> TestClient::browser() {
  std::lock_guard<std::mutex> g(lock);
  return browser_;
}

CefRefPtr<CefProcessMessage> TestClient::lastMessage(const std::string& name) {
  std::lock_guard<std::mutex> g(lock);
  // Searches from the newest back, so a repeated name gives the latest message.
  for (auto it = messages_.rbegin(); it != messages_.rend(); ++it)
    if ((*it)->GetName().ToString() == name) return *it;
  return nullptr;
}

bool TestClient::OnProcessMessageReceived(CefRefPtr<CefBrowser> b, CefProcessId source,
                                          CefRefPtr<CefProcessMessage> message) {
  if (router && router->OnProcessMessageReceived(b, source, message)) return true;
  // A message from the wrong process gets a changed event text, so a test comparing the plain name
  // fails to match it.
  add("message", message->GetName().ToString() + (source == PID_RENDERER ? "" : " (wrong source)"), b);
  std::lock_guard<std::mutex> g(lock);
  messages_.push_back(message);
  return true;
}

void TestClient::OnAfterCreated(CefRefPtr<CefBrowser> b) {
  ++g_after_created_count;
  {
    // The inner scope releases the lock before add takes it again.
    std::lock_guard<std::mutex> g(lock);
    browser_ = b;
  }
  add("OnAfterCreated", std::to_string(b->GetIdentifier()), b);
}

void TestClient::OnBeforeClose(CefRefPtr<CefBrowser> b) {
  // The router hears of the closing first, so it can drop queries still pending for this browser.
  if (router) router->OnBeforeClose(b);
  ++g_before_close_count;
  add("OnBeforeClose", "", b);
  std::lock_guard<std::mutex> g(lock);
  browser_ = nullptr;
}

bool TestClient::DoClose(CefRefPtr<CefBrowser> b) {
  add("DoClose", "", b);
  // False lets the engine go on with its normal close.
  return false;
}

void TestClient::OnLoadingStateChange(CefRefPtr<CefBrowser> b, bool loading, bool, bool) {
  add("OnLoadingStateChange", loading ? "1" : "0", b);
}
void TestClient::OnLoadStart(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f) {
  add("OnLoadStart", f->GetURL().ToString(), b);
}
void TestClient::OnLoadEnd(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, int status) {
  add("OnLoadEnd", std::to_string(status), b);
}
void TestClient::OnLoadError(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame>, ErrorCode code, const CefString& text,
                             const CefString& url) {
  add("OnLoadError", std::to_string(code) + " " + text.ToString() + " " + url.ToString(), b);
}
void TestClient::OnAddressChange(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame>, const CefString& url) {
  add("OnAddressChange", url.ToString(), b);
}
void TestClient::OnTitleChange(CefRefPtr<CefBrowser> b, const CefString& title) {
  add("OnTitleChange", title.ToString(), b);
}

bool TestClient::GetViewRect(CefRefPtr<CefBrowser>, CefRect& rect) {
  rect = CefRect(0, 0, view_w, view_h);
  return true;
}

void TestClient::OnPaint(CefRefPtr<CefBrowser> b, PaintElementType type, const RectList& dirty, const void* buffer,
                         int width, int height) {
  std::lock_guard<std::mutex> g(lock);
  ++paints;
  paint_w = width;
  paint_h = height;
  if (width != view_w || height != view_h || type != PET_VIEW) paint_size_ok = false;
  memcpy(&first_pixel, buffer, 4);
  // "<width>x<height> <x>,<y>,<width>,<height>" of the first dirty rectangle.
  std::string arg = std::to_string(width) + "x" + std::to_string(height);
  if (!dirty.empty())
    arg += " " + std::to_string(dirty[0].x) + "," + std::to_string(dirty[0].y) + "," + std::to_string(dirty[0].width) +
           "," + std::to_string(dirty[0].height);
  events_.push_back(Event{"OnPaint", arg, YrqTestCurrentThread(), b->GetIdentifier()});
}

bool TestClient::OnBeforeBrowse(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> request, bool) {
  std::string url = request->GetURL().ToString();
  add("OnBeforeBrowse", url, b);
  return !block_substring.empty() && url.find(block_substring) != std::string::npos;
}

CefRefPtr<CefResourceHandler> TestClient::GetResourceHandler(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame>,
                                                             CefRefPtr<CefRequest> request) {
  std::string url = request->GetURL().ToString();
  add("GetResourceHandler", url, b);
  if (own_substring.empty() || url.find(own_substring) == std::string::npos) return nullptr;
  // Each request gets a new handler, because TextHandler keeps its read position. Returning null
  // above leaves the request to the engine.
  return new TextHandler("text/html", "<html><head><title>Client</title></head><body></body></html>");
}

void TestClient::OnRenderProcessTerminated(CefRefPtr<CefBrowser> b, TerminationStatus status) {
  add("OnRenderProcessTerminated", std::to_string(status), b);
}

}  // namespace yrqtest
