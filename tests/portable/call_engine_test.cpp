// The call engine in one process: two engines joined by in-memory links, and one engine
// against a scripted peer that sees every message the engine writes and feeds it replies,
// requests and broken bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ipc/calls/call_engine.h"
#include "ipc/calls/call_ids.h"
#include "ipc/wire/pickle.h"
#include "tests/support/task_loop.h"
#include "tests/support/test_engine.h"

using std::chrono::milliseconds;
using tessark_test::TaskLoop;
using tessark_test::TestEngine;
using zolv::Instruct;
using zolv::InstructPtr;

namespace {

// Upper limit for waits that are expected to succeed. Such a wait ends as soon as its event
// happens, so the full five seconds pass only when something is stuck.
constexpr auto kBound = std::chrono::seconds(5);
constexpr int kUnit = 7;
// A second unit id for messages that do not come from the scripted peer's own unit: a reply from
// it must be refused, a request from it must be served and answered there.
constexpr int kOtherUnit = 8;

// Gives the message as it travels: a 4-byte payload size, then the payload. The bytes are copied
// because the pickle ends with this function.
std::vector<char> bytesOf(const Instruct& m) {
  zolv::Pickle p;
  Instruct::writePickle(m, p);
  return std::vector<char>(p.data(), p.data() + p.size());
}

// What the engine writes, parsed back; the peer reads it with a bounded wait.
class Outbox {
 public:
  zolv::UnitSender sender() {
    return [this](int unitId, const char* data, size_t length) {
      if (failSends || length > refuseLongerThan) return false;
      zolv::Pickle view(data, length);
      auto m = std::make_shared<Instruct>();
      Instruct::readPickle(view, *m);
      {
        std::lock_guard<std::mutex> guard(lock_);
        sent_.push_back({unitId, m});
      }
      wake_.notify_all();
      return true;
    };
  }
  // The next message written, or null after the bound.
  InstructPtr next(int* unitId = nullptr, milliseconds bound = kBound) {
    std::unique_lock<std::mutex> guard(lock_);
    if (!wake_.wait_for(guard, bound, [this] { return !sent_.empty(); })) return nullptr;
    auto item = sent_.front();
    sent_.pop_front();
    if (unitId) *unitId = item.first;
    return item.second;
  }
  bool quiet(milliseconds bound = milliseconds(100)) { return next(nullptr, bound) == nullptr; }
  std::atomic<bool> failSends{false};
  // Stands for the channel's limit and its full writing queue.
  std::atomic<size_t> refuseLongerThan{SIZE_MAX};

 private:
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::pair<int, InstructPtr>> sent_;
};

// Leaves transaction, request and browser ids at their defaults; tests that match answers to
// requests set a request id themselves.
InstructPtr named(const char* name, int32_t kind = zolv::kInstructTwoWay) {
  auto m = std::make_shared<Instruct>();
  m->setName(name);
  m->kind = kind;
  return m;
}

// Copies both ids from the request, because a reply ends a call only when transaction and request
// id both match. Tests spoil a copy to get a reply that must be dropped.
InstructPtr replyTo(const Instruct& request, bool success) {
  auto r = std::make_shared<Instruct>();
  r->kind = zolv::kInstructReply;
  r->transactionId = request.transactionId;
  r->requestId = request.requestId;
  r->browserId = request.browserId;
  r->success = success;
  return r;
}

// One engine and a scripted peer on unit kUnit.
struct ScriptedPeer : ::testing::Test {
  // Declaration order matters: the engine is given the loop and a sender that points into the
  // outbox, so it is declared last and destroyed first.
  TaskLoop owner;
  Outbox out;
  TestEngine engine{out.sender(), owner, kUnit};

  // Runs onMessage on the calling thread, so the test thread plays the unit's reader. When this
  // returns, the engine has taken in the message, though serving it may still be going on
  // elsewhere.
  void deliver(const Instruct& m, int unitId = kUnit) {
    auto bytes = bytesOf(m);
    engine.onMessage(unitId, bytes.data(), bytes.size());
  }
  // Starts a two-way call "outer" on the owner thread, which notes when it has returned.
  std::future<InstructPtr> startOuterCall(std::atomic<bool>* returned) {
    // The call blocks the owner thread until its reply comes, so it is started from a further
    // thread and the test thread stays free to deliver that reply. A future from std::async also
    // waits in its destructor: a call that is never answered holds up the end of the test.
    return std::async(std::launch::async, [this, returned] {
      return owner.call([this, returned] {
        Instruct request;
        request.setName("outer");
        InstructPtr reply;
        // The flag is set after invokeSync returns, on the same thread. A handler that reads false
        // therefore ran while the call was still waiting, and one that reads true ran after it.
        engine.invokeSync(1, &request, &reply);
        *returned = true;
        return reply;
      });
    });
  }
  // Starts a two-way call on the owner thread; the peer sees its request.
  std::future<InstructPtr> startCall(const char* name, int32_t browserId, InstructPtr* written) {
    // The request is taken from the outbox before this returns, so the next out.next() sees only
    // what was written later. If nothing was written within the bound, the caller gets null in its
    // place.
    auto result = std::async(std::launch::async, [this, name, browserId] {
      return owner.call([this, name, browserId] {
        Instruct request;
        request.setName(name);
        InstructPtr reply;
        engine.invokeSync(browserId, &request, &reply);
        return reply;
      });
    });
    *written = out.next();
    return result;
  }
};

TEST_F(ScriptedPeer, CallCarriesFreshIdsAndReturnsTheMatchingReply) {
  InstructPtr first;
  auto call = startCall("ping", 3, &first);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->kind, zolv::kInstructTwoWay);
  EXPECT_TRUE(first->newTransaction);
  EXPECT_GE(first->transactionId, 4096);
  EXPECT_EQ(first->browserId, 3);

  // Same transaction, wrong request id; then the right ids from another unit: both dropped.
  auto wrong = replyTo(*first, true);
  wrong->requestId += 1;
  deliver(*wrong);
  deliver(*replyTo(*first, true), kOtherUnit);
  // Both stray replies have been through onMessage by now; had either matched, the call would be
  // ready.
  EXPECT_EQ(call.wait_for(milliseconds(100)), std::future_status::timeout);

  // Built from the same request as the strays, so it also shows that they did not use up the
  // pending entry. They carried no values, so 42 can only come from this reply.
  auto right = replyTo(*first, true);
  right->values.appendInt(42);
  deliver(*right);
  ASSERT_EQ(call.wait_for(kBound), std::future_status::ready);
  InstructPtr reply = call.get();
  EXPECT_TRUE(reply->success);
  EXPECT_EQ(reply->values.getInt(0), 42);
  EXPECT_EQ(engine.pendingCallCount(), 0u);

  InstructPtr second;
  auto again = startCall("ping", 3, &second);
  // A repeated id would let a late reply to the first call end the second one.
  EXPECT_NE(second->requestId, first->requestId);
  deliver(*replyTo(*second, true));
  again.get();
}

TEST_F(ScriptedPeer, RequestsHandedToAWaitingCallAreAllServedOnItsThread) {
  std::vector<std::thread::id> servedOn;
  // The list has no lock: the handler is expected on the owner thread only, and the test reads the
  // list after result.get().
  engine.handlers["work"] = [&](const Instruct& request, Instruct& reply) {
    servedOn.push_back(std::this_thread::get_id());
    reply.values.appendInt(request.values.getInt(0) * 2);
    return true;
  };
  InstructPtr call;
  auto result = startCall("outer", 1, &call);
  for (int i = 1; i <= 2; ++i) {
    auto request = named("work");
    // Carries the waiting call's transaction id, as a peer does when it calls back while serving
    // that call. The values 1 and 2 come back as 2 and 4 under request ids 101 and 102.
    request->transactionId = call->transactionId;
    request->requestId = 100 + i;
    request->values.appendInt(i);
    deliver(*request, i == 1 ? kUnit : kOtherUnit);  // any unit's request goes to the innermost call
  }
  // Both answers are collected before the outer call gets its reply, so they can only have been
  // served inside its wait. Each must go back to the unit that asked, not to the unit the outer
  // call is waiting for.
  for (int i = 1; i <= 2; ++i) {
    int unit = 0;
    InstructPtr answer = out.next(&unit);
    ASSERT_TRUE(answer) << "request " << i << " got no reply";
    EXPECT_EQ(answer->kind, zolv::kInstructReply);
    EXPECT_EQ(answer->replyMarker, 1);
    EXPECT_EQ(answer->requestId, 100 + i);
    EXPECT_EQ(answer->values.getInt(0), 2 * i);
    EXPECT_EQ(unit, i == 1 ? kUnit : kOtherUnit);
  }
  deliver(*replyTo(*call, true));
  ASSERT_TRUE(result.get()->success);
  ASSERT_EQ(servedOn.size(), 2u);
  EXPECT_EQ(servedOn[0], owner.id());
  EXPECT_EQ(servedOn[1], owner.id());
  EXPECT_EQ(engine.servedCount(), 0u);
  EXPECT_EQ(engine.deferredCount(), 0u);
}

TEST_F(ScriptedPeer, ARequestLeftWhenTheReplyWinsIsServedAfterTheCall) {
  // A gate that keeps the "slow" handler, and with it the owner thread, busy until the second
  // request and the reply have both been delivered.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> callReturned{false};
  std::atomic<bool> lateSeenAfterReturn{false};
  engine.handlers["slow"] = [&](const Instruct&, Instruct&) {
    released.wait();
    return true;
  };
  engine.handlers["late"] = [&](const Instruct&, Instruct&) {
    lateSeenAfterReturn = callReturned.load();
    return true;
  };
  InstructPtr call;
  auto result = startOuterCall(&callReturned);
  call = out.next();
  ASSERT_TRUE(call);
  auto slow = named("slow");
  slow->requestId = 1;
  // The order is the point of the test: "slow", then "late", then the reply, and only then the
  // release. When "slow" finishes, the reply is already there, so the call returns with "late"
  // unserved, and that request must neither be lost nor run before the return.
  deliver(*slow);
  auto late = named("late");
  late->requestId = 2;
  deliver(*late);
  deliver(*replyTo(*call, true));
  release.set_value();
  ASSERT_TRUE(result.get()->success);
  InstructPtr a = out.next(), b = out.next();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->requestId, 1);
  EXPECT_EQ(b->requestId, 2);
  EXPECT_TRUE(lateSeenAfterReturn);
  // The replies are written from within the owner's work, so the count is read only after that
  // work has run out.
  owner.drain();
  EXPECT_EQ(engine.servedCount(), 0u);
}

TEST_F(ScriptedPeer, ARequestGoesToTheOwnersWaitEvenWhenAnotherThreadWaitsLater) {
  std::thread::id servedOn;
  engine.handlers["inner"] = [&](const Instruct&, Instruct&) {
    servedOn = std::this_thread::get_id();
    return true;
  };
  InstructPtr a;
  auto onOwner = startCall("a", 1, &a);
  // startCall has already seen request "a" written, so this call, made from a thread that is not
  // the owner, is the later of the two waits.
  auto elsewhere = std::async(std::launch::async, [&] {
    Instruct request;
    request.setName("b");
    InstructPtr r;
    engine.invokeSync(2, &request, &r);
    return r;
  });
  InstructPtr b = out.next();
  ASSERT_TRUE(a && b);
  auto inner = named("inner");
  inner->requestId = 5;
  deliver(*inner);
  // Served inside the owner's wait: posting it would leave it behind that very wait.
  InstructPtr answer = out.next();
  ASSERT_TRUE(answer) << "the request was not served while the owner thread waited";
  EXPECT_EQ(answer->requestId, 5);
  EXPECT_EQ(servedOn, owner.id());
  deliver(*replyTo(*b, true));
  deliver(*replyTo(*a, true));
  EXPECT_TRUE(elsewhere.get()->success);
  EXPECT_TRUE(onOwner.get()->success);
}

TEST_F(ScriptedPeer, OneWayRequestsWaitForTheOwnersCallToReturn) {
  std::atomic<bool> callReturned{false};
  std::atomic<bool> ranAfter{false};
  std::thread::id ranOn;
  engine.handlers["note"] = [&](const Instruct&, Instruct&) {
    ranAfter = callReturned.load();
    ranOn = std::this_thread::get_id();
    return true;
  };
  // The note is delivered while the owner is inside its call and before the reply, so a handler
  // that reads callReturned as true shows that the wait did not serve it.
  auto result = startOuterCall(&callReturned);
  InstructPtr call = out.next();
  ASSERT_TRUE(call);
  // kind 0 with the one-way flag still counts as one-way
  auto note = named("note", zolv::kInstructTwoWay);
  note->oneWay = true;
  deliver(*note);
  deliver(*replyTo(*call, true));
  result.get();
  // A one-way request sends no answer to wait for; draining the owner is what makes sure that the
  // handler has run before the checks.
  owner.drain();
  EXPECT_EQ(engine.oneWayServed, 1);
  EXPECT_TRUE(ranAfter);
  EXPECT_EQ(ranOn, owner.id());
  EXPECT_TRUE(out.quiet()) << "a one-way request must not be answered";
}

TEST_F(ScriptedPeer, FailedSendEndsTheCallAndTheNextRequestGoesToTheOwner) {
  // With a failed write no reply can ever come, so invokeSync has to end by itself. It still hands
  // back a reply object, with success false and no values, so callers can read the result without
  // a null check.
  out.failSends = true;
  InstructPtr reply = owner.call([&] {
    Instruct request;
    request.setName("x");
    InstructPtr r;
    engine.invokeSync(1, &request, &r);
    return r;
  });
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->success);
  EXPECT_TRUE(reply->values.empty());
  EXPECT_EQ(engine.pendingCallCount(), 0u);
  // The answer to the next request leaves through the same sender, so sending has to work again
  // first.
  out.failSends = false;

  engine.handlers["after"] = [](const Instruct&, Instruct&) { return true; };
  // No call is waiting now. Had the failed call stayed registered as a waiter, this request would
  // be handed to a wait that nobody is in and would get no answer.
  deliver(*named("after"));
  InstructPtr answer = out.next();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->success);
  owner.drain();
  EXPECT_EQ(engine.deferredCount(), 0u);
  EXPECT_EQ(engine.servedCount(), 0u);
}

// A reply the channel refuses would leave the peer waiting for ever: a short failure
// with the same ids goes in its place.
TEST_F(ScriptedPeer, ARefusedReplyIsReplacedByAShortFailure) {
  out.refuseLongerThan = 1000;
  engine.handlers["big"] = [](const Instruct&, Instruct& reply) {
    reply.values.appendString(std::string(5000, 'b'));
    return true;
  };
  InstructPtr request = named("big");
  request->transactionId = 4097;
  request->requestId = 8193;
  request->browserId = 5;
  deliver(*request);
  InstructPtr answer = out.next();
  ASSERT_TRUE(answer) << "nothing was answered";
  EXPECT_EQ(zolv::kInstructReply, answer->kind);
  EXPECT_EQ(4097, answer->transactionId);
  EXPECT_EQ(8193, answer->requestId);
  EXPECT_EQ(5, answer->browserId);
  EXPECT_FALSE(answer->success);
  EXPECT_TRUE(answer->values.empty());
  EXPECT_TRUE(out.quiet());
  owner.drain();
  EXPECT_EQ(engine.servedCount(), 0u);
}

TEST_F(ScriptedPeer, BrokenPipeFailsWaitingCallsAndLaterOnes) {
  InstructPtr call;
  auto result = startCall("stuck", 1, &call);
  ASSERT_TRUE(call);
  // The close is reported from a thread of its own, as a reader would do, while the owner is
  // blocked in the call.
  std::thread reader([&] { engine.onUnitClosed(kUnit); });
  ASSERT_EQ(result.wait_for(kBound), std::future_status::ready);
  reader.join();
  EXPECT_FALSE(result.get()->success);
  EXPECT_EQ(engine.pendingCallCount(), 0u);

  // Not started through startCall, which would sit out its bound waiting for a request that is
  // never written.
  InstructPtr later = owner.call([&] {
    Instruct request;
    InstructPtr r;
    engine.invokeSync(1, &request, &r);
    return r;
  });
  EXPECT_FALSE(later->success);
  EXPECT_TRUE(out.quiet()) << "nothing is written to a closed unit";
}

TEST_F(ScriptedPeer, CancelEndsOnlyTheSelectedCalls) {
  InstructPtr c5, c6;
  auto r5 = startCall("five", 5, &c5);
  // The second call runs on another thread; it becomes the innermost.
  auto r6 = std::async(std::launch::async, [&] {
    Instruct request;
    request.setName("six");
    InstructPtr r;
    engine.invokeSync(6, &request, &r);
    return r;
  });
  // startCall has already removed the first request, so the next message in the outbox is the one
  // for browser 6.
  c6 = out.next();
  ASSERT_TRUE(c5 && c6);
  // The predicate selects by the context of a pending call. Only the call for browser 5 may end;
  // the one for browser 6 must keep waiting and still accept its own reply.
  engine.cancelPendingCalls([](const zolv::RequestContext& c) { return c.browserId == 5; });
  ASSERT_EQ(r5.wait_for(kBound), std::future_status::ready);
  EXPECT_FALSE(r5.get()->success);
  EXPECT_EQ(r6.wait_for(milliseconds(100)), std::future_status::timeout);
  deliver(*replyTo(*c5, true));  // late reply of the cancelled call: dropped
  deliver(*replyTo(*c6, true));
  EXPECT_TRUE(r6.get()->success);
}

// Messages that do not parse whole, cut from a real message at a given payload length.
struct BrokenCase {
  const char* what;
  int32_t kind;
  bool oneWay;
  uint32_t keepPayload;  // bytes of payload kept
  bool expectReply;
};

class BrokenMessages : public ScriptedPeer, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenMessages, AreNeverServedAsWhole) {
  const BrokenCase& c = GetParam();
  bool served = false;
  // The assignment is intended: running at all marks the message as served, which is a failure in
  // every case of this suite.
  engine.handlers["cut"] = [&](const Instruct&, Instruct&) { return served = true; };
  Instruct m;
  m.kind = c.kind;
  m.oneWay = c.oneWay;
  m.transactionId = 11;
  m.requestId = 22;
  m.browserId = 33;
  m.setName("cut");
  m.values.appendString("payload");
  zolv::Pickle full;
  Instruct::writePickle(m, full);
  // Cuts the payload and then rewrites the size in front to match. With 20 bytes kept, the buffer
  // is 24 bytes long and its size field says 20, so the frame agrees with itself and it is the
  // fields inside that run out.
  std::vector<char> bytes(full.data(), full.data() + 4 + c.keepPayload);
  const uint32_t size = c.keepPayload;
  std::memcpy(bytes.data(), &size, 4);
  engine.onMessage(kUnit, bytes.data(), bytes.size());
  owner.drain();
  EXPECT_FALSE(served);
  // Some cases expect silence, so the wait is short instead of the full five seconds.
  InstructPtr answer = out.next(nullptr, milliseconds(200));
  if (c.expectReply) {
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind, zolv::kInstructReply);
    EXPECT_FALSE(answer->success);
    EXPECT_EQ(answer->transactionId, 11);
    EXPECT_EQ(answer->requestId, 22);
  } else {
    EXPECT_FALSE(answer);
  }
  EXPECT_EQ(engine.servedCount(), 0u);
  EXPECT_EQ(engine.deferredCount(), 0u);
}

// Whether an answer is due depends on what can still be read. A two-way request with readable ids
// gets a failure reply, so that its caller does not wait for ever; with only 10 bytes the ids are
// gone and no reply could be addressed. One-way messages and reserved kinds are not answered,
// however much of them is readable.
INSTANTIATE_TEST_SUITE_P(Cut, BrokenMessages,
                         ::testing::Values(BrokenCase{"two-way, ids readable", zolv::kInstructTwoWay, false, 20, true},
                                           BrokenCase{"two-way, value cut", zolv::kInstructTwoWay, false, 56, true},
                                           BrokenCase{"two-way, ids cut", zolv::kInstructTwoWay, false, 10, false},
                                           BrokenCase{"one-way, value cut", zolv::kInstructOneWay, true, 56, false},
                                           BrokenCase{"reserved kind", 6, false, 56, false}));

TEST_F(ScriptedPeer, BrokenReplyEndsItsCallWithFailure) {
  InstructPtr call;
  auto result = startCall("q", 1, &call);
  ASSERT_TRUE(call);
  auto good = replyTo(*call, true);
  good->values.appendString("text");
  zolv::Pickle full;
  Instruct::writePickle(*good, full);
  // Drops the last two bytes, which damages the end of the message and leaves the ids at its
  // front. The size field is lowered by the same amount.
  std::vector<char> bytes(full.data(), full.data() + full.size() - 2);
  const uint32_t size = static_cast<uint32_t>(bytes.size() - 4);
  std::memcpy(bytes.data(), &size, 4);
  engine.onMessage(kUnit, bytes.data(), bytes.size());
  ASSERT_EQ(result.wait_for(kBound), std::future_status::ready);
  // The reply said success, but its values did not parse whole, so the caller must see failure.
  // Dropping the message instead would leave the call waiting.
  EXPECT_FALSE(result.get()->success);
}

TEST_F(ScriptedPeer, UnknownKindsAreDroppedWithoutReply) {
  // These messages are whole, so their kind is the only reason for the silence.
  for (int32_t kind : {2, 6, 9}) deliver(*named("x", kind));
  EXPECT_TRUE(out.quiet());
}

// Two engines, each with its owner thread, joined both ways by in-memory links that
// deliver on a reader thread of their own, like a unit's read thread.
struct TwoEngines : ::testing::Test {
  // Each side has an owner loop that serves requests and a reader loop that delivers to it. The
  // loops are declared before the engines and so outlive them.
  TaskLoop hostOwner, pageOwner, hostReader, pageReader;
  std::unique_ptr<TestEngine> host, page;

  TwoEngines() {
    // The link gets the address of the pointer, not the engine, because page does not exist yet
    // when host is built. It is followed only when a message is delivered, by which time both are
    // set.
    host.reset(new TestEngine(link(pageReader, &page), hostOwner, kUnit));
    page.reset(new TestEngine(link(hostReader, &host), pageOwner, kUnit));
  }
  ~TwoEngines() override {
    // Readers are drained before owners, since delivering a message can post work to an owner. The
    // engines are destroyed after this body, when no queued delivery refers to them any more.
    hostReader.drain();
    pageReader.drain();
    hostOwner.drain();
    pageOwner.drain();
  }
  static zolv::UnitSender link(TaskLoop& reader, std::unique_ptr<TestEngine>* to) {
    return [&reader, to](int unitId, const char* data, size_t length) {
      // The bytes are copied because delivery happens later on the reader's thread, after the
      // sender's buffer may be gone.
      auto bytes = std::make_shared<std::vector<char>>(data, data + length);
      reader.post([to, unitId, bytes] { (*to)->onMessage(unitId, bytes->data(), bytes->size()); });
      return true;
    };
  }
  // Blocks the thread it is called on until the reply comes, so the caller chooses which thread
  // does the waiting.
  static InstructPtr call(TestEngine& engine, const char* name, int value) {
    Instruct request;
    request.setName(name);
    request.values.appendInt(value);
    InstructPtr reply;
    engine.invokeSync(1, &request, &reply);
    return reply;
  }
};

TEST_F(TwoEngines, ThreeDeepChainSharesOneTransactionOnTheOwnerThreads) {
  struct Seen {
    std::thread::id thread;
    int32_t transactionId;
    bool newTransaction;
  };
  std::vector<Seen> seen;  // each entry written by the thread that served it, in order
  // Entries come from two different owner threads, hence the lock.
  std::mutex seenLock;
  auto note = [&](const Instruct& r) {
    std::lock_guard<std::mutex> guard(seenLock);
    seen.push_back({std::this_thread::get_id(), r.transactionId, r.newTransaction});
  };
  page->handlers["first"] = [&](const Instruct& r, Instruct& reply) {
    note(r);
    // Calls back into the host while the host's owner is still blocked in "first". The host must
    // serve "second" inside that wait, or both sides would wait for each other.
    InstructPtr back = call(*page, "second", r.values.getInt(0) + 1);
    reply.values.appendInt(back->values.getInt(0) + 1);
    return back->success;
  };
  host->handlers["second"] = [&](const Instruct& r, Instruct& reply) {
    note(r);
    InstructPtr again = call(*host, "third", r.values.getInt(0) + 1);
    reply.values.appendInt(again->values.getInt(0) + 1);
    return again->success;
  };
  page->handlers["third"] = [&](const Instruct& r, Instruct& reply) {
    note(r);
    reply.values.appendInt(r.values.getInt(0) + 1);
    return true;
  };
  InstructPtr reply = hostOwner.call([&] { return call(*host, "first", 0); });
  ASSERT_TRUE(reply->success);
  // The value grows by one at each step: "first" gets 0, "second" gets 1, "third" gets 2 and
  // answers 3, then "second" answers 4 and "first" answers 5.
  EXPECT_EQ(reply->values.getInt(0), 5);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].thread, pageOwner.id());
  EXPECT_EQ(seen[1].thread, hostOwner.id());
  EXPECT_EQ(seen[2].thread, pageOwner.id());
  // Only the outermost request opens a transaction; the nested ones carry its id on.
  EXPECT_TRUE(seen[0].newTransaction);
  EXPECT_FALSE(seen[1].newTransaction);
  EXPECT_FALSE(seen[2].newTransaction);
  EXPECT_EQ(seen[1].transactionId, seen[0].transactionId);
  EXPECT_EQ(seen[2].transactionId, seen[0].transactionId);
  EXPECT_EQ(host->servedCount() + page->servedCount(), 0u);
  EXPECT_EQ(host->pendingCallCount() + page->pendingCallCount(), 0u);
}

TEST_F(TwoEngines, RequestHandedToAWaitingNonOwnerThreadRunsOnTheOwner) {
  // Set before "back" is answered. The reply to "ask" depends on that answer, so the value is
  // settled by the time the test reads it.
  std::thread::id servedOn;
  host->handlers["back"] = [&](const Instruct&, Instruct&) {
    servedOn = std::this_thread::get_id();
    return true;
  };
  page->handlers["ask"] = [&](const Instruct&, Instruct& reply) {
    // Passes on the outcome of the nested call, so the test can tell a refused "back" from a
    // refused "ask".
    reply.values.appendBool(call(*page, "back", 0)->success);
    return true;
  };
  // The host call waits on a thread that is not the host's owner.
  InstructPtr reply = call(*host, "ask", 0);
  ASSERT_TRUE(reply->success);
  EXPECT_TRUE(reply->values.getBool(0));
  EXPECT_EQ(servedOn, hostOwner.id());
}

}  // namespace

// The ids' seed reads the calendar time in seconds, the value time() gives.
TEST(CallIds, SeedTimeIsTheCalendarTimeInSeconds) {
  const auto before = static_cast<uint32_t>(std::time(nullptr));
  const uint32_t seconds = zolv::callIdSeconds();
  const auto after = static_cast<uint32_t>(std::time(nullptr));
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);
}
