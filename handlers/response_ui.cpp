#include "handlers/response_ui.h"

#include <windows.h>

#include <cwchar>

#include "ipc/browser_lookup.h"
#include "ipc/unit_access.h"

namespace {

struct Row {
  const char* key;
  ResponseUI::Method method;  // null until the handler exists
};

// Registration order of the host table. Rows without a method yet register nothing.
const Row kRows[] = {
    {"rsp_RegisterBrowser", &ResponseUI::rsp_RegisterBrowser},
    {"rsp_getPrivateProfileString", &ResponseUI::rsp_getPrivateProfileString},
    {"rsp_window_x", nullptr},
    {"rsp_window_y", nullptr},
    {"rsp_window_w", nullptr},
    {"rsp_window_h", nullptr},
    {"rsp_is_zoomed", nullptr},
    {"rsp_is_iconic", nullptr},
    {"rsp_appname", nullptr},
    {"rsp_appDir", nullptr},
    {"rsp_minWindow", nullptr},
    {"rsp_maxWindow", nullptr},
    {"rsp_restoreWindow", nullptr},
    {"rsp_closeWindow", nullptr},
    {"rsp_setWindowText", nullptr},
    {"rsp_writePrivateProfileString", &ResponseUI::rsp_writePrivateProfileString},
    {"rsp_getPrivateProfileInt", &ResponseUI::rsp_getPrivateProfileInt},
    {"rsp_setProfile", &ResponseUI::rsp_setProfile},
    {"rsp_getProfile", &ResponseUI::rsp_getProfile},
    {"rsp_setWindowSize", nullptr},
    {"rsp_setWindowPos", nullptr},
    {"rsp_setAlpha", nullptr},
    {"rsp_getSoftwareAttribute", nullptr},
    {"rsp_winProty", nullptr},
    {"rsp_createWindow", nullptr},
    {"rsp_createModalWindow", nullptr},
    {"rsp_createModalWindow2", nullptr},
    {"rsp_invokeMethod", nullptr},
    {"rsp_crossInvokeWebMethod", nullptr},
    {"rsp_crossInvokeWebMethod2", nullptr},
    {"rsp_fullScreen", nullptr},
    {"rsp_appDataPath", nullptr},
    {"rsp_asyncCallMethod", nullptr},
    {"rsp_getInjectJS", nullptr},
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
