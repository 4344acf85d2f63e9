#include "pagebridge/my_loader_handler.h"

#include "app/browser_identifier.h"
#include "handlers/doc_complete.h"
#include "ipc/wire/name_hash.h"
#include "pagebridge/frame_load_watches.h"
#include "pagebridge/frame_path.h"
#include "pagebridge/frame_records.h"
#include "pagebridge/frame_state_event.h"

namespace {

bool isViewPage(CefRefPtr<CefBrowser> browser) {
  return browser && browserIdentifier.getRegisterAnswer(browser->GetIdentifier()) == kRegisterView;
}

// Sends the event to the child's direct parent when that frame watches the child's name.
void notifyParent(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const std::string& name, int state,
                  bool resloaded) {
  CefRefPtr<CefFrame> parent = frame->GetParent();
  if (!frameLoadWatches.matchWatch(browser->GetIdentifier(), framePath(parent), zolv::nameHash(name))) return;
  notifyFrameState(parent, name, frame->GetURL().ToString(), state, resloaded);
}

// The recorded name of a child frame; false for the main frame.
bool childName(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, std::string* name) {
  if (!frame || !frame->GetParent()) return false;
  *name = findFrameRecord(browser->GetIdentifier(), frame->GetIdentifier());
  return true;
}

}  // namespace

void MyLoaderHandler::OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) {
  if (!isViewPage(browser) || !frame) return;
  const int32_t id = browser->GetIdentifier();
  if (frame->IsMain()) docComplete.setComplete(id, false);
  if (!frame->GetParent()) return;
  // A frame keeps the name it had at its first load start.
  std::string name = frame->GetName().ToString();
  if (!addFrameRecord(id, frame->GetIdentifier(), name.c_str())) name = findFrameRecord(id, frame->GetIdentifier());
  notifyParent(browser, frame, name, kFrameLoadStartState, false);
}

void MyLoaderHandler::OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) {
  std::string name;
  if (!isViewPage(browser) || !childName(browser, frame, &name)) return;
  notifyParent(browser, frame, name, httpStatusCode, true);
}

void MyLoaderHandler::OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
                                  const CefString& errorText, const CefString& failedUrl) {
  std::string name;
  if (!isViewPage(browser) || !childName(browser, frame, &name)) return;
  // Two events, equal but for resloaded; the frame's own URL, not the failed one.
  notifyParent(browser, frame, name, errorCode, false);
  notifyParent(browser, frame, name, errorCode, true);
}

void MyLoaderHandler::OnDocumentComplete(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int state) {
  if (!isViewPage(browser) || !frame) return;
  if (frame->IsMain()) docComplete.setComplete(browser->GetIdentifier(), true);
  std::string name;
  if (!childName(browser, frame, &name)) return;
  notifyParent(browser, frame, name, state, false);
}
