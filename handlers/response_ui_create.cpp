// The three window-creation handlers of ResponseUI: the page's JSON window parameters
// are handed to the host's window table. UI thread; the host may run a modal loop inside
// its entry, during which further requests are served.
#include <windows.h>

#include <string>
#include <type_traits>

#include "hosttables/host_entry.h"
#include "handlers/response_ui.h"
#include "handlers/view_of_request.h"
#include "ipc/bridge/bridge_window_params.h"
#include "ipc/wire/requests_to_host.h"
#include "hosttables/host_tables.h"

namespace {

namespace req = zolv::to_host;

enum class Kind { kWindow, kModal, kModal2 };

bool createFor(const zolv::ResolvedBrowser& target, const zolv::Instruct& request, Kind kind) {
  // The three requests have one layout.
  static_assert(std::is_same<decltype(req::kCreateWindow), decltype(req::kCreateModalWindow2)>::value &&
                    std::is_same<decltype(req::kCreateModalWindow), decltype(req::kCreateModalWindow2)>::value,
                "the window creations share one layout");
  const HWND window = handlers::liveViewWindow(target);
  auto create = hostEntry(windowCallbacks,
                          kind == Kind::kWindow ? &WindowCallbacks::createWindow : &WindowCallbacks::createModalWindow);
  auto create2 = hostEntry(windowCallbacks, &WindowCallbacks::createModalWindow2);
  std::string json;
  BridgeWindowParams p;
  const bool entrySet = kind == Kind::kModal2 ? create2 != nullptr : create != nullptr;
  if (!window || !entrySet) return false;
  if (!req::kCreateWindow.read(request, &json) || !parseBridgeWindowParams(json, &p)) return false;
  // The JSON text is UTF-8, and so is the skin. Lives for the length of the host's call.
  const std::wstring skin = CefString(p.skin).ToWString();
  if (kind == Kind::kModal2)
    create2(window, p.x, p.y, p.width, p.height, p.min_cx, p.min_cy, p.max_cx, p.max_cy, &skin, p.alpha, p.ulStyle,
            p.trans, p.extra, p.parentSign);
  else
    create(window, p.x, p.y, p.width, p.height, p.min_cx, p.min_cy, p.max_cx, p.max_cy, &skin, p.alpha, p.ulStyle,
           p.trans, p.extra);
  return true;
}

}  // namespace

bool ResponseUI::rsp_createWindow(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr) {
  return createFor(target, *request, Kind::kWindow);
}

bool ResponseUI::rsp_createModalWindow(const zolv::ResolvedBrowser& target, zolv::InstructPtr request,
                                       zolv::InstructPtr) {
  return createFor(target, *request, Kind::kModal);
}

bool ResponseUI::rsp_createModalWindow2(const zolv::ResolvedBrowser& target, zolv::InstructPtr request,
                                        zolv::InstructPtr) {
  return createFor(target, *request, Kind::kModal2);
}
