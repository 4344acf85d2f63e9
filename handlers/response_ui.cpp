#include "handlers/response_ui.h"

#include <windows.h>

#include <cwchar>

#include "ipc/engines/browser_lookup.h"
#include "ipc/engines/unit_access.h"

namespace {

struct Row {
  const char* key;
  ResponseUI::Method method;  // null until the handler exists
};

// Registration order of the host table. Rows without a method yet register nothing.
const Row kRows[] = {
    {"rsp_RegisterBrowser", &ResponseUI::rsp_RegisterBrowser},
    {"rsp_getPrivateProfileString", &ResponseUI::rsp_getPrivateProfileString},
    {"rsp_window_x", &ResponseUI::rsp_window_x},
    {"rsp_window_y", &ResponseUI::rsp_window_y},
    {"rsp_window_w", &ResponseUI::rsp_window_w},
    {"rsp_window_h", &ResponseUI::rsp_window_h},
    {"rsp_is_zoomed", &ResponseUI::rsp_is_zoomed},
    {"rsp_is_iconic", &ResponseUI::rsp_is_iconic},
    {"rsp_appname", &ResponseUI::rsp_appname},
    {"rsp_appDir", &ResponseUI::rsp_appDir},
    {"rsp_minWindow", &ResponseUI::rsp_minWindow},
    {"rsp_maxWindow", &ResponseUI::rsp_maxWindow},
    {"rsp_restoreWindow", &ResponseUI::rsp_restoreWindow},
    {"rsp_closeWindow", &ResponseUI::rsp_closeWindow},
    {"rsp_setWindowText", &ResponseUI::rsp_setWindowText},
    {"rsp_writePrivateProfileString", &ResponseUI::rsp_writePrivateProfileString},
    {"rsp_getPrivateProfileInt", &ResponseUI::rsp_getPrivateProfileInt},
    {"rsp_setProfile", &ResponseUI::rsp_setProfile},
    {"rsp_getProfile", &ResponseUI::rsp_getProfile},
    {"rsp_setWindowSize", &ResponseUI::rsp_setWindowSize},
    {"rsp_setWindowPos", &ResponseUI::rsp_setWindowPos},
    {"rsp_setAlpha", &ResponseUI::rsp_setAlpha},
    {"rsp_getSoftwareAttribute", &ResponseUI::rsp_getSoftwareAttribute},
    {"rsp_winProty", &ResponseUI::rsp_winProty},
    {"rsp_createWindow", &ResponseUI::rsp_createWindow},
    {"rsp_createModalWindow", &ResponseUI::rsp_createModalWindow},
    {"rsp_createModalWindow2", &ResponseUI::rsp_createModalWindow2},
    {"rsp_invokeMethod", &ResponseUI::rsp_invokeMethod},
    {"rsp_crossInvokeWebMethod", &ResponseUI::rsp_crossInvokeWebMethod},
    {"rsp_crossInvokeWebMethod2", &ResponseUI::rsp_crossInvokeWebMethod2},
    {"rsp_fullScreen", &ResponseUI::rsp_fullScreen},
    {"rsp_appDataPath", &ResponseUI::rsp_appDataPath},
    {"rsp_asyncCallMethod", &ResponseUI::rsp_asyncCallMethod},
    {"rsp_getInjectJS", &ResponseUI::rsp_getInjectJS},
};

}  // namespace

ResponseUI::ResponseUI() {
  wchar_t path[kPathChars] = {};
  GetModuleFileNameW(nullptr, path, kPathChars);
  if (wchar_t* slash = std::wcsrchr(path, L'\\')) {
    wcsncpy_s(exeName, kPathChars, slash + 1, _TRUNCATE);
    *slash = 0;
    wcsncpy_s(exeFolder, kPathChars, path, _TRUNCATE);
  }
  for (const Row& row : kRows) {
    if (row.method) registerHandler(row.key, row.method);
  }
}

ResponseUI::~ResponseUI() { profileStore.clear(); }

bool ResponseUI::rsp_RegisterBrowser(CefRefPtr<CefBrowser>, std::shared_ptr<zolv::Instruct> request,
                                     std::shared_ptr<zolv::Instruct> reply) {
  const int unitId = zolv::unitByNames(request->values.getWString(0), request->values.getWString(1));
  int answer = 0;
  if (zolv::BrowserLookup* views = zolv::viewLookup(); views && views->bindUnit(request->browserId, unitId)) {
    answer = 1;
  } else if (zolv::BrowserLookup* controls = zolv::controlLookup();
             controls && controls->bindUnit(request->browserId, unitId)) {
    answer = 2;
  }
  reply->values.appendInt(answer);
  return true;
}
