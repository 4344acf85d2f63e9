// A page process with the library's application object that, once its view's page has
// loaded, sends the host the requests that pages send through the page object: window
// queries and commands, host calls and window creation, over the real channel. It tells
// the host what came back through the host's own invokeMethod ("report", key, value),
// and asks it what the window shows ("probe", what). The host's table runs the script
// of what it records; see host_calls_host.cpp.
//
// Renderer thread throughout. The page paints on this thread too, so a step that waits
// for the window (a posted system command, a paint) gives the thread back between polls.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/browser_identifier.h"
#include "app/client_app.h"
#include "app/render_delegate.h"
#include "ipc/wire/instruct.h"
#include "ipc/engines/render_thread_combin.h"
#include "tests/hosthandlers/request_value.h"
#include "yrq_task.h"
#include "pagebridge/make_render_delegates.h"

namespace {

const int kPollMs = 50;
const DWORD kStepBoundMs = 5000;
const int kUnknownBrowser = 9999;
// Where the page moves its window (x, y, width, height), and how the host reports it.
const int kSized[] = {1160, 170, 220, 140};
const char kSizedRect[] = "1160,170,220,140";

std::string utf8(const std::wstring& w) { return CefString(w).ToString(); }
std::wstring wide(const std::string& s) { return CefString(s).ToWString(); }

using V = tessark_test::RequestValue;

class Scenario : public CefBase {
 public:
  explicit Scenario(CefRefPtr<CefBrowser> browser) : browser_(browser) {}

  // "fail" for a failed request, "ok" for a success without values, else the values
  // joined by ",".
  std::string call(const char* name, const std::vector<V>& values, int browserId = 0, bool oneWay = false) {
    zolv::Instruct request;
    tessark_test::makeRequest(&request, name, values);
    CefRefPtr<zolv::RenderThreadCombin> engine = clientApp->getRenderThreadCombin();
    if (oneWay) {
      engine->invokeAsync(browserId ? browserId : browser_->GetIdentifier(), &request);
      return "sent";
    }
    zolv::InstructPtr reply;
    if (browserId)
      engine->invokeSync(browserId, &request, &reply);
    else
      engine->invokeSync(browser_, &request, &reply);
    if (!reply || !reply->success) return "fail";
    if (reply->values.empty()) return "ok";
    std::string out;
    for (size_t i = 0; i < reply->values.size(); ++i) {
      const auto& v = reply->values.at(i);
      if (i) out += ",";
      if (v.type == zolv::kValueWString)
        out += utf8(reply->values.getWString(i));
      else if (v.type == zolv::kValueInt)
        out += std::to_string(reply->values.getInt(i));
      else if (v.type == zolv::kValueBool)
        out += reply->values.getBool(i) ? "true" : "false";
      else
        out += "?";
    }
    return out;
  }

  void report(const std::string& key, const std::string& value) {
    call("invokeMethod", {L"report", wide(key), wide(value), 0});
  }
  std::string probe(const char* what) { return call("invokeMethod", {L"probe", wide(what), L"", 0}); }
  std::string rect() {
    return call("window_x", {}) + "," + call("window_y", {}) + "," + call("window_w", {}) + "," + call("window_h", {});
  }

  // A step answers true when it is done; false asks to run it again after a pause, until
  // the step's bound passes (reported as "timeout_<name>").
  void add(const char* name, std::function<bool()> step) { steps_.push_back({name, std::move(step)}); }
  void start() { runNext(0); }

 private:
  struct Step {
    const char* name;
    std::function<bool()> run;
  };

  void runNext(int delayMs) {
    CefRefPtr<Scenario> self(this);
    CefPostDelayedTask(TID_RENDERER, CefCreateClosureTask([self] { self->runCurrent(); }), delayMs);
  }
  void runCurrent() {
    if (next_ >= steps_.size()) return;
    Step& s = steps_[next_];
    if (!started_) {
      started_ = true;
      startedAt_ = GetTickCount();
    }
    const bool done = s.run();
    if (!done && GetTickCount() - startedAt_ < kStepBoundMs) {
      runNext(kPollMs);
      return;
    }
    if (!done) report(std::string("timeout_") + s.name, "1");
    ++next_;
    started_ = false;
    runNext(0);
  }

  CefRefPtr<CefBrowser> browser_;
  std::vector<Step> steps_;
  size_t next_ = 0;
  bool started_ = false;
  DWORD startedAt_ = 0;
  IMPLEMENT_REFCOUNTING(Scenario);
};

// A web control's page: every view handler refuses it, the attribute text and the echo
// table serve it.
void buildControlScenario(Scenario* p, CefRefPtr<CefBrowser> browser) {
  p->add("control", [p, browser] {
    p->report("register_answer", std::to_string(browserIdentifier.getRegisterAnswer(browser->GetIdentifier())));
    const std::vector<std::pair<const char*, std::vector<V>>> viewRequests = {
        {"window_x", {}},
        {"window_w", {}},
        {"is_zoomed", {}},
        {"is_iconic", {}},
        {"appname", {}},
        {"appDir", {}},
        {"appDataPath", {}},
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
        {"getInjectJS", {L"tessark:inject", L""}}};
    std::string answered;
    for (const auto& r : viewRequests) {
      const std::string answer = p->call(r.first, r.second);
      if (answer != "fail") answered += std::string(r.first) + "=" + answer + " ";
    }
    p->report("control_view_answers", answered.empty() ? "none" : answered);
    p->report("control_attribute", p->call("getSoftwareAttribute", {7}));
    p->report("control_invoke", p->call("invokeMethod", {L"echo", L"f", L"p \u4e2d", 4}));
    p->report("control_async", p->call("asyncCallMethod", {L"m", L"f \u00fc", L"p", 2}, 0, true));
    return true;
  });
  p->add("control_done", [p] {
    p->report("done", "1");
    p->call("invokeMethod", {L"done", L"", L"", 0});
    return true;
  });
}

// The steps, in order; the host's view starts at (kViewX, kViewY) as the host made it.
void buildScenario(CefRefPtr<Scenario> s, CefRefPtr<CefBrowser> browser) {
  Scenario* p = s.get();
  if (browserIdentifier.getRegisterAnswer(browser->GetIdentifier()) == 2) {
    buildControlScenario(p, browser);
    return;
  }
  p->add("register", [p, browser] {
    p->report("register_answer", std::to_string(browserIdentifier.getRegisterAnswer(browser->GetIdentifier())));
    p->report("rect_initial", p->rect());
    p->report("state_initial", p->call("is_zoomed", {}) + "," + p->call("is_iconic", {}));
    return true;
  });
  p->add("size", [p] {
    p->report("set_size", p->call("setWindowSize", {kSized[0], kSized[1], kSized[2], kSized[3]}));
    p->report("rect_after_size", p->rect());
    p->report("probe_rect_after_size", p->probe("rect"));
    p->report("set_title", p->call("setWindowText", {L"Tessark \u00fc \u4e2d 'q'"}));
    p->report("probe_title", p->probe("title"));
    p->report("set_pos", p->call("setWindowPos", {1, -2, 3, 4, 5, 6}));
    return true;
  });
  // The system commands are posted: poll the window's state until it follows. A restored
  // window settles at its earlier rectangle once the view's paints have caught up with
  // its sizes (each paint gives the window the size of its frame).
  struct Command {
    const char* name;
    const char* request;
    const char* query;
    const char* expect;
    const char* settledRect;  // null: any
  };
  const Command commands[] = {{"max", "maxWindow", "is_zoomed", "1", nullptr},
                              {"restore_max", "restoreWindow", "is_zoomed", "0", kSizedRect},
                              {"min", "minWindow", "is_iconic", "1", nullptr},
                              {"restore_min", "restoreWindow", "is_iconic", "0", kSizedRect}};
  for (const Command& c : commands) {
    auto sent = std::make_shared<bool>(false);
    p->add(c.name, [p, c, sent] {
      if (!*sent) {
        p->report(std::string(c.name) + "_answer", p->call(c.request, {}));
        *sent = true;
      }
      if (p->call(c.query, {}) != c.expect) return false;
      const std::string rect = p->rect();
      if (c.settledRect && rect != c.settledRect) return false;
      p->report(std::string(c.name) + "_state", p->call("is_zoomed", {}) + "," + p->call("is_iconic", {}));
      p->report(std::string(c.name) + "_rect", rect);
      return true;
    });
  }
  p->add("names", [p] {
    p->report("appname", p->call("appname", {}));
    p->report("appdir", p->call("appDir", {}));
    p->report("appdatapath", p->call("appDataPath", {}));
    return true;
  });
  // Profile files in a folder chain that does not exist yet, and the host's store.
  p->add("profiles", [p] {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"tessark_hc_" + std::to_wstring(GetCurrentProcessId());
    const std::wstring file = folder + L"\\new\\deeper\\p.ini";
    p->report("profile_folder", utf8(folder));
    p->report("profile_write", p->call("writePrivateProfileString", {L"sec", L"key", L"value \u00fc", file}));
    p->report("profile_read", p->call("getPrivateProfileString", {L"sec", L"key", L"dflt", file}));
    p->report("profile_default", p->call("getPrivateProfileString", {L"sec", L"nokey", L"dflt", file}));
    p->report("profile_no_file", p->call("getPrivateProfileString", {L"sec", L"key", L"dflt", folder + L"\\none.ini"}));
    p->call("writePrivateProfileString", {L"sec", L"n", L"42", file});
    p->report("profile_int", p->call("getPrivateProfileInt", {L"sec", L"n", 7, file}));
    p->report("profile_int_no_file", p->call("getPrivateProfileInt", {L"sec", L"n", 7, folder + L"\\none.ini"}));
    p->call("setProfile", {L"k", L"red"});
    p->call("setProfile", {L"k", L"blue"});
    p->report("store_replaced", p->call("getProfile", {L"k"}));
    p->report("store_absent", p->call("getProfile", {L"never set"}));
    return true;
  });
  p->add("host_calls", [p] {
    p->report("attribute_7", p->call("getSoftwareAttribute", {7}));
    p->report("attribute_null", p->call("getSoftwareAttribute", {0}));
    p->report("win_proty", p->call("winProty", {}));
    p->report("invoke", p->call("invokeMethod", {L"echo", L"f \u4e2d", L"p'q\"\\", -3}));
    p->report("invoke_null", p->call("invokeMethod", {L"null", L"", L"", 0}));
    p->report("cross", p->call("crossInvokeWebMethod", {5, L"a", L"b \u00fc", L"", true}));
    p->report("cross2", p->call("crossInvokeWebMethod2", {-6, L"a", L"b", L"c", L"d \u4e2d", false}));
    p->report("async", p->call("asyncCallMethod", {L"m", L"f", L"p", 1}, 0, true));
    p->report("inject", p->call("getInjectJS", {L"tessark:inject", L"side"}));
    p->report("inject_none", p->call("getInjectJS", {L"tessark:none", L""}));
    return true;
  });
  p->add("create", [p] {
    p->report("create_full",
              p->call("createWindow", {"{\"x\":1200,\"y\":420,\"width\":150,\"height\":60,\"min_cx\":5,"
                                       "\"min_cy\":6,\"max_cx\":700,\"max_cy\":800,\"skin\":\"skin \xc3\xbc.xml\","
                                       "\"alpha\":9,\"ulStyle\":4294967295,\"extra\":11,\"parentSign\":12,"
                                       "\"trans\":false}"}));
    p->report("create_defaults", p->call("createWindow", {"{}"}));
    p->report("create_not_json", p->call("createWindow", {"{x:"}));
    p->report("create_bad_type", p->call("createWindow", {"{\"x\":\"a\"}"}));
    p->report("create_array", p->call("createWindow", {"[]"}));
    // Comments, and text after the root value, as page texts have always been read.
    p->report("create_comment", p->call("createWindow", {"/*c*/{\"x\":1}"}));
    p->report("create_trailing", p->call("createWindow", {"{\"x\":2} trailing"}));
    const DWORD before = GetTickCount();
    p->report("modal", p->call("createModalWindow", {"{\"x\":1200,\"y\":500,\"width\":120,\"height\":50,"
                                                     "\"skin\":\"modal.xml\",\"parentSign\":5}"}));
    p->report("modal_call_ms", std::to_string(GetTickCount() - before));
    p->report("modal2", p->call("createModalWindow2", {"{\"skin\":\"m2\",\"parentSign\":5}"}));
    return true;
  });
  p->add("errors", [p] {
    p->report("unknown_browser", p->call("window_x", {}, kUnknownBrowser));
    p->report("size_bad_args", p->call("setWindowSize", {1, 2, L"3", 4}));
    p->report("title_no_args", p->call("setWindowText", {}));
    p->report("full_bad_args", p->call("fullScreen", {1}));
    p->report("no_such_request", p->call("window_z", {}));
    p->report("rect_after_errors", p->rect());
    return true;
  });
  // The alpha goes to the next paint: the page's box changes colour to make one.
  p->add("alpha_before", [p] {
    const std::string pixel = p->probe("pixel");
    if (pixel != "255,0,0") return false;
    p->report("pixel_before_alpha", pixel);
    p->report("set_alpha", p->call("setAlpha", {300}));
    p->report("pixel_after_set_alpha", p->probe("pixel"));
    return true;
  });
  auto changed = std::make_shared<bool>(false);
  p->add("alpha_paint", [p, browser, changed] {
    if (!*changed) {
      browser->GetMainFrame()->ExecuteJavaScript("document.getElementById('box').style.background='#0000ff';", "", 0);
      *changed = true;
      return false;
    }
    const std::string pixel = p->probe("pixel");
    if (pixel.compare(0, 4, "0,0,") != 0) return false;
    p->report("pixel_after_paint", pixel);
    return true;
  });
  p->add("fullscreen", [p] {
    p->report("full_on", p->call("fullScreen", {true}));
    p->report("full_on_style", p->probe("style"));
    p->report("full_on_rect", p->rect());
    p->report("full_off", p->call("fullScreen", {false}));
    p->report("full_off_style", p->probe("style"));
    p->report("full_off_rect", p->rect());
    return true;
  });
  p->add("close", [p] {
    p->report("done", "1");
    // The host closes the view in its table entry; the answer may be lost with the browser.
    p->call("closeWindow", {});
    return true;
  });
}

// Starts the scenario once the view's main frame has loaded.
class Loads : public CefLoadHandler {
 public:
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int) override {
    if (!frame->IsMain() || scenario_) return;
    scenario_ = new Scenario(browser);
    buildScenario(scenario_, browser);
    scenario_->start();
  }

 private:
  CefRefPtr<Scenario> scenario_;
  IMPLEMENT_REFCOUNTING(Loads);
};

}  // namespace

int main() {
  CefRefPtr<ClientApp> app(new ClientApp(&makePageDelegates));
  app->addRenderDelegate(new ClientApp::RenderDelegate(new Loads));
  const int code = CefExecuteProcess(CefMainArgs(GetModuleHandleW(nullptr)), app.get(), nullptr);
  return code >= 0 ? code : 3;  // not started as a page process
}
