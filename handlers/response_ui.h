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

  wchar_t exeName[kPathChars] = {};
  wchar_t exeFolder[kPathChars] = {};
  // Keyed by the whole key text: keys whose name hashes collide keep values of their own.
  // Never cleared while the host runs.
  std::map<std::wstring, std::wstring> profileStore;
};
