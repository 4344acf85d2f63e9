#pragma once
// The keys of menu_host's report, shared by the host that writes them and the test that
// reads them, so that a key cannot mean two things.

namespace menu_host_report {

// Written by buildSteps.
constexpr char kWithoutTextChoosable[] = "without_text_choosable";
constexpr char kHeldChoosable[] = "held_choosable";

// Written by hostWindowProc.
constexpr char kQuitByBound[] = "quit_by_bound";

// Written by wWinMain.
constexpr char kLoopReturned[] = "loop_returned";
constexpr char kStepsDone[] = "steps_done";

}  // namespace menu_host_report
