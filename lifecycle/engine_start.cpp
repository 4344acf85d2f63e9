#include "lifecycle/engine_start.h"

#include "app/engine_state.h"
#include "include/tessark.h"
#include "ipc/bridge/bridage.h"
#include "ipc/channel/ipc_manager.h"
#include "ipc/engines/browser_lookup.h"
#include "packscheme/scheme_registration.h"
#include "pagebridge/make_render_delegates.h"
#include "platform/sandbox/sandbox_info.h"
#include "webcontrol/web_control_registry.h"
#include "webview/web_view_factory.h"

namespace {

// The host's registries as the call engines, the browser client and the bridge reach
// them. Installed again by every start; each install is the same.
void wireProcess() {
  zolv::setViewLookup(webViewLookup());
  zolv::setControlLookup(webControlLookup());
  bridageRender.setWindowPolicy(&viewMayCreateWindow);
}

}  // namespace

EngineStart startEngine(HINSTANCE instance, const std::function<void(CefSettings&)>& fill) {
  wireProcess();
  EngineStart start;
  CefMainArgs args(instance);
  start.app = new ClientApp(&makePageDelegates);
  start.executeCode = CefExecuteProcess(args, start.app.get(), sandbox::sandboxInfo());
  if (start.executeCode >= 0) return start;

  CefSettings settings;
  fill(settings);
  ipcManager.reopen();  // after an earlier shut-down in this process
  if (!CefInitialize(args, settings, start.app.get(), sandbox::sandboxInfo())) {
    start.started = TESSARK_ENGINE_INIT_FAILED;
    return start;
  }
  markEngineUp();
  registerSchemeHandlerFactory();
  start.started = TESSARK_HOST_STARTED;
  return start;
}
