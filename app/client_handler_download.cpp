// Downloads: the host decides while its echo table is set; otherwise the library saves
// into the documents folder through the engine's save dialog. UI thread.
#include <shlobj.h>

#include "app/client_handler.h"
#include "hosttables/host_entry.h"
#include "hosttables/host_tables.h"

std::string ClientHandler::downloadPathFor(const CefString& suggestedName) {
  wchar_t folder[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder)))
    return std::string();
  return CefString(folder).ToString() + "\\" + suggestedName.ToString();
}

void ClientHandler::OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                                     const CefString& suggested_name, CefRefPtr<CefBeforeDownloadCallback> callback) {
  if (auto notify = hostEntry(echoCallbacks, &EchoCallbacks::onBeforeDownload)) {
    int id = browser->GetIdentifier();
    const std::wstring url = download_item ? download_item->GetURL().ToWString() : std::wstring();
    const std::wstring name = suggested_name.ToWString();
    notify(&id, url.c_str(), name.c_str());
    return;
  }
  if (callback) callback->Continue(downloadPathFor(suggested_name), true);
}
