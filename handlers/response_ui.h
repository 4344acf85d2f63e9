#pragma once
// The host's request table, served on the UI thread by zolv::UIThreadCombin.
#include <cstdint>
#include <map>
#include <string>

#include "handlers/response_handle.h"

class ResponseUI : public ResponseHandle {
 public:
  static constexpr size_t kPathChars = 260;

  ResponseUI();
  ~ResponseUI() override;

  typedef bool (ResponseUI::*Method)(CefRefPtr<CefBrowser>, std::shared_ptr<zolv::Instruct>,
                                     std::shared_ptr<zolv::Instruct>);

  // "RegisterBrowser": binds the unit named by the two pipe names (server name first) to
  // the browser's view (answer 1) or web control (answer 2); 0 for neither. The engine
  // has checked that the names are those of the unit the request came on.
  bool rsp_RegisterBrowser(CefRefPtr<CefBrowser> browser, std::shared_ptr<zolv::Instruct> request,
                           std::shared_ptr<zolv::Instruct> reply);

  // Profile files named by the page: values 0 section, 1 key, 2 default or value, 3 path.
  // Reading a missing or empty file fails; a value comes back cut to the file's size in
  // bytes, less one, in characters.
  bool rsp_getPrivateProfileString(CefRefPtr<CefBrowser> browser, std::shared_ptr<zolv::Instruct> request,
                                   std::shared_ptr<zolv::Instruct> reply);
  // Makes the file's folder chain first when it is missing.
  bool rsp_writePrivateProfileString(CefRefPtr<CefBrowser> browser, std::shared_ptr<zolv::Instruct> request,
                                     std::shared_ptr<zolv::Instruct> reply);
  bool rsp_getPrivateProfileInt(CefRefPtr<CefBrowser> browser, std::shared_ptr<zolv::Instruct> request,
                                std::shared_ptr<zolv::Instruct> reply);
  // The store shared by every page of the host: one text per key text.
  bool rsp_setProfile(CefRefPtr<CefBrowser> browser, std::shared_ptr<zolv::Instruct> request,
                      std::shared_ptr<zolv::Instruct> reply);
  bool rsp_getProfile(CefRefPtr<CefBrowser> browser, std::shared_ptr<zolv::Instruct> request,
                      std::shared_ptr<zolv::Instruct> reply);

  // View windows (the view of the request's browser). Queries answer the window's
  // rectangle and state; commands act on the window at once, the three system commands
  // are posted to its window procedure. A browser that is no view, or a view whose window
  // is gone, fails the request.
#define TESSARK_UI_HANDLER(name)                                                    \
  bool name(CefRefPtr<CefBrowser> browser, std::shared_ptr<zolv::Instruct> request, \
            std::shared_ptr<zolv::Instruct> reply)
  TESSARK_UI_HANDLER(rsp_window_x);
  TESSARK_UI_HANDLER(rsp_window_y);
  TESSARK_UI_HANDLER(rsp_window_w);
  TESSARK_UI_HANDLER(rsp_window_h);
  TESSARK_UI_HANDLER(rsp_is_zoomed);
  TESSARK_UI_HANDLER(rsp_is_iconic);
  // The three names need a view but not its window.
  TESSARK_UI_HANDLER(rsp_appname);
  TESSARK_UI_HANDLER(rsp_appDir);
  TESSARK_UI_HANDLER(rsp_appDataPath);
  TESSARK_UI_HANDLER(rsp_minWindow);
  TESSARK_UI_HANDLER(rsp_maxWindow);
  TESSARK_UI_HANDLER(rsp_restoreWindow);
  TESSARK_UI_HANDLER(rsp_closeWindow);
  TESSARK_UI_HANDLER(rsp_setWindowText);
  TESSARK_UI_HANDLER(rsp_setWindowSize);
  // True with the window table unset, as long as the window exists.
  TESSARK_UI_HANDLER(rsp_setWindowPos);
  // The low 8 bits become the alpha of the view's next paint.
  TESSARK_UI_HANDLER(rsp_setAlpha);
  // Needs the window table only, no view.
  TESSARK_UI_HANDLER(rsp_getSoftwareAttribute);
  TESSARK_UI_HANDLER(rsp_winProty);
  TESSARK_UI_HANDLER(rsp_fullScreen);
  // Value 0: the window parameters as a JSON text; a text that is not an object (or
  // null), or a key of the wrong type, fails the request without calling the host.
  TESSARK_UI_HANDLER(rsp_createWindow);
  TESSARK_UI_HANDLER(rsp_createModalWindow);
  TESSARK_UI_HANDLER(rsp_createModalWindow2);

  // Host calls through the window table (views) or the echo table (web controls). A null
  // text from the host answers an empty text; getInjectJS alone treats it as no script.
  // Here and above, an entry the host left null counts as a table not set.
  TESSARK_UI_HANDLER(rsp_invokeMethod);
  TESSARK_UI_HANDLER(rsp_crossInvokeWebMethod);
  TESSARK_UI_HANDLER(rsp_crossInvokeWebMethod2);
  TESSARK_UI_HANDLER(rsp_asyncCallMethod);
  TESSARK_UI_HANDLER(rsp_getInjectJS);
#undef TESSARK_UI_HANDLER

  wchar_t exeName[kPathChars] = {};
  wchar_t exeFolder[kPathChars] = {};
  // Keyed by the whole key text: keys whose name hashes collide keep values of their own.
  // Never cleared while the host runs.
  std::map<std::wstring, std::wstring> profileStore;
};
