#include "webcontrol/chromeium_browser_control.h"

#include "yrq_request.h"

namespace {
const DWORD kBrowserWindowStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP;
}  // namespace

ChromeiumBrowserControl::~ChromeiumBrowserControl() {
  // The context handler goes before the client.
  requestContextHandler_ = nullptr;
  handler_ = nullptr;
}

CefRefPtr<ClientHandler> ChromeiumBrowserControl::getClientHandler() {
  std::lock_guard<std::mutex> g(handlerLock_);
  return handler_;
}

CefRefPtr<CefBrowser> ChromeiumBrowserControl::browser() {
  CefRefPtr<ClientHandler> current = getClientHandler();
  return current ? current->currentBrowser() : nullptr;
}

CefRefPtr<CefBrowserHost> ChromeiumBrowserControl::browserHost() {
  CefRefPtr<CefBrowser> b = browser();
  return b ? b->GetHost() : nullptr;
}

HWND ChromeiumBrowserControl::attach(HWND host, const wchar_t* url, const wchar_t* cookieFolder) {
  if (!IsWindow(host)) return nullptr;
  CefRefPtr<ClientHandler> previous;  // released after the lock
  {
    std::lock_guard<std::mutex> g(handlerLock_);
    previous = handler_;
    handler_ = new ClientHandler;
  }
  RECT client = {};
  GetClientRect(host, &client);
  CefWindowInfo info;
  info.style = kBrowserWindowStyle;
  info.x = client.left;
  info.y = client.top;
  info.width = client.right - client.left;
  info.height = client.bottom - client.top;
  info.parent_window = host;

  CefBrowserSettings settings;
  settings.universal_access_from_file_urls = STATE_ENABLED;

  CefRefPtr<CefRequestContext> context;
  if (cookieFolder && *cookieFolder) {
    requestContextHandler_ = new RequestContextHandler(cookieFolder);
    context = CefRequestContext::CreateContext(requestContextHandler_.get());
  }
  CefBrowserHost::CreateBrowser(info, handler_.get(), CefString(url ? url : L""), settings, context);
  CefRefPtr<CefBrowserHost> created = browserHost();
  return created ? created->GetWindowHandle() : nullptr;
}

void ChromeiumBrowserControl::resize(HWND host) {
  RECT client = {};
  GetClientRect(host, &client);
  CefRefPtr<CefBrowserHost> h = browserHost();
  if (!h) return;
  HDWP positions = BeginDeferWindowPos(1);
  if (!positions) return;
  // The call may move the batch to a new handle, so the returned one must replace the old. On null
  // the batch is already lost and must not be ended.
  positions = DeferWindowPos(positions, h->GetWindowHandle(), nullptr, client.left, client.top,
                             client.right - client.left, client.bottom - client.top, SWP_NOZORDER);
  if (positions) EndDeferWindowPos(positions);
}

bool ChromeiumBrowserControl::loadUrl(const wchar_t* url) {
  CefRefPtr<CefBrowser> b = browser();
  CefRefPtr<CefFrame> frame = b ? b->GetMainFrame() : nullptr;
  if (!frame || !url) return false;
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(CefString(url));
  frame->LoadRequest(request);
  // True means the request went to the main frame, not that the page has loaded.
  return true;
}

void ChromeiumBrowserControl::goBack() {
  if (CefRefPtr<CefBrowser> b = browser()) b->GoBack();
}

void ChromeiumBrowserControl::goForward() {
  if (CefRefPtr<CefBrowser> b = browser()) b->GoForward();
}

void ChromeiumBrowserControl::reload() {
  if (CefRefPtr<CefBrowser> b = browser()) b->Reload();
}

void ChromeiumBrowserControl::reloadIgnoreCache() {
  if (CefRefPtr<CefBrowser> b = browser()) b->ReloadIgnoreCache();
}

void ChromeiumBrowserControl::stop() {
  if (CefRefPtr<CefBrowser> b = browser()) b->StopLoad();
}

bool ChromeiumBrowserControl::isAudioMuted() {
  CefRefPtr<CefBrowserHost> h = browserHost();
  return h && h->IsAudioMuted();
}

void ChromeiumBrowserControl::setAudioMuted(const bool& mute) {
  if (CefRefPtr<CefBrowserHost> h = browserHost()) h->SetAudioMuted(mute);
}

bool ChromeiumBrowserControl::close() {
  if (closed_) return true;
  if (!handler_ || handler_->isClosing()) return false;
  CefRefPtr<CefBrowserHost> h = browserHost();
  if (!h) return false;
  h->CloseBrowser(true);
  closed_ = true;
  return true;
}
