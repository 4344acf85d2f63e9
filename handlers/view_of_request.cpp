#include "handlers/view_of_request.h"

#include "ipc/engines/browser_lookup.h"

namespace zolv {

bool isView(const Instruct& request) {
  BrowserLookup* views = viewLookup();
  return views && views->findBrowser(request.browserId, nullptr, nullptr);
}

HWND liveViewWindow(const Instruct& request) {
  BrowserLookup* views = viewLookup();
  if (!views) return nullptr;
  const HWND window = views->viewWindow(request.browserId);
  return window && IsWindow(window) ? window : nullptr;
}

bool isWebControl(const Instruct& request) {
  BrowserLookup* controls = controlLookup();
  return controls && controls->findBrowser(request.browserId, nullptr, nullptr);
}

}  // namespace zolv
