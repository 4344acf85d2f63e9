// wrapVorn::CWebkitControl from a host of the platform's own compiler: msvc_host.exe links
// the members by their decorated names, attaches two browsers to one window, sizes and
// focuses them, copies, assigns and destroys the objects, and reports what it saw. The
// host runs once; each test reads its part of the report.
#include <gtest/gtest.h>

#include "../support/running_host.h"

namespace {

using tessark_test::expectFields;

const DWORD kHostBoundMs = 60000;

class WebkitControl : public ::testing::Test {
 protected:
  // The helper also expects the host's exit code 0.
  static void SetUpTestSuite() { report_ = tessark_test::runTestHost(L"msvc_host", L"", kHostBoundMs); }
  static tessark_test::Report report_;
};

tessark_test::Report WebkitControl::report_;

TEST_F(WebkitControl, HostEndsWhenItsWindowTakesTheBrowsersAlong) {
  EXPECT_EQ(report_.count("quit_by_bound"), 0u) << "the browsers never arrived, or the loop had to be quit";
  // Destroying the objects left the browsers open; destroying their parent closed them,
  // and the last one ended the loop.
  expectFields(report_, {{"browsers_outlive_objects", "1"}, {"loop_returned", "1"}, {"parent_gone", "1"}});
}

TEST_F(WebkitControl, AttachHwndMakesABrowserThatFillsTheParentAndFollowsHandleSize) {
  expectFields(report_, {
                            {"parent_made", "1"},
                            // Null for a handle that is no window, and null right after the call
                            // too: the browser arrives later.
                            {"attach_to_non_window", "0"},
                            {"attach_result", "0"},
                            // handle_size and handle_SetForce without a browser make none and
                            // leave the host's window as it is.
                            {"created_after_calls_before_attach", "0"},
                            {"parent_after_calls_before_attach", "400,300"},
                            {"created_after_calls_before_browser", "0"},
                            {"parent_after_calls_before_browser", "400,300"},
                            {"created_right_after_attach", "0"},
                            {"first_parent_is_host_window", "1"},
                            {"first_at_creation", "0,0,400,300"},
                            {"first_after_resize", "0,0,640,480"},
                            {"focus_on_first", "1"},
                            // A second AttachHwnd makes a second browser; the members then act
                            // on it only.
                            {"second_attach_result", "0"},
                            {"second_at_creation", "0,0,640,480"},
                            {"second_after_resize", "0,0,500,400"},
                            {"first_after_second_resize", "0,0,640,480"},
                            // From a worker thread the focus moves when the UI thread runs the
                            // posted task, not before.
                            {"focus_kept_until_task_runs", "1"},
                            {"focus_on_second_after_task", "1"},
                        });
}

TEST_F(WebkitControl, CopiesShareOneBrowserPartThatGoesWithTheLastOfThem) {
  expectFields(report_, {
                            {"table_is_exported_table", "1"},
                            {"copy_shares_impl", "1"},
                            {"own_impl_allocated", "1"},
                            // The object assigned to lets go of its own part: nothing leaks.
                            {"assigned_own_impl_freed", "1"},
                            {"assigned_shares_impl", "1"},
                            {"self_assignment_keeps_impl", "1"},
                            // Deleting the original, a stack copy and a heap copy frees nothing
                            // while another object refers to the part; the copy still works.
                            {"first_delete_keeps_impl", "1"},
                            {"second_after_copy_resize", "0,0,520,410"},
                            {"stack_copy_keeps_impl", "1"},
                            {"copy_delete_keeps_impl", "1"},
                            {"last_delete_frees_impl", "1"},
                            // Arrays deleted through the table's entry.
                            {"array_delete_frees_all", "1"},
                            {"array_delete_answers_block", "1"},
                        });
}

}  // namespace
