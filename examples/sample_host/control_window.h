#pragma once
// The host's second window: an ordinary top-level window whose upper part a web control
// fills (with a cookie folder of its own) and whose lower part holds a host button that
// calls a function of the view's page and a line that shows what the page answered.
#include <string>

namespace sample {

// Opens the window and its web control once; later calls only bring it forward.
void openControlWindow();
// The host's line under the web control.
void setControlStatus(const std::wstring& text);
// The host button's action, also used by the driver.
void callViewPage(const std::wstring& text);

}  // namespace sample
