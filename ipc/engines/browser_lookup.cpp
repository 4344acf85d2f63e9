/*
 * Holds the process's installed lookups as atomic pointers it does not own, and searches the
 * views, then the controls, for a host browser.
 */
#include "ipc/engines/browser_lookup.h"

#include <atomic>

namespace zolv {
namespace {
std::atomic<BrowserLookup*> views{nullptr};
std::atomic<BrowserLookup*> controls{nullptr};
std::atomic<BrowserLookup*> pageBrowsers{nullptr};
}  // namespace

void setViewLookup(BrowserLookup* lookup) { views = lookup; }
void setControlLookup(BrowserLookup* lookup) { controls = lookup; }
void setPageBrowserLookup(BrowserLookup* lookup) { pageBrowsers = lookup; }
BrowserLookup* viewLookup() { return views; }
BrowserLookup* controlLookup() { return controls; }
BrowserLookup* pageBrowserLookup() { return pageBrowsers; }

bool resolveHostBrowser(int32_t browserId, ResolvedBrowser* found) {
  *found = ResolvedBrowser();
  // One load into a local: the null test and the call use the same pointer.
  if (BrowserLookup* lookup = views; lookup && lookup->resolve(browserId, found)) {
    found->kind = ResolvedBrowser::Kind::kView;
    return true;
  }
  *found = ResolvedBrowser();
  // *found was cleared again because a failed resolve may have written to it.
  if (BrowserLookup* lookup = controls; lookup && lookup->resolve(browserId, found)) {
    found->kind = ResolvedBrowser::Kind::kWebControl;
    return true;
  }
  *found = ResolvedBrowser();
  return false;
}

}  // namespace zolv
