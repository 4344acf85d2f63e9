#include "handlers/response_ui.h"

#include <windows.h>

#include <cwchar>

#include "ipc/engines/browser_lookup.h"
#include "ipc/wire/requests_to_host.h"
#include "ipc/engines/unit_access.h"

ResponseUI::ResponseUI() {
  using zolv::kPathChars;
  wchar_t path[kPathChars] = {};
  GetModuleFileNameW(nullptr, path, kPathChars);
  if (wchar_t* slash = std::wcsrchr(path, L'\\')) {
    wcsncpy_s(exeName, kPathChars, slash + 1, _TRUNCATE);
    *slash = 0;
    wcsncpy_s(exeFolder, kPathChars, path, _TRUNCATE);
  }
  namespace req = zolv::to_host;
  using Self = ResponseUI;
  // Registration order of the host table.
  serve(req::kRegisterBrowser, &Self::rsp_RegisterBrowser);
  serve(req::kGetPrivateProfileString, &Self::rsp_getPrivateProfileString);
  serve(req::kWindowX, &Self::rsp_window_x);
  serve(req::kWindowY, &Self::rsp_window_y);
  serve(req::kWindowW, &Self::rsp_window_w);
  serve(req::kWindowH, &Self::rsp_window_h);
  serve(req::kIsZoomed, &Self::rsp_is_zoomed);
  serve(req::kIsIconic, &Self::rsp_is_iconic);
  serve(req::kAppname, &Self::rsp_appname);
  serve(req::kAppDir, &Self::rsp_appDir);
  serve(req::kMinWindow, &Self::rsp_minWindow);
  serve(req::kMaxWindow, &Self::rsp_maxWindow);
  serve(req::kRestoreWindow, &Self::rsp_restoreWindow);
  serve(req::kCloseWindow, &Self::rsp_closeWindow);
  serve(req::kSetWindowText, &Self::rsp_setWindowText);
  serve(req::kWritePrivateProfileString, &Self::rsp_writePrivateProfileString);
  serve(req::kGetPrivateProfileInt, &Self::rsp_getPrivateProfileInt);
  serve(req::kSetProfile, &Self::rsp_setProfile);
  serve(req::kGetProfile, &Self::rsp_getProfile);
  serve(req::kSetWindowSize, &Self::rsp_setWindowSize);
  serve(req::kSetWindowPos, &Self::rsp_setWindowPos);
  serve(req::kSetAlpha, &Self::rsp_setAlpha);
  serve(req::kGetSoftwareAttribute, &Self::rsp_getSoftwareAttribute);
  serve(req::kWinProty, &Self::rsp_winProty);
  serve(req::kCreateWindow, &Self::rsp_createWindow);
  serve(req::kCreateModalWindow, &Self::rsp_createModalWindow);
  serve(req::kCreateModalWindow2, &Self::rsp_createModalWindow2);
  serve(req::kInvokeMethod, &Self::rsp_invokeMethod);
  serve(req::kCrossInvokeWebMethod, &Self::rsp_crossInvokeWebMethod);
  serve(req::kCrossInvokeWebMethod2, &Self::rsp_crossInvokeWebMethod2);
  serve(req::kFullScreen, &Self::rsp_fullScreen);
  serve(req::kAppDataPath, &Self::rsp_appDataPath);
  serve(req::kAsyncCallMethod, &Self::rsp_asyncCallMethod);
  serve(req::kGetInjectJS, &Self::rsp_getInjectJS);
}

ResponseUI::~ResponseUI() { profileStore.clear(); }

bool ResponseUI::rsp_RegisterBrowser(const zolv::ResolvedBrowser&, zolv::InstructPtr request, zolv::InstructPtr reply) {
  std::wstring server, client;  // a value of another type names no unit
  zolv::to_host::kRegisterBrowser.read(*request, &server, &client);
  const int unitId = zolv::unitByNames(server, client);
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
