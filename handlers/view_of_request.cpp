#include "handlers/view_of_request.h"

namespace handlers {

using Kind = zolv::ResolvedBrowser::Kind;

bool isView(const zolv::ResolvedBrowser& target) { return target.kind == Kind::kView; }

HWND liveViewWindow(const zolv::ResolvedBrowser& target) {
  const HWND window = isView(target) ? target.viewWindow : nullptr;
  return window && IsWindow(window) ? window : nullptr;
}

bool isWebControl(const zolv::ResolvedBrowser& target) { return target.kind == Kind::kWebControl; }

}  // namespace handlers
