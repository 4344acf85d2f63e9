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

  wchar_t exeName[kPathChars] = {};
  wchar_t exeFolder[kPathChars] = {};
  std::map<uint32_t, std::wstring> profileStore;
};
