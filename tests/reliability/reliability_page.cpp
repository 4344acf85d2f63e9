// The page process of the reliability tests: the library's application object, started
// by the engine like any page process, plus one delegate that gives every script context
// an object `soak` through which page scripts call the host over the library's channel:
//   soak.call(name, text...)   two-way; the first answer value as a string, "" for none,
//                              null when the call failed
//   soak.post(name, text...)   one-way
//   soak.signal(what)          sets the event "Local\tessark_rel_<pid>_<what>"
//   soak.bigSend(megabytes)    queues one message of that size on the channel (it takes
//                              the writer a while, so a kill catches it half written)
// With TESSARK_REL_PAGE_MODE=silent in its environment the process runs the page without
// the library's page side: it never opens the channel and never registers its browser.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "app/client_app.h"
#include "app/render_delegate.h"
#include "ipc/wire/instruct.h"
#include "ipc/channel/ipc_unit.h"
#include "yrq_v8.h"
#include "pagebridge/make_render_delegates.h"

namespace {

void setEvent(const std::wstring& what) {
  const std::wstring name = L"Local\\tessark_rel_" + std::to_wstring(GetCurrentProcessId()) + L"_" + what;
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  SetEvent(event);
  // Left open: the event must outlive this call until the host has seen it.
}

zolv::Instruct requestFrom(const CefV8ValueList& arguments) {
  zolv::Instruct request;
  request.setName(arguments.empty() ? std::string() : arguments[0]->GetStringValue().ToString());
  for (size_t i = 1; i < arguments.size(); ++i)
    request.values.appendWString(arguments[i]->GetStringValue().ToWString());
  return request;
}

// Renderer thread: every member runs in the script that calls it.
class SoakFunctions : public CefV8Handler {
 public:
  bool Execute(const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString&) override {
    CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
    CefRefPtr<CefBrowser> browser = context ? context->GetBrowser() : nullptr;
    CefRefPtr<zolv::RenderThreadCombin> engine = getRenderThreadCombin();
    if (!browser || !engine) return false;
    const std::string what = name.ToString();
    if (what == "call") {
      zolv::Instruct request = requestFrom(arguments);
      zolv::InstructPtr reply;
      engine->invokeSync(browser->GetIdentifier(), &request, &reply);
      if (!reply || !reply->success) {
        retval = CefV8Value::CreateNull();
      } else if (!reply->values.empty() && reply->values.at(0).type == zolv::kValueWString) {
        retval = CefV8Value::CreateString(std::wstring(reply->values.getWString(0)));
      } else {
        retval = CefV8Value::CreateString("");
      }
      return true;
    }
    if (what == "post") {
      zolv::Instruct request = requestFrom(arguments);
      engine->invokeAsync(browser->GetIdentifier(), &request);
      return true;
    }
    if (what == "signal" && !arguments.empty()) {
      setEvent(arguments[0]->GetStringValue().ToWString());
      return true;
    }
    if (what == "bigSend" && !arguments.empty()) {
      std::shared_ptr<zolv::IPCUnit> unit = engine->getUnit();
      const size_t bytes = size_t(std::atoi(arguments[0]->GetStringValue().ToString().c_str())) << 20;
      std::string blob(bytes, '\x5a');
      retval = CefV8Value::CreateBool(unit && unit->send(blob.data(), blob.size()));
      return true;
    }
    return false;
  }
  IMPLEMENT_REFCOUNTING(SoakFunctions);
};

class SoakDelegate : public ClientApp::RenderDelegate {
 public:
  void OnContextCreated(CefRefPtr<ClientApp>, CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                        CefRefPtr<CefV8Context> context) override {
    CefRefPtr<CefV8Handler> functions(new SoakFunctions);
    CefRefPtr<CefV8Value> soak = CefV8Value::CreateObject(nullptr);
    for (const char* member : {"call", "post", "signal", "bigSend"})
      soak->SetValue(member, CefV8Value::CreateFunction(member, functions), V8_PROPERTY_ATTRIBUTE_READONLY);
    context->GetGlobal()->SetValue("soak", soak, V8_PROPERTY_ATTRIBUTE_READONLY);
  }
  IMPLEMENT_REFCOUNTING(SoakDelegate);
};

// A page process without the library's page side.
class SilentApp : public CefApp {
  IMPLEMENT_REFCOUNTING(SilentApp);
};

}  // namespace

int main() {
  const CefMainArgs args(GetModuleHandleW(nullptr));
  const char* mode = std::getenv("TESSARK_REL_PAGE_MODE");
  if (mode && std::string(mode) == "silent") {
    CefRefPtr<SilentApp> app(new SilentApp);
    const int code = CefExecuteProcess(args, app.get(), nullptr);
    return code >= 0 ? code : 3;
  }
  CefRefPtr<ClientApp> app(new ClientApp(&makePageDelegates));
  app->addRenderDelegate(new SoakDelegate);
  const int code = CefExecuteProcess(args, app.get(), nullptr);
  return code >= 0 ? code : 3;  // not started as a page process
}
