// The page-process channel hand-over and browser registration: the host names a pipe
// pair in the start-up list and opens its end; the page process (registration_page.exe,
// the library's application object) opens the other end with the names swapped and
// registers each new browser, keeping the host's answer.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <regex>
#include <string>

#include "app/browser_identifier.h"
#include "app/client_app.h"
#include "app/pipe_names.h"
#include "ipc/engines/browser_lookup.h"
#include "ipc/channel/ipc_manager.h"
#include "ipc/channel/ipc_unit.h"
#include "tests/support/page_fixture.h"
#include "yrq_engine.h"
#include "yrq_test.h"
#include "pagebridge/make_render_delegates.h"

namespace {

const wchar_t kNamePattern[] = LR"(\\\\\.\\pipe\\(srv|cli)_([a-y]{3})_([0-9]+))";

std::wstring exeFolder() {
  wchar_t buf[MAX_PATH];
  GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring s(buf);
  return s.substr(0, s.rfind(L'\\') + 1);
}

using tessark_test::FakeBrowsers;
using tessark_test::fileUrl;
using tessark_test::pumpUntil;
using tessark_test::writePage;

// The pair's kind ("srv"/"cli") and number; false when the name has another form.
bool parseName(const std::wstring& name, std::wstring* kind, int* number) {
  std::wsmatch m;
  if (!std::regex_match(name, m, std::wregex(kNamePattern))) return false;
  *kind = m[1];
  *number = std::stoi(m[3]);
  return true;
}

class ProbeClient : public CefClient, public CefLifeSpanHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage> m) override {
    if (m->GetName() == "probe.registered") probe = m->GetArgumentList()->Copy();
    return true;
  }
  void OnAfterCreated(CefRefPtr<CefBrowser> b) override { browser = b; }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override { closed = true; }

  CefRefPtr<CefBrowser> browser;
  CefRefPtr<CefListValue> probe;
  bool closed = false;
  IMPLEMENT_REFCOUNTING(ProbeClient);
};

CefRefPtr<ProbeClient> openBrowser() {
  CefRefPtr<ProbeClient> c(new ProbeClient);
  CefWindowInfo info;
  info.SetAsWindowless(nullptr, false);
  EXPECT_TRUE(CefBrowserHost::CreateBrowser(info, c.get(), "about:blank", CefBrowserSettings(), nullptr));
  return c;
}

const char kMainPage[] =
    "<html><body style='margin:0'><div data-nc='Caption' style='height:40px'>bar</div>"
    "<div data-nc='inputUrl' style='height:40px'>url</div><script>"
    "var calls = [];"
    "function lastCalls(a) { return calls.join(','); }"
    "window.invokeMethod = function(m, f, p, flag) {"
    "  calls.push(m + '.' + f);"
    "  if (m == 'Boom') throw new Error('boom');"
    "  if (m == 'Num') return 2.5; if (m == 'Obj') return {}; if (m == 'Nul') return null;"
    "  return 'main:' + m + '|' + f + '|' + p + '|' + flag; };"
    "function echo(a) { return 'main:' + a; }"
    "function num(a) { return 7; }"
    "</script><iframe name='side' src='child.html'></iframe></body></html>";
const char kChildPage[] =
    "<html><body><script>"
    "window.invokeMethod = function(m, f, p, flag) { return 'side:' + m + '|' + p; };"
    "function echo(a) { return 'side:' + a; }"
    "</script></body></html>";

struct CallResult {
  bool success;
  std::string text;  // the first answer value as UTF-8, "<none>" without one
};

// A host call into the page over the view's channel, from the UI thread.
CallResult send(CefRefPtr<ClientApp> app, int browserId, zolv::Instruct* request) {
  zolv::InstructPtr reply;
  app->getUIThreadCombin()->invokeSync(browserId, request, &reply);
  CallResult r{reply && reply->success, "<none>"};
  if (reply && !reply->values.empty()) r.text = CefString(std::wstring(reply->values.getWString(0))).ToString();
  return r;
}

CallResult callPage(CefRefPtr<ClientApp> app, int browserId, const char* name, std::initializer_list<std::string> texts,
                    int flag = -1) {
  zolv::Instruct request;
  request.setName(name);
  for (const std::string& t : texts) request.values.appendString(t);
  if (flag >= 0) request.values.appendBool(flag != 0);
  return send(app, browserId, &request);
}

CallResult queryAttribute(CefRefPtr<ClientApp> app, int browserId, int x, int y) {
  zolv::Instruct request;
  request.setName("queryElementAttrib");
  for (int v : {x, y, x + 100, y + 100}) request.values.appendInt(v);
  request.values.appendDouble(1.5);
  return send(app, browserId, &request);
}

// The "data-nc" hit test: the page's own load handler marks the main frame's document
// complete; with the flag cleared it answers nothing. A region name (any case) runs the
// page's NCMouseDown once, another value runs nothing.
void hitTest(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser) {
  const int id = browser->GetIdentifier();
  callPage(app, id, "callJSMethod", {"(function(){ calls = []; })", "", ""});
  CallResult r = queryAttribute(app, id, 5, 50);
  EXPECT_TRUE(r.success);
  EXPECT_EQ("inputUrl", r.text);
  EXPECT_EQ("Caption", queryAttribute(app, id, 5, 5).text);
  EXPECT_EQ("UI.NCMouseDown", callPage(app, id, "callJSMethod", {"lastCalls", "", ""}).text);
  browser->SendProcessMessage(PID_RENDERER, CefProcessMessage::Create("probe.incomplete"));
  ASSERT_TRUE(pumpUntil([&] { return queryAttribute(app, id, 5, 50).text == ""; }, 5000));
  r = queryAttribute(app, id, 5, 5);
  EXPECT_TRUE(r.success);
  EXPECT_EQ("", r.text);
  EXPECT_EQ("UI.NCMouseDown", callPage(app, id, "callJSMethod", {"lastCalls", "", ""}).text);
}

void callsIntoThePage(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"tessark_calls_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  writePage(folder, L"child.html", kChildPage);
  browser->GetMainFrame()->LoadURL(fileUrl(writePage(folder, L"main.html", kMainPage)));
  const int id = browser->GetIdentifier();
  ASSERT_TRUE(pumpUntil([&] {
    return callPage(app, id, "callJSMethod", {"echo", "x", "side"}).success;
  })) << "the page and its child frame did not load";

  const std::string quoted = "O'Brien \xE4\xB8\xAD\n2";
  struct Case {
    const char* name;
    std::initializer_list<std::string> texts;
    int flag;
    bool success;
    std::string text;
  };
  const Case cases[] = {
      {"callJSMethod", {"echo", quoted, ""}, -1, true, "main:" + quoted},
      {"callJSMethod", {"echo", quoted, "side"}, -1, true, "side:" + quoted},
      {"callJSMethod", {"num", "", ""}, -1, true, "<none>"},
      {"callJSMethod", {"missing", "a", ""}, -1, false, "<none>"},
      {"callJSMethod", {"echo", "a", "nosuchframe"}, -1, false, "<none>"},
      {"invokedJSMethod", {"Dlg", "ok", "", ""}, 0, true, "main:Dlg|ok||false"},
      {"invokedJSMethod", {"Dlg", "ok", "O'Brien", ""}, 0, true, "main:Dlg|ok|O'Brien|false"},
      {"invokedJSMethod", {"It's", "ok", "", "side"}, 1, true, "side:It's|"},
      {"invokedJSMethod", {"Num", "x", "", ""}, 1, true, "2.5"},
      {"invokedJSMethod", {"Obj", "x", "", ""}, 1, true, "undefined"},
      {"invokedJSMethod", {"Nul", "x", "", ""}, 1, true, "null"},
      {"invokedJSMethod", {"Boom", "x", "p", ""}, 1, false, "<none>"},
      {"invokedJSMethod", {"", "x", "p", ""}, 1, false, "<none>"},
      {"invokedJSMethod", {"Dlg", "ok", "", "nosuchframe"}, 0, false, "<none>"},
      {"invokedJSMethod", {"Dlg", "ok", ""}, -1, false, "<none>"},
  };
  for (const Case& c : cases) {
    const CallResult r = callPage(app, id, c.name, c.texts, c.flag);
    std::string what = c.name;
    for (const std::string& t : c.texts) what += " [" + t + "]";
    EXPECT_EQ(c.success, r.success) << what;
    EXPECT_EQ(c.text, r.text) << what;
  }
  hitTest(app, browser);
  // A browser the host does not track cannot be called.
  EXPECT_FALSE(callPage(app, 99, "callJSMethod", {"echo", "a", ""}).success);
}

}  // namespace

// Names drawn one after the other: own tags of a to y, numbered by the page processes
// prepared so far, appended after whatever the list held, with the host's process id.
TEST(HandOver, HostAppendsNumberedNamesAndOpensItsEnd) {
  CefRefPtr<ClientApp> app(new ClientApp(&makePageDelegates));
  int previous = -1;
  for (int i = 0; i < 3; ++i) {
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetString(0, "earlier");
    list->SetInt(1, 7);
    app->OnRenderProcessThreadCreated(list);
    ASSERT_EQ(5u, list->GetSize());
    EXPECT_EQ("earlier", list->GetString(0).ToString());
    ASSERT_EQ(VTYPE_STRING, list->GetType(2));
    ASSERT_EQ(VTYPE_STRING, list->GetType(3));
    ASSERT_EQ(VTYPE_INT, list->GetType(4));
    const std::wstring server = list->GetString(2).ToWString(), client = list->GetString(3).ToWString();
    std::wstring kind;
    int serverNumber = 0, clientNumber = 0;
    ASSERT_TRUE(parseName(server, &kind, &serverNumber)) << list->GetString(2).ToString();
    EXPECT_EQ(L"srv", kind);
    ASSERT_TRUE(parseName(client, &kind, &clientNumber)) << list->GetString(3).ToString();
    EXPECT_EQ(L"cli", kind);
    EXPECT_EQ(serverNumber, clientNumber);
    if (previous >= 0) {
      EXPECT_EQ(previous + 1, serverNumber);
    }
    previous = serverNumber;
    EXPECT_EQ(static_cast<int>(GetCurrentProcessId()), list->GetInt(4));
    // The host writes "srv" and reads "cli".
    const int32_t unit = ipcManager.findUnitByNames(server, client);
    EXPECT_NE(0, unit);
    ipcManager.removeUnit(unit);
  }
}

TEST(HandOver, TagsAreLowercaseLettersBeforeZ) {
  for (int i = 0; i < 200; ++i) {
    const std::wstring tag = randomPipeTag();
    ASSERT_EQ(3u, tag.size());
    for (wchar_t c : tag) ASSERT_TRUE(c >= L'a' && c <= L'y') << int(c);
  }
}

// A start-up list that does not end with the host's three entries opens no channel.
TEST(HandOver, PageSideWithoutTheHostsEntriesOpensNoChannel) {
  struct Case {
    const char* what;
    std::function<void(CefRefPtr<CefListValue>)> fill;
  };
  const Case cases[] = {
      {"empty", [](CefRefPtr<CefListValue>) {}},
      {"two entries",
       [](CefRefPtr<CefListValue> l) {
         l->SetString(0, "\\\\.\\pipe\\srv_abc_1");
         l->SetString(1, "\\\\.\\pipe\\cli_abc_1");
       }},
      {"int for a name",
       [](CefRefPtr<CefListValue> l) {
         l->SetInt(0, 1);
         l->SetString(1, "\\\\.\\pipe\\cli_abc_1");
         l->SetInt(2, 1);
       }},
      {"string for the process id",
       [](CefRefPtr<CefListValue> l) {
         l->SetString(0, "\\\\.\\pipe\\srv_abc_1");
         l->SetString(1, "\\\\.\\pipe\\cli_abc_1");
         l->SetString(2, "1");
       }},
      {"empty names",
       [](CefRefPtr<CefListValue> l) {
         l->SetString(0, "");
         l->SetString(1, "");
         l->SetInt(2, 1);
       }},
  };
  for (const Case& c : cases) {
    CefRefPtr<ClientApp> app(new ClientApp(&makePageDelegates));
    CefRefPtr<CefListValue> list = CefListValue::Create();
    c.fill(list);
    const size_t units = ipcManager.size();
    app->OnRenderThreadCreated(list);
    EXPECT_FALSE(app->getRenderThreadCombin()->getUnit()) << c.what;
    EXPECT_EQ(units, ipcManager.size()) << c.what;
  }
  CefRefPtr<ClientApp> app(new ClientApp(&makePageDelegates));
  app->OnRenderThreadCreated(nullptr);
  EXPECT_FALSE(app->getRenderThreadCombin()->getUnit());
}

TEST(BrowserRegistry, KeepsOneRecordPerIdAndAnswersZeroForUnknownIds) {
  BrowserIdentifier reg;
  EXPECT_EQ(0, reg.getRegisterAnswer(5));
  EXPECT_FALSE(reg.setRegisterAnswer(5, 1));
  EXPECT_FALSE(reg.removeBrowser(5));
  EXPECT_FALSE(reg.getBrowser(5));
  EXPECT_EQ(0, reg.getRegisterAnswer(5));

  EXPECT_TRUE(reg.addBrowser(5, nullptr));
  EXPECT_TRUE(reg.setRegisterAnswer(5, 2));
  EXPECT_FALSE(reg.addBrowser(5, nullptr));  // the first record and its answer stay
  EXPECT_EQ(2, reg.getRegisterAnswer(5));
  EXPECT_TRUE(reg.removeBrowser(5));
  EXPECT_EQ(0, reg.getRegisterAnswer(5));
  EXPECT_FALSE(reg.removeBrowser(5));
}

// Two browsers in real page processes: the one the host tracks as a view is answered 1,
// and bound to the channel of its page process; the untracked one is answered 2 (with
// a failure flag, by the host's call engine) and keeps 2. The view's page is then called
// into over its channel: page functions in the main frame and a named child frame.
TEST(Registration, PageProcessesRegisterEveryBrowserAndKeepTheAnswer) {
  FakeBrowsers views;
  zolv::setViewLookup(&views);
  {
    CefRefPtr<ClientApp> app(new ClientApp(&makePageDelegates));
    CefSettings s;
    s.windowless_rendering_enabled = 1;
    s.browser_subprocess_path = exeFolder() + L"registration_page.exe";
    ASSERT_TRUE(CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), s, app.get(), nullptr));

    // Browser ids are given in creation order from 1.
    views.track(1);
    CefRefPtr<ProbeClient> view = openBrowser();
    ASSERT_TRUE(pumpUntil([&] { return view->probe != nullptr; })) << "no report from the view's page";
    CefRefPtr<ProbeClient> other = openBrowser();
    ASSERT_TRUE(pumpUntil([&] { return other->probe != nullptr; })) << "no report from the other page";
    ASSERT_EQ(1, view->browser->GetIdentifier());
    {
      // A registry given a second browser under an id it holds keeps the first one.
      BrowserIdentifier reg;
      EXPECT_TRUE(reg.addBrowser(5, view->browser));
      EXPECT_FALSE(reg.addBrowser(5, other->browser));
      EXPECT_EQ(view->browser.get(), reg.getBrowser(5).get());
    }

    struct Expect {
      const char* what;
      CefRefPtr<ProbeClient> client;
      int answer;
    };
    for (const Expect& e : {Expect{"view", view, 1}, Expect{"untracked", other, 2}}) {
      CefRefPtr<CefListValue> p = e.client->probe;
      EXPECT_EQ(e.answer, p->GetInt(0)) << e.what;
      EXPECT_EQ(0, p->GetInt(1)) << e.what;
      const std::wstring server = p->GetString(2).ToWString(), client = p->GetString(3).ToWString();
      std::wstring kind;
      int number = 0;
      EXPECT_TRUE(parseName(server, &kind, &number) && kind == L"srv") << e.what;
      EXPECT_TRUE(parseName(client, &kind, &number) && kind == L"cli") << e.what;
      EXPECT_EQ(static_cast<int>(GetCurrentProcessId()), p->GetInt(4)) << e.what;
      // The page writes "cli" and reads "srv".
      EXPECT_EQ(client, p->GetString(5).ToWString()) << e.what;
      EXPECT_EQ(server, p->GetString(6).ToWString()) << e.what;
      if (e.answer == 1) {
        EXPECT_EQ(ipcManager.findUnitByNames(server, client), views.unitOf(1));
        EXPECT_NE(0, views.unitOf(1));
      }
    }
    callsIntoThePage(app, view->browser);
    for (CefRefPtr<ProbeClient> c : {view, other}) c->browser->GetHost()->CloseBrowser(true);
    EXPECT_TRUE(pumpUntil([&] { return view->closed && other->closed; }));
    EXPECT_TRUE(pumpUntil([&] { return YrqTestPageProcessCount() == 0; }));
    CefShutdown();
  }
  zolv::setViewLookup(nullptr);
}
