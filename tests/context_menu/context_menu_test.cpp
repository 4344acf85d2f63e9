// The context menu of a view as a user meets it: menu_host.exe right-clicks the fields of
// its view's page and chooses menu items; the test reads what it saw.
#include <gtest/gtest.h>

#include <string>

#include "../support/running_host.h"
#include "menu_host_report.h"

namespace {

namespace key = menu_host_report;

using tessark_test::expectFields;
using tessark_test::field;

const DWORD kHostBoundMs = 60000;
const char kItem[] = "26508:\xe7\xb2\x98\xe8\xb4\xb4\xe5\xb9\xb6\xe8\xae\xbf\xe9\x97\xae";  // "paste and visit"
// The engine's own menu of an editable element.
const std::string kEditMenu = "110:&Undo|111:&Redo|112:Cu&t|113:&Copy|114:&Paste|115:&Delete|116:Select &All";

class ContextMenu : public ::testing::Test {
 protected:
  // The helper also expects the host's exit code 0.
  static void SetUpTestSuite() { report_ = tessark_test::runTestHost(L"menu_host", L"", kHostBoundMs); }
  static tessark_test::Report report_;
};

tessark_test::Report ContextMenu::report_;

TEST_F(ContextMenu, HostRanEveryStepAndTheViewClosed) {
  EXPECT_EQ(report_.count(key::kQuitByBound), 0u) << "stopped at step " << field(report_, key::kQuitByBound);
  expectFields(report_, {{key::kLoopReturned, "1"}});
}

TEST_F(ContextMenu, AddressFieldGetsTheItemEnabledOnlyWithTextOnTheClipboard) {
  const std::string withItem = kEditMenu + "|" + kItem;
  expectFields(report_, {
                            {"menu_with_text", withItem},
                            {"menu_without_text", withItem},
                            {key::kWithoutTextChoosable, "0"},
                            // Another program holding the clipboard open: disabled too.
                            {"menu_clipboard_held", withItem},
                            {key::kHeldChoosable, "0"},
                            // The mark must match in case, and only editable elements count.
                            {"menu_look_alike", kEditMenu},
                            {"menu_plain_mark", "100:&Back|101:&Forward|102:Re&load"},
                            // A web control's page has no view channel to ask: no item.
                            {"control_menu", kEditMenu},
                        });
}

TEST_F(ContextMenu, EveryCommandGoesToTheHostFirst) {
  expectFields(report_, {
                            // The item: the host hears 26508 with its view; it declines and the
                            // engine's own command for the id (none) runs.
                            {"paste_chosen", "1"},
                            {"paste_host", "26508@1"},
                            {"paste_engine_ran", "1"},
                            // An engine item: handled by the host, so the engine does nothing.
                            {"copy_handled_chosen", "1"},
                            {"copy_handled_host", "113@1"},
                            {"copy_handled_engine_ran", "0"},
                            {"copy_declined_host", "113@1"},
                            {"copy_declined_engine_ran", "1"},
                            // A web control's commands are not the view table's.
                            {"control_copy_chosen", "1"},
                            {"control_copy_host", ""},
                            {"control_copy_engine_ran", "1"},
                        });
}

}  // namespace
