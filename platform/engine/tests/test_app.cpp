#include "test_app.h"

#include "yrq_test.h"

namespace yrqtest {

const char kTestSwitch[] = "yrq-test-switch";
// The spaces make the value need quoting on a real command line.
const char kTestSwitchValue[] = "value with space";
std::atomic<int> g_after_created_count{0};
std::atomic<int> g_before_close_count{0};
std::atomic<int> g_browser_destroyed_count{0};
std::atomic<int> g_before_close_seen_at_destroy{0};

void fillExtraInfo(CefRefPtr<CefListValue> list) {
  // Entries already there stay; ours follow, one of each type.
  size_t n = list->GetSize();
  // The escaped bytes lie outside ASCII, so text conversion is covered too. With an empty list n
  // is 0 and the entries land at 0 to 5, the only layout isExpectedExtraInfo accepts.
  list->SetString(static_cast<int>(n), "alpha \xE4\xB8\xAD");
  list->SetInt(static_cast<int>(n + 1), -42);
  list->SetBool(static_cast<int>(n + 2), true);
  list->SetDouble(static_cast<int>(n + 3), 2.5);
  CefRefPtr<CefListValue> inner = CefListValue::Create();
  inner->SetString(0, "inner");
  inner->SetInt(1, 7);
  list->SetList(static_cast<int>(n + 4), inner);
  list->SetNull(static_cast<int>(n + 5));
}

bool isExpectedExtraInfo(CefRefPtr<CefListValue> l, std::string& why) {
  if (!l) {
    why = "no list";
    return false;
  }
  if (l->GetSize() != 6) {
    why = "size " + std::to_string(l->GetSize());
    return false;
  }
  if (l->GetType(0) != VTYPE_STRING || l->GetString(0).ToString() != "alpha \xE4\xB8\xAD") {
    why = "entry 0";
    return false;
  }
  if (l->GetType(1) != VTYPE_INT || l->GetInt(1) != -42) {
    why = "entry 1";
    return false;
  }
  if (l->GetType(2) != VTYPE_BOOL || !l->GetBool(2)) {
    why = "entry 2";
    return false;
  }
  if (l->GetType(3) != VTYPE_DOUBLE || l->GetDouble(3) != 2.5) {
    why = "entry 3";
    return false;
  }
  CefRefPtr<CefListValue> inner = l->GetList(4);
  if (l->GetType(4) != VTYPE_LIST || !inner || inner->GetSize() != 2 || inner->GetString(0) != "inner" ||
      inner->GetInt(1) != 7) {
    why = "entry 4";
    return false;
  }
  if (l->GetType(5) != VTYPE_NULL) {
    why = "entry 5";
    return false;
  }
  return true;
}

void TestApp::OnContextInitialized() { context_initialized_thread = YrqTestCurrentThread(); }

void TestApp::OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> command_line) {
  launch_thread = YrqTestCurrentThread();
  ++launches;
  command_line->AppendSwitchWithValue(kTestSwitch, kTestSwitchValue);
}

void TestApp::OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) {
  thread_created_thread = YrqTestCurrentThread();
  fillExtraInfo(extra_info);
}

// Keeps a copy of its own, because OnBrowserCreated needs the list after this call has returned.
void TestApp::OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) { extra_ = extra_info->Copy(); }

void TestApp::OnBrowserCreated(CefRefPtr<CefBrowser> browser) {
  CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create("page.hello");
  CefRefPtr<CefListValue> a = m->GetArgumentList();
  // Without a start-up list an empty one is sent, which isExpectedExtraInfo reports as "size 0".
  a->SetList(0, extra_ ? extra_ : CefListValue::Create());
  a->SetString(1, CefCommandLine::GetGlobalCommandLine()->GetSwitchValue(kTestSwitch));
  a->SetBool(2, CefCurrentlyOn(TID_RENDERER));
  // Lets the host tell a separate page process from single-process mode, where this equals its own
  // id.
  a->SetInt(3, static_cast<int>(GetCurrentProcessId()));
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  a->SetString(4, exe);
  a->SetInt(5, g_after_created_count.load());
  browser->SendProcessMessage(PID_BROWSER, m);
}

void TestApp::OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) {
  // The snapshot is stored before the count goes up, so whoever waits for the count finds the
  // snapshot already set.
  g_before_close_seen_at_destroy = g_before_close_count.load();
  ++g_browser_destroyed_count;
}

bool TestApp::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source,
                                       CefRefPtr<CefProcessMessage> message) {
  if (message->GetName() == "router.ask") {
    // Speaks as the page-side query router would: [context, request, text, persistent, frame].
    CefRefPtr<CefProcessMessage> q = CefProcessMessage::Create("cefQueryMsg");
    CefRefPtr<CefListValue> a = q->GetArgumentList();
    a->SetInt(0, 1);
    a->SetInt(1, 7);
    a->SetString(2, message->GetArgumentList()->GetString(0));
    a->SetBool(3, false);
    a->SetString(4, std::to_string(browser->GetMainFrame()->GetIdentifier()));
    browser->SendProcessMessage(PID_BROWSER, q);
    return true;
  }
  if (message->GetName() == "cefQueryMsg") {
    CefRefPtr<CefProcessMessage> r = CefProcessMessage::Create("router.answer");
    r->GetArgumentList()->SetList(0, message->GetArgumentList());
    browser->SendProcessMessage(PID_BROWSER, r);
    return true;
  }
  if (message->GetName() != "echo" || source != PID_BROWSER) return false;
  CefRefPtr<CefProcessMessage> reply = CefProcessMessage::Create("echo.reply");
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  for (size_t i = 0; i < args->GetSize(); ++i) {
    int k = static_cast<int>(i);
    switch (args->GetType(k)) {
      case VTYPE_STRING:
        reply->GetArgumentList()->SetString(k, args->GetString(k));
        break;
      case VTYPE_INT:
        reply->GetArgumentList()->SetInt(k, args->GetInt(k));
        break;
      case VTYPE_BOOL:
        reply->GetArgumentList()->SetBool(k, args->GetBool(k));
        break;
      case VTYPE_DOUBLE:
        reply->GetArgumentList()->SetDouble(k, args->GetDouble(k));
        break;
      case VTYPE_LIST:
        reply->GetArgumentList()->SetList(k, args->GetList(k));
        break;
      case VTYPE_BINARY:
        reply->GetArgumentList()->SetBinary(k, args->GetBinary(k));
        break;
      case VTYPE_DICTIONARY:
        reply->GetArgumentList()->SetDictionary(k, args->GetDictionary(k));
        break;
      default:
        reply->GetArgumentList()->SetNull(k);
        break;
    }
  }
  browser->SendProcessMessage(PID_BROWSER, reply);
  return true;
}

int runIfPageProcess() {
  CefMainArgs args(GetModuleHandleW(nullptr));
  CefRefPtr<TestApp> app = new TestApp;
  // In a page process this blocks until the process ends and gives its exit code, so a caller
  // should exit on any value of 0 or more.
  return CefExecuteProcess(args, app.get(), nullptr);
}

}  // namespace yrqtest
