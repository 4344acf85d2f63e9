#include "bridge_host.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/pipe_names.h"
#include "ipc/channel/ipc_manager.h"
#include "ipc/channel/ipc_unit.h"
#include "ipc/engines/owner_thread.h"
#include "yrq_test.h"

namespace bridge_test {

namespace {

// The requests of the page object, and the replies of those the library does not serve
// here. An empty reply text: success without a value.
struct Scripted {
  const char* name;
  enum { None, Text, Int } type;
  const wchar_t* text;
  int number;
};
const Scripted kScripted[] = {
    {"setWindowSize"},
    {"minWindow"},
    {"maxWindow"},
    {"restoreWindow"},
    {"closeWindow"},
    {"setWindowText"},
    {"fullScreen"},
    {"createWindow"},
    {"createModalWindow"},
    {"createModalWindow2"},
    {"setAlpha"},
    {"setWindowPos"},
    {"asyncCallMethod"},
    {"invokeMethod", Scripted::Text, L"R:invokeMethod"},
    {"crossInvokeWebMethod", Scripted::Text, L"R:cross"},
    {"crossInvokeWebMethod2", Scripted::Text, L"R:cross2"},
    {"winProty", Scripted::Text, L"R:winProty"},
    {"getSoftwareAttribute", Scripted::Text, L"R:attr"},
    {"appname", Scripted::Text, L"HostName"},
    {"appDir", Scripted::Text, L"C:\\Host\\Dir"},
    {"window_x", Scripted::Int, nullptr, 11},
    {"window_y", Scripted::Int, nullptr, 12},
    {"window_w", Scripted::Int, nullptr, 13},
    {"window_h", Scripted::Int, nullptr, 14},
    {"is_zoomed", Scripted::Int, nullptr, 15},
    {"is_iconic", Scripted::Int, nullptr, 16},
};
// Served by the library's host table.
const char* const kLibraryServed[] = {"getPrivateProfileString", "writePrivateProfileString", "getPrivateProfileInt",
                                      "setProfile", "getProfile"};
const char kTestModule[] = "Test";

std::string utf8(const zolv::wstring16& w) { return CefString(std::wstring(w.begin(), w.end())).ToString(); }

// Points used by the tests must fall inside this view; the lowest click of the focus page is at
// y=210.
const int kViewW = 400, kViewH = 300;

}  // namespace

// The browser pointer is left unset. A tracked id that is not yet bound is found with unit 0; the
// count() check keeps the lookup from inserting an entry.
bool Registry::findBrowser(int32_t id, CefRefPtr<CefBrowser>*, int* unitId) {
  auto it = kinds_.find(id);
  if (it == kinds_.end()) return false;
  if (unitId) *unitId = units_.count(id) ? units_[id] : 0;
  return true;
}

// Refuses untracked and Unbindable ids. Binding an id again replaces its unit: after bindUnit(5,
// 3), findBrowser(5) yields unit 3.
bool Registry::bindUnit(int32_t id, int unitId) {
  auto it = kinds_.find(id);
  if (it == kinds_.end() || it->second == Kind::Unbindable) return false;
  units_[id] = unitId;
  return true;
}

std::string describe(const zolv::Instruct& request) {
  std::string s = request.name + "(";
  for (size_t i = 0; i < request.values.size(); ++i) {
    if (i) s += ",";
    const zolv::zolv_value& v = request.values.at(i);
    switch (v.type) {
      case zolv::kValueBool:
        s += v.boolValue ? "B1" : "B0";
        break;
      case zolv::kValueInt:
        s += "I" + std::to_string(v.intValue);
        break;
      case zolv::kValueString:
        s += "S\"" + v.stringValue + "\"";
        break;
      case zolv::kValueWString:
        s += "W\"" + utf8(v.wstringValue) + "\"";
        break;
      default:
        s += "?";
        break;
    }
  }
  return s + ")";
}

// Registers one handler per name under "rsp_" + name. The bind copies the name, so serve() knows
// which request it was called for, though the handlers share one function.
RecordingTable::RecordingTable() {
  using namespace boost::placeholders;
  std::vector<std::string> names = {"RegisterBrowser"};
  for (const Scripted& s : kScripted) names.push_back(s.name);
  for (const char* n : kLibraryServed) names.push_back(n);
  for (const std::string& n : names)
    insertHandler(("rsp_" + n).c_str(), Handler(boost::bind(&RecordingTable::serve, this, n, _1, _2, _3)));
}

bool RecordingTable::serve(const std::string& name, const zolv::ResolvedBrowser& target,
                           std::shared_ptr<zolv::Instruct> request, std::shared_ptr<zolv::Instruct> reply) {
  if (name == "RegisterBrowser") return library_.dispatch(target, request, reply);
  if (name == "invokeMethod" && utf8(request->values.getWString(0)) == kTestModule) {
    auto hook = testHooks.find(utf8(request->values.getWString(1)));
    if (hook == testHooks.end()) return false;
    const std::wstring answer = hook->second(target.browser, *request);
    reply->values.appendWString(zolv::wstring16(answer.begin(), answer.end()));
    return true;
  }
  log.push_back(describe(*request));
  if (failing) return false;
  for (const char* n : kLibraryServed)
    if (name == n) return library_.dispatch(target, request, reply);
  for (const Scripted& s : kScripted) {
    if (name != s.name) continue;
    if (s.type == Scripted::Text) {
      const std::wstring t(s.text);
      reply->values.appendWString(zolv::wstring16(t.begin(), t.end()));
    } else if (s.type == Scripted::Int) {
      reply->values.appendInt(s.number);
    }
  }
  return true;
}

HostApp::HostApp() {
  // The raw pointer is taken before the move: the engine owns the table from then on, and tests
  // reach it through this pointer.
  auto owned = std::make_unique<RecordingTable>();
  table = owned.get();
  engine = new zolv::UIThreadCombin(std::move(owned), zolv::engineThread(TID_UI));
}

void HostApp::OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) {
  const PipePairNames names = nextPipePairNames();
  // Using the current size as index appends. The order is server name, client name, host process
  // id, and the same two names go to createUnit below.
  extra_info->SetString(static_cast<int>(extra_info->GetSize()), names.server);
  extra_info->SetString(static_cast<int>(extra_info->GetSize()), names.client);
  extra_info->SetInt(static_cast<int>(extra_info->GetSize()), static_cast<int>(GetCurrentProcessId()));
  zolv::bindUnitToUICombin(ipcManager.createUnit(names.server, names.client), engine.get());
}

PageClient::PageClient(Kind kind, bool tracked)
    : kind(kind), tracked(tracked), router_(CefMessageRouterBrowserSide::Create(CefMessageRouterConfig())) {}

bool PageClient::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source,
                                          CefRefPtr<CefProcessMessage> message) {
  // Focus messages are recorded and consumed here; anything else goes to the router, where
  // cefQuery requests end up.
  if (message->GetName() == "ClientRenderer.FocusedNodeChanged") {
    focusMessages.push_back(message->GetArgumentList()->GetBool(0));
    return true;
  }
  return router_->OnProcessMessageReceived(browser, source, message);
}

// UI thread, before the page side hears of the browser: the host tracks it from here.
void PageClient::OnAfterCreated(CefRefPtr<CefBrowser> b) {
  browser = b;
  // An untracked browser stays out of both registries, so findBrowser and bindUnit return false
  // for its id. Unbindable ones go to views().
  if (!tracked) return;
  (kind == Kind::Control ? controls() : views()).track(b->GetIdentifier(), kind);
}

// The router hears of the close first so that it can drop the browser's pending queries; closePage
// waits for the flag.
void PageClient::OnBeforeClose(CefRefPtr<CefBrowser> b) {
  router_->OnBeforeClose(b);
  closed = true;
}

void PageClient::OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int) {
  loadedFrames.push_back(frame->GetName().ToString());
}

void PageClient::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, ErrorCode, const CefString&,
                             const CefString&) {
  failedFrames.push_back(frame->GetName().ToString());
}

bool PageClient::GetViewRect(CefRefPtr<CefBrowser>, CefRect& rect) {
  rect = CefRect(0, 0, kViewW, kViewH);
  return true;
}

// The process id keeps parallel runs apart. CreateDirectoryW just fails when the folder exists, so
// repeated calls return the same path.
std::wstring tempFolder() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"tessark_bridge_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

std::string pageUrl(const std::string& name, const std::string& html) {
  const std::wstring path = tempFolder() + CefString(name).ToWString();
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // URL is handed out. An existing file of that name is overwritten.
  std::ofstream(path.c_str(), std::ios::binary) << html;
  return tessark_test::fileUrl(path);
}

CefRefPtr<PageClient> openPage(Kind kind, bool tracked, const std::string& url) {
  CefRefPtr<PageClient> c(new PageClient(kind, tracked));
  CefWindowInfo info;
  info.SetAsWindowless(nullptr, false);
  if (!CefBrowserHost::CreateBrowser(info, c.get(), url, CefBrowserSettings(), nullptr)) return nullptr;
  // Any frame's load end satisfies this, so a page with iframes may still be loading when openPage
  // returns.
  if (!pumpUntil([&] { return c->browser && !c->loadedFrames.empty(); })) return nullptr;
  return c;
}

void closePage(CefRefPtr<PageClient> page) {
  if (!page || !page->browser) return;
  // true forces the close, so an unload handler of the page cannot hold it up.
  page->browser->GetHost()->CloseBrowser(true);
  pumpUntil([&] { return page->closed; }, 5000);
}

CallResult send(int browserId, zolv::Instruct* request) {
  zolv::InstructPtr reply;
  host().engine->invokeSync(browserId, request, &reply);
  CallResult r{reply && reply->success, "<none>"};
  if (reply && !reply->values.empty()) r.text = utf8(reply->values.getWString(0));
  return r;
}

CallResult callPage(int browserId, const std::string& function, const std::string& argument, const std::string& frame) {
  zolv::Instruct request;
  request.setName("callJSMethod");
  for (const std::string& t : {function, argument, frame}) request.values.appendString(t);
  return send(browserId, &request);
}

CallResult queryAttribute(int browserId, int x, int y) {
  zolv::Instruct request;
  request.setName("queryElementAttrib");
  // For (5, 5) the request carries 5, 5, 105, 105 and then the double 1.5.
  for (int v : {x, y, x + 100, y + 100}) request.values.appendInt(v);
  request.values.appendDouble(1.5);
  return send(browserId, &request);
}

}  // namespace bridge_test

namespace bridge_test {

namespace {

std::wstring exeFolder() {
  wchar_t buf[MAX_PATH];
  GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring s(buf);
  // Keeps the trailing backslash, so a file name can be appended directly. Without any backslash,
  // npos + 1 wraps to 0 and the result is empty.
  return s.substr(0, s.rfind(L'\\') + 1);
}

CefRefPtr<HostApp>& hostRef() {
  static CefRefPtr<HostApp> app;
  return app;
}

// One engine for the whole program: CefInitialize runs once per process.
class EngineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Lookups and the application object are in place before CefInitialize, so no page can
    // register without them.
    zolv::setViewLookup(&views());
    zolv::setControlLookup(&controls());
    hostRef() = new HostApp;
    CefSettings s;
    s.windowless_rendering_enabled = 1;
    // Page processes run this program; otherwise the engine would start the test executable again
    // for them.
    s.browser_subprocess_path = exeFolder() + L"pagebridge_page.exe";
    ASSERT_TRUE(CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), s, hostRef().get(), nullptr));
  }
  void TearDown() override {
    // An expectation rather than an assertion: shutdown still follows when page processes remain.
    // The lookups are cleared only once the engine has stopped.
    EXPECT_TRUE(pumpUntil([] { return YrqTestPageProcessCount() == 0; }, 10000)) << "page processes left";
    CefShutdown();
    zolv::setViewLookup(nullptr);
    zolv::setControlLookup(nullptr);
  }
};

::testing::Environment* const kEngine = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace

HostApp& host() { return *hostRef(); }
Registry& views() {
  static Registry r(Kind::View);
  return r;
}
Registry& controls() {
  static Registry r(Kind::Control);
  return r;
}

}  // namespace bridge_test
