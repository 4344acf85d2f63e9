#pragma once
// The keys of pagecalls_host's report, shared by the host that writes them and the test that
// reads them, so that a key cannot mean two things.

namespace pagecalls_host_report {

// Written by modeCalls.
constexpr char kView[] = "view";
constexpr char kJsNoResult[] = "js_no_result";
constexpr char kJsShared[] = "js_shared";
constexpr char kQNonview[] = "q_nonview";
constexpr char kNcMouseDown[] = "nc_mouse_down";
constexpr char kAlertsRun[] = "alerts_run";

// Written by modeClosing.
constexpr char kCloseWindowIsView[] = "close_window_is_view";
constexpr char kCloseCall[] = "close_call";
constexpr char kCloseWindowCalls[] = "close_window_calls";
constexpr char kWindowAfterCall[] = "window_after_call";
constexpr char kCallAfterClose[] = "call_after_close";

// Written by modeKilled.
constexpr char kPageKnown[] = "page_known";
constexpr char kKilledCall[] = "killed_call";
constexpr char kKilledCallAfterKillMs[] = "killed_call_after_kill_ms";
constexpr char kDeadViewCall[] = "dead_view_call";
constexpr char kDeadViewCallMs[] = "dead_view_call_ms";
constexpr char kNewViewCall[] = "new_view_call";
constexpr char kDeadViewStillWindow[] = "dead_view_still_window";

// Written by modeBig.
constexpr char kInvokeParams[] = "invoke_params";
constexpr char kInvokeFlag[] = "invoke_flag";
constexpr char kInvokeAnswerInPage[] = "invoke_answer_in_page";
constexpr char kJsBig[] = "js_big";

// Written by modeQuitInCall.
constexpr char kPagePid[] = "page_pid";
constexpr char kTicksInLoop[] = "ticks_in_loop";
constexpr char kTicksBeforeShutdown[] = "ticks_before_shutdown";

// Written by modeQuitStarting.
constexpr char kAnsweredBeforeQuit[] = "answered_before_quit";

// Written by wmain.
constexpr char kShutdownMs[] = "shutdown_ms";
constexpr char kChildrenAfterShutdown[] = "children_after_shutdown";
constexpr char kCreatedCount[] = "created_count";

}  // namespace pagecalls_host_report
