#pragma once
// The keys of lifecycle_host's report, shared by the host that writes them and the test that
// reads them, so that a key cannot mean two things.

namespace lifecycle_host_report {

// Written by recordSettings.
constexpr char kSingleProcess[] = "single_process";
constexpr char kSubprocess[] = "subprocess";
constexpr char kMultiThreadedMessageLoop[] = "multi_threaded_message_loop";
constexpr char kWindowless[] = "windowless";
constexpr char kCachePath[] = "cache_path";
constexpr char kLocale[] = "locale";
constexpr char kLogFile[] = "log_file";
constexpr char kHostPpapi[] = "host_ppapi";
constexpr char kInitialize[] = "initialize";
constexpr char kExecute[] = "execute";
constexpr char kCustomSchemes[] = "custom_schemes";

// Written by handOverTables.
constexpr char kTables[] = "tables";

// Written by openBrowser.
constexpr char kBrowserCreated[] = "browser_created";

// Written by hostWindowProc.
constexpr char kQuitFrom[] = "quit_from";

// Written by runUntilQuitByThread.
constexpr char kEngineQuitThread[] = "engine_quit_thread";

// Written by shutDownTwice.
constexpr char kPageImage[] = "page_image";
constexpr char kUninitResult[] = "uninit_result";
constexpr char kShutdownCalls[] = "shutdown_calls";
constexpr char kEngineThreadsAfter[] = "engine_threads_after";
constexpr char kPageProcessesAfter[] = "page_processes_after";
constexpr char kPagePid[] = "page_pid";
constexpr char kPageExitCode[] = "page_exit_code";

// Written by finishHost.
constexpr char kCookieSchemes[] = "cookie_schemes";
constexpr char kLoopReturned[] = "loop_returned";

// Written by libraryScenario.
constexpr char kResult[] = "result";

// Written by earlyScenario.
constexpr char kEarlyUninitResult[] = "early_uninit_result";
constexpr char kEarlyEngineCalls[] = "early_engine_calls";
constexpr char kAfterShutdownLoopReturned[] = "after_shutdown_loop_returned";

// Written by refusedScenario.
constexpr char kEngineCallsAfter[] = "engine_calls_after";

// Written by wmain.
constexpr char kPageResult[] = "page_result";
constexpr char kPagePpapi[] = "page_ppapi";
constexpr char kPageExecute[] = "page_execute";

}  // namespace lifecycle_host_report
