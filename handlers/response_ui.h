#pragma once
// The host's request table, served on the UI thread by zolv::UIThreadCombin.
#include <cstdint>
#include <map>
#include <string>

#include "handlers/response_handle.h"
#include "ipc/wire/wide.h"

class ResponseUI : public ResponseHandle {
 public:
  ResponseUI();
  ~ResponseUI() override;

  // "RegisterBrowser": binds the unit named by the two pipe names (server name first) to
  // the browser's view (answer 1) or web control (answer 2); 0 for neither. The engine
  // has checked that the names are those of the unit the request came on.
  bool rsp_RegisterBrowser(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);

  // Profile files named by the page: values 0 section, 1 key, 2 default or value, 3 path.
  // Reading a missing or empty file fails; a value comes back cut to the file's size in
  // bytes, less one, in characters.
  bool rsp_getPrivateProfileString(const zolv::ResolvedBrowser& target, zolv::InstructPtr request,
                                   zolv::InstructPtr reply);
  // Makes the file's folder chain first when it is missing.
  bool rsp_writePrivateProfileString(const zolv::ResolvedBrowser& target, zolv::InstructPtr request,
                                     zolv::InstructPtr reply);
  bool rsp_getPrivateProfileInt(const zolv::ResolvedBrowser& target, zolv::InstructPtr request,
                                zolv::InstructPtr reply);
  // The store shared by every page of the host: one text per key text.
  bool rsp_setProfile(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_getProfile(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);

  // View windows (the view of the request's browser). Queries answer the window's
  // rectangle and state; commands act on the window at once, the three system commands
  // are posted to its window procedure. A browser that is no view, or a view whose window
  // is gone, fails the request.
  bool rsp_window_x(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_window_y(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_window_w(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_window_h(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_is_zoomed(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_is_iconic(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  // The three names need a view but not its window.
  bool rsp_appname(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_appDir(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_appDataPath(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_minWindow(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_maxWindow(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_restoreWindow(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_closeWindow(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_setWindowText(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_setWindowSize(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  // True with the window table unset, as long as the window exists.
  bool rsp_setWindowPos(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  // The low 8 bits become the alpha of the view's next paint.
  bool rsp_setAlpha(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  // Needs the window table only, no view.
  bool rsp_getSoftwareAttribute(const zolv::ResolvedBrowser& target, zolv::InstructPtr request,
                                zolv::InstructPtr reply);
  bool rsp_winProty(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_fullScreen(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  // Value 0: the window parameters as a JSON text; a text that is not an object (or
  // null), or a key of the wrong type, fails the request without calling the host.
  bool rsp_createWindow(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_createModalWindow(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_createModalWindow2(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);

  // Host calls through the window table (views) or the echo table (web controls). A null
  // text from the host answers an empty text; getInjectJS alone treats it as no script.
  // Here and above, an entry the host left null counts as a table not set.
  bool rsp_invokeMethod(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_crossInvokeWebMethod(const zolv::ResolvedBrowser& target, zolv::InstructPtr request,
                                zolv::InstructPtr reply);
  bool rsp_crossInvokeWebMethod2(const zolv::ResolvedBrowser& target, zolv::InstructPtr request,
                                 zolv::InstructPtr reply);
  bool rsp_asyncCallMethod(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_getInjectJS(const zolv::ResolvedBrowser& target, zolv::InstructPtr request, zolv::InstructPtr reply);

  wchar_t exeName[zolv::kPathChars] = {};
  wchar_t exeFolder[zolv::kPathChars] = {};
  // Keyed by the whole key text: keys whose name hashes collide keep values of their own.
  // Never cleared while the host runs.
  std::map<std::wstring, std::wstring> profileStore;
};
