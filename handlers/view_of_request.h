#pragma once
// The view (or web control) that a host request's browser belongs to, as the engine
// resolved it for the request. UI thread.
#include <windows.h>

#include "ipc/engines/browser_lookup.h"

namespace handlers {

// Whether the browser is a view, whatever the state of its window.
bool isView(const zolv::ResolvedBrowser& target);
// The view's window when the browser is a view and its window still exists; else null.
HWND liveViewWindow(const zolv::ResolvedBrowser& target);
// Whether the browser is a web control.
bool isWebControl(const zolv::ResolvedBrowser& target);

}  // namespace handlers
