// The loop and shut-down exports. Each forwards to one engine call, and only while a
// start function of this library has the engine up: before a start, after a refused
// start, or after the shut-down they do nothing.
#include "app/engine_state.h"
#include "include/tessark.h"
#include "ipc/channel/ipc_manager.h"
#include "yrq_app.h"
#include "yrq_task.h"

namespace {
// UI thread, after the loop: nothing serves the page processes any more, so their
// channels go first and a page waiting on the host (its browser's registration, say)
// is answered by the broken pipe and can end when the engine tells it to.
void shutDown() {
  if (!takeEngineDown()) return;
  ipcManager.closeAll();
  CefShutdown();
}
}  // namespace

void __cdecl RunLoop() {
  if (onEngineThread()) CefRunMessageLoop();
}

// Any thread: the engine's quit belongs on the thread that runs the loop.
void __cdecl QuitLoop() {
  if (!engineUp()) return;
  if (onEngineThread())
    quitMessageLoop();
  else
    CefPostTask(TID_UI, CefCreateClosureTask([] { quitMessageLoop(); }));
}

// Exported as "FreeLibrary": shuts the engine down and unloads nothing.
void __cdecl TessarkFreeLibrary() { shutDown(); }

int __cdecl UnInitBrowser() {
  shutDown();
  return 0;
}
