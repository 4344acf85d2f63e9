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
  bool rsp_RegisterBrowser(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);

  // Profile files named by the page: values 0 section, 1 key, 2 default or value, 3 path.
  // Reading a missing or empty file fails; a value comes back cut to the file's size in
  // bytes, less one, in characters.
  bool rsp_getPrivateProfileString(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  // Makes the file's folder chain first when it is missing.
  bool rsp_writePrivateProfileString(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_getPrivateProfileInt(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  // The store shared by every page of the host: one text per key text.
  bool rsp_setProfile(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_getProfile(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);

  // View windows (the view of the request's browser). Queries answer the window's
  // rectangle and state; commands act on the window at once, the three system commands
  // are posted to its window procedure. A browser that is no view, or a view whose window
  // is gone, fails the request.
  bool rsp_window_x(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_window_y(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_window_w(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_window_h(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_is_zoomed(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_is_iconic(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  // The three names need a view but not its window.
  bool rsp_appname(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_appDir(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_appDataPath(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_minWindow(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_maxWindow(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_restoreWindow(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_closeWindow(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_setWindowText(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_setWindowSize(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  // True with the window table unset, as long as the window exists.
  bool rsp_setWindowPos(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  // The low 8 bits become the alpha of the view's next paint.
  bool rsp_setAlpha(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  // Needs the window table only, no view.
  bool rsp_getSoftwareAttribute(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_winProty(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_fullScreen(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  // Value 0: the window parameters as a JSON text; a text that is not an object (or
  // null), or a key of the wrong type, fails the request without calling the host.
  bool rsp_createWindow(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_createModalWindow(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_createModalWindow2(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);

  // Host calls through the window table (views) or the echo table (web controls). A null
  // text from the host answers an empty text; getInjectJS alone treats it as no script.
  // Here and above, an entry the host left null counts as a table not set.
  bool rsp_invokeMethod(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_crossInvokeWebMethod(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_crossInvokeWebMethod2(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_asyncCallMethod(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_getInjectJS(CefRefPtr<CefBrowser> browser, zolv::InstructPtr request, zolv::InstructPtr reply);

  wchar_t exeName[zolv::kPathChars] = {};
  wchar_t exeFolder[zolv::kPathChars] = {};
  // Keyed by the whole key text: keys whose name hashes collide keep values of their own.
  // Never cleared while the host runs.
  std::map<std::wstring, std::wstring> profileStore;
};
