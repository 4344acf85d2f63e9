// Functions bound to the UI thread stop a caller on any other thread, visibly.
#include <gtest/gtest.h>

#include "webcontrol/web_control_registry.h"
#include "webview/web_view_factory.h"

TEST(ThreadChecksDeathTest, UiThreadFunctionsAbortOffTheUiThread) {
  // No engine runs in this process, so no thread is the UI thread.
  EXPECT_DEATH(webViewFactory.closeAll(), "closeAll called off TID_UI");
  EXPECT_DEATH(webControls.closeWebControl(nullptr), "closeWebControl called off TID_UI");
}
