#include "webview/web_view_factory.h"

#include <vector>

#include "hosttables/host_tables.h"
#include "webcontrol/web_control_registry.h"
#include "webview/view_rect.h"
#include "yrq_task.h"
#include "yrq_helpers.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

const wchar_t kWebViewWindowClass[] = L"WebViewWindowClass";

WebViewFactory webViewFactory;
HINSTANCE hostInstance = nullptr;
bool singleProcessMode = true;

namespace {

// The module of the view window class: the host's, or this library's own when the host
// gave none (InitBrowser).
HINSTANCE viewModule() { return hostInstance ? hostInstance : reinterpret_cast<HINSTANCE>(&__ImageBase); }

// The call engines reach views through this.
class ViewLookup : public zolv::BrowserLookup {
 public:
  bool findBrowser(int32_t browserId, CefRefPtr<CefBrowser>* browser, int* unitId) override {
    CefRefPtr<WebItem> item = webViewFactory.findById(browserId);
    if (!item) return false;
    if (browser) *browser = item->provider->getBrowser();
    if (unitId) *unitId = item->unitId;
    return true;
  }
  bool bindUnit(int32_t browserId, int unitId) override {
    CefRefPtr<WebItem> item = webViewFactory.findById(browserId);
    if (!item) return false;
    item->unitId = unitId;
    return true;
  }
  bool hasLiveWindow(int32_t browserId) override {
    CefRefPtr<WebItem> item = webViewFactory.findById(browserId);
    return item && IsWindow(item->window->windowHandle());
  }
  bool resolve(int32_t browserId, zolv::ResolvedBrowser* found) override {
    CefRefPtr<WebItem> item = webViewFactory.findById(browserId);
    if (!item) return false;
    found->browser = item->provider->getBrowser();
    found->unitId = item->unitId;
    found->viewWindow = item->window->windowHandle();
    return true;
  }
  bool setViewAlpha(int32_t browserId, int alpha) override {
    CefRefPtr<WebItem> item = webViewFactory.findById(browserId);
    if (!item) return false;
    item->window->setAlpha(alpha & 0xff);
    return true;
  }
  bool setViewTooltip(int32_t browserId, const std::wstring& text) override {
    CefRefPtr<WebItem> item = webViewFactory.findById(browserId);
    if (!item) return false;
    item->window->tip().setText(text);
    return true;
  }
};

}  // namespace

zolv::BrowserLookup* webViewLookup() {
  static ViewLookup* lookup = new ViewLookup;
  return lookup;
}

bool viewMayCreateWindow(int32_t browserId) {
  return webViewLookup()->hasLiveWindow(browserId) && windowCallbacks != nullptr;
}

HWND WebViewFactory::create(const int& x, const int& y, const int& width, const int& height, const CefString& url,
                            const int& alpha, const bool& showInTaskbar, const bool& transparent) {
  CEF_REQUIRE_UI_THREAD();
  CefRefPtr<WebItem> item(new WebItem);
  item->handler = new ClientHandler;
  item->handler->setHostWindow(nullptr);
  item->provider = new BrowserProvider(item->handler);
  item->window = OSRWindow::create(item->provider.get());
  const ViewRect r = viewRect(x, y, width, height);
  const RECT rect = {r.left, r.top, r.right, r.bottom};
  // Without a window there is nothing to paint into and no handle to close it by.
  if (!item->window->createWindow(rect, viewModule(), kWebViewWindowClass, transparent, showInTaskbar)) return nullptr;
  const HWND view = item->window->windowHandle();

  CefWindowInfo info;
  info.parent_window = view;
  info.windowless_rendering_enabled = 1;
  info.transparent_painting_enabled = transparent ? 1 : 0;
  item->handler->setOffscreenRenderer(item->window.get());
  item->window->setAlpha(alpha & 0xff);

  CefBrowserSettings settings;
  settings.universal_access_from_file_urls = STATE_ENABLED;
  CefBrowserHost::CreateBrowser(info, item->handler.get(), url, settings, nullptr);
  views_.insert(std::make_pair(view, item));
  return view;
}

void WebViewFactory::remove(HWND view) { views_.erase(view); }

CefRefPtr<WebItem> WebViewFactory::findByWindow(HWND view) {
  auto it = views_.find(view);
  return it == views_.end() ? nullptr : it->second;
}

CefRefPtr<WebItem> WebViewFactory::findById(int browserId) {
  return findByBrowserId(views_, browserId,
                         [](const CefRefPtr<WebItem>& item) { return item->provider->getBrowser(); });
}

CefRefPtr<CefBrowser> WebViewFactory::findBrowserById(int browserId) {
  CefRefPtr<WebItem> item = findById(browserId);
  return item ? item->provider->getBrowser() : nullptr;
}

void WebViewFactory::closeAll() {
  CEF_REQUIRE_UI_THREAD();
  webControls.closeAllWebControls();
  // Views leave the map while they close.
  std::vector<CefRefPtr<WebItem>> items;
  for (auto& entry : views_) items.push_back(entry.second);
  for (auto& item : items) item->handler->closeBrowserWhenReady();
}

void WebViewFactory::clearBrowserData(int what) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, CefCreateClosureTask([what] { webViewFactory.clearBrowserData(what); }));
    return;
  }
  if (views_.empty()) return;
  CefRefPtr<CefBrowser> browser = views_.begin()->second->provider->getBrowser();
  if (browser) browser->GetHost()->ClearBrowserData(what);
}
