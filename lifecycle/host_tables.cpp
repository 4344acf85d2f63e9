#include "lifecycle/host_tables.h"

#include "ipc/bridge/window_table_probe.h"

WindowCallbacks* windowCallbacks = nullptr;
EchoCallbacks* echoCallbacks = nullptr;

namespace {
// The bridge asks whether the window table is set at each of its uses.
struct ProbeInstaller {
  ProbeInstaller() {
    zolv::setWindowTableProbe([] { return windowCallbacks != nullptr; });
  }
} probeInstaller;
}  // namespace

void __cdecl InitVorn(WindowCallbacks* callbacks) { windowCallbacks = callbacks; }
void __cdecl InitEchoFn(EchoCallbacks* callbacks) { echoCallbacks = callbacks; }
