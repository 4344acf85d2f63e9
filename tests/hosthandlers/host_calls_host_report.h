#pragma once
// The keys of host_calls_host's report, shared by the host that writes them and the test that
// reads them, so that a key cannot mean two things.

namespace host_calls_host_report {

// Written by closeWindow.
constexpr char kCloseWindow[] = "close_window";

// Written by setWindowPos.
constexpr char kSetWindowPos[] = "set_window_pos";

// Written by createModalWindow.
constexpr char kModalArgs[] = "modal_args";
constexpr char kModalWindow[] = "modal_window";

// Written by createModalWindow2.
constexpr char kModal2Args[] = "modal2_args";

// Written by echoAsync.
constexpr char kEchoAsync[] = "echo_async";

// Written by controlHostProc.
constexpr char kControlClosed[] = "control_closed";

// Written by hostWindowProc.
constexpr char kQuitByBound[] = "quit_by_bound";

// Written by wmain.
constexpr char kStart[] = "start";
constexpr char kLoopReturned[] = "loop_returned";
constexpr char kEchoCalls[] = "echo_calls";
constexpr char kViewGone[] = "view_gone";

}  // namespace host_calls_host_report
