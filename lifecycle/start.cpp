// The start functions: every process calls one first. In an engine sub-process the
// engine's execute-process call runs the whole process and its result is returned; in
// the host the engine is initialised on the calling thread, which becomes the UI thread.
#include "include/tessark.h"
#include "ipc/channel/ipc_manager.h"
#include "lifecycle/app_data_folder.h"
#include "lifecycle/command_line.h"
#include "lifecycle/engine_state.h"
#include "lifecycle/library_settings.h"
#include "lifecycle/process_values.h"
#include "packscheme/scheme_registration.h"
#include "platform/sandbox/sandbox_info.h"
#include "yrq_app.h"

namespace {

// Initialises the engine in the host and registers the "xpack" factory. A refused
// initialise is reported; the exports of the loop and shut-down then stay inert.
int startEngine(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<ClientApp> app) {
  ipcManager.reopen();  // after an earlier shut-down in this process
  if (!CefInitialize(args, settings, app.get(), sandbox::sandboxInfo())) return TESSARK_ENGINE_INIT_FAILED;
  markEngineUp();
  registerSchemeHandlerFactory();
  return TESSARK_HOST_STARTED;
}

}  // namespace

int __cdecl InitLibrary(HINSTANCE instance, const wchar_t* pageProcessName) {
  hostInstance = instance;
  CefMainArgs args(instance);
  CefRefPtr<ClientApp> app(new ClientApp);
  clientAppRef = app;
  const int code = CefExecuteProcess(args, app.get(), sandbox::sandboxInfo());
  if (code >= 0) return code;

  std::wstring folder;
  if (localAppDataFolder(folder)) appDataFolder = folder;
  CefSettings settings;
  fillLibrarySettings(settings, appDataFolder, pageProcessFile(moduleFolder, pageProcessName));
  singleProcessMode = settings.single_process != 0;
  const int started = startEngine(args, settings, app);
  return started == TESSARK_HOST_STARTED ? code : started;
}

int __cdecl InitBrowser(HINSTANCE instance) {
  CefMainArgs args(instance);
  // The engine keeps its own references; this one lasts for the call.
  CefRefPtr<ClientApp> app(new ClientApp);
  const int code = CefExecuteProcess(args, app.get(), sandbox::sandboxInfo());
  if (code >= 0) return code;

  initCommandLine();
  CefSettings settings;
  fillSettings(settings);
  settings.multi_threaded_message_loop = 0;  // the loop always runs on the start thread
  return startEngine(args, settings, app);
}
