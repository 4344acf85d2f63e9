#pragma once
// The start-up that every start function shares, on the calling thread: it wires the
// process's parts together, makes the application object and lets the engine run an
// engine sub-process whole; in the host it fills the settings and initialises the engine,
// which makes the calling thread the UI thread.
#include <functional>

#include "app/client_app.h"
#include "yrq_app.h"

struct EngineStart {
  // The execute-process result: 0 or more when this was an engine sub-process, which has
  // run to its end; below 0 in the host.
  int executeCode = -1;
  // Host only: TESSARK_HOST_STARTED, or TESSARK_ENGINE_INIT_FAILED when the engine refused
  // to start (the loop and shut-down exports then stay inert).
  int started = -1;
  CefRefPtr<ClientApp> app;
};

// `fill` gives the host's settings; it runs after the execute-process call, in the host only.
EngineStart startEngine(HINSTANCE instance, const std::function<void(CefSettings&)>& fill);
