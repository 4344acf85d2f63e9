// The host handlers of view windows and host calls, in process: real windows, the host
// tables set and unset, and stand-in registries for the views and web controls. What a
// real page process sends over the channel is covered by host_calls_test.cpp.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "handlers/response_ui.h"
#include "ipc/engines/browser_lookup.h"
#include "hosttables/host_tables.h"
#include "tests/hosthandlers/request_value.h"

namespace {

using zolv::Instruct;
using InstructPtr = std::shared_ptr<Instruct>;

// Each id takes one route through the lookups: SetUp enters 3 in the views, only Controls answers
// for 4, and 77 is known to neither. Changing the browser id of an otherwise equal request is
// therefore enough to test how a handler picks its target.
const int kViewId = 3, kControlId = 4, kUnknownId = 77;

class Views : public zolv::BrowserLookup {
 public:
  bool findBrowser(int32_t id, CefRefPtr<CefBrowser>*, int*) override { return windows.count(id) != 0; }
  bool resolve(int32_t id, zolv::ResolvedBrowser* found) override {
    auto it = windows.find(id);
    if (it == windows.end()) return false;
    found->viewWindow = it->second;
    return true;
  }
  bool setViewAlpha(int32_t id, int alpha) override {
    if (!windows.count(id)) return false;
    alphas.push_back(alpha);
    return true;
  }
  std::map<int32_t, HWND> windows;
  std::vector<int> alphas;
};

// Knows one id and has no window to offer, which is what separates a web control from a view in
// these tests.
class Controls : public zolv::BrowserLookup {
 public:
  bool findBrowser(int32_t id, CefRefPtr<CefBrowser>*, int*) override { return id == kControlId; }
};

// What the host tables received, one text per call.
std::vector<std::wstring> calls;
// Every callback that returns a text returns this pointer. Tests point it at an empty text or null
// to see what the handlers make of it; SetUp puts it back.
const wchar_t* hostResult = L"result";

// Keeps a null pointer apart from an empty text in the log, where both would otherwise look the
// same.
std::wstring w(const std::wstring* s) { return s ? *s : L"<null>"; }
std::wstring num(long long v) { return std::to_wstring(v); }
// Handle values differ from run to run, so the log holds "view" when the callback got the
// fixture's window and "other" for anything else. SetUp must set this before a request is made.
HWND expectedWindow = nullptr;
std::wstring win(HWND h) { return h == expectedWindow ? L"view" : L"other"; }

void __stdcall closeWindow(HWND h) { calls.push_back(L"close " + win(h)); }
int __stdcall setWindowPos(HWND h, int a, int b, int c, int d, int e, int f) {
  calls.push_back(L"pos " + win(h) + L" " + num(a) + L"," + num(b) + L"," + num(c) + L"," + num(d) + L"," + num(e) +
                  L"," + num(f));
  return 0;
}
// Shared by the three create callbacks so that their log lines differ only in the leading word and
// the trailing parent. num takes a long long, so an unsigned style of 4294967295 is logged as that
// number and not as -1.
std::wstring params(HWND h, int x, int y, int cx, int cy, int minx, int miny, int maxx, int maxy,
                    const std::wstring* skin, int alpha, unsigned style, bool trans, unsigned extra) {
  return win(h) + L" " + num(x) + L"," + num(y) + L"," + num(cx) + L"," + num(cy) + L"," + num(minx) + L"," +
         num(miny) + L"," + num(maxx) + L"," + num(maxy) + L"," + w(skin) + L"," + num(alpha) + L"," + num(style) +
         L"," + (trans ? L"T" : L"F") + L"," + num(extra);
}
int __stdcall createWindow(HWND h, int x, int y, int cx, int cy, int a, int b, int c, int d, const std::wstring* s,
                           int al, unsigned st, bool t, unsigned e) {
  calls.push_back(L"create " + params(h, x, y, cx, cy, a, b, c, d, s, al, st, t, e));
  return 0;
}
int __stdcall createModal(HWND h, int x, int y, int cx, int cy, int a, int b, int c, int d, const std::wstring* s,
                          int al, unsigned st, bool t, unsigned e) {
  calls.push_back(L"modal " + params(h, x, y, cx, cy, a, b, c, d, s, al, st, t, e));
  return 0;
}
// The one create callback with a parent value; it is logged last, after extra, so a line ends in
// "T,0,12" for extra 0 and parent 12.
int __stdcall createModal2(HWND h, int x, int y, int cx, int cy, int a, int b, int c, int d, const std::wstring* s,
                           int al, unsigned st, bool t, unsigned e, unsigned parent) {
  calls.push_back(L"modal2 " + params(h, x, y, cx, cy, a, b, c, d, s, al, st, t, e) + L"," + num(parent));
  return 0;
}
const wchar_t* __stdcall invokeMethod(HWND h, const std::wstring* a, const std::wstring* b, const std::wstring* c,
                                      int i) {
  calls.push_back(L"invoke " + win(h) + L" " + w(a) + L"," + w(b) + L"," + w(c) + L"," + num(i));
  return hostResult;
}
// The flag goes through num and is logged as 1 or 0, unlike trans in params, which is logged as T
// or F.
const wchar_t* __stdcall cross(HWND h, int i, const std::wstring* a, const std::wstring* b, const std::wstring* c,
                               bool f) {
  calls.push_back(L"cross " + win(h) + L" " + num(i) + L"," + w(a) + L"," + w(b) + L"," + w(c) + L"," + num(f));
  return hostResult;
}
const wchar_t* __stdcall cross2(HWND h, int i, const std::wstring* a, const std::wstring* b, const std::wstring* c,
                                const std::wstring* d, bool f) {
  calls.push_back(L"cross2 " + win(h) + L" " + num(i) + L"," + w(a) + L"," + w(b) + L"," + w(c) + L"," + w(d) + L"," +
                  num(f));
  return hostResult;
}
const wchar_t* __stdcall winProty(HWND h) {
  calls.push_back(L"proty " + win(h));
  return hostResult;
}
const wchar_t* __stdcall attribute(int which) {
  calls.push_back(L"attribute " + num(which));
  return hostResult;
}
// Takes a pointer to the handle and plain character pointers, unlike its neighbours. The url and
// frame are appended without a null check, so the handler has to pass real texts.
const wchar_t* __stdcall injectJS(HWND* h, const wchar_t* url, const wchar_t* frame) {
  calls.push_back(L"inject " + win(*h) + L" " + url + L"," + frame);
  return hostResult;
}
// A web control has no window here, so the echo table identifies the caller by a pointer to its
// browser id; the log shows 4 for kControlId.
const wchar_t* __stdcall echoInvoke(int* id, const std::wstring* a, const std::wstring* b, const std::wstring* c,
                                    int i) {
  calls.push_back(L"echo " + num(*id) + L" " + w(a) + L"," + w(b) + L"," + w(c) + L"," + num(i));
  return hostResult;
}
int __stdcall echoAsync(int* id, const std::wstring* a, const std::wstring* b, const std::wstring* c, int i) {
  calls.push_back(L"echoasync " + num(*id) + L" " + w(a) + L"," + w(b) + L"," + w(c) + L"," + num(i));
  return 0;
}

using V = tessark_test::RequestValue;

// What call returns: the handler's verdict and the reply it filled.
struct Result {
  bool ok;
  InstructPtr reply;
  std::wstring text() const {
    if (reply->values.empty()) return L"<none>";
    const auto& v = reply->values.at(0);
    return v.type == zolv::kValueWString ? reply->values.getWString(0) : L"int " + num(reply->values.getInt(0));
  }
};

class HostHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"HostHandlersTest";
    RegisterClassW(&wc);
    view_ = CreateWindowExW(0, wc.lpszClassName, L"view", WS_POPUP, 100, 50, 300, 250, nullptr, nullptr, wc.hInstance,
                            nullptr);
    ASSERT_TRUE(view_);
    expectedWindow = view_;
    views_.windows[kViewId] = view_;
    zolv::setViewLookup(&views_);
    zolv::setControlLookup(&controls_);
    table_ = WindowCallbacks{closeWindow,  setWindowPos, createWindow, createModal, createModal2,
                             invokeMethod, cross,        cross2,       winProty,    attribute,
                             nullptr,      nullptr,      nullptr,      nullptr,     injectJS};
    echo_ = {};
    echo_.invokeMethod = echoInvoke;
    echo_.asyncCallMethod = echoAsync;
    windowCallbacks = &table_;
    echoCallbacks = &echo_;
    calls.clear();
    hostResult = L"result";
  }
  void TearDown() override {
    windowCallbacks = nullptr;
    echoCallbacks = nullptr;
    zolv::setViewLookup(nullptr);
    zolv::setControlLookup(nullptr);
    if (IsWindow(view_)) DestroyWindow(view_);
  }

  Result call(const char* name, const std::vector<V>& values, int browserId = kViewId) {
    zolv::ResolvedBrowser target;  // as the host engine resolves it
    zolv::resolveHostBrowser(browserId, &target);
    return callWith(target, name, values, browserId);
  }
  Result callWith(const zolv::ResolvedBrowser& target, const char* name, const std::vector<V>& values,
                  int browserId = kViewId) {
    auto request = std::make_shared<Instruct>();
    tessark_test::makeRequest(request.get(), name, values);
    request->browserId = browserId;
    auto reply = std::make_shared<Instruct>();
    const bool ok = ui_.dispatch(target, request, reply);
    if (!ok) {
      EXPECT_TRUE(reply->values.empty()) << name << ": a failed request answers nothing";
    }
    return {ok, reply};
  }

  ResponseUI ui_;
  Views views_;
  Controls controls_;
  WindowCallbacks table_;
  EchoCallbacks echo_;
  HWND view_ = nullptr;
};

TEST_F(HostHandlers, RectangleAndState) {
  const struct {
    const char* name;
    std::wstring answer;
  } cases[] = {{"window_x", L"int 100"}, {"window_y", L"int 50"}, {"window_w", L"int 300"}, {"window_h", L"int 250"},
               {"is_zoomed", L"int 0"},  {"is_iconic", L"int 0"}, {"appname", ui_.exeName}, {"appDir", ui_.exeFolder}};
  for (const auto& c : cases) {
    const Result r = call(c.name, {});
    EXPECT_TRUE(r.ok) << c.name;
    EXPECT_EQ(r.text(), c.answer) << c.name;
  }
}

// Every view handler refuses a browser that is no view, and one whose window is gone;
// only the attribute text needs nothing but the table.
TEST_F(HostHandlers, NoViewNoWindowNoTable) {
  const std::vector<std::pair<const char*, std::vector<V>>> requests = {
      {"window_x", {}},
      {"window_y", {}},
      {"window_w", {}},
      {"window_h", {}},
      {"is_zoomed", {}},
      {"is_iconic", {}},
      {"minWindow", {}},
      {"maxWindow", {}},
      {"restoreWindow", {}},
      {"closeWindow", {}},
      {"setWindowText", {L"t"}},
      {"setWindowSize", {1, 2, 3, 4}},
      {"setWindowPos", {1, 2, 3, 4, 5, 6}},
      {"setAlpha", {9}},
      {"winProty", {}},
      {"fullScreen", {true}},
      {"createWindow", {"{}"}},
      {"createModalWindow", {"{}"}},
      {"createModalWindow2", {"{}"}},
      {"crossInvokeWebMethod", {1, L"a", L"b", L"c", true}},
      {"crossInvokeWebMethod2", {1, L"a", L"b", L"c", L"d", true}},
      {"getInjectJS", {L"u", L"f"}}};
  auto acts = [&](const char* name, const std::vector<V>& values, int id) {
    const Result r = call(name, values, id);
    return r.ok || !r.reply->values.empty();
  };
  for (const auto& r : requests) {
    EXPECT_FALSE(acts(r.first, r.second, kControlId)) << r.first << " for a web control";
    EXPECT_FALSE(acts(r.first, r.second, kUnknownId)) << r.first << " for an unknown browser";
  }
  for (const char* name : {"appname", "appDir", "appDataPath"}) {
    EXPECT_FALSE(call(name, {}, kControlId).ok) << name;
    EXPECT_FALSE(call(name, {}, kUnknownId).ok) << name;
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(call("getSoftwareAttribute", {5}, kControlId).ok);
  EXPECT_TRUE(call("getSoftwareAttribute", {5}, kUnknownId).ok);

  // The names do not test the window; everything else does.
  calls.clear();
  DestroyWindow(view_);
  for (const auto& r : requests) EXPECT_FALSE(acts(r.first, r.second, kViewId)) << r.first << " without window";
  EXPECT_TRUE(call("appname", {}).ok);
  EXPECT_TRUE(calls.empty());
}

// Takes the tables away one at a time. The echo table is still set during the first half, which
// shows that requests from a view do not fall back to it.
TEST_F(HostHandlers, TablesUnset) {
  windowCallbacks = nullptr;
  for (const char* name : {"closeWindow", "winProty"}) EXPECT_FALSE(call(name, {}).ok) << name;
  EXPECT_FALSE(call("getSoftwareAttribute", {1}).ok);
  EXPECT_FALSE(call("createWindow", {"{}"}).ok);
  EXPECT_FALSE(call("invokeMethod", {L"a", L"b", L"c", 1}).ok);
  // Fails here although a view's asyncCallMethod calls nothing in the host: with the window table
  // set, the same request succeeds, as HostCalls shows.
  EXPECT_FALSE(call("asyncCallMethod", {L"a", L"b", L"c", 1}).ok);
  EXPECT_FALSE(call("getInjectJS", {L"u", L"f"}).ok);
  // The position goes to the host only when the table is set, but succeeds anyway.
  EXPECT_TRUE(call("setWindowPos", {1, 2, 3, 4, 5, 6}).ok);
  // Only now does a web control's request fail, since its calls go through the echo table.
  echoCallbacks = nullptr;
  EXPECT_FALSE(call("invokeMethod", {L"a", L"b", L"c", 1}, kControlId).ok);
  EXPECT_TRUE(calls.empty());
}

// A host that fills only part of a table: its empty entries count as a table not set.
TEST_F(HostHandlers, EmptyEntries) {
  // Both tables are set but hold nothing but nulls, so a handler that tested the table pointer
  // alone would call through a null entry.
  WindowCallbacks partial = {};
  EchoCallbacks partialEcho = {};
  windowCallbacks = &partial;
  echoCallbacks = &partialEcho;
  for (const char* name : {"closeWindow", "winProty"}) EXPECT_FALSE(call(name, {}).ok) << name;
  EXPECT_FALSE(call("getSoftwareAttribute", {1}).ok);
  for (const char* name : {"createWindow", "createModalWindow", "createModalWindow2"})
    EXPECT_FALSE(call(name, {"{}"}).ok) << name;
  EXPECT_FALSE(call("invokeMethod", {L"a", L"b", L"c", 1}).ok);
  EXPECT_FALSE(call("invokeMethod", {L"a", L"b", L"c", 1}, kControlId).ok);
  EXPECT_FALSE(call("asyncCallMethod", {L"a", L"b", L"c", 1}, kControlId).ok);
  EXPECT_FALSE(call("crossInvokeWebMethod", {1, L"a", L"b", L"c", true}).ok);
  EXPECT_FALSE(call("crossInvokeWebMethod2", {1, L"a", L"b", L"c", L"d", true}).ok);
  EXPECT_FALSE(call("getInjectJS", {L"u", L"f"}).ok);
  // The same exception as with no table at all: the position request succeeds without reaching the
  // host.
  EXPECT_TRUE(call("setWindowPos", {1, 2, 3, 4, 5, 6}).ok);
  // One entry filled: only that request reaches the host.
  partial.createModalWindow2 = createModal2;
  EXPECT_FALSE(call("createWindow", {"{}"}).ok);
  EXPECT_TRUE(call("createModalWindow2", {"{}"}).ok);
  // The defaults of an empty object: eight zeros for position and limits, the text "0" for the
  // skin, zero alpha and style, trans true, then zero for extra and parent.
  EXPECT_EQ(calls, std::vector<std::wstring>{L"modal2 view 0,0,0,0,0,0,0,0,0,0,0,T,0,0"});
}

TEST_F(HostHandlers, CommandsOnTheWindow) {
  EXPECT_TRUE(call("setWindowText", {L"Titel \u00fc \u4e2d"}).ok);
  wchar_t title[64] = {};
  GetWindowTextW(view_, title, 64);
  EXPECT_STREQ(title, L"Titel \u00fc \u4e2d");

  EXPECT_TRUE(call("setWindowSize", {20, 30, 200, 100}).ok);
  RECT r = {};
  GetWindowRect(view_, &r);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 30);
  EXPECT_EQ(r.right, 220);
  EXPECT_EQ(r.bottom, 130);

  EXPECT_TRUE(call("setWindowPos", {1, -2, 3, 4, 5, 6}).ok);
  EXPECT_TRUE(call("closeWindow", {}).ok);
  EXPECT_TRUE(call("winProty", {}).ok);
  EXPECT_EQ(call("getSoftwareAttribute", {12}).text(), L"result");
  const std::vector<std::wstring> expected = {L"pos view 1,-2,3,4,5,6", L"close view", L"proty view", L"attribute 12"};
  EXPECT_EQ(calls, expected);

  for (int alpha : {300, -1, 128}) EXPECT_TRUE(call("setAlpha", {alpha}).ok);
  EXPECT_EQ(views_.alphas, (std::vector<int>{44, 255, 128}));

  // The system commands are posted to the window, not carried out here.
  MSG msg;
  while (PeekMessageW(&msg, view_, 0, 0, PM_REMOVE)) {
  }
  for (const char* name : {"minWindow", "maxWindow", "restoreWindow"}) EXPECT_TRUE(call(name, {}).ok) << name;
  std::vector<WPARAM> posted;
  while (PeekMessageW(&msg, view_, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE)) posted.push_back(msg.wParam);
  EXPECT_EQ(posted, (std::vector<WPARAM>{SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}));
}

// Off after on gives both frame styles back, also to a window that had neither.
TEST_F(HostHandlers, FullScreenRestoresFrameStyles) {
  const LONG frame = WS_DLGFRAME | WS_THICKFRAME;
  ASSERT_EQ(GetWindowLongW(view_, GWL_STYLE) & frame, 0);
  EXPECT_TRUE(call("fullScreen", {true}).ok);
  EXPECT_EQ(GetWindowLongW(view_, GWL_STYLE) & frame, 0);
  EXPECT_TRUE(IsZoomed(view_));
  EXPECT_TRUE(call("fullScreen", {false}).ok);
  EXPECT_EQ(GetWindowLongW(view_, GWL_STYLE) & frame, frame);
  EXPECT_FALSE(IsZoomed(view_));
}

TEST_F(HostHandlers, WindowParameters) {
  const struct {
    const char* name;
    const char* json;
    bool ok;
    std::wstring call;
  } cases[] = {
      {"createWindow", "{}", true, L"create view 0,0,0,0,0,0,0,0,0,0,0,T,0"},
      {"createWindow", "null", true, L"create view 0,0,0,0,0,0,0,0,0,0,0,T,0"},
      {"createWindow",
       R"({"x":1,"y":2,"width":3,"height":4,"min_cx":5,"min_cy":6,"max_cx":7,"max_cy":8,"skin":"a.xml",)"
       R"("alpha":9,"ulStyle":4294967295,"extra":11,"parentSign":12,"trans":false})",
       true, L"create view 1,2,3,4,5,6,7,8,a.xml,9,4294967295,F,11"},
      {"createModalWindow", R"({"x":-5,"parentSign":12})", true, L"modal view -5,0,0,0,0,0,0,0,0,0,0,T,0"},
      {"createModalWindow2", R"({"x":-5,"parentSign":12})", true, L"modal2 view -5,0,0,0,0,0,0,0,0,0,0,T,0,12"},
      // The JSON text is UTF-8.
      {"createWindow", "{\"skin\":\"\xc3\xa9\xe4\xb8\xad.xml\"}", true,
       L"create view 0,0,0,0,0,0,0,0,\u00e9\u4e2d.xml,0,0,T,0"},
      // Present but null: the type's null value; numbers and flags convert as JSON readers do.
      {"createWindow", R"({"x":null,"skin":null,"trans":null})", true, L"create view 0,0,0,0,0,0,0,0,,0,0,F,0"},
      {"createWindow", R"({"x":2.7,"alpha":true,"skin":5,"trans":1})", true, L"create view 2,0,0,0,0,0,0,0,5,1,0,T,0"},
      {"createWindow", "not json", false, L""},
      {"createWindow", "[1,2]", false, L""},
      {"createWindow", "7", false, L""},
      {"createWindow", R"({"x":"a"})", false, L""},
      {"createWindow", R"({"width":[1]})", false, L""},
      {"createWindow", R"({"ulStyle":-1})", false, L""},
      {"createWindow", R"({"skin":{}})", false, L""},
      {"createModalWindow2", R"({"trans":"yes"})", false, L""},
  };
  for (const auto& c : cases) {
    calls.clear();
    EXPECT_EQ(call(c.name, {c.json}).ok, c.ok) << c.name << " " << c.json;
    EXPECT_EQ(calls, c.ok ? std::vector<std::wstring>{c.call} : std::vector<std::wstring>{}) << c.json;
  }
  // The parameters come as a byte text; a wide one is a bad argument.
  EXPECT_FALSE(call("createWindow", {L"{}"}).ok);
}

TEST_F(HostHandlers, BadArguments) {
  EXPECT_FALSE(call("setWindowText", {}).ok);
  EXPECT_FALSE(call("setWindowText", {7}).ok);
  EXPECT_FALSE(call("setWindowSize", {1, 2, 3}).ok);
  EXPECT_FALSE(call("setWindowSize", {1, 2, L"3", 4}).ok);
  EXPECT_FALSE(call("setWindowPos", {1, 2, 3, 4, 5}).ok);
  EXPECT_FALSE(call("setAlpha", {true}).ok);
  EXPECT_FALSE(call("fullScreen", {1}).ok);
  EXPECT_FALSE(call("getSoftwareAttribute", {L"1"}).ok);
  EXPECT_FALSE(call("invokeMethod", {L"a", L"b", L"c"}).ok);
  EXPECT_FALSE(call("crossInvokeWebMethod", {1, L"a", L"b", L"c", 1}).ok);
  EXPECT_FALSE(call("crossInvokeWebMethod2", {1, L"a", L"b", L"c", true}).ok);
  RECT r = {};
  GetWindowRect(view_, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_TRUE(calls.empty());
}

TEST_F(HostHandlers, HostCalls) {
  EXPECT_EQ(call("invokeMethod", {L"m", L"f \u4e2d", L"p'q", -3}).text(), L"result");
  EXPECT_EQ(call("invokeMethod", {L"m", L"f", L"p", 1}, kControlId).text(), L"result");
  EXPECT_EQ(call("crossInvokeWebMethod", {9, L"a", L"b", L"c", true}).text(), L"result");
  EXPECT_EQ(call("crossInvokeWebMethod2", {9, L"a", L"b", L"c", L"d", false}).text(), L"result");
  // One-way: a view's page calls nothing, a web control's page reaches the echo table.
  EXPECT_TRUE(call("asyncCallMethod", {L"m", L"f", L"p", 2}).ok);
  EXPECT_TRUE(call("asyncCallMethod", {L"m", L"f", L"p", 2}, kControlId).ok);
  EXPECT_FALSE(call("asyncCallMethod", {L"m", L"f", L"p", 2}, kUnknownId).ok);
  EXPECT_EQ(call("getInjectJS", {L"file:///a.html", L"side"}).text(), L"result");
  const std::vector<std::wstring> expected = {L"invoke view m,f \u4e2d,p'q,-3", L"echo 4 m,f,p,1",
                                              L"cross view 9,a,b,c,1",          L"cross2 view 9,a,b,c,d,0",
                                              L"echoasync 4 m,f,p,2",           L"inject view file:///a.html,side"};
  EXPECT_EQ(calls, expected);
}

// Handlers act on the browser as the engine resolved it and search no registry again:
// here none is installed.
TEST_F(HostHandlers, ServeTheResolvedBrowser) {
  zolv::setViewLookup(nullptr);
  zolv::setControlLookup(nullptr);
  using Kind = zolv::ResolvedBrowser::Kind;
  zolv::ResolvedBrowser view, control, closedView;
  view.kind = closedView.kind = Kind::kView;
  view.viewWindow = view_;
  control.kind = Kind::kWebControl;
  EXPECT_EQ(callWith(view, "invokeMethod", {L"m", L"f", L"p", 0}).text(), L"result");
  EXPECT_EQ(callWith(view, "window_w", {}).text(), L"int 300");
  EXPECT_TRUE(callWith(closedView, "appname", {}).ok) << "a view without its window keeps its names";
  EXPECT_FALSE(callWith(closedView, "window_w", {}).ok);
  EXPECT_EQ(callWith(control, "invokeMethod", {L"m", L"f", L"p", 1}, kControlId).text(), L"result");
  EXPECT_FALSE(callWith(control, "window_x", {}, kControlId).ok);
  EXPECT_FALSE(callWith(zolv::ResolvedBrowser(), "invokeMethod", {L"m", L"f", L"p", 2}, kUnknownId).ok);
  const std::vector<std::wstring> expected = {L"invoke view m,f,p,0", L"echo 4 m,f,p,1"};
  EXPECT_EQ(calls, expected);
}

// Null texts from the host answer an empty text; the injected script alone has none.
TEST_F(HostHandlers, NullAndEmptyHostTexts) {
  // The cast gives both list elements the same type, without which the loop's list could not be
  // deduced.
  for (const wchar_t* result : {static_cast<const wchar_t*>(nullptr), L""}) {
    hostResult = result;
    EXPECT_EQ(call("invokeMethod", {L"m", L"f", L"p", 1}).text(), L"");
    EXPECT_EQ(call("invokeMethod", {L"m", L"f", L"p", 1}, kControlId).text(), L"");
    EXPECT_EQ(call("crossInvokeWebMethod", {1, L"a", L"b", L"c", true}).text(), L"");
    EXPECT_EQ(call("crossInvokeWebMethod2", {1, L"a", L"b", L"c", L"d", true}).text(), L"");
    EXPECT_EQ(call("winProty", {}).text(), L"");
    EXPECT_EQ(call("getSoftwareAttribute", {1}).text(), L"");
    EXPECT_FALSE(call("getInjectJS", {L"u", L"f"}).ok);
  }
}

}  // namespace
