// The application object's fan-out to the render delegates, its global pointer, and the
// host tables as the library's callers see them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/client_app.h"
#include "app/render_delegate.h"
#include "ipc/window_table_probe.h"
#include "lifecycle/host_tables.h"

namespace {

// Adds no behaviour; the tests only ask whether a handler came back.
class Load : public CefLoadHandler {
  IMPLEMENT_REFCOUNTING(Load);
};

// Answers with its configured answer and load handler, and notes each call in a shared log.
class Delegate : public ClientApp::RenderDelegate {
 public:
  explicit Delegate(std::vector<std::string>* log) : log_(log) {}
  // Separate from the constructor because Pair can hand out the names only after both objects
  // exist and their addresses are compared.
  void configure(std::string name, bool answer, bool loads) {
    name_ = name;
    answer_ = answer;
    load_ = loads ? new Load : nullptr;
  }
  // Logs the call even when it returns null, so the log shows who was asked and not just who
  // answered.
  CefRefPtr<CefLoadHandler> GetLoadHandler(CefRefPtr<ClientApp>) override {
    log_->push_back(name_);
    return load_;
  }
  bool OnProcessMessageReceived(CefRefPtr<ClientApp>, CefRefPtr<CefBrowser>, CefProcessId,
                                CefRefPtr<CefProcessMessage>) override {
    return note();
  }
  bool OnProcessMessageNotice(CefRefPtr<ClientApp>, CefRefPtr<CefBrowser>, int, int) override { return note(); }
  void OnWebKitInitialized(CefRefPtr<ClientApp>) override { note(); }

 private:
  bool note() {
    log_->push_back(name_);
    return answer_;
  }
  std::string name_;
  bool answer_ = false;
  CefRefPtr<CefLoadHandler> load_;
  // Not owned: it points at the log inside Pair, which has to outlive the calls made on the
  // delegate.
  std::vector<std::string>* log_;
};

// Two delegates; "first" is the one the set orders first (the lower address).
struct Pair {
  CefRefPtr<ClientApp> app = new ClientApp;
  std::vector<std::string> log;
  // Swaps the pointers so that a holds the lower address, then adds b before a. The order of
  // adding is thus the reverse of the expected one, and a log of "first,second" can only come from
  // the ordering of the set.
  Pair(bool firstAnswer, bool secondAnswer, bool firstLoads, bool secondLoads) {
    CefRefPtr<Delegate> a = new Delegate(&log);
    CefRefPtr<Delegate> b = new Delegate(&log);
    if (b.get() < a.get()) a.swap(b);
    a->configure("first", firstAnswer, firstLoads);
    b->configure("second", secondAnswer, secondLoads);
    app->addRenderDelegate(b.get());
    app->addRenderDelegate(a.get());
  }
  std::string calls() const {
    std::string s;
    for (auto& n : log) s += (s.empty() ? "" : ",") + n;
    return s;
  }
};

// The two configured answers, the answer expected from the application object, and the names
// expected in the log.
struct AnswerCase {
  bool first, second;
  bool result;
  const char* asked;
};

TEST(ClientAppFanOut, FirstTrueAnswerStopsTheAsking) {
  const AnswerCase cases[] = {
      {false, true, true, "first,second"},
      {true, true, true, "first"},
      {true, false, true, "first"},
      {false, false, false, "first,second"},
  };
  for (const AnswerCase& c : cases) {
    // A new pair for each call, so the log starts empty and shows this call's delegates only.
    Pair received(c.first, c.second, false, false);
    EXPECT_EQ(received.app->OnProcessMessageReceived(nullptr, PID_BROWSER, nullptr), c.result);
    EXPECT_EQ(received.calls(), c.asked);
    Pair notice(c.first, c.second, false, false);
    EXPECT_EQ(notice.app->OnProcessMessageNotice(nullptr, 1, 2), c.result);
    EXPECT_EQ(notice.calls(), c.asked);
  }
}

TEST(ClientAppFanOut, NotificationsReachEveryDelegate) {
  // Both answer true, which would stop the asking after "first" in the test above; a notification
  // has to ignore the answers.
  Pair p(true, true, false, false);
  p.app->OnWebKitInitialized();
  EXPECT_EQ(p.calls(), "first,second");
}

// The log shows where the search ends: a null from the first delegate leads on to the second,
// while a handler from the first ends it there.
TEST(ClientAppFanOut, LoadHandlerOfTheFirstDelegateThatHasOne) {
  Pair secondOnly(false, false, false, true);
  CefRefPtr<CefLoadHandler> h = secondOnly.app->GetLoadHandler();
  EXPECT_TRUE(h.get());
  EXPECT_EQ(secondOnly.calls(), "first,second");
  Pair both(false, false, true, true);
  EXPECT_TRUE(both.app->GetLoadHandler().get());
  EXPECT_EQ(both.calls(), "first");
  Pair none(false, false, false, false);
  EXPECT_FALSE(none.app->GetLoadHandler().get());
}

// With nobody to ask, the null browser, frame and message are never looked at by a delegate, and
// the load handler is null.
TEST(ClientAppFanOut, WithoutDelegatesEveryAnswerIsFalse) {
  CefRefPtr<ClientApp> app = new ClientApp;
  bool handled = false;
  EXPECT_FALSE(app->OnProcessMessageReceived(nullptr, PID_RENDERER, nullptr));
  EXPECT_FALSE(app->OnProcessMessageRequest(nullptr, 0, nullptr, nullptr, handled));
  EXPECT_FALSE(app->OnProcessMessageReply(nullptr, 0, 1, true, nullptr));
  EXPECT_FALSE(app->OnBeforeNavigation(nullptr, nullptr, nullptr, NAVIGATION_OTHER, false));
  EXPECT_FALSE(app->GetLoadHandler().get());
}

TEST(ClientAppGlobal, NewestObjectUntilItIsGone) {
  CefRefPtr<ClientApp> first = new ClientApp;
  EXPECT_EQ(clientApp, first.get());
  {
    CefRefPtr<ClientApp> second = new ClientApp;
    EXPECT_EQ(clientApp, second.get());
    // Each keeps call engines of its own.
    EXPECT_NE(first->getUIThreadCombin().get(), second->getUIThreadCombin().get());
    // The free function follows the global pointer, so it gives the engine of the newest object
    // and not that of the first.
    EXPECT_EQ(getRenderThreadCombin().get(), second->getRenderThreadCombin().get());
  }
  // The first object is still alive here, yet the pointer does not go back to it: it becomes null,
  // and the free function then returns an empty reference.
  EXPECT_EQ(clientApp, nullptr);  // no dangling pointer to the released object
  EXPECT_FALSE(getUIThreadCombin().get());
}

// The tables are plain globals, so each Init call takes effect at the next read and the last one
// wins. The first check needs a process in which no earlier test left a window table set.
TEST(HostTables, ReadAtEachUse) {
  WindowCallbacks a = {}, b = {};
  EchoCallbacks e = {};
  EXPECT_FALSE(zolv::windowTableSet());
  InitVorn(&a);
  InitEchoFn(&e);
  EXPECT_TRUE(zolv::windowTableSet());
  EXPECT_EQ(windowCallbacks, &a);
  InitVorn(&b);
  EXPECT_EQ(windowCallbacks, &b);
  // Null unsets the window table alone; the echo table keeps its pointer until it is cleared by
  // its own call. Clearing both also keeps the globals from pointing at these locals afterwards.
  InitVorn(nullptr);
  EXPECT_FALSE(zolv::windowTableSet());
  EXPECT_EQ(echoCallbacks, &e);
  InitEchoFn(nullptr);
  EXPECT_EQ(echoCallbacks, nullptr);
}

}  // namespace
