// The three window-creation handlers of ResponseUI: the page's JSON window parameters
// are handed to the host's window table. UI thread; the host may run a modal loop inside
// its entry, during which further requests are served.
#include <windows.h>

#include <string>

#include "app/host_entry.h"
#include "handlers/request_values.h"
#include "handlers/response_ui.h"
#include "handlers/view_of_request.h"
#include "ipc/bridge/bridge_window_params.h"
#include "lifecycle/host_tables.h"

namespace {

enum class Kind { kWindow, kModal, kModal2 };

bool createFor(const zolv::Instruct& request, Kind kind) {
  const HWND window = zolv::liveViewWindow(request);
  auto create = hostEntry(windowCallbacks,
                          kind == Kind::kWindow ? &WindowCallbacks::createWindow : &WindowCallbacks::createModalWindow);
  auto create2 = hostEntry(windowCallbacks, &WindowCallbacks::createModalWindow2);
  std::string json;
  BridgeWindowParams p;
  const bool entrySet = kind == Kind::kModal2 ? create2 != nullptr : create != nullptr;
  if (!window || !entrySet) return false;
  if (!zolv::byteValue(request, 0, &json) || !parseBridgeWindowParams(json, &p)) return false;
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

bool ResponseUI::rsp_createWindow(CefRefPtr<CefBrowser>, std::shared_ptr<zolv::Instruct> request,
                                  std::shared_ptr<zolv::Instruct>) {
  return createFor(*request, Kind::kWindow);
}

bool ResponseUI::rsp_createModalWindow(CefRefPtr<CefBrowser>, std::shared_ptr<zolv::Instruct> request,
                                       std::shared_ptr<zolv::Instruct>) {
  return createFor(*request, Kind::kModal);
}

bool ResponseUI::rsp_createModalWindow2(CefRefPtr<CefBrowser>, std::shared_ptr<zolv::Instruct> request,
                                        std::shared_ptr<zolv::Instruct>) {
  return createFor(*request, Kind::kModal2);
}
