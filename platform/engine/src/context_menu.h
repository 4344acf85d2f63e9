// Context menus of right clicks. UI thread.
#pragma once

#include <string>
#include <vector>

#include "host_browser.h"

namespace yrq {

// A right click the page did not take, at view point (x, y): OnBeforeContextMenu
// with the engine's default items in the model; the menu stays open (for a test to
// choose from) unless the client emptied the model.
void showContextMenu(CefRefPtr<HostBrowser> browser, CefRefPtr<HostFrame> frame, int x, int y, bool editable);
// The open menu's items as "id:label"; empty when none is open.
std::vector<std::string> openMenuItems(int browser_id);
// Chooses an item of the open menu (OnContextMenuCommand, then the engine's own
// command when the client did not handle it) and closes it; false without a menu
// or such an item.
bool chooseMenuItem(int browser_id, int command_id);
// Closes the open menu (OnContextMenuDismissed); false without one.
bool dismissMenu(int browser_id);

}  // namespace yrq
