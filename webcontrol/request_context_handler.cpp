/*
 * Answers the engine's cookie question from the shared cookieManagers, by folder text.
 */
#include "webcontrol/request_context_handler.h"

#include "webcontrol/cookies_manage.h"

CefRefPtr<CefCookieManager> RequestContextHandler::GetCookieManager() {
  return cookieManagers.getCookieManager(folder.c_str());
}
