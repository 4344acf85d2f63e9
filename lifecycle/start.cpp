// The start functions: every process calls one first. In an engine sub-process the
// engine's execute-process call runs the whole process and its result is returned; in
// the host the engine is initialised on the calling thread, which becomes the UI thread.
#include "handlers/app_data_path.h"
#include "include/tessark.h"
#include "lifecycle/app_data_folder.h"
#include "lifecycle/command_line.h"
#include "app/engine_state.h"
#include "lifecycle/engine_start.h"
#include "lifecycle/library_settings.h"
#include "lifecycle/process_values.h"
#include "webview/web_view_factory.h"

namespace {
// Keeps InitLibrary's application object alive until unload.
CefRefPtr<ClientApp> clientAppRef;
}  // namespace

int __cdecl InitLibrary(HINSTANCE instance, const wchar_t* pageProcessName) {
  // The running engine keeps its application object, its call engines and its values.
  if (engineUp()) return TESSARK_ENGINE_INIT_FAILED;
  hostInstance = instance;
  const EngineStart start = startEngine(instance, [pageProcessName](CefSettings& settings) {
    std::wstring folder;
    if (localAppDataFolder(folder)) appDataFolder = folder;
    fillLibrarySettings(settings, appDataFolder, pageProcessFile(moduleFolder, pageProcessName));
    singleProcessMode = settings.single_process != 0;
  });
  clientAppRef = start.app;
  if (start.executeCode >= 0) return start.executeCode;
  return start.started == TESSARK_HOST_STARTED ? start.executeCode : start.started;
}

int __cdecl InitBrowser(HINSTANCE instance) {
  if (engineUp()) return TESSARK_ENGINE_INIT_FAILED;
  // The engine keeps its own references to the application object; this one lasts for
  // the call.
  const EngineStart start = startEngine(instance, [](CefSettings& settings) {
    initCommandLine();
    fillSettings(settings);
    settings.multi_threaded_message_loop = 0;  // the loop always runs on the start thread
  });
  return start.executeCode >= 0 ? start.executeCode : start.started;
}
