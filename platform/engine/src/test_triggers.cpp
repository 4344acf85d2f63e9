// Test triggers for what only the system could cause here: a plug-in crash and a
// drag from another application entering a browser.
#include "engine.h"
#include "host_browser.h"
#include "internal.h"
#include "yrq_drag_handler.h"
#include "yrq_test.h"

namespace {

// Lets a test act as the system towards one browser, looked up by id in the engine's table. The
// lookup holds the engine lock only briefly and returns a counted reference, so the browser stays
// alive while its handlers run after the lock is released. An unknown id gives null, which both
// triggers report as a failure.
CefRefPtr<yrq::HostBrowser> findBrowser(int id) {
  std::lock_guard<std::recursive_mutex> g(yrq::engine().lock);
  auto it = yrq::engine().browsers.find(id);
  return it == yrq::engine().browsers.end() ? nullptr : it->second;
}

}  // namespace

int YrqTestHostValue(int browser_id) {
  CefRefPtr<yrq::HostBrowser> b = findBrowser(browser_id);
  return b ? b->GetHostValue() : 0;
}

bool YrqTestCrashPlugin(int browser_id, const std::string& plugin_path) {
  CefRefPtr<yrq::HostBrowser> b = findBrowser(browser_id);
  if (!b) return false;
  b->pluginCrashed(CefString(plugin_path));
  return true;
}

int YrqTestDragEnter(int browser_id, const std::string& link_url, const std::string& file_path, int mask) {
  if (yrq::currentThreadId() != TID_UI) return -1;
  CefRefPtr<yrq::HostBrowser> b = findBrowser(browser_id);
  if (!b || b->closed()) return -1;
  CefRefPtr<CefDragData> data = CefDragData::Create();
  if (!link_url.empty()) data->SetLinkURL(link_url);
  if (!file_path.empty()) data->AddFile(file_path, CefString());
  yrq::logCall("YrqTestDragEnter",
               std::to_string(browser_id) + "," + link_url + "," + file_path + "," + std::to_string(mask));
  CefRefPtr<CefClient> c = b->GetClient();
  CefRefPtr<CefDragHandler> h = c ? c->GetDragHandler() : nullptr;
  bool cancel = h && h->OnDragEnter(b.get(), data, static_cast<cef_drag_operations_mask_t>(mask));
  return cancel ? 0 : mask;
}
