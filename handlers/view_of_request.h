#pragma once
// The view (or web control) that a host request's browser belongs to, as the host
// handlers need it. UI thread.
#include <windows.h>

#include "ipc/wire/instruct.h"

namespace handlers {

// Whether the browser is a view, whatever the state of its window.
bool isView(const zolv::Instruct& request);
// The view's window when the browser is a view and its window still exists; else null.
HWND liveViewWindow(const zolv::Instruct& request);
// Whether the browser is a web control.
bool isWebControl(const zolv::Instruct& request);

}  // namespace handlers
