/*
 * Turns calls for a browser object into calls by its identifier, and posts incoming requests to
 * the owner thread, where handleRequest serves them.
 */
#include "ipc/engines/browser_combin.h"

namespace zolv {

BrowserCombin::BrowserCombin(UnitSender sender, std::unique_ptr<RequestTable> table, OwnerThread owner)
    : CombinThreadComit(std::move(sender)), table_(std::move(table)), owner_(std::move(owner)) {}

BrowserCombin::~BrowserCombin() = default;

void BrowserCombin::invokeSync(CefRefPtr<CefBrowser> browser, Instruct* request, InstructPtr* reply) {
  if (!browser) return;
  invokeSync(browser->GetIdentifier(), request, reply);
}

void BrowserCombin::invokeAsync(CefRefPtr<CefBrowser> browser, Instruct* request) {
  if (!browser) return;
  invokeAsync(browser->GetIdentifier(), request);
}

void BrowserCombin::postRequest(const InstructPtr& request, int unitId) {
  // The task's reference keeps the engine alive until it has run. If the post fails, the request
  // is refused on the calling thread.
  CefRefPtr<BrowserCombin> self(this);
  if (!owner_.post([self, request, unitId] { self->handleRequest(request, unitId); })) refuseUnserved(request, unitId);
}

}  // namespace zolv
