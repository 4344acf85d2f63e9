// The loop and shut-down exports. Each forwards to one engine call, and only while a
// start function of this library has the engine up: before a start, after a refused
// start, or after the shut-down they do nothing.
#include "lifecycle/message_loop.h"

#include "include/tessark.h"
#include "lifecycle/engine_state.h"
#include "yrq_app.h"

namespace {
void shutDown() {
  if (takeEngineDown()) CefShutdown();
}
}  // namespace

void __cdecl RunLoop() {
  if (onEngineThread()) CefRunMessageLoop();
}

// Any thread.
void __cdecl QuitLoop() { quitMessageLoop(); }

void quitMessageLoop() {
  if (engineUp()) CefQuitMessageLoop();
}

// Exported as "FreeLibrary": shuts the engine down and unloads nothing.
void __cdecl TessarkFreeLibrary() { shutDown(); }

int __cdecl UnInitBrowser() {
  shutDown();
  return 0;
}
