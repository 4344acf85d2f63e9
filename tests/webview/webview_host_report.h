#pragma once
// The keys of webview_host's report, shared by the host that writes them and the test that
// reads them, so that a key cannot mean two things.

namespace webview_host_report {

// Written by recordWindow.
constexpr char kClass[] = "class";
constexpr char kSize[] = "size";
constexpr char kLayered[] = "layered";
constexpr char kClassModule[] = "class_module";
constexpr char kInTaskbar[] = "in_taskbar";

// Written by modeTwo.
constexpr char kViewA[] = "view_a";
constexpr char kViewB[] = "view_b";
constexpr char kAWindowGone[] = "a_window_gone";

// Written by modeNonView.
constexpr char kClearBeforeView[] = "clear_before_view";
constexpr char kEngineCallsForNonview[] = "engine_calls_for_nonview";
constexpr char kEngineCallsForView[] = "engine_calls_for_view";
constexpr char kFreememBlock[] = "freemem_block";

// Written by modePopup.
constexpr char kView[] = "view";
constexpr char kPopupWindow[] = "popup_window";
constexpr char kPopupUrl[] = "popup_url";
constexpr char kPopupFrame[] = "popup_frame";
constexpr char kPopupOnUi[] = "popup_on_ui";

// Written by modeEarlyClose.
constexpr char kHiddenFromTaskbar[] = "hidden_from_taskbar";
constexpr char kCreatedHiddenFromTaskbar[] = "created_hidden_from_taskbar";
constexpr char kExStyleChanges[] = "ex_style_changes";
constexpr char kBrowserBeforeClose[] = "browser_before_close";

// Written by modeEmptyEntries.
constexpr char kBWindowAlive[] = "b_window_alive";

// Written by modePartial.
constexpr char kMidBefore[] = "mid_before";
constexpr char kChange[] = "change";

// Written by wmain.
constexpr char kStart[] = "start";
constexpr char kWindowGone[] = "window_gone";
constexpr char kClosedIds[] = "closed_ids";
constexpr char kCreatedCount[] = "created_count";
constexpr char kCallbacksOnUi[] = "callbacks_on_ui";
constexpr char kClearCalls[] = "clear_calls";
constexpr char kCursorChangeDisabled[] = "cursor_change_disabled";
constexpr char kPopupCount[] = "popup_count";

}  // namespace webview_host_report
