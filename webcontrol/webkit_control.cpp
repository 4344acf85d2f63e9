#include "webcontrol/webkit_control.h"

#include "lifecycle/shell.h"
#include "yrq_browser.h"

namespace wrapVorn {

namespace {
const DWORD kBrowserStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP;
}  // namespace

CChromeiumBrowserControl* CChromeiumBrowserControl::create() {
  return new (std::nothrow) CChromeiumBrowserControl;
}

void* CChromeiumBrowserControl::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return HeapAlloc(GetProcessHeap(), 0, size);
}

void CChromeiumBrowserControl::operator delete(void* block) noexcept {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}

void CChromeiumBrowserControl::addRef() { InterlockedIncrement(&refs); }

void CChromeiumBrowserControl::release() {
  if (InterlockedDecrement(&refs) == 0) delete this;
}

CefRefPtr<CefBrowser> CChromeiumBrowserControl::browser() { return handler ? handler->currentBrowser() : nullptr; }

HWND CChromeiumBrowserControl::attach(HWND parent, const wchar_t* url) {
  if (!IsWindow(parent)) return nullptr;
  handler = new ClientHandler;

  RECT client = {};
  GetClientRect(parent, &client);
  CefWindowInfo info;
  info.style = kBrowserStyle;
  info.x = client.left;
  info.y = client.top;
  info.width = client.right - client.left;
  info.height = client.bottom - client.top;
  info.parent_window = parent;

  CefBrowserSettings settings;
  settings.universal_access_from_file_urls = STATE_ENABLED;
  // Asynchronous; the browser keeps the engine's global cookie store.
  CefBrowserHost::CreateBrowser(info, handler.get(), url ? CefString(url) : CefString(), settings, nullptr);

  CefRefPtr<CefBrowser> made = browser();
  CefRefPtr<CefBrowserHost> host = made ? made->GetHost() : nullptr;
  return host ? host->GetWindowHandle() : nullptr;
}

void CChromeiumBrowserControl::resize(HWND parent) {
  RECT client = {};
  GetClientRect(parent, &client);
  CefRefPtr<CefBrowser> current = browser();
  CefRefPtr<CefBrowserHost> host = current ? current->GetHost() : nullptr;
  if (!host) return;
  HDWP positions = BeginDeferWindowPos(1);
  if (!positions) return;
  positions = DeferWindowPos(positions, host->GetWindowHandle(), nullptr, client.left, client.top,
                             client.right - client.left, client.bottom - client.top, SWP_NOZORDER);
  if (positions) EndDeferWindowPos(positions);
}

void CChromeiumBrowserControl::setFocus() {
  CefRefPtr<CefBrowser> current = browser();
  if (current) setBrowserFocus(current);
}

}  // namespace wrapVorn
