#pragma once
// The keys of view_bridge_host's report, shared by the host that writes them and the test that
// reads them, so that a key cannot mean two things. The page's own keys come from its script.

namespace view_bridge_host_report {

// Written by the window table.
constexpr char kCloseWindow[] = "close_window";
constexpr char kTableSetWindowPos[] = "table_set_window_pos";
constexpr char kTableCreate[] = "table_create";

}  // namespace view_bridge_host_report
