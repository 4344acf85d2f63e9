#include "handlers/view_of_request.h"

#include "ipc/engines/browser_lookup.h"

namespace handlers {

bool isView(const zolv::Instruct& request) {
  zolv::BrowserLookup* views = zolv::viewLookup();
  return views && views->findBrowser(request.browserId, nullptr, nullptr);
}

HWND liveViewWindow(const zolv::Instruct& request) {
  zolv::BrowserLookup* views = zolv::viewLookup();
  if (!views) return nullptr;
  const HWND window = views->viewWindow(request.browserId);
  return window && IsWindow(window) ? window : nullptr;
}

bool isWebControl(const zolv::Instruct& request) {
  zolv::BrowserLookup* controls = zolv::controlLookup();
  return controls && controls->findBrowser(request.browserId, nullptr, nullptr);
}

}  // namespace handlers
