// Tooltips of windowless browsers: the view window shows them (TipWin). UI thread.
#include "app/client_handler.h"
#include "ipc/engines/browser_lookup.h"
#include "yrq_helpers.h"

bool ClientHandler::OnTooltip(CefRefPtr<CefBrowser> browser, CefString& text) {
  CEF_REQUIRE_UI_THREAD();
  zolv::BrowserLookup* views = zolv::viewLookup();
  if (browser && views) views->setViewTooltip(browser->GetIdentifier(), text.ToWString());
  return true;
}
