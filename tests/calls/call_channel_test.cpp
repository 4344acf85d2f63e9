// Calls between this test host and real page processes (calls_page.exe) over named
// pipes. The host's UI thread and the page's renderer thread are task loops of the
// tests' own; everything else (units, engines, tables, routing) is the library's.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "tests/calls/call_host.h"
#include "tests/calls/call_names.h"

using namespace calls_test;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

constexpr auto kBound = std::chrono::seconds(10);

template <class F>
bool eventually(F condition) {
  const auto end = steady_clock::now() + kBound;
  while (steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return condition();
}

struct Calls : ::testing::Test {
  CallHost host;
};

TEST_F(Calls, TwoWayBothWaysOnTheOwnerThreads) {
  PageProcess page(host, {1});
  ASSERT_TRUE(page.started()) << "the page process did not register its browser";

  Instruct echo = request("echo");
  echo.values.appendInt(7);
  echo.values.appendWString(L"wide");
  InstructPtr reply = host.callOnUi(1, echo);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->success);
  ASSERT_EQ(reply->values.size(), 3u);
  EXPECT_EQ(reply->values.getInt(0), 7);
  EXPECT_EQ(reply->values.getWString(1), L"wide");
  EXPECT_TRUE(reply->values.getBool(2)) << "served on the renderer thread";

  // Page to host: the page asks the host, which answers on its UI thread.
  Instruct ask = request("askForeign");
  ask.values.appendInt(1);  // its own browser
  reply = host.callOnUi(1, ask);
  ASSERT_TRUE(reply && reply->success);
  EXPECT_TRUE(reply->values.getBool(0));
  EXPECT_EQ(host.table->echoes, 1);

  // A name without a handler is answered with failure.
  reply = host.callOnUi(1, request("noSuchRequest"));
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->success);
  EXPECT_EQ(host.engine->servedCount(), 0u);
  EXPECT_EQ(host.engine->deferredCount(), 0u);
}

TEST_F(Calls, ThreeDeepChainRunsOnTheOwnerThreadsInOneTransaction) {
  PageProcess page(host, {1});
  ASSERT_TRUE(page.started());
  InstructPtr reply = host.callOnUi(1, request("nest1"));
  ASSERT_TRUE(reply);
  ASSERT_TRUE(reply->success);
  // (on owner, transaction, new transaction) for nest1 (page), nest2 (host), nest3 (page)
  ASSERT_EQ(reply->values.size(), 9u);
  const int32_t transaction = reply->values.getInt(1);
  EXPECT_GE(transaction, 4096);
  for (int level = 0; level < 3; ++level) {
    SCOPED_TRACE(level);
    EXPECT_TRUE(reply->values.getBool(3 * level)) << "not on the owner thread";
    EXPECT_EQ(reply->values.getInt(3 * level + 1), transaction);
    EXPECT_EQ(reply->values.getBool(3 * level + 2), level == 0) << "new-transaction flag";
  }
}

TEST_F(Calls, OneWayCallsArriveInOrderAfterTheCurrentTask) {
  PageProcess page(host, {1});
  ASSERT_TRUE(page.started());
  // The page calls the host, which sends three one-way notes while the page waits.
  InstructPtr reply = host.callOnUi(1, request("beginNested"));
  ASSERT_TRUE(reply && reply->success);
  std::string log;
  ASSERT_TRUE(eventually([&] {
    InstructPtr r = host.callOnUi(1, request("getLog"));
    log = r ? r->values.getString(0) : "";
    return log.size() >= std::string("returned,1,2,3").size();
  }));
  EXPECT_EQ(log, "returned,1,2,3");
}

TEST_F(Calls, AWebControlsBrowserTakesOneWayCallsOnly) {
  PageProcess page(host, {1}, {3});
  ASSERT_TRUE(page.started()) << "registration binds the control's browser too";
  Instruct echo = request("echo");
  InstructPtr reply = host.callOnUi(3, echo);
  EXPECT_FALSE(reply) << "two-way calls reach views only: nothing is sent";
  Instruct note = request("note");
  note.values.appendInt(9);
  host.engine->invokeAsync(3, &note);
  std::string log;
  ASSERT_TRUE(eventually([&] {
    InstructPtr r = host.callOnUi(1, request("getLog"));
    log = r ? r->values.getString(0) : "";
    return !log.empty();
  }));
  EXPECT_EQ(log, "9");
}

TEST_F(Calls, CloseBrowserFailsThatBrowsersWaitingCallsOnly) {
  PageProcess page(host, {5, 6});
  ASSERT_TRUE(page.started());
  // Keep the host's UI thread busy so that the page's two "hold" requests stay unanswered.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  host.ui.post([released] { released.wait(); });
  Instruct start = request("startHolds");
  host.engine->invokeAsync(5, &start);
  ASSERT_TRUE(eventually([&] { return host.engine->deferredCount() == 2; })) << "both holds reach the host";

  Instruct close = request("closeBrowser");
  close.values.appendInt(5);
  InstructPtr closed = host.callBounded(5, close);  // from this thread: the UI thread is busy
  ASSERT_TRUE(closed);
  EXPECT_TRUE(closed->success);

  InstructPtr status = host.callBounded(6, request("status"));
  ASSERT_TRUE(status && status->success);
  EXPECT_EQ(status->values.getInt(0), 2) << "browser 5's waiting call failed";
  EXPECT_EQ(status->values.getInt(1), 0) << "browser 6's call still waits";
  EXPECT_EQ(status->values.getInt(2), 1);
  EXPECT_FALSE(status->values.getBool(3)) << "a later call of browser 5 is refused";

  InstructPtr refused = host.callBounded(5, request("echo"));
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->success) << "a host request for a closed browser is refused";
  InstructPtr again = host.callBounded(5, close);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->success) << "a second closeBrowser is answered again";

  release.set_value();
  ASSERT_TRUE(eventually([&] {
    InstructPtr r = host.callBounded(6, request("status"));
    return r && r->values.getInt(1) == 1;
  })) << "browser 6's call completes once the host serves it";
  EXPECT_EQ(host.table->holds5, 1) << "the refused call of browser 5 was never written";
  EXPECT_EQ(host.table->holds6, 1);
}

// A host handler, served while the page waits for it, closes the very browser whose call
// it serves: the page's waiting call ends with failure inside the close, the host's close
// succeeds, the handler's late answer is dropped, and nothing is left waiting.
TEST_F(Calls, AHostHandlerClosesTheBrowserThatCallsIt) {
  PageProcess page(host, {1, 2});
  ASSERT_TRUE(page.started());
  InstructPtr reply = host.callOnUi(1, request("askToBeClosed"));
  ASSERT_TRUE(reply && reply->success);
  ASSERT_EQ(reply->values.size(), 3u);
  EXPECT_FALSE(reply->values.getBool(0)) << "the page's call was cancelled by the close";
  EXPECT_TRUE(reply->values.getBool(1));
  EXPECT_EQ(reply->values.getInt(2), 0) << "calls left waiting in the page";
  EXPECT_EQ(host.engine->pendingCallCount(), 0u);
  EXPECT_EQ(host.engine->servedCount(), 0u);
  InstructPtr refused = host.callOnUi(1, request("echo"));
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->success) << "the closed browser refuses further calls";
  Instruct echo = request("echo");
  echo.values.appendInt(4);
  InstructPtr other = host.callOnUi(2, echo);
  ASSERT_TRUE(other && other->success) << "the page's other browser goes on";
  EXPECT_EQ(other->values.getInt(0), 4);
}

TEST_F(Calls, APageIsTrustedOnlyForItsOwnBrowsers) {
  PageProcess a(host, {1});
  PageProcess b(host, {2});
  ASSERT_TRUE(a.started() && b.started());
  ASSERT_NE(a.unitId(), b.unitId());

  // Page b asks the host about page a's browser: refused, the handler does not run.
  Instruct ask = request("askForeign");
  ask.values.appendInt(1);
  InstructPtr reply = host.callOnUi(2, ask);
  ASSERT_TRUE(reply && reply->success);
  EXPECT_FALSE(reply->values.getBool(0));
  EXPECT_EQ(host.table->echoes, 0);
  // A browser the host does not know at all: answered with failure, not left waiting.
  Instruct unknown = request("askForeign");
  unknown.values.appendInt(77);
  reply = host.callOnUi(2, unknown);
  ASSERT_TRUE(reply && reply->success);
  EXPECT_FALSE(reply->values.getBool(0));

  // Page b cannot take over page a's live browser.
  Instruct steal = request("register");
  steal.values.appendInt(1);
  reply = host.callOnUi(2, steal);
  ASSERT_TRUE(reply && reply->success);
  EXPECT_FALSE(reply->values.getBool(0));
  EXPECT_EQ(host.views.boundUnit(1), a.unitId());

  // Nor bind its own browser to page a's channel by sending a's pipe names.
  Instruct borrow = request("register");
  borrow.values.appendInt(2);
  borrow.values.appendWString(a.srvName());
  borrow.values.appendWString(a.cliName());
  reply = host.callOnUi(2, borrow);
  ASSERT_TRUE(reply && reply->success);
  EXPECT_FALSE(reply->values.getBool(0));
  EXPECT_EQ(host.views.boundUnit(2), b.unitId());

  // A browser the host does not track is answered 2, with success false.
  Instruct untracked = request("register");
  untracked.values.appendInt(99);
  reply = host.callOnUi(2, untracked);
  ASSERT_TRUE(reply && reply->success);
  EXPECT_FALSE(reply->values.getBool(0));
  EXPECT_EQ(reply->values.getInt(1), 2);

  // Once page a has ended, its browser may be registered from page b.
  a.kill();
  ASSERT_TRUE(eventually([&] { return !host.callOnUi(1, request("echo")); })) << "a's unit goes away";
  reply = host.callOnUi(2, steal);
  ASSERT_TRUE(reply && reply->success);
  EXPECT_TRUE(reply->values.getBool(0));
  EXPECT_EQ(reply->values.getInt(1), 1);
  EXPECT_EQ(host.views.boundUnit(1), b.unitId());
}

TEST_F(Calls, KillingThePageWhileTheHostWaitsFailsTheCallPromptly) {
  PageProcess doomed(host, {1});
  PageProcess other(host, {2});
  ASSERT_TRUE(doomed.started() && other.started());
  wchar_t name[64];
  swprintf(name, 64, kHangEventFormat, doomed.pid());
  HANDLE hanging = CreateEventW(nullptr, TRUE, FALSE, name);

  // The call's own deadline ends the process should the call never return.
  auto call = std::async(std::launch::async, [&] { return host.callOnUi(1, request("hang")); });
  ASSERT_EQ(WaitForSingleObject(hanging, 10000), WAIT_OBJECT_0) << "the page never started to hang";
  CloseHandle(hanging);
  const auto killedAt = steady_clock::now();
  doomed.kill();
  ASSERT_EQ(call.wait_for(kBound), std::future_status::ready) << "the call still waits on a dead page";
  InstructPtr reply = call.get();
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->success);
  EXPECT_LT(steady_clock::now() - killedAt, std::chrono::seconds(3));
  EXPECT_EQ(host.engine->pendingCallCount(), 0u);

  // The host keeps working with its other page, and refuses the dead one at once.
  Instruct echo = request("echo");
  echo.values.appendInt(3);
  reply = host.callOnUi(2, echo);
  ASSERT_TRUE(reply && reply->success);
  EXPECT_EQ(reply->values.getInt(0), 3);
  EXPECT_FALSE(host.callOnUi(1, request("echo")));
}

}  // namespace
