// The page side of a failed load: the frame keeps its document and its URL, and the
// page-side load handler hears OnLoadError. Renderer thread.
#include "page_side.h"

#include "engine.h"

namespace yrq {

void PageFrame::loadFailed(int error, const CefString& errorText, const CefString& failedUrl) {
  CefRefPtr<PageFrame> keep(this);
  CefRefPtr<PageBrowser> b(browser_);
  if (!b) return;
  CefRefPtr<CefRenderProcessHandler> rph = renderProcessHandler();
  CefRefPtr<CefLoadHandler> lh = rph ? rph->GetLoadHandler() : nullptr;
  if (lh) lh->OnLoadError(b.get(), this, static_cast<cef_errorcode_t>(error), errorText, failedUrl);
}

}  // namespace yrq
