// End-to-end tests of what pages cause in the host: cookies of request contexts kept
// in folders across engine runs, downloads, context menus, keys, script dialogs,
// popups and the query router. Host: this program; page processes: this program.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <map>
#include <sstream>

#include "test_app.h"
#include "test_client.h"

using namespace yrqtest;

namespace {

// Starts the engine with page processes of its own, which run this same program through main
// below. As the destructor does the shutdown, a test leaves its engine by ending the block, and
// tests that need two runs use two blocks.
struct EngineRun {
  EngineRun() {
    app = new TestApp;
    CefSettings s;
    s.windowless_rendering_enabled = 1;
    ok = CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), s, app.get(), nullptr);
  }
  ~EngineRun() {
    if (ok) CefShutdown();
  }
  CefRefPtr<TestApp> app;
  bool ok = false;
};

// Builds a name without creating anything. The process id keeps test programs that run side by
// side apart: with id 1234, "cookies_a" becomes "yrq_cookies_a_1234". For the same reason a child
// process can't work out the name and has to be told it.
std::wstring tempFolder(const std::wstring& name) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  return std::wstring(tmp) + L"yrq_" + name + L"_" + std::to_wstring(GetCurrentProcessId());
}

// Deletes the files directly inside the folder and then the folder itself. Subfolders are not
// entered, and RemoveDirectoryW fails on a folder that is not empty. If the folder is missing, the
// search fails at once and the call has no effect, so tests can use it before they start.
void removeFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring n = fd.cFileName;
      if (n != L"." && n != L"..") DeleteFileW((folder + L"\\" + n).c_str());
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryW(folder.c_str());
}

// A file that is missing gives the same empty string as an empty file, so callers compare the
// content with something that is not empty or check for the file by other means.
std::string readFile(const std::wstring& path) {
  std::ifstream f(path.c_str(), std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// A client that serves pages from a table and records what the page-facing
// handlers hear, with the thread they heard it on.
class PageClient : public TestClient,
                   public CefDownloadHandler,
                   public CefContextMenuHandler,
                   public CefKeyboardHandler,
                   public CefJSDialogHandler,
                   public CefGeolocationHandler,
                   public CefDragHandler,
                   public CefDialogHandler {
 public:
  PageClient() : TestClient(160, 120) { own_substring.clear(); }

  // A null handler leaves the matter to the engine. The switches with_download, with_dialogs and
  // permissions let one client class test both the client's answer and the engine's default.
  CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return with_download ? this : nullptr; }
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
  CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() override { return this; }
  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return with_dialogs ? this : nullptr; }
  CefRefPtr<CefGeolocationHandler> GetGeolocationHandler() override { return permissions ? this : nullptr; }
  CefRefPtr<CefDragHandler> GetDragHandler() override { return this; }
  CefRefPtr<CefDialogHandler> GetDialogHandler() override { return permissions ? this : nullptr; }

  // Permissions: granted when permissions == kAllow, refused for kDeny; with
  // kNoHandler the client leaves them to the engine.
  enum { kNoHandler = 0, kAllow = 1, kDeny = 2, kHold = 3 };
  CefRefPtr<CefGeolocationCallback> held_geolocation;
  bool OnQuotaRequest(CefRefPtr<CefBrowser>, const CefString& origin, int64 size,
                      CefRefPtr<CefQuotaCallback> callback) override {
    note("OnQuotaRequest", origin.ToString() + " " + std::to_string(size));
    if (!permissions) return false;
    // Answered later, from another thread.
    bool allow = permissions == kAllow;
    CefPostTask(TID_FILE, CefCreateClosureTask([callback, allow] { callback->Continue(allow); }));
    return true;
  }
  bool OnRequestGeolocationPermission(CefRefPtr<CefBrowser>, const CefString& url, int,
                                      CefRefPtr<CefGeolocationCallback> callback) override {
    note("OnRequestGeolocationPermission", url.ToString());
    if (permissions == kHold)
      held_geolocation = callback;  // answered never
    else
      callback->Continue(permissions == kAllow);
    return true;
  }
  void OnCancelGeolocationPermission(CefRefPtr<CefBrowser>, const CefString& url, int) override {
    note("OnCancelGeolocationPermission", url.ToString());
  }
  bool OnDragEnter(CefRefPtr<CefBrowser>, CefRefPtr<CefDragData> data,
                   CefDragHandler::DragOperationsMask mask) override {
    note("OnDragEnter", data->GetLinkURL().ToString() + " " + std::to_string(mask));
    return permissions == kDeny;
  }
  bool OnFileDialog(CefRefPtr<CefBrowser>, FileDialogMode mode, const CefString&, const CefString&,
                    const std::vector<CefString>& types, CefRefPtr<CefFileDialogCallback> callback) override {
    std::string t;
    for (auto& x : types) t += " " + x.ToString();
    note("OnFileDialog", std::to_string(mode) + t);
    if (permissions == kAllow)
      callback->Continue({"C:\\chosen.txt"});
    else
      callback->Cancel();
    return true;
  }

  // The pages of these tests report through console.log, and this note is what the tests wait for.
  // Returning true marks the message as handled.
  bool OnConsoleMessage(CefRefPtr<CefBrowser>, const CefString& message, const CefString&, int) override {
    note("console", message.ToString());
    return true;
  }
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                   CefRefPtr<CefRequest> request) override {
    // The lookup needs the full address, query included. An address that is not in the table gives
    // null, and the request goes on to the engine and its scheme factories; the stream test relies
    // on this.
    auto it = pages.find(request->GetURL().ToString());
    if (it == pages.end()) return nullptr;
    return new TextHandler(it->second.first, it->second.second);
  }

  // Downloads.
  void OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item, const CefString& name,
                        CefRefPtr<CefBeforeDownloadCallback> callback) override {
    note("OnBeforeDownload", name.ToString() + " " + item->GetURL().ToString() + " " + item->GetMimeType().ToString());
    if (continue_always) callback->Continue(download_path, continue_dialog);
  }
  void OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item,
                         CefRefPtr<CefDownloadItemCallback>) override {
    note("OnDownloadUpdated", std::to_string(item->GetReceivedBytes()) + "/" + std::to_string(item->GetTotalBytes()) +
                                  (item->IsComplete() ? " complete" : "") + " " + item->GetFullPath().ToString());
  }

  // Context menus: the test adds an item and may choose it.
  void OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefContextMenuParams> params,
                           CefRefPtr<CefMenuModel> model) override {
    // Added before the count is noted, so the numbers in the notes include this item. It goes to
    // the end of the model, where the test looks for it.
    model->AddItem(kMenuItem, "Mine");
    note("OnBeforeContextMenu", std::to_string(params->GetXCoord()) + "," + std::to_string(params->GetYCoord()) +
                                    (params->IsEditable() ? " editable" : " plain") + " items " +
                                    std::to_string(model->GetCount()));
  }
  bool OnContextMenuCommand(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefContextMenuParams> params,
                            int command, EventFlags) override {
    note("OnContextMenuCommand", std::to_string(command) + " at " + std::to_string(params->GetXCoord()));
    return true;
  }

  // Keys: one key is taken before the page, the others reach it and come back.
  bool OnPreKeyEvent(CefRefPtr<CefBrowser>, const CefKeyEvent& e, CefEventHandle, bool*) override {
    note("OnPreKeyEvent", std::to_string(e.type) + " " + std::to_string(e.windows_key_code) +
                              (e.focus_on_editable_field ? " editable" : ""));
    // True takes the key away before the page sees it. The default swallow_key of 0 matches none
    // of the keys that the tests send.
    return e.windows_key_code == swallow_key;
  }
  bool OnKeyEvent(CefRefPtr<CefBrowser>, const CefKeyEvent& e, CefEventHandle) override {
    note("OnKeyEvent", std::to_string(e.type) + " " + std::to_string(e.windows_key_code));
    return false;
  }

  bool OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& url, const CefString& name,
                     const CefPopupFeatures&, CefWindowInfo&, CefRefPtr<CefClient>&, CefBrowserSettings&,
                     bool*) override {
    note("OnBeforePopup", url.ToString() + " " + name.ToString());
    return url.ToString().find("cancel") != std::string::npos;
  }
  void OnAfterCreated(CefRefPtr<CefBrowser> b) override {
    {
      std::lock_guard<std::mutex> g(lock);
      all_browsers.push_back(b);
    }
    TestClient::OnAfterCreated(b);
  }
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, CefRefPtr<CefRequest> r, bool redirect) override {
    note("OnBeforeBrowse", r->GetURL().ToString() + (b->IsPopup() ? " popup" : ""));
    return TestClient::OnBeforeBrowse(b, f, r, redirect);
  }

  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> b, TerminationStatus status) override {
    // The router has to hear of the dead process before the base class records the event. A test
    // waits for that record and then expects no pending queries at once, with no further pumping.
    if (router) router->OnRenderProcessTerminated(b);
    TestClient::OnRenderProcessTerminated(b, status);
  }
  void OnProtocolExecution(CefRefPtr<CefBrowser>, const CefString& url, bool& allow) override {
    note("OnProtocolExecution", url.ToString());
    allow = false;  // nothing of the system runs in tests
  }

  void OnPluginCrashed(CefRefPtr<CefBrowser>, const CefString& path) override {
    note("OnPluginCrashed", path.ToString());
  }

  // Script dialogs: answered by the client when it has a dialog handler.
  bool OnJSDialog(CefRefPtr<CefBrowser>, const CefString&, const CefString&, JSDialogType type, const CefString& text,
                  const CefString&, CefRefPtr<CefJSDialogCallback> callback, bool&) override {
    note("OnJSDialog", std::to_string(type) + " " + text.ToString());
    callback->Continue(true, "from client");
    return true;
  }
  bool OnBeforeUnloadDialog(CefRefPtr<CefBrowser>, const CefString& text, bool,
                            CefRefPtr<CefJSDialogCallback> callback) override {
    note("OnBeforeUnloadDialog", text.ToString());
    callback->Continue(!unload_stays, CefString());
    return true;
  }

  // Writes to a log of its own, apart from the events that the base class records. heard() reads
  // this log, while count() and eventsNamed() read the other. The thread is taken here, so note
  // must be called directly in the callback and not from a posted task.
  void note(const std::string& what, const std::string& arg) {
    std::lock_guard<std::mutex> g(lock);
    log.push_back(Event{what, arg, YrqTestCurrentThread(), 0});
  }
  // Returns a copy made under the lock, so a test can go through the result while callbacks keep
  // adding to the log.
  std::vector<Event> heard(const std::string& what) {
    std::lock_guard<std::mutex> g(lock);
    std::vector<Event> out;
    for (auto& e : log)
      if (e.what == what) out.push_back(e);
    return out;
  }
  bool heardArg(const std::string& what, const std::string& arg) {
    for (auto& e : heard(what))
      if (e.arg == arg) return true;
    return false;
  }
  // The whole log on one line, for failure messages: a wait that runs out then shows what did
  // arrive.
  std::string all() {
    std::lock_guard<std::mutex> g(lock);
    std::string s;
    for (auto& e : log) s += e.what + "(" + e.arg + ") ";
    return s;
  }

  static const int kMenuItem = 26500;
  std::map<std::string, std::pair<std::string, std::string>> pages;  // url -> mime, body
  bool with_download = true;
  bool with_dialogs = true;
  std::wstring download_path;
  bool continue_always = true, continue_dialog = false;
  int permissions = kNoHandler;
  bool unload_stays = false;
  int swallow_key = 0;
  std::vector<Event> log;
  std::vector<CefRefPtr<CefBrowser>> all_browsers;  // popups included
  IMPLEMENT_REFCOUNTING(PageClient);
};

// A request context whose cookies live in a manager of the test's choosing.
class FolderContext : public CefRequestContextHandler {
 public:
  explicit FolderContext(CefRefPtr<CefCookieManager> m) : manager_(m) {}
  CefRefPtr<CefCookieManager> GetCookieManager() override {
    asked_on = YrqTestCurrentThread();
    return manager_;
  }
  // Starts at -2, which is neither an engine thread nor the -1 of a foreign thread, so a manager
  // that was never asked for can't be mistaken for one asked on some thread.
  std::atomic<int> asked_on{-2};

 private:
  CefRefPtr<CefCookieManager> manager_;
  IMPLEMENT_REFCOUNTING(FolderContext);
};

CefRefPtr<CefBrowser> openWindowless(CefRefPtr<PageClient> c, const std::string& url,
                                     CefRefPtr<CefRequestContext> context = nullptr) {
  CefWindowInfo info;
  info.SetAsWindowless(nullptr, false);
  EXPECT_TRUE(CefBrowserHost::CreateBrowser(info, c.get(), url, CefBrowserSettings(), context));
  // Unlike the creation call itself, this helper pumps until the browser exists. Its callers can
  // use the result at once, but the page may not have loaded yet and needs a wait of its own.
  EXPECT_TRUE(pumpUntil([&] { return c->browser() != nullptr; })) << "no browser for " << url;
  return c->browser();
}

// Can be called for a browser that is already closed: browser() is null then and nothing happens.
// The close is forced, so no before-unload question can hold it up.
void closeBrowser(CefRefPtr<PageClient> c) {
  CefRefPtr<CefBrowser> b = c->browser();
  if (!b) return;
  b->GetHost()->CloseBrowser(true);
  EXPECT_TRUE(pumpUntil([&] { return c->browser() == nullptr; })) << "browser did not close";
}

std::string cookiePage(const std::string& tag) {
  return "<script>document.cookie = 'p=" + tag +
         "; max-age=3600; path=/';"
         "document.cookie = 's=" +
         tag +
         "';"
         "document.cookie = 'old=" +
         tag +
         "; expires=Thu, 01 Jan 1970 00:00:00 GMT';"
         "console.log('cookies ' + document.cookie);</script>";
}

const char kReadCookies[] = "<script>console.log('cookies ' + document.cookie);</script>";

// Reads the cookies of a folder as a page of a fresh engine run sees them.
std::string readInThisRun(const std::wstring& folder, bool persist) {
  CefRefPtr<CefCookieManager> m = CefCookieManager::CreateManager(folder, persist);
  CefRefPtr<PageClient> c = new PageClient;
  c->pages["http://site.test/read.html"] = {"text/html", kReadCookies};
  openWindowless(c, "http://site.test/read.html", CefRequestContext::CreateContext(new FolderContext(m)));
  EXPECT_TRUE(pumpUntil([&] { return !c->heard("console").empty(); })) << c->all();
  closeBrowser(c);
  auto lines = c->heard("console");
  // A timeout has already been recorded as a failure above; the empty string just avoids reading a
  // line that is not there, and it differs from "cookies ", the answer of a page without cookies.
  return lines.empty() ? std::string() : lines[0].arg;
}

// The page side of these tests: the test application with the wrapper's query router
// in every script context.
class RouterApp : public TestApp {
 public:
  void OnWebKitInitialized() override { router_ = CefMessageRouterRendererSide::Create(CefMessageRouterConfig()); }
  void OnContextCreated(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, CefRefPtr<CefV8Context> c) override {
    router_->OnContextCreated(b, f, c);
  }
  void OnContextReleased(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, CefRefPtr<CefV8Context> c) override {
    router_->OnContextReleased(b, f, c);
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> b, CefProcessId source, CefRefPtr<CefProcessMessage> m) override {
    return router_->OnProcessMessageReceived(b, source, m) || TestApp::OnProcessMessageReceived(b, source, m);
  }

 private:
  CefRefPtr<CefMessageRouterRendererSide> router_;
};

// Answers "ping" with "pong:" and the frame's name; keeps "hold" open (persistent).
class PongHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  bool OnQuery(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int64, const CefString& request, bool,
               CefRefPtr<Callback> callback) override {
    // Once false it stays false, so a single query on another thread is enough to fail the test
    // that reads it.
    on_ui = on_ui && CefCurrentlyOn(TID_UI);
    std::string r = request.ToString();
    if (r == "hold") {
      // Keeps the query open by holding its callback and not answering. Such queries stay in the
      // router's pending count until the browser closes or its page process ends.
      held = callback;
      return true;
    }
    // The router turns a refused query into a failure callback for the page.
    if (r != "ping") return false;
    callback->Success("pong:" + (frame->IsMain() ? std::string("main") : frame->GetName().ToString()));
    return true;
  }
  void OnQueryCanceled(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64) override { ++canceled; }
  CefRefPtr<Callback> held;
  std::atomic<int> canceled{0};
  bool on_ui = true;
};

}  // namespace

// Two browsers whose contexts keep cookies in two folders: each page sees only its
// own, set through document.cookie; then a new engine run (another process) on the
// folders reads back what outlives a run.
TEST(Cookies, FoldersKeepSeparateCookiesAcrossRuns) {
  std::wstring a = tempFolder(L"cookies_a"), b = tempFolder(L"cookies_b");
  removeFolder(a);
  removeFolder(b);
  {
    EngineRun run;
    ASSERT_TRUE(run.ok);
    CefRefPtr<FolderContext> ha = new FolderContext(CefCookieManager::CreateManager(a, false));
    CefRefPtr<FolderContext> hb = new FolderContext(CefCookieManager::CreateManager(b, true));
    CefRefPtr<PageClient> ca = new PageClient, cb = new PageClient;
    ca->pages["http://site.test/set.html"] = {"text/html", cookiePage("A")};
    cb->pages["http://site.test/set.html"] = {"text/html", cookiePage("B")};
    openWindowless(ca, "http://site.test/set.html", CefRequestContext::CreateContext(ha.get()));
    openWindowless(cb, "http://site.test/set.html", CefRequestContext::CreateContext(hb.get()));
    ASSERT_TRUE(pumpUntil([&] { return !ca->heard("console").empty() && !cb->heard("console").empty(); }))
        << ca->all() << " / " << cb->all();
    EXPECT_EQ("cookies p=A; s=A", ca->heard("console")[0].arg);
    EXPECT_EQ("cookies p=B; s=B", cb->heard("console")[0].arg);
    EXPECT_EQ(TID_IO, ha->asked_on.load());
    EXPECT_EQ(TID_IO, hb->asked_on.load());
    closeBrowser(ca);
    closeBrowser(cb);
  }

  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring cmd =
      L"\"" + std::wstring(exe) + L"\" --gtest_also_run_disabled_tests --gtest_filter=Cookies.DISABLED_SecondRun";
  SetEnvironmentVariableW(L"YRQ_TEST_COOKIE_FOLDERS", (a + L"|" + b).c_str());
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  SetEnvironmentVariableW(L"YRQ_TEST_COOKIE_FOLDERS", nullptr);
  DWORD waited = WaitForSingleObject(pi.hProcess, 60000);
  if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  EXPECT_EQ(WAIT_OBJECT_0, waited) << "second run did not end";
  EXPECT_EQ(0u, code) << "second run failed (its output is above)";

  // A damaged file is ignored as a whole, and rewritten on the next change.
  std::ofstream((a + L"\\Cookies").c_str(), std::ios::binary | std::ios::app) << "p\tX\n";
  {
    EngineRun run;
    ASSERT_TRUE(run.ok);
    YrqTestClearCalls();
    EXPECT_EQ("cookies ", readInThisRun(a, false));
    EXPECT_EQ(1u, YrqTestCallsNamed("cookie file rejected").size());
  }
  removeFolder(a);
  removeFolder(b);
}

// Cookies are kept for the manager's schemes only (http and https until
// SetSupportedSchemes names others), and only for the address's own domains.
TEST(Cookies, SchemesAndDomains) {
  EngineRun run;
  ASSERT_TRUE(run.ok);
  CefRefPtr<CefCookieManager> m = CefCookieManager::CreateManager(CefString(), false);
  CefCookie cookie;
  cookie.name = "k";
  cookie.value = "v";
  EXPECT_FALSE(m->SetCookie("yrqapp://host/page", cookie));
  // The new list replaces the default one and is not added to it, so http has to be named again
  // for the calls further down to work.
  m->SetSupportedSchemes({"http", "yrqapp"});
  EXPECT_TRUE(m->SetCookie("yrqapp://host/page", cookie));
  CefCookie other = cookie;
  other.domain = "other.test";
  // The domain other.test has nothing in common with site.test, so the cookie is refused. The
  // ".test" used next is accepted because site.test ends in it.
  EXPECT_FALSE(m->SetCookie("http://site.test/", other));
  other.domain = ".test";
  EXPECT_TRUE(m->SetCookie("http://site.test/", other));
  CefRefPtr<PageClient> c = new PageClient;
  c->pages["yrqapp://host/read.html"] = {"text/html", kReadCookies};
  openWindowless(c, "yrqapp://host/read.html", CefRequestContext::CreateContext(new FolderContext(m)));
  ASSERT_TRUE(pumpUntil([&] { return !c->heard("console").empty(); })) << c->all();
  EXPECT_EQ("cookies k=v", c->heard("console")[0].arg);
  closeBrowser(c);
}

// Started by the test above as a separate process on the same folders.
TEST(Cookies, DISABLED_SecondRun) {
  wchar_t buf[2 * MAX_PATH] = {};
  // The variable is set by the test above; started by hand without it, this test stops here with
  // the message shown.
  ASSERT_TRUE(GetEnvironmentVariableW(L"YRQ_TEST_COOKIE_FOLDERS", buf, 2 * MAX_PATH)) << "run by another test";
  std::wstring both = buf;
  // Splits at the bar: "X|Y" gives a = "X" and b = "Y".
  std::wstring a = both.substr(0, both.find(L'|')), b = both.substr(both.find(L'|') + 1);
  EngineRun run;
  ASSERT_TRUE(run.ok);
  // Without the flag the session cookie ended with the first run; with it, it stayed.
  EXPECT_EQ("cookies p=A", readInThisRun(a, false));
  EXPECT_EQ("cookies p=B; s=B", readInThisRun(b, true));
  // Looks into the file itself, as a page would not show an expired cookie even if it were still
  // stored.
  EXPECT_EQ(std::string::npos, readFile(a + L"\\Cookies").find("old")) << "expired cookie kept";
}

// A page navigates to a response that is not a page: the client's download handler
// decides where it goes; the engine's own save dialog never blocks.
TEST(Downloads, PageNavigationBecomesDownload) {
  EngineRun run;
  ASSERT_TRUE(run.ok);
  std::string bytes;
  // The factor 7 runs through all 256 byte values in each block of 256, so zero bytes and line
  // ends are included. The added i >> 8 shifts the pattern from block to block: byte 0 is 0 and
  // byte 256 is 1. A block written twice or in the wrong order would therefore show.
  for (int i = 0; i < 40000; ++i) bytes += static_cast<char>(i * 7 + (i >> 8));
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  std::wstring chosen = tempFolder(L"chosen.bin");
  // The default place is the temp folder with the name taken from the address. This path has no
  // process id in it, as the engine chooses it.
  std::wstring suggested = std::wstring(tmp) + L"data.bin";
  struct Case {
    const char* what;
    std::wstring path;  // passed to Continue; "-" for no Continue at all
    bool dialog;
    std::wstring lands;  // where the bytes end up; empty for nowhere
  } cases[] = {
      {"chosen path", chosen, false, chosen},
      {"save dialog default", L"", true, suggested},
      {"no Continue", L"-", false, L""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Both files are removed before each case, otherwise the result of the case before could pass
    // for a fresh download.
    DeleteFileW(chosen.c_str());
    DeleteFileW(suggested.c_str());
    YrqTestClearCalls();
    CefRefPtr<PageClient> c = new PageClient;
    c->pages["http://site.test/go.html"] = {"text/html", "<script>location.href = 'data.bin?x=1';</script>"};
    c->pages["http://site.test/data.bin?x=1"] = {"application/octet-stream", bytes};
    bool noContinue = k.path == L"-";
    c->download_path = noContinue ? L"" : k.path;
    c->continue_always = !noContinue;
    c->continue_dialog = k.dialog;
    openWindowless(c, "http://site.test/go.html");
    ASSERT_TRUE(pumpUntil([&] { return !c->heard("OnBeforeDownload").empty(); })) << c->all();
    auto before = c->heard("OnBeforeDownload")[0];
    EXPECT_EQ("data.bin http://site.test/data.bin?x=1 application/octet-stream", before.arg);
    EXPECT_EQ(TID_UI, before.thread);
    if (k.lands.empty()) {
      // Waits for the engine's own record of the drop. Just finding no update would prove little,
      // as one might still be on its way.
      ASSERT_TRUE(pumpUntil([] { return !YrqTestCallsNamed("download dropped").empty(); }));
      EXPECT_TRUE(c->heard("OnDownloadUpdated").empty());
    } else {
      std::string done = "40000/40000 complete " + CefString(k.lands).ToString();
      ASSERT_TRUE(pumpUntil([&] { return c->heardArg("OnDownloadUpdated", done); })) << c->all();
      auto updates = c->heard("OnDownloadUpdated");
      // At least a start, one step in between and the end: a single report of the finished file
      // would not be enough for a progress display.
      EXPECT_GE(updates.size(), 3u) << "no progress between start and end";
      for (auto& u : updates) EXPECT_EQ(TID_UI, u.thread);
      EXPECT_EQ(bytes, readFile(k.lands));
      // The dialog flag alone decides whether the save dialog would be used. In the test engine it
      // takes the default path and leaves this record, so nothing waits for a user.
      EXPECT_EQ(k.dialog ? 1u : 0u, YrqTestCallsNamed("save dialog default").size());
    }
    closeBrowser(c);
  }
  // StartDownload saves whatever the address gives, a page too.
  CefRefPtr<PageClient> c = new PageClient;
  c->pages["http://site.test/page.html"] = {"text/html", "<title>kept</title>"};
  c->download_path = chosen;
  CefRefPtr<CefBrowser> b = openWindowless(c, "http://site.test/page.html");
  ASSERT_TRUE(pumpUntil([&] { return c->count("OnLoadEnd") > 0; }));
  b->GetHost()->StartDownload("http://site.test/page.html");
  // "<title>kept</title>" is 7 + 4 + 8 = 19 bytes long.
  std::string done = "19/19 complete " + CefString(chosen).ToString();
  ASSERT_TRUE(pumpUntil([&] { return c->heardArg("OnDownloadUpdated", done); })) << c->all();
  EXPECT_EQ("<title>kept</title>", readFile(chosen));
  // The browser must still show its page: the download uses the same address but is not a
  // navigation.
  EXPECT_EQ("http://site.test/page.html", b->GetMainFrame()->GetURL().ToString());
  closeBrowser(c);
  DeleteFileW(chosen.c_str());
  DeleteFileW(suggested.c_str());
}

// Right clicks open the context menu with the point and whether it is editable; a
// chosen item reaches OnContextMenuCommand. Keys pass OnPreKeyEvent before the page
// (which can take them away from it) and OnKeyEvent after, unless the page took them.
TEST(Input, ContextMenusKeysAndPluginCrash) {
  EngineRun run;
  ASSERT_TRUE(run.ok);
  CefRefPtr<PageClient> c = new PageClient;
  c->pages["http://site.test/input.html"] = {
      "text/html",
      "<body style='margin:0'><input id=t style='position:absolute;left:10px;top:10px;width:100px;height:20px'>"
      "<div id=own style='position:absolute;left:120px;top:0;width:40px;height:40px'></div>"
      "<script>document.addEventListener('keydown', function (e) {"
      "  console.log('key ' + e.keyCode); if (e.keyCode == 67) e.preventDefault(); });"
      "document.getElementById('own').addEventListener('contextmenu', function (e) {"
      "  e.preventDefault(); console.log('menu taken'); });"
      "console.log('ready');</script></body>"};
  // 'B' is key code 66, which the client takes before the page. 'C', code 67, is taken by the page
  // through preventDefault, and 'A', code 65, by nobody, so the three keys cover the three ways a
  // key can go.
  c->swallow_key = 'B';
  CefRefPtr<CefBrowser> b = openWindowless(c, "http://site.test/input.html");
  ASSERT_TRUE(b);
  ASSERT_TRUE(pumpUntil([&] { return c->heardArg("console", "ready"); })) << c->all();
  int id = b->GetIdentifier();

  struct Click {
    int x, y;
    // The point (20, 15) lies inside the input, which spans 10 to 110 across and 10 to 30 down;
    // (100, 90) lies on the bare page. The counts include the client's own item, so the engine
    // brings 9 items for an editable place and 3 for a plain one.
    const char* heard;
  } clicks[] = {{20, 15, "20,15 editable items 10"}, {100, 90, "100,90 plain items 4"}};
  for (const Click& k : clicks) {
    SCOPED_TRACE(k.heard);
    CefMouseEvent e;
    e.x = k.x;
    e.y = k.y;
    // The third argument says whether the button goes up, so the two calls make a press and a
    // release.
    b->GetHost()->SendMouseClickEvent(e, MBT_RIGHT, false, 1);
    b->GetHost()->SendMouseClickEvent(e, MBT_RIGHT, true, 1);
    ASSERT_TRUE(pumpUntil([&] { return c->heardArg("OnBeforeContextMenu", k.heard); })) << c->all();
    EXPECT_EQ(TID_UI, c->heard("OnBeforeContextMenu").back().thread);
    auto items = YrqTestContextMenuItems(id);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ("26500:Mine", items.back());
  }
  // The second click replaced the first menu; choosing from it reaches the client.
  EXPECT_FALSE(YrqTestChooseContextMenuItem(id, 12345));
  ASSERT_TRUE(YrqTestChooseContextMenuItem(id, PageClient::kMenuItem));
  // Checked without pumping: choosing an item has to call the client before it returns. The 100
  // comes from the second click, so the menu's own parameters were passed on.
  EXPECT_TRUE(c->heardArg("OnContextMenuCommand", "26500 at 100"));
  EXPECT_TRUE(YrqTestContextMenuItems(id).empty());
  // A left click opens no menu, nor a right click the page takes for itself.
  CefMouseEvent left;
  left.x = 100;
  left.y = 90;
  // The number before the two clicks that must not open a menu. It is compared only after the keys
  // have been handled, which gives a wrong menu plenty of time to appear.
  size_t menus = c->heard("OnBeforeContextMenu").size();
  b->GetHost()->SendMouseClickEvent(left, MBT_LEFT, false, 1);
  b->GetHost()->SendMouseClickEvent(left, MBT_LEFT, true, 1);
  CefMouseEvent own;
  own.x = 140;
  own.y = 20;
  b->GetHost()->SendMouseClickEvent(own, MBT_RIGHT, false, 1);
  b->GetHost()->SendMouseClickEvent(own, MBT_RIGHT, true, 1);
  // The page logs this from its own contextmenu handler, so the right click did arrive there and
  // the missing menu is not due to a lost click.
  ASSERT_TRUE(pumpUntil([&] { return c->heardArg("console", "menu taken"); })) << c->all();

  for (int code : {'A', 'B', 'C'}) {
    CefKeyEvent k;
    k.type = KEYEVENT_RAWKEYDOWN;
    k.windows_key_code = code;
    b->GetHost()->SendKeyEvent(k);
  }
  ASSERT_TRUE(pumpUntil([&] { return c->heardArg("console", "key 67"); })) << c->all();
  // "key 67" is logged while the page still handles the key. The extra time lets the OnKeyEvent
  // calls come back, and also a call for 'C' that must not happen.
  pumpFor(100);
  EXPECT_EQ(menus, c->heard("OnBeforeContextMenu").size());
  EXPECT_EQ(3u, c->heard("OnPreKeyEvent").size());
  EXPECT_TRUE(c->heardArg("console", "key 65"));
  EXPECT_TRUE(c->heardArg("console", "key 67"));
  EXPECT_FALSE(c->heardArg("console", "key 66")) << "a key taken by OnPreKeyEvent reached the page";
  // The notes give type and key code: 0 is KEYEVENT_RAWKEYDOWN, so "0 66" stands for 'B' pressed.
  EXPECT_FALSE(c->heardArg("OnKeyEvent", "0 66"));
  EXPECT_FALSE(c->heardArg("OnKeyEvent", "0 67")) << "a key the page took reached OnKeyEvent";
  EXPECT_TRUE(c->heardArg("OnKeyEvent", "0 65"));
  for (auto& e : c->heard("OnKeyEvent")) EXPECT_EQ(TID_UI, e.thread);
  // OnPreKeyEvent comes before the page sees the key, OnKeyEvent after.
  std::vector<std::string> order;
  for (auto& e : c->log)
    if (e.arg == "0 65" || e.arg == "key 65") order.push_back(e.what);
  EXPECT_EQ((std::vector<std::string>{"OnPreKeyEvent", "console", "OnKeyEvent"}), order);

  // With the focus in the input, keys say so.
  CefMouseEvent inInput;
  inInput.x = 20;
  inInput.y = 15;
  b->GetHost()->SendMouseClickEvent(inInput, MBT_LEFT, false, 1);
  b->GetHost()->SendMouseClickEvent(inInput, MBT_LEFT, true, 1);
  // The focus moves in the page process, and the host hears of it later, so a key sent straight
  // after the click may still be marked as not editable. Each round of the wait sends another 'D',
  // code 68, until one carries the mark.
  ASSERT_TRUE(pumpUntil([&] {
    CefKeyEvent k;
    k.type = KEYEVENT_RAWKEYDOWN;
    k.windows_key_code = 'D';
    b->GetHost()->SendKeyEvent(k);
    pumpFor(50);
    return c->heardArg("OnPreKeyEvent", "0 68 editable");
  })) << c->all();

  ASSERT_TRUE(YrqTestCrashPlugin(id, "C:\\plugins\\np_test.dll"));
  // No browser has this id, so the call has to report failure and not crash a plugin of another
  // browser.
  EXPECT_FALSE(YrqTestCrashPlugin(id + 100, "x"));
  ASSERT_TRUE(pumpUntil([&] { return !c->heard("OnPluginCrashed").empty(); }));
  EXPECT_EQ("C:\\plugins\\np_test.dll", c->heard("OnPluginCrashed")[0].arg);
  EXPECT_EQ(TID_UI, c->heard("OnPluginCrashed")[0].thread);
  closeBrowser(c);
}

// Script dialogs go to the client's handler; without one the engine answers at once
// (alert returns, confirm false, prompt null) and says so in the test log.
TEST(Pages, ScriptDialogsWithAndWithoutClient) {
  EngineRun run;
  ASSERT_TRUE(run.ok);
  struct Case {
    bool handler;
    const char *confirm, *prompt;
    // How many times the engine answers by itself: 3 without a handler, one for each of alert,
    // confirm and prompt, and 0 when the client answers.
    size_t defaults;
  } cases[] = {{true, "confirm true", "prompt from client", 0}, {false, "confirm false", "prompt null", 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.handler ? "client dialogs" : "engine defaults");
    YrqTestClearCalls();
    CefRefPtr<PageClient> c = new PageClient;
    c->with_dialogs = k.handler;
    c->pages["http://site.test/d.html"] = {
        "text/html",
        "<script>alert('a1'); console.log('confirm ' + confirm('c1'));"
        "console.log('prompt ' + prompt('p1', 'def')); console.log('done');</script>"};
    openWindowless(c, "http://site.test/d.html");
    // "done" is the last line of the script, so once it is there the answers of the earlier
    // dialogs have been logged and can be checked without another wait.
    ASSERT_TRUE(pumpUntil([&] { return c->heardArg("console", "done"); })) << c->all();
    EXPECT_TRUE(c->heardArg("console", k.confirm)) << c->all();
    EXPECT_TRUE(c->heardArg("console", k.prompt)) << c->all();
    EXPECT_EQ(k.defaults, YrqTestCallsNamed("script dialog default").size());
    if (k.handler) {
      auto d = c->heard("OnJSDialog");
      ASSERT_EQ(3u, d.size());
      // The number is the dialog type, 0 for alert and 2 for prompt, followed by the text. With
      // three dialogs in order, index 1 is the confirm.
      EXPECT_EQ("0 a1", d[0].arg);
      EXPECT_EQ("2 p1", d[2].arg);
      for (auto& e : d) EXPECT_EQ(TID_UI, e.thread);
    }
    closeBrowser(c);
  }
}

// A close that is not forced asks the page's onbeforeunload first; when the page wants
// the user asked, the client's OnBeforeUnloadDialog decides (staying cancels the
// close), and without a client dialog the engine leaves the page at once.
TEST(Pages, BeforeUnloadAsksBeforeClosing) {
  EngineRun run;
  ASSERT_TRUE(run.ok);
  struct Case {
    bool handler;
    bool stay;
    bool closes;
  } cases[] = {{true, true, false}, {true, false, true}, {false, false, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.handler ? "client" : "default") + (k.stay ? " stays" : " leaves"));
    YrqTestClearCalls();
    CefRefPtr<PageClient> c = new PageClient;
    c->with_dialogs = k.handler;
    c->unload_stays = k.stay;
    c->pages["http://site.test/u.html"] = {
        "text/html",
        "<script>window.onbeforeunload = function (e) { e.returnValue = 'unsaved'; };"
        "console.log('ready');</script>"};
    CefRefPtr<CefBrowser> b = openWindowless(c, "http://site.test/u.html");
    ASSERT_TRUE(pumpUntil([&] { return c->heardArg("console", "ready"); })) << c->all();
    b->GetHost()->CloseBrowser(false);
    if (k.closes) {
      ASSERT_TRUE(pumpUntil([&] { return c->browser() == nullptr; })) << c->all();
    } else {
      ASSERT_TRUE(pumpUntil([] { return !YrqTestCallsNamed("close cancelled by before-unload").empty(); }));
      EXPECT_TRUE(c->browser() != nullptr);
    }
    EXPECT_EQ(k.handler ? 1u : 0u, c->heard("OnBeforeUnloadDialog").size());
    if (k.handler) EXPECT_EQ("unsaved", c->heard("OnBeforeUnloadDialog")[0].arg);
    EXPECT_EQ(k.handler ? 0u : 1u, YrqTestCallsNamed("before-unload dialog default").size());
    closeBrowser(c);  // forced: no question
  }
}

// window.open and target="_blank" links ask OnBeforePopup on the IO thread; a popup
// the client cancels is never created, the others become popup browsers.
TEST(Pages, PopupsAskTheClient) {
  EngineRun run;
  ASSERT_TRUE(run.ok);
  CefRefPtr<PageClient> c = new PageClient;
  const char* blank = "<html><head><title>pop</title></head><body></body></html>";
  c->pages["http://site.test/opener.html"] = {
      "text/html",
      "<body style='margin:0'><a href='linked.html' target='_blank' "
      "style='position:absolute;left:0;top:0;width:60px;height:20px'>link</a>"
      "<script>window.open('cancel.html', 'c'); window.open('pop.html', 'named'); console.log('opened');"
      "</script></body>"};
  c->pages["http://site.test/pop.html"] = {"text/html", blank};
  c->pages["http://site.test/linked.html"] = {"text/html", blank};
  // The refused address has a page too, so its absence below comes from the client's answer and
  // not from a failed load.
  c->pages["http://site.test/cancel.html"] = {"text/html", blank};
  CefRefPtr<CefBrowser> b = openWindowless(c, "http://site.test/opener.html");
  ASSERT_TRUE(pumpUntil([&] { return c->heardArg("console", "opened"); })) << c->all();
  CefMouseEvent e;
  // (10, 10) lies inside the link, which covers 60 by 20 pixels from the corner.
  e.x = 10;
  e.y = 10;
  b->GetHost()->SendMouseClickEvent(e, MBT_LEFT, false, 1);
  b->GetHost()->SendMouseClickEvent(e, MBT_LEFT, true, 1);
  ASSERT_TRUE(pumpUntil([&] {
    return c->heardArg("OnBeforeBrowse", "http://site.test/pop.html popup") &&
           c->heardArg("OnBeforeBrowse", "http://site.test/linked.html popup");
  })) << c->all();
  pumpFor(300);  // the cancelled one would have come by now
  auto asked = c->heard("OnBeforePopup");
  ASSERT_EQ(3u, asked.size()) << c->all();
  EXPECT_EQ("http://site.test/cancel.html c", asked[0].arg);
  EXPECT_EQ("http://site.test/pop.html named", asked[1].arg);
  // A link with target _blank reports that word as the name, while window.open reports its second
  // argument.
  EXPECT_EQ("http://site.test/linked.html _blank", asked[2].arg);
  for (auto& a : asked) EXPECT_EQ(TID_IO, a.thread);
  EXPECT_FALSE(c->heardArg("OnBeforeBrowse", "http://site.test/cancel.html popup"));
  std::vector<CefRefPtr<CefBrowser>> browsers;
  {
    std::lock_guard<std::mutex> g(c->lock);
    browsers = c->all_browsers;
  }
  // The opener and two popups. They share one client, so a single list holds them, and with the
  // opener created first it is at index 0.
  ASSERT_EQ(3u, browsers.size());
  EXPECT_FALSE(browsers[0]->IsPopup());
  EXPECT_TRUE(browsers[1]->IsPopup() && browsers[2]->IsPopup());
  // closeBrowser would handle one browser of this client, so the three are closed by hand and
  // OnBeforeClose is counted.
  for (auto& p : browsers) p->GetHost()->CloseBrowser(true);
  EXPECT_TRUE(pumpUntil([&] { return c->count("OnBeforeClose") == 3; }));
}

// cefQuery and cefQueryCancel exist in every context of a page; a query no handler
// takes gets its failure callback, one the test's handler takes its success callback
// with the answer; queries still open when the browser closes are cancelled.
TEST(Router, PageQueriesReachHandlers) {
  EngineRun run;
  ASSERT_TRUE(run.ok);
  const char* script =
      "<script>var tag = window.name || 'main';"
      "console.log(tag + ' has ' + typeof cefQuery + ' ' + typeof cefQueryCancel);"
      "cefQuery({request: 'ping', onSuccess: function (r) { console.log(tag + ' success ' + r); },"
      "  onFailure: function (c, m) { console.log(tag + ' failure ' + c + ' ' + m); }});"
      "cefQuery({request: 'hold', persistent: true, onSuccess: function () {}, onFailure: function () {}});"
      "</script>";
  struct Case {
    bool handler;
    const char *main, *child;
  } cases[] = {{false, "main failure -1 Unhandled query", "kid failure -1 Unhandled query"},
               {true, "main success pong:main", "kid success pong:kid"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.handler ? "with handler" : "without handler");
    CefRefPtr<PageClient> c = new PageClient;
    c->router = CefMessageRouterBrowserSide::Create(CefMessageRouterConfig());
    // A local that the router knows by its address, so the browser has to be closed before the end
    // of this pass, while the handler still exists.
    PongHandler handler;
    if (k.handler) ASSERT_TRUE(c->router->AddHandler(&handler, false));
    c->pages["http://site.test/q.html"] = {"text/html",
                                           std::string("<iframe name=kid src='kid.html'></iframe>") + script};
    c->pages["http://site.test/kid.html"] = {"text/html", script};
    openWindowless(c, "http://site.test/q.html");
    ASSERT_TRUE(pumpUntil([&] { return c->heardArg("console", k.main) && c->heardArg("console", k.child); }))
        << c->all();
    EXPECT_TRUE(c->heardArg("console", "main has function function"));
    EXPECT_TRUE(c->heardArg("console", "kid has function function"));
    if (k.handler) {
      EXPECT_TRUE(handler.on_ui);
      // One "hold" from each of the two frames. The "ping" queries have been answered by now and
      // no longer count.
      ASSERT_TRUE(pumpUntil([&] { return c->router->GetPendingCount(nullptr, nullptr) == 2; }));
    }
    closeBrowser(c);
    EXPECT_EQ(0, c->router->GetPendingCount(nullptr, nullptr));
    // The two open queries are cancelled as the browser closes. Without a handler they failed at
    // once, so nothing is left to cancel.
    EXPECT_EQ(k.handler ? 2 : 0, handler.canceled.load());
  }

  // Queries still open when the page process dies are cancelled too.
  CefRefPtr<PageClient> c = new PageClient;
  c->router = CefMessageRouterBrowserSide::Create(CefMessageRouterConfig());
  PongHandler handler;
  ASSERT_TRUE(c->router->AddHandler(&handler, false));
  c->pages["http://site.test/q.html"] = {"text/html", script};
  CefRefPtr<CefBrowser> b = openWindowless(c, "http://site.test/q.html");
  ASSERT_TRUE(pumpUntil([&] { return c->router->GetPendingCount(nullptr, nullptr) == 1; })) << c->all();
  ASSERT_TRUE(YrqTestKillPageProcess(b->GetIdentifier()));
  ASSERT_TRUE(pumpUntil([&] { return c->count("OnRenderProcessTerminated") == 1; }));
  EXPECT_EQ(0, c->router->GetPendingCount(nullptr, nullptr));
  // One, not two: this page has no iframe, so a single "hold" was open when its process was
  // killed.
  EXPECT_EQ(1, handler.canceled.load());
  closeBrowser(c);
}

// The wrapper's stream resource handler serves a page from a reader over data that
// the reader copied: the caller's buffer may change at once.
namespace {
class StreamFactory : public CefSchemeHandlerFactory {
 public:
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                       CefRefPtr<CefRequest>) override {
    std::string page =
        "<title>copied</title><script>console.log('title ' + document.title + ' ' +"
        " document.body.innerHTML.length)</script><body>" +
        std::string(20000, 'z') + "</body>";
    std::vector<char> buf(page.begin(), page.end());
    CefRefPtr<CefStreamReader> reader = CefStreamReader::CreateForData(buf.data(), buf.size());
    std::fill(buf.begin(), buf.end(), 'x');
    return new CefStreamResourceHandler("text/html", reader);
  }
  IMPLEMENT_REFCOUNTING(StreamFactory);
};
}  // namespace

TEST(Wrapper, StreamHandlerServesCopiedData) {
  EngineRun run;
  ASSERT_TRUE(run.ok);
  ASSERT_TRUE(CefRegisterSchemeHandlerFactory("yrqstream", "", new StreamFactory));
  CefRefPtr<PageClient> c = new PageClient;
  // This client's table is empty, so it returns no handler of its own and the request reaches the
  // registered factory.
  openWindowless(c, "yrqstream://pages/a.html");
  ASSERT_TRUE(pumpUntil([&] { return !c->heard("console").empty(); })) << c->all();
  // 20000 is the number of z characters in the body, so the check also shows that a larger page
  // arrives complete.
  EXPECT_EQ("title copied 20000", c->heard("console")[0].arg);
  closeBrowser(c);
  CefClearSchemeHandlerFactories();
}

// Quota and geolocation requests of page scripts reach the client with callbacks
// whose answer the page gets; drags and file dialogs ask the client. Without a
// client answer the engine refuses at once and logs it.
TEST(Pages, PermissionsDragsAndFileDialogs) {
  EngineRun run;
  ASSERT_TRUE(run.ok);
  struct Case {
    int permissions;
    const char *quota, *position;
    int drag;  // operations the browser takes
    const char* files;
  } cases[] = {
      {PageClient::kAllow, "quota granted 5000", "position 0,0", DRAG_OPERATION_COPY | DRAG_OPERATION_LINK,
       "C:\\chosen.txt"},
      {PageClient::kDeny, "quota denied 22", "position denied 1", 0, ""},
      {PageClient::kNoHandler, "quota denied 22", "position denied 1", DRAG_OPERATION_COPY | DRAG_OPERATION_LINK, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.permissions);
    YrqTestClearCalls();
    CefRefPtr<PageClient> c = new PageClient;
    c->permissions = k.permissions;
    c->pages["http://site.test/perm.html"] = {
        "text/html",
        "<script>navigator.webkitPersistentStorage.requestQuota(5000,"
        "  function (g) { console.log('quota granted ' + g); }, function (e) { console.log('quota denied ' + e.code); "
        "});"
        "navigator.geolocation.getCurrentPosition("
        "  function (p) { console.log('position ' + p.coords.latitude + ',' + p.coords.longitude); },"
        "  function (e) { console.log('position denied ' + e.code); });"
        "console.log('asked');</script>"
        "<input type=file id=f accept='.txt,.csv' style='position:absolute;left:0;top:0;width:80px;height:20px'>"
        "<script>document.getElementById('f').onchange = function (e) { console.log('chose ' + e.target.value); };"
        "</script>"};
    CefRefPtr<CefBrowser> b = openWindowless(c, "http://site.test/perm.html");
    ASSERT_TRUE(pumpUntil([&] { return c->heardArg("console", "asked"); })) << c->all();
    EXPECT_TRUE(c->heardArg("console", k.quota)) << c->all();
    EXPECT_TRUE(c->heardArg("console", k.position)) << c->all();
    auto quota = c->heard("OnQuotaRequest");
    ASSERT_EQ(1u, quota.size());
    EXPECT_EQ("http://site.test/ 5000", quota[0].arg);
    EXPECT_EQ(TID_IO, quota[0].thread);
    if (k.permissions) {
      auto geo = c->heard("OnRequestGeolocationPermission");
      ASSERT_EQ(1u, geo.size());
      EXPECT_EQ("http://site.test/perm.html", geo[0].arg);
      EXPECT_EQ(TID_UI, geo[0].thread);
    } else {
      EXPECT_EQ(1u, YrqTestCallsNamed("quota request default").size());
      EXPECT_EQ(1u, YrqTestCallsNamed("geolocation request default").size());
    }

    int mask = DRAG_OPERATION_COPY | DRAG_OPERATION_LINK;
    EXPECT_EQ(k.drag, YrqTestDragEnter(b->GetIdentifier(), "http://site.test/dragged", "", mask));
    EXPECT_TRUE(c->heardArg("OnDragEnter", "http://site.test/dragged " + std::to_string(mask)));

    // A click on the file input opens the file dialog; a chosen file reaches the page.
    CefMouseEvent e;
    e.x = 10;
    e.y = 10;
    b->GetHost()->SendMouseClickEvent(e, MBT_LEFT, false, 1);
    b->GetHost()->SendMouseClickEvent(e, MBT_LEFT, true, 1);
    if (k.permissions) {
      ASSERT_TRUE(pumpUntil([&] { return !c->heard("OnFileDialog").empty(); })) << c->all();
      EXPECT_EQ("0 .txt .csv", c->heard("OnFileDialog")[0].arg);
      EXPECT_EQ(TID_UI, c->heard("OnFileDialog")[0].thread);
    } else {
      ASSERT_TRUE(pumpUntil([] { return !YrqTestCallsNamed("file dialog default").empty(); }));
    }
    if (*k.files) {
      ASSERT_TRUE(pumpUntil([&] { return c->heardArg("console", std::string("chose ") + k.files); })) << c->all();
    } else {
      pumpFor(200);
      EXPECT_TRUE(c->heard("console").size() == 3u) << c->all();
    }
    closeBrowser(c);
  }
  // A request still unanswered when the browser closes is cancelled.
  CefRefPtr<PageClient> c = new PageClient;
  c->permissions = PageClient::kHold;
  c->pages["http://site.test/geo.html"] = {
      "text/html", "<script>navigator.geolocation.getCurrentPosition(function () {});</script>"};
  openWindowless(c, "http://site.test/geo.html");
  ASSERT_TRUE(pumpUntil([&] { return !c->heard("OnRequestGeolocationPermission").empty(); })) << c->all();
  closeBrowser(c);
  EXPECT_TRUE(c->heardArg("OnCancelGeolocationPermission", "http://site.test/geo.html")) << c->all();
  c->held_geolocation = nullptr;
}

// A page going to an address of a scheme nobody serves offers it to the system
// through OnProtocolExecution (UI thread); refused, the load fails as unknown.
TEST(Pages, UnknownSchemesGoToTheClient) {
  EngineRun run;
  ASSERT_TRUE(run.ok);
  CefRefPtr<PageClient> c = new PageClient;
  c->pages["http://site.test/p.html"] = {"text/html", "<script>location.href = 'yrqnobody:do-something';</script>"};
  openWindowless(c, "http://site.test/p.html");
  // The error comes last, after the client has refused, so when it is there the question to the
  // client can be counted.
  ASSERT_TRUE(pumpUntil([&] { return c->count("OnLoadError") > 0; })) << c->all();
  auto asked = c->heard("OnProtocolExecution");
  ASSERT_EQ(1u, asked.size()) << c->all();
  EXPECT_EQ("yrqnobody:do-something", asked[0].arg);
  EXPECT_EQ(TID_UI, asked[0].thread);
  // The blank after -302 belongs to the comparison, so a longer number with the same first digits
  // would not match.
  EXPECT_EQ(0u, c->eventsNamed("OnLoadError")[0].arg.find("-302 ")) << c->eventsNamed("OnLoadError")[0].arg;
  closeBrowser(c);
}

// A repaint after a script changed one box reports that box as its dirty rectangle; an
// invalidation repaints the whole view.
TEST(Pages, RepaintsReportWhatChanged) {
  EngineRun run;
  ASSERT_TRUE(run.ok);
  CefRefPtr<PageClient> c = new PageClient;
  c->pages["http://site.test/r.html"] = {
      "text/html", "<div id='m' style='position:absolute;left:30px;top:20px;width:10px;height:5px'></div>"};
  CefRefPtr<CefBrowser> b = openWindowless(c, "http://site.test/r.html");
  auto lastPaint = [&] {
    auto p = c->eventsNamed("OnPaint");
    return p.empty() ? std::string() : p.back().arg;
  };
  ASSERT_TRUE(pumpUntil([&] { return c->count("OnLoadEnd") && lastPaint() == "160x120 0,0,160,120"; })) << lastPaint();
  b->GetMainFrame()->ExecuteJavaScript("document.getElementById('m').style.background = '#ff0000';", "", 0);
  EXPECT_TRUE(pumpUntil([&] { return lastPaint() == "160x120 30,20,10,5"; })) << lastPaint();
  b->GetHost()->Invalidate(PET_VIEW);
  EXPECT_TRUE(pumpUntil([&] { return lastPaint() == "160x120 0,0,160,120"; })) << lastPaint();
  closeBrowser(c);
}

int main(int argc, char** argv) {
  // Started by the engine as a page process: run the page side only.
  CefRefPtr<RouterApp> app = new RouterApp;
  // Returns -1 in a host, and the tests follow. In a page process it runs the page side to its
  // end, with this application's query router, and gives the exit code. The second cookie run is a
  // host as well: it is started with gtest flags, not by the engine, so it goes on to the tests.
  int code = CefExecuteProcess(CefMainArgs(GetModuleHandleW(nullptr)), app.get(), nullptr);
  if (code >= 0) return code;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
