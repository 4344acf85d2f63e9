// ClientHandler's context menu and the request-dump page. The menu callbacks run on the
// engine's UI thread; GetResourceHandler on its IO thread.
#include <windows.h>

#include <cstring>

#include "app/client_handler.h"
#include "app/client_handler_menu.h"
#include "hosttables/host_entry.h"
#include "hosttables/host_tables.h"
#include "yrq_stream.h"

const wchar_t kPasteAndVisitLabel[] = L"\u7c98\u8d34\u5e76\u8bbf\u95ee";  // "paste and visit"
const wchar_t kInputUrlMark[] = L"inputUrl";

namespace {

const char kHtmlMimeType[] = "text/html";
const char kDumpPageName[] = "request.html";

std::string wideToUtf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string out(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
  out.resize(size - 1);
  return out;
}

// Whether the clipboard holds plain text. A clipboard another program holds open counts
// as none.
bool clipboardHasText() {
  if (!OpenClipboard(nullptr)) return false;
  const bool text = IsClipboardFormatAvailable(CF_TEXT) != 0;
  CloseClipboard();
  return text;
}

}  // namespace

// UI thread. The attribute query holds this thread until the page answers; a web control's
// browser has no view channel, so its query fails at once and the menu stays as it is.
void ClientHandler::OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>,
                                        CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) {
  if (!params->IsEditable()) return;
  const int x = params->GetXCoord();
  const int y = params->GetYCoord();
  CefRefPtr<CefBrowserHost> host = browser ? browser->GetHost() : nullptr;
  if (!host) return;
  POINT screen = {x, y};
  ClientToScreen(host->GetWindowHandle(), &screen);

  std::wstring value;
  queryElementAttrib(x, y, screen.x, screen.y, &value);
  if (value != kInputUrlMark) return;

  const bool enabled = clipboardHasText();
  model->AddItem(kCommandPasteAndVisit, wideToUtf8(kPasteAndVisitLabel));
  model->SetEnabled(kCommandPasteAndVisit, enabled);
}

// UI thread. Every command of a view's menu, the engine's own included, is the host's
// first; false lets the engine run its own command for the id.
bool ClientHandler::OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>,
                                         CefRefPtr<CefContextMenuParams>, int command_id,
                                         CefContextMenuHandler::EventFlags) {
  auto offer = hostEntry(windowCallbacks, &WindowCallbacks::onContextMenuCommand);
  if (!browser || !offer) return false;
  HWND view = viewWindowOf(browser->GetIdentifier());
  if (!view) return false;
  int command = command_id;
  return offer(&view, &command);
}

// IO thread.
CefRefPtr<CefResourceHandler> ClientHandler::GetResourceHandler(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                                CefRefPtr<CefRequest> request) {
  const std::string url = request->GetURL().ToString();
  if (url.compare(0, std::strlen(requestDumpPrefix), requestDumpPrefix) != 0) return nullptr;
  if (parseTestUrl(url) != kDumpPageName) return nullptr;
  std::string page = requestDumpPage(request);
  // The reader keeps its own copy of the bytes.
  CefRefPtr<CefStreamReader> stream = CefStreamReader::CreateForData(&page[0], page.size());
  return new CefStreamResourceHandler(kHtmlMimeType, stream);
}
