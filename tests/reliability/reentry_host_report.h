#pragma once
// The keys of reentry_host's report, shared by the host that writes them and the test that
// reads them, so that a key cannot mean two things.

namespace reentry_host_report {

// Written by hostWindowProc.
constexpr char kQuitByBound[] = "quit_by_bound";

// Written by wmain.
constexpr char kStart[] = "start";
constexpr char kLoopReturned[] = "loop_returned";
constexpr char kViewsOpened[] = "views_opened";
constexpr char kViewsLeft[] = "views_left";
constexpr char kCreated[] = "created";
constexpr char kClosedNotices[] = "closed_notices";
constexpr char kDeepestNesting[] = "deepest_nesting";
constexpr char kInvokes[] = "invokes";
constexpr char kDeepAnswer[] = "deep_answer";

}  // namespace reentry_host_report
