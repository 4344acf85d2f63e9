// Channel units over real named pipes: the registry, two processes exchanging messages,
// a peer that dies, and closing units without leaking handles or threads.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "channel_messages.h"
#include "ipc/channel/ipc_manager.h"

using channel_test::streamMessage;
using std::chrono::milliseconds;
using UnitPtr = std::shared_ptr<zolv::IPCUnit>;

namespace {

constexpr milliseconds kWait{30000};

// Names in the host's format, unique across the test programs that share one wineserver.
std::pair<std::wstring, std::wstring> pipeNames() {
  static std::atomic<int> counter{0};
  const int n = static_cast<int>(::GetCurrentProcessId()) * 100 + ++counter;
  std::wstring tag;
  for (DWORD v = ::GetCurrentProcessId() + n; tag.size() < 3; v /= 25) tag.push_back(L'a' + v % 25);
  return {L"\\\\.\\pipe\\srv_" + tag + L"_" + std::to_wstring(n),
          L"\\\\.\\pipe\\cli_" + tag + L"_" + std::to_wstring(n)};
}

// Collects what a unit receives; its on-message callback runs on the unit's read thread.
struct Inbox {
  std::mutex lock;
  std::condition_variable changed;
  std::map<char, int> next;  // per stream tag: the next expected sequence number
  std::vector<std::string> faults;
  int messages = 0;

  void take(const char* bytes, size_t length) {
    std::lock_guard<std::mutex> guard(lock);
    const char tag = bytes[0];
    const int seq = next[tag]++;
    if (std::string(bytes, length) != streamMessage(tag, seq))
      faults.push_back(std::string("stream ") + tag + " message " + std::to_string(seq) + " of " +
                       std::to_string(length) + " bytes is wrong or out of order");
    ++messages;
    changed.notify_all();
  }
  // The stream's first expected message is its `seq`-th.
  void startAt(char tag, int seq) {
    std::lock_guard<std::mutex> guard(lock);
    next[tag] = seq;
  }
  bool waitFor(int count) {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, kWait, [&] { return messages >= count; });
  }
};

void collectInto(const UnitPtr& unit, const std::shared_ptr<Inbox>& inbox) {
  unit->setOnMessage([inbox](const char* b, size_t n) { inbox->take(b, n); });
}

UnitPtr collectingUnit(const std::pair<std::wstring, std::wstring>& names, const std::shared_ptr<Inbox>& inbox) {
  UnitPtr unit = ipcManager.createUnit(names.first, names.second);
  collectInto(unit, inbox);
  return unit;
}

// Unregisters and releases the unit, which closes it here.
void dropUnit(UnitPtr& unit) {
  ipcManager.removeUnit(unit->id());
  unit.reset();
}

bool sendMessage(const UnitPtr& unit, char tag, int seq) {
  const std::string m = streamMessage(tag, seq);
  return unit->send(m.data(), m.size());
}

// The peer program, started with the two names in the order its own unit uses them.
class Peer {
 public:
  Peer(const std::wstring& first, const std::wstring& second) {
    wchar_t path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring exe(path, n);
    exe = exe.substr(0, exe.find_last_of(L"\\/") + 1) + L"channel_peer.exe";
    std::wstring command = L"\"" + exe + L"\" " + first + L" " + second;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (::CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      ::CloseHandle(pi.hThread);
      process_.reset(pi.hProcess);
    }
  }
  ~Peer() {
    if (process_.valid() && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT)
      ::TerminateProcess(process_.get(), 1);
  }
  bool started() const { return process_.valid(); }
  void kill() {
    ::TerminateProcess(process_.get(), 9);
    ::WaitForSingleObject(process_.get(), INFINITE);
  }
  // The exit code, or -1 when the peer did not end in time.
  long exitCode() {
    if (::WaitForSingleObject(process_.get(), static_cast<DWORD>(kWait.count())) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    ::GetExitCodeProcess(process_.get(), &code);
    return static_cast<long>(code);
  }

 private:
  zolv::ScopedHandle process_;
};

int threadCount() {
  zolv::ScopedHandle snap(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL ok = ::Thread32First(snap.get(), &entry); ok; ok = ::Thread32Next(snap.get(), &entry))
    if (entry.th32OwnerProcessID == ::GetCurrentProcessId()) ++count;
  return count;
}

// Wine answers GetProcessHandleCount with 0; there every handle value that the system
// recognises is counted instead (handle values are multiples of 4).
DWORD handleCount() {
  DWORD count = 0;
  if (::GetProcessHandleCount(::GetCurrentProcess(), &count) && count > 0) return count;
  constexpr uintptr_t kHighestProbed = 1 << 16;
  for (uintptr_t value = 4; value < kHighestProbed; value += 4) {
    DWORD flags = 0;
    if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
  }
  return count;
}

// Waits, with the test's bound, until `done` holds.
template <class Done>
bool eventually(Done done) {
  const auto end = std::chrono::steady_clock::now() + kWait;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

}  // namespace

TEST(ChannelRegistry, IdsNamesAndRemoval) {
  const auto a = pipeNames(), b = pipeNames();
  const size_t before = ipcManager.size();
  UnitPtr first = ipcManager.createUnit(a.first, a.second);
  UnitPtr second = ipcManager.createUnit(b.first, b.second);
  EXPECT_EQ(second->id(), first->id() + 1);
  EXPECT_EQ(ipcManager.findUnit(first->id()), first);
  EXPECT_EQ(ipcManager.findUnitByNames(b.first, b.second), second->id());
  EXPECT_EQ(ipcManager.findUnitByNames(a.second, a.first), 0);  // swapped
  EXPECT_EQ(ipcManager.findUnitByNames(a.first, b.second), 0);

  ipcManager.removeUnit(second->id() + 1000);
  EXPECT_EQ(ipcManager.size(), before + 2);
  ipcManager.removeUnit(first->id());
  EXPECT_EQ(ipcManager.findUnit(first->id()), nullptr);
  ipcManager.removeUnit(second->id());
  EXPECT_EQ(ipcManager.size(), before);
}

// Shutting down closes every channel; owners hear it as they would a broken pipe, so a
// call still waiting on one of them ends instead of waiting for ever.
TEST(ChannelRegistry, CloseAllTellsEveryOwner) {
  const auto a = pipeNames(), b = pipeNames();
  UnitPtr first = ipcManager.createUnit(a.first, a.second);
  UnitPtr second = ipcManager.createUnit(b.first, b.second);
  std::mutex lock;
  std::vector<int32_t> told;
  for (const UnitPtr& unit : {first, second})
    unit->setOnClosed([&](int32_t id) {
      std::lock_guard<std::mutex> guard(lock);
      told.push_back(id);
    });
  ipcManager.closeAll();
  EXPECT_EQ(told, (std::vector<int32_t>{first->id(), second->id()}));
  EXPECT_EQ(ipcManager.findUnit(first->id()), nullptr);
  EXPECT_FALSE(first->send("x", 1));
  first->close();  // already closed: nothing more is told
  EXPECT_EQ(told.size(), 2u);

  // Until the registry is opened again, a unit made (a late page process, say) is closed
  // at once: nothing would serve it.
  const auto c = pipeNames();
  UnitPtr late = ipcManager.createUnit(c.first, c.second);
  EXPECT_FALSE(late->send("x", 1));
  EXPECT_EQ(ipcManager.findUnit(late->id()), nullptr);
  EXPECT_EQ(WaitForSingleObject(late->reader().closedEvent(), 0), WAIT_OBJECT_0);
  ipcManager.reopen();
  UnitPtr again = ipcManager.createUnit(c.first, c.second);
  EXPECT_EQ(ipcManager.findUnit(again->id()), again);
  ipcManager.removeUnit(again->id());
}

TEST(ChannelRegistry, SecondPipeOfTheSameNameIsRefused) {
  const auto names = pipeNames();
  UnitPtr first = ipcManager.createUnit(names.first, names.second);
  UnitPtr clash = ipcManager.createUnit(names.first, L"\\\\.\\pipe\\cli_unused_1");
  EXPECT_TRUE(first->writer().created());
  EXPECT_FALSE(clash->writer().created());
  EXPECT_FALSE(clash->send("x", 1));
  ipcManager.removeUnit(first->id());
  ipcManager.removeUnit(clash->id());
}

// A peer that writes what it likes: packets that break the rules and a pipe message
// that is no packet are dropped, the channel goes on, and closing the pipe removes
// the unit.
TEST(Channel, BadPacketsFromThePeerAreDroppedAndTheChannelGoesOn) {
  const auto names = pipeNames();
  zolv::ScopedHandle raw(::CreateNamedPipeW(names.second.c_str(), PIPE_ACCESS_DUPLEX,
                                            PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 8192, 8192, 0,
                                            nullptr));
  ASSERT_TRUE(raw.valid());
  auto inbox = std::make_shared<Inbox>();
  UnitPtr unit = collectingUnit(names, inbox);
  ASSERT_TRUE(::ConnectNamedPipe(raw.get(), nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED);

  auto write = [&](const void* bytes, DWORD length) {
    DWORD written = 0;
    return ::WriteFile(raw.get(), bytes, length, &written, nullptr) && written == length;
  };
  std::vector<zolv::SendPacketPtr> packets;
  auto keep = [&](zolv::SendPacketPtr p) {
    packets.push_back(std::move(p));
    return true;
  };
  const std::string big(10000, 'z');
  ASSERT_TRUE(zolv::cutMessage(5, big.data(), big.size(), keep));  // packets 0..2
  const std::string good = streamMessage('a', 1);
  ASSERT_TRUE(zolv::cutMessage(6, good.data(), good.size(), keep));  // packets 3..4
  zolv::PacketHeader huge = zolv::readPacketHeader(packets[0]->bytes.data());
  huge.messageId = 7;
  huge.totalLength = zolv::kMaxMessageLength + 1;
  huge.chunkCount = zolv::chunkCountFor(huge.totalLength);
  auto hugePacket = std::make_shared<zolv::_SENDPACKET>(*packets[0]);
  zolv::writePacketHeader(huge, hugePacket->bytes.data());

  inbox->startAt('a', 1);  // before any write: the unit's read thread takes it at once
  ASSERT_TRUE(write("not a packet", 12));
  ASSERT_TRUE(write(hugePacket->bytes.data(), zolv::kPacketSize));
  for (int i : {0, 0, 1, 2, 3, 4})  // chunk 0 twice drops message 5 before it completes
    ASSERT_TRUE(write(packets[i]->bytes.data(), zolv::kPacketSize));
  ASSERT_TRUE(inbox->waitFor(1));
  {
    std::lock_guard<std::mutex> guard(inbox->lock);
    EXPECT_EQ(inbox->messages, 1);
    EXPECT_EQ(inbox->faults, std::vector<std::string>{});
  }
  EXPECT_EQ(ipcManager.findUnit(unit->id()), unit);

  raw.reset();
  EXPECT_TRUE(eventually([&] { return ipcManager.findUnit(unit->id()) == nullptr; }));
  EXPECT_TRUE(unit->peerClosed());
  EXPECT_FALSE(unit->send("x", 1));
}

// A peer that opens our pipe but never reads: the queued packets fill the pipe and the
// worker waits inside a write, which closing the unit must end at once.
TEST(Channel, CloseEndsAWriteThatThePeerNeverReads) {
  const auto names = pipeNames();
  UnitPtr unit = ipcManager.createUnit(names.first, names.second);
  zolv::ScopedHandle silent(::CreateFileW(names.first.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(silent.valid()) << ::GetLastError();
  const std::string big = streamMessage('a', 2);
  ASSERT_TRUE(unit->send(big.data(), big.size()));
  EXPECT_TRUE(eventually([&] { return unit->writer().connected(); }));
  // The writer is stuck in a write: the pipe holds its 8192 bytes and more (the write
  // that waits), most of the message's 256 packets still wait in the queue, and a
  // moment later nothing has moved.
  DWORD inPipe = 0;
  EXPECT_TRUE(eventually([&] {
    return ::PeekNamedPipe(silent.get(), nullptr, 0, nullptr, &inPipe, nullptr) && inPipe >= 8192;
  })) << "the pipe did not fill: "
      << inPipe << " bytes";
  const size_t waiting = unit->writer().queued();
  EXPECT_GT(waiting, 200u);
  EXPECT_LT(waiting, 256u);
  std::this_thread::sleep_for(milliseconds(100));
  DWORD inPipeLater = 0;
  ::PeekNamedPipe(silent.get(), nullptr, 0, nullptr, &inPipeLater, nullptr);
  EXPECT_EQ(unit->writer().queued(), waiting) << "the writer went on writing";
  EXPECT_EQ(inPipeLater, inPipe);

  const auto start = std::chrono::steady_clock::now();
  dropUnit(unit);
  const auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_LT(took.count(), 2000);
}

// Two threads of this process and two threads of the peer send 1 B, 4097 B and 1 MiB
// messages at once; the peer echoes ours. Every stream arrives whole and in order.
TEST(Channel, MessagesBothWaysInOrderFromTwoSenderThreads) {
  const auto names = pipeNames();
  auto inbox = std::make_shared<Inbox>();
  UnitPtr unit = collectingUnit(names, inbox);
  Peer peer(names.second, names.first);
  ASSERT_TRUE(peer.started());

  std::atomic<int> failed{0};
  std::vector<std::thread> senders;
  for (char tag : {'a', 'b'}) {
    senders.emplace_back([&, tag] {
      for (int seq = 0; seq < channel_test::kStreamLength; ++seq)
        if (!sendMessage(unit, tag, seq)) ++failed;
    });
  }
  ASSERT_TRUE(unit->send(&channel_test::kBurst, 1));
  for (auto& t : senders) t.join();
  EXPECT_EQ(failed, 0);

  ASSERT_TRUE(inbox->waitFor(4 * channel_test::kStreamLength)) << inbox->messages << " messages arrived";
  {
    std::lock_guard<std::mutex> guard(inbox->lock);
    EXPECT_EQ(inbox->faults, std::vector<std::string>{});
    for (char tag : {'a', 'b', 'c', 'd'}) EXPECT_EQ(inbox->next[tag], channel_test::kStreamLength) << tag;
  }
  dropUnit(unit);  // closing our end ends the peer
  EXPECT_EQ(peer.exitCode(), 0);
}

// Senders write their own packets while the pipe takes them and hand over to the worker
// when it is full. Eight threads at once, with 1 MiB messages filling the pipe between
// small ones, keep passing the writing back and forth: every stream must still arrive
// whole and in order, with nothing lost.
TEST(Channel, ManySenderThreadsKeepOrderWhileTheWorkerTakesOver) {
  const auto names = pipeNames();
  auto inbox = std::make_shared<Inbox>();
  UnitPtr unit = collectingUnit(names, inbox);
  Peer peer(names.second, names.first);
  ASSERT_TRUE(peer.started());

  const std::string tags = "efghijkl";
  std::atomic<int> failed{0};
  std::vector<std::thread> senders;
  for (char tag : tags) {
    senders.emplace_back([&, tag] {
      for (int seq = 0; seq < channel_test::kStreamLength; ++seq)
        if (!sendMessage(unit, tag, seq)) ++failed;
    });
  }
  for (auto& t : senders) t.join();  // the threads end while their packets may still wait
  EXPECT_EQ(failed, 0);

  const int expected = static_cast<int>(tags.size()) * channel_test::kStreamLength;
  ASSERT_TRUE(inbox->waitFor(expected)) << inbox->messages << " of " << expected << " messages arrived";
  {
    std::lock_guard<std::mutex> guard(inbox->lock);
    EXPECT_EQ(inbox->faults, std::vector<std::string>{});
    for (char tag : tags) EXPECT_EQ(inbox->next[tag], channel_test::kStreamLength) << tag;
  }
  // Idle again: a message sent now goes out at once, behind everything before it.
  ASSERT_TRUE(sendMessage(unit, 'e', channel_test::kStreamLength));
  ASSERT_TRUE(inbox->waitFor(expected + 1));
  EXPECT_EQ(inbox->faults, std::vector<std::string>{});
  dropUnit(unit);
  EXPECT_EQ(peer.exitCode(), 0);
}

TEST(Channel, MessageSentBeforeThePeerExistsArrivesWhenItConnects) {
  const auto names = pipeNames();
  auto inbox = std::make_shared<Inbox>();
  UnitPtr unit = collectingUnit(names, inbox);
  ASSERT_TRUE(sendMessage(unit, 'a', 1));          // 4097 bytes, two packets
  std::this_thread::sleep_for(milliseconds(100));  // the writer retries meanwhile
  EXPECT_FALSE(unit->writer().connected());
  EXPECT_FALSE(unit->peerClosed());  // its reader keeps looking for the peer's pipe
  EXPECT_EQ(ipcManager.findUnit(unit->id()), unit);

  inbox->startAt('a', 1);
  Peer peer(names.second, names.first);
  ASSERT_TRUE(peer.started());
  ASSERT_TRUE(inbox->waitFor(1));
  EXPECT_EQ(inbox->faults, std::vector<std::string>{});
  dropUnit(unit);
  EXPECT_EQ(peer.exitCode(), 0);
}

TEST(Channel, PeerDeathRemovesTheUnitAndEndsItsThreads) {
  const int threadsBefore = threadCount();
  const auto names = pipeNames();
  auto inbox = std::make_shared<Inbox>();
  int32_t id = 0;
  auto closedId = std::make_shared<std::atomic<int32_t>>(0);
  std::weak_ptr<zolv::IPCUnit> weak;
  Peer peer(names.second, names.first);
  ASSERT_TRUE(peer.started());
  {
    UnitPtr unit = collectingUnit(names, inbox);
    unit->setOnClosed([closedId](int32_t unitId) { *closedId = unitId; });
    id = unit->id();
    weak = unit;
    ASSERT_TRUE(sendMessage(unit, 'a', 0));
    ASSERT_TRUE(inbox->waitFor(1));
  }
  // Only the registry holds the unit now: it is destroyed on its own read thread.
  peer.kill();
  EXPECT_TRUE(eventually([&] { return ipcManager.findUnit(id) == nullptr; }));
  EXPECT_TRUE(eventually([&] { return weak.expired(); }));
  EXPECT_EQ(*closedId, id);  // told before the unit went
  EXPECT_TRUE(eventually([&] { return threadCount() == threadsBefore; }))
      << threadCount() << " threads, " << threadsBefore << " before";
}

// Each cycle: two units of this process connected to each other exchange a message and
// one closes, which breaks the other's pipe so that it goes on its own read thread; a
// third unit whose peer never comes closes with a write still waiting.
TEST(Channel, CreateCloseCyclesLeakNoHandleOrThread) {
  auto cycle = [] {
    const auto names = pipeNames();
    auto inboxA = std::make_shared<Inbox>(), inboxB = std::make_shared<Inbox>();
    UnitPtr a = collectingUnit(names, inboxA);
    UnitPtr b = collectingUnit({names.second, names.first}, inboxB);
    UnitPtr lonely = ipcManager.createUnit(pipeNames().first, pipeNames().second);
    inboxA->startAt('b', 1);
    const bool sent = sendMessage(a, 'a', 0) && sendMessage(b, 'b', 1) && sendMessage(lonely, 'c', 0);
    const bool arrived = inboxA->waitFor(1) && inboxB->waitFor(1) && inboxA->faults.empty() && inboxB->faults.empty();
    const int32_t idB = b->id();
    std::weak_ptr<zolv::IPCUnit> weakB = b;
    b.reset();
    dropUnit(a);
    dropUnit(lonely);
    const bool bGone = eventually([&] { return weakB.expired() && !ipcManager.findUnit(idB); });
    return sent && arrived && bGone;
  };
  const int threadsBefore = threadCount();
  ASSERT_TRUE(cycle());  // first use sets up what the process keeps
  // A unit destroyed on its read thread is done once that thread has gone.
  ASSERT_TRUE(eventually([&] { return threadCount() == threadsBefore; }));
  const DWORD handlesBefore = handleCount();
  ASSERT_GT(handlesBefore, 0u);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(cycle()) << "cycle " << i;
  const auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_TRUE(eventually([&] { return threadCount() == threadsBefore; }))
      << threadCount() << " threads, " << threadsBefore << " before";
  // The last units go on their read threads, which may still be ending.
  EXPECT_TRUE(eventually([&] { return handleCount() == handlesBefore; }))
      << handleCount() << " handles, " << handlesBefore << " before";
  EXPECT_LT(took.count(), 20000) << "closing should not wait for anything";
}

// The reading end asks who serves the pipe it opens: a pipe served by a process the check
// refuses is closed and the unit ends as if the pipe had broken, with nothing delivered;
// the check is handed the real server (here this process).
TEST(Channel, PipeServedByARefusedProcessEndsTheUnit) {
  struct Case {
    bool accept;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.accept ? "accepted" : "refused");
    const auto names = pipeNames();
    auto asked = std::make_shared<std::atomic<unsigned long>>(0);
    UnitPtr server = ipcManager.createUnit(names.second, names.first);
    auto inbox = std::make_shared<Inbox>();
    UnitPtr checked = ipcManager.createUnit(names.first, names.second, [asked, c](unsigned long pid) {
      *asked = pid;
      return c.accept;
    });
    collectInto(checked, inbox);
    auto closedId = std::make_shared<std::atomic<int32_t>>(0);
    checked->setOnClosed([closedId](int32_t id) { *closedId = id; });
    ASSERT_TRUE(sendMessage(server, 'a', 0));
    if (c.accept) {
      EXPECT_TRUE(inbox->waitFor(1));
      EXPECT_FALSE(checked->reader().refused());
      EXPECT_EQ(*closedId, 0);
    } else {
      EXPECT_EQ(::WaitForSingleObject(checked->reader().closedEvent(), 30000), WAIT_OBJECT_0);
      EXPECT_TRUE(eventually([&] { return *closedId == checked->id(); })) << "the owner was not told";
      EXPECT_TRUE(checked->reader().refused());
      EXPECT_TRUE(checked->peerClosed());
      EXPECT_FALSE(ipcManager.findUnit(checked->id()));
      EXPECT_EQ(inbox->messages, 0);
    }
    EXPECT_EQ(*asked, ::GetCurrentProcessId());
    dropUnit(server);
    ipcManager.removeUnit(checked->id());
  }
}
