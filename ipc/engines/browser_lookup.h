#pragma once
// How the call engines and the browser client reach the browsers of their process without
// knowing the registries that hold them. In the host the start functions install the
// view registry's and the control registry's lookups; in a page process the application
// object installs the page-side browser registry's. Installed once at start-up, before
// any channel carries traffic; read on the engines'
// owner threads (and, for the host's calls, on the calling thread).
#include <cstdint>
#include <string>

#include "yrq_browser.h"

namespace zolv {

// A browser as one search of the registries found it. The browser may be empty where
// the registry holds no engine object for it.
struct ResolvedBrowser {
  enum class Kind { kPage, kView, kWebControl };
  Kind kind = Kind::kPage;
  CefRefPtr<CefBrowser> browser;
  int unitId = 0;                        // 0 when no unit is bound
  CefWindowHandle viewWindow = nullptr;  // a view's window, which may be gone since
};

class BrowserLookup {
 public:
  virtual ~BrowserLookup() = default;

  // The browser with that id and the id of the channel unit bound to it (0 when none is
  // bound); false when this registry holds no such browser. The browser may be left empty
  // by a registry that has no engine object for it.
  virtual bool findBrowser(int32_t browserId, CefRefPtr<CefBrowser>* browser, int* unitId) = 0;

  // Binds a unit to the browser (host registries); false when the registry holds no such
  // browser.
  virtual bool bindUnit(int32_t browserId, int unitId) {
    (void)browserId;
    (void)unitId;
    return false;
  }

  // Host view registry: whether the browser is a view whose window still exists.
  virtual bool hasLiveWindow(int32_t browserId) {
    (void)browserId;
    return false;
  }

  // What findBrowser answers, in *found; the host view registry adds the view's window.
  virtual bool resolve(int32_t browserId, ResolvedBrowser* found) {
    return findBrowser(browserId, &found->browser, &found->unitId);
  }

  // Host view registry: a new alpha for the view's next paint (false when it is no view).
  virtual bool setViewAlpha(int32_t browserId, int alpha) {
    (void)browserId;
    (void)alpha;
    return false;
  }
  // Host view registry: gives the tooltip of the browser's view its text; false when the
  // browser is no view (UI thread).
  virtual bool setViewTooltip(int32_t browserId, const std::wstring& text) {
    (void)browserId;
    (void)text;
    return false;
  }
};

// Views and web controls of the host; browsers of a page process. Null until installed.
void setViewLookup(BrowserLookup* lookup);
void setControlLookup(BrowserLookup* lookup);
void setPageBrowserLookup(BrowserLookup* lookup);
BrowserLookup* viewLookup();
BrowserLookup* controlLookup();
BrowserLookup* pageBrowserLookup();

// A host browser among the views, then the web controls; false (and *found empty) when
// neither holds it.
bool resolveHostBrowser(int32_t browserId, ResolvedBrowser* found);

}  // namespace zolv
