#pragma once
// The keys of webcontrol_host's report, shared by the host that writes them and the test that
// reads them, so that a key cannot mean two things.

namespace webcontrol_report {

// Written by driverProc.
constexpr char kStuckAt[] = "stuck_at";

// Written by runLoop.
constexpr char kLoopReturned[] = "loop_returned";

// Written by modeControl.
constexpr char kExportsWithoutControl[] = "exports_without_control";
constexpr char kEngineCallsWithoutControl[] = "engine_calls_without_control";
constexpr char kExportsNotAWindow[] = "exports_not_a_window";
constexpr char kEngineCallsNotAWindow[] = "engine_calls_not_a_window";
constexpr char kSubclassed[] = "subclassed";
constexpr char kExportsBeforeBrowser[] = "exports_before_browser";
constexpr char kEngineCallsBeforeBrowser[] = "engine_calls_before_browser";
constexpr char kExportsAfterHostDestroyed[] = "exports_after_host_destroyed";
constexpr char kCloseUnderSubclass[] = "close_under_subclass";
constexpr char kUnderSubclassAnswer[] = "under_subclass_answer";
constexpr char kUnderSubclassReached[] = "under_subclass_reached";
constexpr char kAgainUnderSubclassReached[] = "again_under_subclass_reached";
constexpr char kDoubleCreateUnderSubclassReached[] = "double_create_under_subclass_reached";
constexpr char kFirstLoadEvents[] = "first_load_events";
constexpr char kFirstLoadAddress[] = "first_load_address";
constexpr char kFillBefore[] = "fill_before";
constexpr char kParentIsHost[] = "parent_is_host";
constexpr char kFillAfter[] = "fill_after";
constexpr char kHostSawSize[] = "host_saw_size";
constexpr char kIdsDiffer[] = "ids_differ";
constexpr char kSecondInB[] = "second_in_b";
constexpr char kBExportsReach[] = "b_exports_reach";
constexpr char kStop[] = "stop";
constexpr char kMutedInitially[] = "muted_initially";
constexpr char kMutedAfterSet[] = "muted_after_set";
constexpr char kMutedAfterClear[] = "muted_after_clear";
constexpr char kEngineNavigationCalls[] = "engine_navigation_calls";
constexpr char kAddressSequence[] = "address_sequence";
constexpr char kAfterCloseAll[] = "after_close_all";
constexpr char kCloseA[] = "close_a";
constexpr char kProcRestored[] = "proc_restored";
constexpr char kOwnProcAnswer[] = "own_proc_answer";
constexpr char kOwnProcGotMessage[] = "own_proc_got_message";
constexpr char kExportsAfterClose[] = "exports_after_close";
constexpr char kCloseB[] = "close_b";

// Written by modeEvents.
constexpr char kPageTitle[] = "page_title";
constexpr char kDragWithLink[] = "drag_with_link";
constexpr char kDragCopyOnly[] = "drag_copy_only";
constexpr char kQuotaAnswers[] = "quota_answers";
constexpr char kGeolocationAnswers[] = "geolocation_answers";
constexpr char kErrorPageTitle[] = "error_page_title";
constexpr char kErrorPageLoads[] = "error_page_loads";
constexpr char kUnknownSchemeTitle[] = "unknown_scheme_title";
constexpr char kProtocolsHandedOn[] = "protocols_handed_on";
constexpr char kDownload[] = "download";
constexpr char kErrorPages[] = "error_pages";
constexpr char kDownloadContinued[] = "download_continued";
constexpr char kPlugin[] = "plugin";
constexpr char kBrowse[] = "browse";
constexpr char kAddresses[] = "addresses";
constexpr char kId[] = "id";
constexpr char kDataUrl[] = "data_url";
constexpr char kMissingUrl[] = "missing_url";
constexpr char kConsoleLog[] = "console_log";
constexpr char kPageUrl[] = "page_url";

// Written by modeInject.
constexpr char kViewId[] = "view_id";
constexpr char kPlugins[] = "plugins";
constexpr char kViewNotices[] = "view_notices";
constexpr char kControlInjectAsks[] = "control_inject_asks";
constexpr char kInjectCalls[] = "inject_calls";

// Written by modeDownload.
constexpr char kSaved[] = "saved";
constexpr char kContinueCalls[] = "continue_calls";
constexpr char kTarget[] = "target";

// Written by modeCookies.
constexpr char kA[] = "a";
constexpr char kB[] = "b";
constexpr char kG[] = "g";
constexpr char kGAgain[] = "g_again";
constexpr char kManagers[] = "managers";

// Written by modeCrash.
constexpr char kKilled[] = "killed";
constexpr char kReloads[] = "reloads";

// Written by modeCalls.
constexpr char kAsyncBeforeBrowser[] = "async_before_browser";
constexpr char kATitle[] = "a_title";
constexpr char kInvokes[] = "invokes";
constexpr char kAsyncs[] = "asyncs";
constexpr char kIds[] = "ids";
constexpr char kAsyncSent[] = "async_sent";
constexpr char kAsyncNoControl[] = "async_no_control";
constexpr char kClicksWithoutControl[] = "clicks_without_control";
constexpr char kBTitle[] = "b_title";
constexpr char kAAfterBCall[] = "a_after_b_call";
constexpr char kClickTitle[] = "click_title";
constexpr char kSpeedPageMs[] = "speed_page_ms";
constexpr char kSpeedInnerMs[] = "speed_inner_ms";
constexpr char kSpeedOuterMs[] = "speed_outer_ms";

// Written by wmain.
constexpr char kStart[] = "start";
constexpr char kCallbacksOnUi[] = "callbacks_on_ui";
constexpr char kClosed[] = "closed";

// Written by modeHugeSpeed.
constexpr char kPageClockForward[] = "page_clock_forward";

}  // namespace webcontrol_report
