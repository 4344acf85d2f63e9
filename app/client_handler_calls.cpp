// The client's calls into the page of its browser. UI thread. A two-way call waits for
// the page, and the pages' requests served inside that wait may close this browser or
// destroy its view: everything the call still uses after the wait is held here by
// reference (the client, its browser, the call engine, the request and the reply).
#include <windows.h>

#include <string>

#include "app/client_app.h"
#include "app/client_handler.h"
#include "ipc/engines/browser_lookup.h"
#include "ipc/wire/instruct.h"
#include "ipc/wire/requests_to_page.h"
#include "platform/atl/cstringw.h"

namespace {

namespace req = zolv::to_page;

const char* orEmpty(const char* text) { return text ? text : ""; }

// Sends a two-way request for the browser and waits. Null when no reply came.
zolv::InstructPtr callPage(CefRefPtr<CefBrowser> browser, zolv::Instruct* request) {
  CefRefPtr<zolv::UIThreadCombin> engine = getUIThreadCombin();
  if (!browser || !engine) return nullptr;
  zolv::InstructPtr reply;
  engine->invokeSync(browser, request, &reply);
  return reply;
}

bool sendToPage(CefRefPtr<CefBrowser> browser, zolv::Instruct* request) {
  CefRefPtr<zolv::UIThreadCombin> engine = getUIThreadCombin();
  if (!engine) return false;
  engine->invokeAsync(browser, request);
  return true;
}

// The reply's first value as the wide text the page answered with; false without one.
bool firstText(const zolv::Instruct& reply, std::wstring* text) {
  if (reply.values.empty() || reply.values.at(0).type != zolv::kValueWString) return false;
  const zolv::wstring16& value = reply.values.getWString(0);
  text->assign(value.begin(), value.end());
  return true;
}

bool answerInto(const zolv::InstructPtr& reply, atl::CStringW* result) {
  if (!reply) return false;
  std::wstring text;
  if (result && firstText(*reply, &text)) result->assign(text.c_str(), static_cast<int>(text.size()));
  return reply->success;
}

struct ClickButton {
  MouseButtonType button;
  bool released;
};

// Button messages; anything else (the double clicks too) is a left release.
ClickButton buttonOf(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
      return {MBT_LEFT, false};
    case WM_LBUTTONUP:
      return {MBT_LEFT, true};
    case WM_RBUTTONDOWN:
      return {MBT_RIGHT, false};
    case WM_RBUTTONUP:
      return {MBT_RIGHT, true};
    case WM_MBUTTONDOWN:
      return {MBT_MIDDLE, false};
    case WM_MBUTTONUP:
      return {MBT_MIDDLE, true};
    default:
      return {MBT_LEFT, true};
  }
}

}  // namespace

CefRefPtr<CefBrowser> ClientHandler::controlBrowser() {
  CefRefPtr<CefBrowser> browser = currentBrowser();
  zolv::BrowserLookup* controls = zolv::controlLookup();
  if (!browser || !controls) return nullptr;
  CefRefPtr<CefBrowser> found;
  int unit = 0;
  return controls->findBrowser(currentBrowserId(), &found, &unit) ? browser : nullptr;
}

bool ClientHandler::invokedJSMethod(const char* module, const char* method, const char* params, atl::CStringW* result,
                                    const char* frameName, bool flag) {
  CefRefPtr<ClientHandler> self(this);
  CefRefPtr<CefBrowser> browser = currentBrowser();
  if (!browser || !module || !method || !params) return false;
  zolv::Instruct request;
  req::kInvokedJSMethod.write(&request, module, method, params, orEmpty(frameName), flag);
  return answerInto(callPage(browser, &request), result);
}

bool ClientHandler::callJSMethod(const char* function, const char* argument, const char* frameName,
                                 atl::CStringW* result) {
  CefRefPtr<ClientHandler> self(this);
  CefRefPtr<CefBrowser> browser = currentBrowser();
  if (!browser || !function || !argument) return false;
  zolv::Instruct request;
  req::kCallJSMethod.write(&request, function, argument, orEmpty(frameName));
  return answerInto(callPage(browser, &request), result);
}

bool ClientHandler::queryElementAttrib(int x, int y, int screenX, int screenY, std::wstring* value) {
  CefRefPtr<ClientHandler> self(this);
  CefRefPtr<CefBrowser> browser = currentBrowser();
  if (!browser) return false;
  zolv::Instruct request;
  req::kQueryElementAttrib.write(&request, x, y, screenX, screenY, GetMessageTime() / 1000.0);
  zolv::InstructPtr reply = callPage(browser, &request);
  if (!reply) return false;
  std::wstring text;
  if (value && firstText(*reply, &text)) *value = text;
  return reply->success;
}

bool ClientHandler::asyncInvokedJSMethod(const char* module, const char* method, const char* params,
                                         const char* frameName, bool flag) {
  CefRefPtr<CefBrowser> browser = controlBrowser();
  if (!browser || !module || !method || !params) return false;
  zolv::Instruct request;
  req::kAsyncInvokedJSMethod.write(&request, module, method, params, orEmpty(frameName), flag);
  return sendToPage(browser, &request);
}

void ClientHandler::AdjustRenderSpeed(const double& factor) {
  CefRefPtr<CefBrowser> browser = controlBrowser();
  if (!browser) return;
  zolv::Instruct request;
  req::kAdjustRenderSpeed.write(&request, factor);
  sendToPage(browser, &request);
}

void ClientHandler::SendMouseClickEvent(const UINT& message, const DWORD& first, const DWORD& second) {
  CefRefPtr<CefBrowser> browser = controlBrowser();
  CefRefPtr<CefBrowserHost> host = browser ? browser->GetHost() : nullptr;
  if (!host) return;
  CefMouseEvent event;
  event.x = static_cast<int>(second & 0xffff);
  event.y = static_cast<int>((first >> 16) & 0xffff);
  event.modifiers = 0;
  const ClickButton click = buttonOf(message);
  host->SendMouseClickEvent(event, click.button, click.released, 1);
}
