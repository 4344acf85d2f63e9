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

}  // namespace zolv
