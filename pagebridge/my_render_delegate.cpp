#include "pagebridge/my_render_delegate.h"

#include "app/browser_identifier.h"
#include "handlers/doc_complete.h"
#include "ipc/bridge/bridage.h"
#include "pagebridge/frame_load_watches.h"
#include "pagebridge/frame_records.h"
#include "pagebridge/my_loader_handler.h"
#include "pagebridge/nativeapp.h"
#include "pagebridge/nativeapp_handler.h"

namespace {

const char kObjectName[] = "nativeapp";

// Members are fixed: not writable, not listed, not deletable.
const CefV8Value::PropertyAttribute kMemberAttributes = static_cast<CefV8Value::PropertyAttribute>(
    V8_PROPERTY_ATTRIBUTE_READONLY | V8_PROPERTY_ATTRIBUTE_DONTENUM | V8_PROPERTY_ATTRIBUTE_DONTDELETE);

// Which registration answers open a function: bits of the answer.
const int kViewOnly = kRegisterView;
const int kControlOnly = kRegisterWebControl;
// Either bit is enough, since the gate test asks only for a non-zero overlap.
const int kViewOrControl = kRegisterView | kRegisterWebControl;

// The name serves twice: as the property the script sees and as the text whose hash leads
// NativeappHandler to the member.
struct FunctionRow {
  const char* name;
  NativeappHandler::Member member;
  int gate;
};

// In registration order.
const FunctionRow kFunctions[] = {
    {"setWindowSize", &NativeappHandler::setWindowSize, kViewOnly},
    {"minWindow", &NativeappHandler::minWindow, kViewOnly},
    {"maxWindow", &NativeappHandler::maxWindow, kViewOnly},
    {"restoreWindow", &NativeappHandler::restoreWindow, kViewOnly},
    {"closeWindow", &NativeappHandler::closeWindow, kViewOnly},
    {"setWindowText", &NativeappHandler::setWindowText, kViewOnly},
    {"fullScreen", &NativeappHandler::fullScreen, kViewOnly},
    {"createWindow", &NativeappHandler::createWindow, kViewOnly},
    {"createModalWindow", &NativeappHandler::createModalWindow, kViewOnly},
    {"createModalWindow2", &NativeappHandler::createModalWindow2, kViewOnly},
    {"setAlpha", &NativeappHandler::setAlpha, kViewOnly},
    {"invokeMethod", &NativeappHandler::invokeMethod, kViewOrControl},
    {"asyncCallMethod", &NativeappHandler::asyncCallMethod, kControlOnly},
    {"writePrivateProfileString", &NativeappHandler::writePrivateProfileString, kViewOnly},
    {"getPrivateProfileInt", &NativeappHandler::getPrivateProfileInt, kViewOnly},
    {"getPrivateProfileString", &NativeappHandler::getPrivateProfileString, kViewOnly},
    {"setWindowPos", &NativeappHandler::setWindowPos, kViewOnly},
    {"pushMessage", &NativeappHandler::pushMessage, kViewOnly},
    {"crossInvokeWebMethod", &NativeappHandler::crossInvokeWebMethod, kViewOnly},
    {"crossInvokeWebMethod2", &NativeappHandler::crossInvokeWebMethod2, kViewOnly},
    {"winProty", &NativeappHandler::winProty, kViewOnly},
    {"setProfile", &NativeappHandler::setProfile, kViewOnly},
    {"getProfile", &NativeappHandler::getProfile, kViewOnly},
    {"getSoftwareAttribute", &NativeappHandler::getSoftwareAttribute, kViewOnly},
    {"addFrameStateChanged", &NativeappHandler::addFrameStateChanged, kViewOnly},
    {"removeFrameStateChanged", &NativeappHandler::removeFrameStateChanged, kViewOnly},
    {"queryProduct", &NativeappHandler::queryProduct, kControlOnly},
};

// The getter is a member pointer without an object; registerGetter ties it to the accessor of the
// context being set up.
struct PropertyRow {
  const char* name;
  Nativeapp::Getter getter;
};

// Declared for the pages of views only, in this order.
const PropertyRow kProperties[] = {
    {"appname", &Nativeapp::appname},     {"appDir", &Nativeapp::appDir},     {"appDataPath", &Nativeapp::appDataPath},
    {"screen_w", &Nativeapp::screen_w},   {"screen_h", &Nativeapp::screen_h}, {"desktop_w", &Nativeapp::desktop_w},
    {"desktop_h", &Nativeapp::desktop_h}, {"window_x", &Nativeapp::window_x}, {"window_y", &Nativeapp::window_y},
    {"window_w", &Nativeapp::window_w},   {"window_h", &Nativeapp::window_h}, {"is_zoomed", &Nativeapp::is_zoomed},
    {"is_iconic", &Nativeapp::is_iconic}, {"ver", &Nativeapp::ver},
};

}  // namespace

MyRenderDelegate::MyRenderDelegate() : ClientApp::RenderDelegate(new MyLoaderHandler) {}

void MyRenderDelegate::OnBrowserDestroyed(CefRefPtr<ClientApp>, CefRefPtr<CefBrowser> browser) {
  if (!browser) return;
  const int32_t id = browser->GetIdentifier();
  docComplete.forget(id);
  removeFrameRecords(id);
  frameLoadWatches.forgetBrowser(id);
}

void MyRenderDelegate::OnContextCreated(CefRefPtr<ClientApp>, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                        CefRefPtr<CefV8Context> context) {
  if (!browser || !context) return;
  const int answer = browserIdentifier.getRegisterAnswer(browser->GetIdentifier());
  CefRefPtr<CefV8Value> global = context->GetGlobal();
  if (!global) return;
  // The engine keeps the accessor and the handler alive through the script values.
  CefRefPtr<Nativeapp> accessor(new Nativeapp(browser, frame));
  CefRefPtr<CefV8Value> object = CefV8Value::CreateObject(accessor.get());
  if (!object) return;
  // An ordinary global: the page may replace or delete it.
  global->SetValue(kObjectName, object, V8_PROPERTY_ATTRIBUTE_NONE);

  CefRefPtr<NativeappHandler> handler(new NativeappHandler(browser, frame));
  for (const FunctionRow& row : kFunctions) {
    if (!(answer & row.gate)) continue;
    handler->registerMethod(row.name, row.member);
    object->SetValue(row.name, CefV8Value::CreateFunction(row.name, handler.get()), kMemberAttributes);
  }
  if (answer != kRegisterView) return;
  for (const PropertyRow& row : kProperties) {
    accessor->registerGetter(row.name, row.getter);
    object->SetValue(row.name, V8_ACCESS_CONTROL_DEFAULT, kMemberAttributes);
  }
}

bool MyRenderDelegate::OnProcessMessageRequest(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser, int,
                                               CefRefPtr<CefProcessMessage> message, CefRefPtr<CefListValue> reply,
                                               bool& handled) {
  return bridageHost.dispatchRequest(app.get(), browser, message, reply, handled);
}

bool MyRenderDelegate::OnProcessMessageReply(CefRefPtr<ClientApp>, CefRefPtr<CefBrowser> browser, int, int request_id,
                                             bool success, CefRefPtr<CefListValue> reply) {
  return bridageHost.dispatchReply(browser, request_id, success, reply);
}
