// A view's page calls `nativeapp` in a real Tessark host: the library's host handlers
// and the host's window table serve it (view_bridge_host.exe, page process
// pagebridge_page.exe).
#include <gtest/gtest.h>
#include <windows.h>

#include "../support/running_host.h"
#include "view_bridge_host_report.h"

using tessark_test::expectFields;
namespace key = view_bridge_host_report;

TEST(ViewPageObject, FunctionsReachTheHostsHandlersAndTable) {
  const tessark_test::Report r = tessark_test::runTestHost(L"view_bridge_host", L"", 40000);
  expectFields(r, {{"done", "1"},
                   {"loop_returned", "1"},
                   {key::kCloseWindow, "view"},
                   {"rect_initial", "1250,420,150,100"},
                   {"set_size", "1"},
                   {"rect_sized", "1260,430,140,90"},
                   {"set_text", "undefined"},
                   {"set_alpha", "1"},
                   {"appname", "view_bridge_host.exe"},
                   {"appdir_ends", "\\bin"},
                   {"invoke", "view|Mod|Fn|p\xC3\xAF|3"},
                   {"skin", "temp"},
                   {"cross", "view|5|abc|true"},
                   {"cross2", "view|6|abcd|false"},
                   {"proty", "proty view"},
                   {"attribute", "attribute 2"},
                   {"set_pos", "1"},
                   {key::kTableSetWindowPos, "view 1,2,3,4,5,6"},
                   {"create", "1"},
                   {key::kTableCreate, "view 10,20,30,40,s\xC3\xAF"},
                   {"store", "1,v,"},
                   {"min", "1,1"},
                   {"restore", "1,0"},
                   {"ver", "1001"}});
  EXPECT_EQ(r.count("quit_by_bound"), 0u) << "the loop had to be quit by the host's bound";
}
