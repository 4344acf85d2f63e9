// What a page asks its host while its renderer thread waits: cookies, script dialogs
// and popups. The page side sends kMsgPageRequest; the host serves it here and answers
// with kMsgReply (bool ok, str text).
#pragma once

#include "host_browser.h"

namespace yrq {

enum PageRequestKind {
  kPageCookieGet = 1,  // a: document URL; text: "name=value; ..."
  kPageCookieSet = 2,  // a: document URL, b: the cookie text
  kPageDialog = 3,     // a: "0" alert, "1" confirm, "2" prompt; b: message, c: default text
  kPagePopup = 4,      // a: URL, b: target frame name, c: features
};

// UI thread (the host's page messages arrive there).
void servePageRequest(CefRefPtr<HostBrowser> browser, CefRefPtr<HostFrame> frame, int32_t request, int kind,
                      const CefString& a, const CefString& b, const CefString& c);

}  // namespace yrq
