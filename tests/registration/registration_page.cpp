// A page process with the library's application object and one probe delegate: once
// ClientApp has registered a new browser, the probe tells the host what the page side
// kept, by a process message "probe.registered":
//   0 answer kept, 1 answer of an id never recorded, 2 the server name and 3 the client
//   name at the end of the start-up list, 4 the host's process id, 5 the unit's first
//   (written) name, 6 its second (read) name.
// "probe.incomplete" from the host clears the browser's document-complete flag, as a new
// main-frame load would.
#include <windows.h>

#include "app/browser_identifier.h"
#include "app/client_app.h"
#include "app/render_delegate.h"
#include "handlers/doc_complete.h"
#include "ipc/channel/ipc_unit.h"
#include "pagebridge/make_render_delegates.h"

namespace {

const int kNeverRecorded = 987654;

class Probe : public ClientApp::RenderDelegate {
 public:
  void OnRenderThreadCreated(CefRefPtr<ClientApp>, CefRefPtr<CefListValue> extra_info) override {
    extra_ = extra_info ? extra_info->Copy() : CefListValue::Create();
  }
  void OnBrowserCreated(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser) override {
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create("probe.registered");
    CefRefPtr<CefListValue> a = m->GetArgumentList();
    a->SetInt(0, browserIdentifier.getRegisterAnswer(browser->GetIdentifier()));
    a->SetInt(1, browserIdentifier.getRegisterAnswer(kNeverRecorded));
    const int n = static_cast<int>(extra_->GetSize());
    a->SetString(2, n >= 3 ? extra_->GetString(n - 3) : CefString());
    a->SetString(3, n >= 3 ? extra_->GetString(n - 2) : CefString());
    a->SetInt(4, n >= 3 ? extra_->GetInt(n - 1) : 0);
    std::shared_ptr<zolv::IPCUnit> unit = app->getRenderThreadCombin()->getUnit();
    a->SetString(5, unit ? unit->firstName() : std::wstring());
    a->SetString(6, unit ? unit->secondName() : std::wstring());
    browser->SendProcessMessage(PID_BROWSER, m);
  }

  // "probe.incomplete": clears the flag the page's load handler set.
  bool OnProcessMessageReceived(CefRefPtr<ClientApp>, CefRefPtr<CefBrowser> browser, CefProcessId,
                                CefRefPtr<CefProcessMessage> message) override {
    if (message->GetName() != "probe.incomplete") return false;
    docComplete.setComplete(browser->GetIdentifier(), false);
    return true;
  }

 private:
  CefRefPtr<CefListValue> extra_;
  IMPLEMENT_REFCOUNTING(Probe);
};

}  // namespace

int main() {
  CefRefPtr<ClientApp> app(new ClientApp(&makePageDelegates));
  app->addRenderDelegate(new Probe);
  const int code = CefExecuteProcess(CefMainArgs(GetModuleHandleW(nullptr)), app.get(), nullptr);
  return code >= 0 ? code : 3;  // not started as a page process
}
