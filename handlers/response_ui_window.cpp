// The view-window handlers of ResponseUI: rectangle and state, system commands, title,
// size and position, alpha, full screen, and the window table's attribute and property
// texts. UI thread, the thread that owns the view windows, so windows are used directly.
#include <windows.h>

#include "handlers/app_data_path.h"
#include "handlers/host_text.h"
#include "handlers/response_ui.h"
#include "handlers/view_of_request.h"
#include "hosttables/host_entry.h"
#include "hosttables/host_tables.h"
#include "ipc/engines/browser_lookup.h"
#include "ipc/wire/requests_to_host.h"

namespace {

namespace req = zolv::to_host;
using handlers::liveViewWindow;

// Cleared for full screen, set again when it ends.
const LONG kFrameStyles = WS_DLGFRAME | WS_THICKFRAME;
// The z-order stays as it is, and the frame is recalculated even when the size does not change.
const UINT kSetSizeFlags = SWP_NOZORDER | SWP_FRAMECHANGED;

// The order must match the array in answerRect, which is indexed by these values.
enum class Edge { kLeft, kTop, kWidth, kHeight };

bool answerRect(const zolv::ResolvedBrowser& target, zolv::Instruct& reply, Edge edge) {
  const HWND window = liveViewWindow(target);
  if (!window) return false;
  RECT r = {};
  GetWindowRect(window, &r);
  const int values[] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  reply.values.appendInt(values[static_cast<int>(edge)]);
  return true;
}

bool answerState(const zolv::ResolvedBrowser& target, zolv::Instruct& reply, BOOL(WINAPI* test)(HWND)) {
  const HWND window = liveViewWindow(target);
  if (!window) return false;
  reply.values.appendInt(test(window) ? 1 : 0);
  return true;
}

// Carried out later by the view's window procedure; a failed post is not detected.
bool postCommand(const zolv::ResolvedBrowser& target, WPARAM command) {
  const HWND window = liveViewWindow(target);
  if (!window) return false;
  PostMessageW(window, WM_SYSCOMMAND, command, 0);
  return true;
}

bool answerName(const zolv::ResolvedBrowser& target, zolv::Instruct& reply, const std::wstring& name) {
  if (!handlers::isView(target)) return false;
  reply.values.appendWString(name);
  return true;
}

}  // namespace

bool ResponseUI::rsp_window_x(const zolv::ResolvedBrowser& target, zolv::InstructPtr, zolv::InstructPtr reply) {
  return answerRect(target, *reply, Edge::kLeft);
}

bool ResponseUI::rsp_window_y(const zolv::ResolvedBrowser& target, zolv::InstructPtr, zolv::InstructPtr reply) {
  return answerRect(target, *reply, Edge::kTop);
}

bool ResponseUI::rsp_window_w(const zolv::ResolvedBrowser& target, zolv::InstructPtr, zolv::InstructPtr reply) {
  return answerRect(target, *reply, Edge::kWidth);
}

bool ResponseUI::rsp_window_h(const zolv::ResolvedBrowser& target, zolv::InstructPtr, zolv::InstructPtr reply) {
  return answerRect(target, *reply, Edge::kHeight);
}

bool ResponseUI::rsp_is_zoomed(const zolv::ResolvedBrowser& target, zolv::InstructPtr, zolv::InstructPtr reply) {
  return answerState(target, *reply, IsZoomed);
}

bool ResponseUI::rsp_is_iconic(const zolv::ResolvedBrowser& target, zolv::InstructPtr, zolv::InstructPtr reply) {
  return answerState(target, *reply, IsIconic);
}

bool ResponseUI::rsp_appname(const zolv::ResolvedBrowser& target, zolv::InstructPtr, zolv::InstructPtr reply) {
  return answerName(target, *reply, exeName);
}

bool ResponseUI::rsp_appDir(const zolv::ResolvedBrowser& target, zolv::InstructPtr, zolv::InstructPtr reply) {
  return answerName(target, *reply, exeFolder);
}

std::wstring appDataFolder;

bool ResponseUI::rsp_appDataPath(const zolv::ResolvedBrowser& target, zolv::InstructPtr, zolv::InstructPtr reply) {
  return answerName(target, *reply, appDataFolder);
}

bool ResponseUI::rsp_minWindow(const zolv::ResolvedBrowser& target, zolv::InstructPtr, zolv::InstructPtr) {
  return postCommand(target, SC_MINIMIZE);
}

bool ResponseUI::rsp_maxWindow(const zolv::ResolvedBrowser& target, zolv::InstructPtr, zolv::InstructPtr) {
  return postCommand(target, SC_MAXIMIZE);
}

bool ResponseUI::rsp_restoreWindow(const zolv::ResolvedBrowser& target, zolv::InstructPtr, zolv::InstructPtr) {
  return postCommand(target, SC_RESTORE);
}

bool ResponseUI::rsp_closeWindow(const zolv::ResolvedBrowser& target, zolv::InstructPtr, zolv::InstructPtr) {
  const HWND window = liveViewWindow(target);
  auto closeWindow = hostEntry(windowCallbacks, &WindowCallbacks::closeWindow);
  if (!window || !closeWindow) return false;
  closeWindow(window);
  return true;
}

bool ResponseUI::rsp_setWindowText(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr) {
  std::wstring text;
  const HWND window = liveViewWindow(target);
  if (!window || !req::kSetWindowText.read(*request, &text)) return false;
  SetWindowTextW(window, text.c_str());
  return true;
}

bool ResponseUI::rsp_setWindowSize(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr) {
  int32_t v[4] = {};
  const HWND window = liveViewWindow(target);
  if (!window || !req::kSetWindowSize.read(*request, &v[0], &v[1], &v[2], &v[3])) return false;
  SetWindowPos(window, HWND_NOTOPMOST, v[0], v[1], v[2], v[3], kSetSizeFlags);
  return true;
}

bool ResponseUI::rsp_setWindowPos(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr) {
  int32_t v[6] = {};
  const HWND window = liveViewWindow(target);
  if (!window || !req::kSetWindowPos.read(*request, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5])) return false;
  if (auto setWindowPos = hostEntry(windowCallbacks, &WindowCallbacks::setWindowPos))
    setWindowPos(window, v[0], v[1], v[2], v[3], v[4], v[5]);
  return true;
}

bool ResponseUI::rsp_setAlpha(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr) {
  int32_t alpha = 0;
  if (!liveViewWindow(target) || !req::kSetAlpha.read(*request, &alpha)) return false;
  // Nothing is repainted here: the next paint of the view uses it.
  return zolv::viewLookup()->setViewAlpha(request->browserId, alpha & 0xff);
}

bool ResponseUI::rsp_getSoftwareAttribute(const zolv::ResolvedBrowser&, zolv::InstructPtr request,
                                          zolv::InstructPtr reply) {
  int32_t which = 0;
  auto attribute = hostEntry(windowCallbacks, &WindowCallbacks::getSoftwareAttribute);
  if (!attribute || !req::kGetSoftwareAttribute.read(*request, &which)) return false;
  reply->values.appendWString(handlers::hostText(attribute(which)));
  return true;
}

bool ResponseUI::rsp_winProty(const zolv::ResolvedBrowser& target, zolv::InstructPtr, zolv::InstructPtr reply) {
  const HWND window = liveViewWindow(target);
  auto winProty = hostEntry(windowCallbacks, &WindowCallbacks::winProty);
  if (!window || !winProty) return false;
  reply->values.appendWString(handlers::hostText(winProty(window)));
  return true;
}

bool ResponseUI::rsp_fullScreen(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr) {
  bool on = false;
  const HWND window = liveViewWindow(target);
  if (!window || !req::kFullScreen.read(*request, &on)) return false;
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  if (on) {
    SetWindowLongW(window, GWL_STYLE, style & ~kFrameStyles);
    ShowWindow(window, SW_MAXIMIZE);
    RECT r = {};
    GetWindowRect(window, &r);
    SetWindowPos(window, HWND_NOTOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_FRAMECHANGED);
  } else {
    // The window keeps its present position and size.
    SetWindowLongW(window, GWL_STYLE, style | kFrameStyles);
    ShowWindow(window, SW_SHOWNORMAL);
  }
  return true;
}
