#pragma once
// The names in view_input_host's report, shared by the host that writes them and the test that
// reads them, so that a name cannot mean two things. The report's keys are the case names of
// the test's script; before its first case the engine calls go under kStart. Probes add
// "name=value" tokens to their case with these names.

namespace view_input_host_report {

constexpr char kStart[] = "start";

// Probe tokens, each with its "=".
constexpr char kCapture[] = "capture=";
constexpr char kFocus[] = "focus=";
constexpr char kReady[] = "ready=";
constexpr char kTip[] = "tip=";
constexpr char kPopup[] = "popup=";
constexpr char kAlive[] = "alive=";
constexpr char kInRegistry[] = "in_registry=";
constexpr char kDuring[] = "during=";
constexpr char kPageProcess[] = "page_process=";

}  // namespace view_input_host_report
