#pragma once
// The keys of shell_host's report, shared by the host that writes them and the test that
// reads them, so that a key cannot mean two things.

namespace shell_host_report {

constexpr char kResult[] = "result";
constexpr char kCachePath[] = "cache_path";
constexpr char kSubprocessPath[] = "subprocess_path";
constexpr char kMultiThreadedMessageLoop[] = "multi_threaded_message_loop";
constexpr char kSingleProcess[] = "single_process";
constexpr char kCreateBrowser[] = "create_browser";
constexpr char kShellWindowLeft[] = "shell_window_left";

}  // namespace shell_host_report
