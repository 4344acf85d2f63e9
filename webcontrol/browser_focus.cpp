#include "webcontrol/browser_focus.h"

#include "yrq_task.h"

void setBrowserFocus(CefRefPtr<CefBrowser> browser) {
  if (!browser) return;
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, CefCreateClosureTask([browser] { setBrowserFocus(browser); }));
    return;
  }
  if (CefRefPtr<CefBrowserHost> host = browser->GetHost()) host->SetFocus(true);
}
