#pragma once
// The keys of msvc_host's report, shared by the host that writes them and the test that
// reads them, so that a key cannot mean two things.

namespace msvc_host_report {

// Written by copyAndDestroy.
constexpr char kTableIsExportedTable[] = "table_is_exported_table";
constexpr char kCopySharesImpl[] = "copy_shares_impl";
constexpr char kOwnImplAllocated[] = "own_impl_allocated";
constexpr char kAssignedOwnImplFreed[] = "assigned_own_impl_freed";
constexpr char kAssignedSharesImpl[] = "assigned_shares_impl";
constexpr char kSelfAssignmentKeepsImpl[] = "self_assignment_keeps_impl";
constexpr char kFirstDeleteKeepsImpl[] = "first_delete_keeps_impl";
constexpr char kSecondAfterCopyResize[] = "second_after_copy_resize";
constexpr char kStackCopyKeepsImpl[] = "stack_copy_keeps_impl";
constexpr char kCopyDeleteKeepsImpl[] = "copy_delete_keeps_impl";
constexpr char kLastDeleteFreesImpl[] = "last_delete_frees_impl";
constexpr char kArrayDeleteFreesAll[] = "array_delete_frees_all";
constexpr char kArrayDeleteAnswersBlock[] = "array_delete_answers_block";

// Written by focusFromWorker.
constexpr char kFocusKeptUntilTaskRuns[] = "focus_kept_until_task_runs";

// Written by onStep.
constexpr char kQuitByBound[] = "quit_by_bound";
constexpr char kFirstParentIsHostWindow[] = "first_parent_is_host_window";
constexpr char kFirstAtCreation[] = "first_at_creation";
constexpr char kFirstAfterResize[] = "first_after_resize";
constexpr char kFocusOnFirst[] = "focus_on_first";
constexpr char kSecondAttachResult[] = "second_attach_result";
constexpr char kSecondAtCreation[] = "second_at_creation";
constexpr char kSecondAfterResize[] = "second_after_resize";
constexpr char kFirstAfterSecondResize[] = "first_after_second_resize";
constexpr char kFocusOnSecondAfterTask[] = "focus_on_second_after_task";
constexpr char kBrowsersOutliveObjects[] = "browsers_outlive_objects";
constexpr char kParentMade[] = "parent_made";
constexpr char kCreatedAfterCallsBeforeAttach[] = "created_after_calls_before_attach";
constexpr char kParentAfterCallsBeforeAttach[] = "parent_after_calls_before_attach";
constexpr char kAttachToNonWindow[] = "attach_to_non_window";
constexpr char kAttachResult[] = "attach_result";
constexpr char kCreatedRightAfterAttach[] = "created_right_after_attach";
constexpr char kCreatedAfterCallsBeforeBrowser[] = "created_after_calls_before_browser";
constexpr char kParentAfterCallsBeforeBrowser[] = "parent_after_calls_before_browser";
constexpr char kLoopReturned[] = "loop_returned";
constexpr char kParentGone[] = "parent_gone";

}  // namespace msvc_host_report
