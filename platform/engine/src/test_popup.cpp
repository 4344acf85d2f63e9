// Test trigger for a popup widget (the list of a drop-down element, say), which no page
// of this engine opens: the windowless browser's render handler hears it open at a
// rectangle, or close.
#include "engine.h"
#include "host_browser.h"
#include "internal.h"
#include "yrq_render_handler.h"
#include "yrq_test.h"

bool YrqTestPopupWidget(int browser_id, bool show, const CefRect& rect) {
  if (yrq::currentThreadId() != TID_UI) return false;
  CefRefPtr<yrq::HostBrowser> b;
  {
    std::lock_guard<std::recursive_mutex> g(yrq::engine().lock);
    auto it = yrq::engine().browsers.find(browser_id);
    if (it != yrq::engine().browsers.end()) b = it->second;
  }
  if (!b || b->closed() || !b->IsWindowRenderingDisabled()) return false;
  yrq::logCall("YrqTestPopupWidget", std::to_string(browser_id) + "," + (show ? "1" : "0") + "," +
                                         std::to_string(rect.x) + "," + std::to_string(rect.y) + "," +
                                         std::to_string(rect.width) + "," + std::to_string(rect.height));
  CefRefPtr<CefClient> c = b->GetClient();
  CefRefPtr<CefRenderHandler> h = c ? c->GetRenderHandler() : nullptr;
  if (!h) return true;
  h->OnPopupShow(b.get(), show);
  if (show) h->OnPopupSize(b.get(), rect);
  return true;
}
