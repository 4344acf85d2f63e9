// Tooltips of windowless browsers: the view window shows them (TipWin). UI thread.
#include "app/client_handler.h"
#include "ipc/engines/browser_lookup.h"

bool ClientHandler::OnTooltip(CefRefPtr<CefBrowser> browser, CefString& text) {
  zolv::BrowserLookup* views = zolv::viewLookup();
  if (browser && views) views->setViewTooltip(browser->GetIdentifier(), text.ToWString());
  return true;
}
