#include "webcontrol/web_control_registry.h"
#include "yrq_helpers.h"

#include <vector>

WebControlRegistry webControls;

namespace {

// The call engines reach controls through this.
class ControlLookup : public zolv::BrowserLookup {
 public:
  bool findBrowser(int32_t browserId, CefRefPtr<CefBrowser>* browser, int* unitId) override {
    CefRefPtr<WebkitControl> control = webControls.findWebControlByBrowserId(browserId);
    if (!control) return false;
    if (browser) *browser = control->browserControl->browser();
    if (unitId) *unitId = control->unitId;
    return true;
  }
  bool bindUnit(int32_t browserId, int unitId) override {
    CefRefPtr<WebkitControl> control = webControls.findWebControlByBrowserId(browserId);
    if (!control) return false;
    control->unitId = unitId;
    return true;
  }
};

}  // namespace

zolv::BrowserLookup* webControlLookup() {
  static ControlLookup* lookup = new ControlLookup;
  return lookup;
}

// Unload (or the process's end): no host window may keep a procedure in this library.
WebControlRegistry::~WebControlRegistry() {
  for (auto& entry : controls_) restoreHostWindow(entry.first, entry.second->savedWndProc);
  for (auto& entry : released) restoreHostWindow(entry.first, entry.second);
}

namespace {
// An entry that still stands for a control in a window (not one made for a handle that
// was no window then).
bool hasLiveControl(const CefRefPtr<WebkitControl>& control) {
  return control->browserControl && control->browserControl->getClientHandler();
}
}  // namespace

void WebControlRegistry::createWebControl(const HWND& host, const wchar_t* url, const wchar_t* cookieFolder) {
  CEF_REQUIRE_UI_THREAD();
  CefRefPtr<WebkitControl> control(new WebkitControl);
  auto existing = controls_.find(host);
  // A window that keeps its control keeps its procedures as they are: installing ours
  // again would put it above a subclass the host made since, and cut that one off.
  const bool keepsItsControl = existing != controls_.end() && hasLiveControl(existing->second);
  control->savedWndProc = keepsItsControl ? existing->second->savedWndProc : subclassHostWindow(host);
  control->browserControl->attach(host, url, cookieFolder);
  if (keepsItsControl) return;
  auto it = controls_.find(host);
  if (it == controls_.end()) {
    controls_.insert(std::make_pair(host, control));
  } else if (!hasLiveControl(it->second)) {
    // The entry was made for a handle that was no window then; a window that now has
    // that handle value gets its own control.
    it->second = control;
  }
}

bool WebControlRegistry::closeWebControl(const HWND& host) {
  CEF_REQUIRE_UI_THREAD();
  auto it = controls_.find(host);
  if (it == controls_.end() || !it->second->browserControl) return false;
  if (!it->second->browserControl->close()) return false;
  CefRefPtr<WebkitControl> control = it->second;
  controls_.erase(it);
  releaseHostWindow(host, control->savedWndProc);
  return true;
}

CefRefPtr<WebkitControl> WebControlRegistry::findWebControlByWindow(HWND host) {
  auto it = controls_.find(host);
  return it == controls_.end() ? nullptr : it->second;
}

CefRefPtr<WebkitControl> WebControlRegistry::findWebControlByBrowserId(int browserId) {
  return findByBrowserId(controls_, browserId, [](const CefRefPtr<WebkitControl>& control) {
    return control->browserControl ? control->browserControl->browser() : nullptr;
  });
}

CefRefPtr<CefBrowser> WebControlRegistry::findBrowserById(int browserId) {
  CefRefPtr<WebkitControl> control = findWebControlByBrowserId(browserId);
  return control ? control->browserControl->browser() : nullptr;
}

void WebControlRegistry::closeAllWebControls() {
  CEF_REQUIRE_UI_THREAD();
  // close() may reach the engine, which reports on later tasks; copy anyway so that a
  // change of the map inside a call cannot break the walk.
  std::vector<CefRefPtr<WebkitControl>> all;
  for (auto& entry : controls_) all.push_back(entry.second);
  for (auto& control : all)
    if (control->browserControl) control->browserControl->close();
}

void WebControlRegistry::forgetWindow(HWND host) { controls_.erase(host); }
