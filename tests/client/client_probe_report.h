#pragma once
// The keys of client_probe's report, shared by the probe that writes them and the test that
// reads them, so that a key cannot mean two things.

namespace client_probe_report {

constexpr char kStartupUrl[] = "startup_url";

}  // namespace client_probe_report
