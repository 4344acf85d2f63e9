#include "app/client_app.h"

#include <windows.h>

#include "app/browser_identifier.h"
#include "app/pipe_names.h"
#include "app/pipe_owner.h"
#include "app/render_delegate.h"
#include "handlers/response_render.h"
#include "handlers/response_ui.h"
#include "ipc/wire/instruct.h"
#include "ipc/channel/ipc_manager.h"
#include "ipc/wire/requests_to_host.h"
#include "packscheme/scheme_registration.h"
#include "yrq_cookie.h"

ClientApp* clientApp = nullptr;

namespace {

const char kPpapiOutOfProcess[] = "ppapi-out-of-process";
const char* const kCookieSchemes[] = {"http", "https"};
// The host appends the server name, the client name and its process id, in that order.
const size_t kHandOverEntries = 3;
// How long a new browser waits for the host's pipe before it stays unregistered. The
// host's end exists before the page process starts; it is missing only when the host
// has shut down meanwhile, and then nothing would ever answer.
const DWORD kHostPipeWaitMs = 3000;
// Pairs of names the host tries when another process already holds the name of its pipe.
const int kPipeNameTries = 4;

// False as soon as the unit is closed or the host process has ended (when its handle
// is known).
bool hostPipeOpen(const std::shared_ptr<zolv::IPCUnit>& unit, HANDLE hostProcess) {
  const HANDLE waits[] = {unit->reader().connectedEvent(), unit->reader().closedEvent(), hostProcess};
  if (WaitForMultipleObjects(hostProcess ? 3 : 2, waits, FALSE, kHostPipeWaitMs) != WAIT_OBJECT_0) return false;
  return !unit->peerClosed();
}

// The two pipe names at the end of a start-up list; false when the list does not end
// with the host's three entries (a page process not started by a host of this library).
bool handedOverNames(CefRefPtr<CefListValue> list, std::wstring* server, std::wstring* client, DWORD* hostPid) {
  if (!list) return false;
  const size_t n = list->GetSize();
  if (n < kHandOverEntries) return false;
  const int serverAt = static_cast<int>(n - 3), clientAt = static_cast<int>(n - 2), pidAt = static_cast<int>(n - 1);
  if (list->GetType(serverAt) != VTYPE_STRING || list->GetType(clientAt) != VTYPE_STRING ||
      list->GetType(pidAt) != VTYPE_INT)
    return false;
  *server = list->GetString(serverAt).ToWString();
  *client = list->GetString(clientAt).ToWString();
  *hostPid = static_cast<DWORD>(list->GetInt(pidAt));
  return !server->empty() && !client->empty();
}

// Every delegate hears the callback.
template <typename F>
void everyDelegate(const ClientApp::RenderDelegateSet& delegates, F call) {
  for (const CefRefPtr<ClientApp::RenderDelegate>& d : delegates) call(d);
}

// Delegates in turn until one answers true.
template <typename F>
bool firstDelegate(const ClientApp::RenderDelegateSet& delegates, F call) {
  for (const CefRefPtr<ClientApp::RenderDelegate>& d : delegates)
    if (call(d)) return true;
  return false;
}

}  // namespace

ClientApp::ClientApp(DelegateMaker maker) : delegateMaker_(maker) {
  clientApp = this;
  uiThreadCombin_ =
      new zolv::UIThreadCombin(std::unique_ptr<zolv::RequestTable>(new ResponseUI), zolv::engineThread(TID_UI));
  renderThreadCombin_ = new zolv::RenderThreadCombin(std::unique_ptr<zolv::RequestTable>(new ResponseRender),
                                                     zolv::engineThread(TID_RENDERER));
}

ClientApp::~ClientApp() {
  // A later object may have taken the pointer over already.
  if (clientApp == this) clientApp = nullptr;
}

CefRefPtr<zolv::UIThreadCombin> ClientApp::getUIThreadCombin() { return uiThreadCombin_; }
CefRefPtr<zolv::RenderThreadCombin> ClientApp::getRenderThreadCombin() { return renderThreadCombin_; }

CefRefPtr<zolv::UIThreadCombin> getUIThreadCombin() { return clientApp ? clientApp->getUIThreadCombin() : nullptr; }
CefRefPtr<zolv::RenderThreadCombin> getRenderThreadCombin() {
  return clientApp ? clientApp->getRenderThreadCombin() : nullptr;
}

void ClientApp::addRenderDelegate(CefRefPtr<RenderDelegate> delegate) {
  if (delegate) renderDelegates_.insert(delegate);
}

void ClientApp::OnBeforeCommandLineProcessing(const CefString& process_type, CefRefPtr<CefCommandLine> command_line) {
  // Only the host process (empty type) runs plug-ins out of process.
  if (process_type.empty() && command_line) command_line->AppendSwitch(kPpapiOutOfProcess);
}

void ClientApp::OnRegisterCustomSchemes(CefRefPtr<CefSchemeRegistrar> registrar) {
  for (const char* scheme : kCookieSchemes) cookieSchemes_.push_back(scheme);
  registerCustomSchemes(registrar);
}

void ClientApp::OnContextInitialized() {
  CefRefPtr<CefCookieManager> manager = CefCookieManager::GetGlobalManager();
  if (manager) manager->SetSupportedSchemes(cookieSchemes_);
}

void ClientApp::OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) {
  if (!extra_info) return;
  // The page's pipe is accepted only from a page process this host started (or from this
  // process itself in single-process mode).
  const zolv::IPCPipeClient::ServerCheck fromPageProcess = [](unsigned long pid) { return startedByThisProcess(pid); };
  PipePairNames names;
  std::shared_ptr<zolv::IPCUnit> unit;
  for (int attempt = 0; attempt < kPipeNameTries && !unit; ++attempt) {
    names = nextPipePairNames();
    unit = ipcManager.createUnit(names.server, names.client, fromPageProcess);
    if (unit->writer().created()) break;
    // Another process holds the name: the page would read that process's pipe.
    ipcManager.removeUnit(unit->id());
    unit->close();
    unit = nullptr;
  }
  if (!unit) {
    // Without the three entries the page process opens no channel.
    OutputDebugStringW(L"tessark: every pipe name drawn for a page process was taken: it gets no channel\n");
    return;
  }
  extra_info->SetString(static_cast<int>(extra_info->GetSize()), names.server);
  extra_info->SetString(static_cast<int>(extra_info->GetSize()), names.client);
  extra_info->SetInt(static_cast<int>(extra_info->GetSize()), static_cast<int>(GetCurrentProcessId()));
  // The unit stays in ipcManager until its pipe breaks.
  zolv::bindUnitToUICombin(unit, uiThreadCombin_.get());
}

void ClientApp::OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) {
  CefRefPtr<ClientApp> self(this);
  zolv::setPageBrowserLookup(&browserIdentifier);
  if (delegateMaker_) delegateMaker_(renderDelegates_);
  std::wstring server, client;
  DWORD hostPid = 0;
  if (handedOverNames(extra_info, &server, &client, &hostPid)) {
    hostProcess_.reset(OpenProcess(SYNCHRONIZE, FALSE, hostPid));
    // Swapped: this side writes the "cli" pipe and reads the "srv" pipe, which only the
    // host named in the list may serve.
    const zolv::IPCPipeClient::ServerCheck fromHost = [hostPid](unsigned long pid) { return pid == hostPid; };
    std::shared_ptr<zolv::IPCUnit> unit = ipcManager.createUnit(client, server, fromHost);
    if (unit->writer().created()) {
      zolv::bindUnitToRenderCombin(unit, renderThreadCombin_.get());
      renderThreadCombin_->setUnit(unit);
    } else {
      // Another process holds the name: the host would read that process's pipe.
      OutputDebugStringW(L"tessark: the page's channel pipe name is taken: this page process has no channel\n");
      ipcManager.removeUnit(unit->id());
      unit->close();
    }
  }
  everyDelegate(renderDelegates_,
                [&](const CefRefPtr<RenderDelegate>& d) { d->OnRenderThreadCreated(self, extra_info); });
}

void ClientApp::OnWebKitInitialized() {
  CefRefPtr<ClientApp> self(this);
  everyDelegate(renderDelegates_, [&](const CefRefPtr<RenderDelegate>& d) { d->OnWebKitInitialized(self); });
}

void ClientApp::OnBrowserCreated(CefRefPtr<CefBrowser> browser) {
  CefRefPtr<ClientApp> self(this);
  if (browser) registerBrowser(browser);
  everyDelegate(renderDelegates_, [&](const CefRefPtr<RenderDelegate>& d) { d->OnBrowserCreated(self, browser); });
}

void ClientApp::OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) {
  CefRefPtr<ClientApp> self(this);
  if (browser) browserIdentifier.removeBrowser(browser->GetIdentifier());
  everyDelegate(renderDelegates_, [&](const CefRefPtr<RenderDelegate>& d) { d->OnBrowserDestroyed(self, browser); });
}

void ClientApp::registerBrowser(CefRefPtr<CefBrowser> browser) {
  const int32_t id = browser->GetIdentifier();
  // Recorded first, so page-side work for it finds it while the request waits.
  browserIdentifier.addBrowser(id, browser);
  std::shared_ptr<zolv::IPCUnit> unit = renderThreadCombin_->getUnit();
  if (!unit || !hostPipeOpen(unit, hostProcess_.valid() ? hostProcess_.get() : nullptr))
    return;  // no channel: the answer stays 0
  zolv::Instruct request;
  // In the order the host made its unit: its server (srv) name first.
  zolv::to_host::kRegisterBrowser.write(&request, unit->secondName(), unit->firstName());
  zolv::InstructPtr reply;
  renderThreadCombin_->invokeSync(browser, &request, &reply);
  // Kept whatever the success flag; a reply without an int leaves 0.
  if (reply && !reply->values.empty() && reply->values.at(0).type == zolv::kValueInt)
    browserIdentifier.setRegisterAnswer(id, reply->values.getInt(0));
}

CefRefPtr<CefLoadHandler> ClientApp::GetLoadHandler() {
  CefRefPtr<ClientApp> self(this);
  for (const CefRefPtr<RenderDelegate>& d : renderDelegates_)
    if (CefRefPtr<CefLoadHandler> handler = d->GetLoadHandler(self)) return handler;
  return nullptr;
}

bool ClientApp::OnBeforeNavigation(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                   CefRefPtr<CefRequest> request, NavigationType navigation_type, bool is_redirect) {
  CefRefPtr<ClientApp> self(this);
  return firstDelegate(renderDelegates_, [&](const CefRefPtr<RenderDelegate>& d) {
    return d->OnBeforeNavigation(self, browser, frame, request, navigation_type, is_redirect);
  });
}

void ClientApp::OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                 CefRefPtr<CefV8Context> context) {
  CefRefPtr<ClientApp> self(this);
  everyDelegate(renderDelegates_,
                [&](const CefRefPtr<RenderDelegate>& d) { d->OnContextCreated(self, browser, frame, context); });
}

void ClientApp::OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                  CefRefPtr<CefV8Context> context) {
  CefRefPtr<ClientApp> self(this);
  everyDelegate(renderDelegates_,
                [&](const CefRefPtr<RenderDelegate>& d) { d->OnContextReleased(self, browser, frame, context); });
}

void ClientApp::OnUncaughtException(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                    CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Exception> exception,
                                    CefRefPtr<CefV8StackTrace> stackTrace) {
  CefRefPtr<ClientApp> self(this);
  everyDelegate(renderDelegates_, [&](const CefRefPtr<RenderDelegate>& d) {
    d->OnUncaughtException(self, browser, frame, context, exception, stackTrace);
  });
}

void ClientApp::OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                     CefRefPtr<CefDOMNode> node) {
  CefRefPtr<ClientApp> self(this);
  everyDelegate(renderDelegates_,
                [&](const CefRefPtr<RenderDelegate>& d) { d->OnFocusedNodeChanged(self, browser, frame, node); });
}

bool ClientApp::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                         CefRefPtr<CefProcessMessage> message) {
  CefRefPtr<ClientApp> self(this);
  return firstDelegate(renderDelegates_, [&](const CefRefPtr<RenderDelegate>& d) {
    return d->OnProcessMessageReceived(self, browser, source_process, message);
  });
}

bool ClientApp::OnProcessMessageRequest(CefRefPtr<CefBrowser> browser, int source_process,
                                        CefRefPtr<CefProcessMessage> message, CefRefPtr<CefListValue> reply,
                                        bool& handled) {
  CefRefPtr<ClientApp> self(this);
  return firstDelegate(renderDelegates_, [&](const CefRefPtr<RenderDelegate>& d) {
    return d->OnProcessMessageRequest(self, browser, source_process, message, reply, handled);
  });
}

bool ClientApp::OnProcessMessageReply(CefRefPtr<CefBrowser> browser, int source_process, int request_id, bool success,
                                      CefRefPtr<CefListValue> reply) {
  CefRefPtr<ClientApp> self(this);
  return firstDelegate(renderDelegates_, [&](const CefRefPtr<RenderDelegate>& d) {
    return d->OnProcessMessageReply(self, browser, source_process, request_id, success, reply);
  });
}

bool ClientApp::OnProcessMessageNotice(CefRefPtr<CefBrowser> browser, int source_process, int notice) {
  CefRefPtr<ClientApp> self(this);
  return firstDelegate(renderDelegates_, [&](const CefRefPtr<RenderDelegate>& d) {
    return d->OnProcessMessageNotice(self, browser, source_process, notice);
  });
}
