// wrapVorn::CWebkitControl from a host of the platform's own compiler: msvc_host.exe links
// the members by their decorated names, attaches two browsers to one window, sizes and
// focuses them, copies, assigns and destroys the objects, and reports what it saw. The
// host runs once; each test reads its part of the report.
#include <gtest/gtest.h>

#include "../support/running_host.h"
#include "msvc_host_report.h"

namespace {

namespace key = msvc_host_report;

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
  EXPECT_EQ(report_.count(key::kQuitByBound), 0u) << "the browsers never arrived, or the loop had to be quit";
  // Destroying the objects left the browsers open; destroying their parent closed them,
  // and the last one ended the loop.
  expectFields(report_, {{key::kBrowsersOutliveObjects, "1"}, {key::kLoopReturned, "1"}, {key::kParentGone, "1"}});
}

TEST_F(WebkitControl, AttachHwndMakesABrowserThatFillsTheParentAndFollowsHandleSize) {
  expectFields(report_, {
                            {key::kParentMade, "1"},
                            // Null for a handle that is no window, and null right after the call
                            // too: the browser arrives later.
                            {key::kAttachToNonWindow, "0"},
                            {key::kAttachResult, "0"},
                            // handle_size and handle_SetForce without a browser make none and
                            // leave the host's window as it is.
                            {key::kCreatedAfterCallsBeforeAttach, "0"},
                            {key::kParentAfterCallsBeforeAttach, "400,300"},
                            {key::kCreatedAfterCallsBeforeBrowser, "0"},
                            {key::kParentAfterCallsBeforeBrowser, "400,300"},
                            {key::kCreatedRightAfterAttach, "0"},
                            {key::kFirstParentIsHostWindow, "1"},
                            {key::kFirstAtCreation, "0,0,400,300"},
                            {key::kFirstAfterResize, "0,0,640,480"},
                            {key::kFocusOnFirst, "1"},
                            // A second AttachHwnd makes a second browser; the members then act
                            // on it only.
                            {key::kSecondAttachResult, "0"},
                            {key::kSecondAtCreation, "0,0,640,480"},
                            {key::kSecondAfterResize, "0,0,500,400"},
                            {key::kFirstAfterSecondResize, "0,0,640,480"},
                            // From a worker thread the focus moves when the UI thread runs the
                            // posted task, not before.
                            {key::kFocusKeptUntilTaskRuns, "1"},
                            {key::kFocusOnSecondAfterTask, "1"},
                        });
}

TEST_F(WebkitControl, CopiesShareOneBrowserPartThatGoesWithTheLastOfThem) {
  expectFields(report_, {
                            {key::kTableIsExportedTable, "1"},
                            {key::kCopySharesImpl, "1"},
                            {key::kOwnImplAllocated, "1"},
                            // The object assigned to lets go of its own part: nothing leaks.
                            {key::kAssignedOwnImplFreed, "1"},
                            {key::kAssignedSharesImpl, "1"},
                            {key::kSelfAssignmentKeepsImpl, "1"},
                            // Deleting the original, a stack copy and a heap copy frees nothing
                            // while another object refers to the part; the copy still works.
                            {key::kFirstDeleteKeepsImpl, "1"},
                            {key::kSecondAfterCopyResize, "0,0,520,410"},
                            {key::kStackCopyKeepsImpl, "1"},
                            {key::kCopyDeleteKeepsImpl, "1"},
                            {key::kLastDeleteFreesImpl, "1"},
                            // Arrays deleted through the table's entry.
                            {key::kArrayDeleteFreesAll, "1"},
                            {key::kArrayDeleteAnswersBlock, "1"},
                        });
}

}  // namespace
