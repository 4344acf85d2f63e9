// Host side of the engine's page APIs (page_apis.h): quota through the request
// handler's OnQuotaRequest (IO thread), geolocation through the geolocation handler
// (UI thread), <input type=file> through the dialog handler's OnFileDialog (UI thread).
// Without a client answer the engine denies (or cancels) at once and logs it.
#pragma once

#include "host_browser.h"

namespace yrq {

// UI thread. false for a kind that is not one of page_apis.h.
bool servePageApiRequest(CefRefPtr<HostBrowser> browser, CefRefPtr<HostFrame> frame, int32_t request, int kind,
                         const CefString& a, const CefString& b);

// UI thread, as a browser closes: OnCancelGeolocationPermission for each of its
// geolocation requests the client has not answered.
void cancelPageApiRequests(CefRefPtr<HostBrowser> browser);

}  // namespace yrq
