// A hostile local process on a host channel: it plays the page process of a channel
// that the host prepared (it creates the page's writing pipe and opens the host's), but
// speaks the wire with code of its own and writes whatever it likes: random and crafted
// packets, writes of other sizes, random, truncated and crafted messages, requests for a
// browser of another page process, registrations with another page's names. It also
// tries to take the pipes of a live page process. What it saw goes to a report file.
//
// Usage: rogue_peer <srv pipe> <cli pipe> <own browser id> <victim browser id>
//                   <victim srv pipe> <victim cli pipe> <report file> [noread]
// "noread": sends two-way requests and never reads the answers.
//        rogue_peer --host <srv pipe> <cli pipe> <browser id> <report file>
// plays the host of a page process started on these pipes (calls_page.exe).
//        rogue_peer --squat <srv pipe> <ready event> <report file>
// opens the host's pipe of a page process that has not opened it yet, sets the event,
// and reads what comes until the pipe breaks or a bound passes.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ipc/wire/instruct.h"
#include "ipc/wire/packet.h"
#include "ipc/wire/packet_assembler.h"
#include "ipc/wire/pickle.h"
#include "../support/report_file.h"
#include "rogue_peer_report.h"

using zolv::Instruct;
using zolv::InstructPtr;
using zolv::PacketHeader;

namespace {

constexpr DWORD kReplyWaitMs = 10000;

namespace key = rogue_peer_report;

std::map<std::string, std::string> report;

class Rogue {
 public:
  // Creates the pipe it writes and opens the one it reads, as either side of a channel
  // does: the page side writes "cli" and reads "srv", the host side the other way round.
  Rogue(const std::wstring& readName, const std::wstring& writeName) : srv_(readName), cli_(writeName) {}

  // As a host: every "RegisterBrowser" the page sends is answered 1 (a view).
  void answerRegistrations() { answerRegistrations_ = true; }
  int registrations() {
    std::lock_guard<std::mutex> g(lock_);
    return registrations_;
  }

  bool connect() {
    out_ = CreateNamedPipeW(cli_.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1,
                            8192, 8192, 0, nullptr);
    if (out_ == INVALID_HANDLE_VALUE) return false;
    for (int i = 0; i < 1000 && !WaitNamedPipeW(srv_.c_str(), NMPWAIT_USE_DEFAULT_WAIT); ++i) Sleep(10);
    in_ = CreateFileW(srv_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in_ == INVALID_HANDLE_VALUE) return false;
    DWORD mode = PIPE_READMODE_MESSAGE;
    SetNamedPipeHandleState(in_, &mode, nullptr, nullptr);
    if (!ConnectNamedPipe(out_, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) return false;
    return true;
  }

  void startReading() {
    reader_ = std::thread([this] { readLoop(); });
  }

  void finish() {
    CloseHandle(out_);
    CloseHandle(in_);  // ends the read loop
    if (reader_.joinable()) reader_.join();
  }

  // One write of any size: one pipe message.
  bool raw(const void* bytes, DWORD length) {
    ++inputs;
    return write(bytes, length);
  }

  void packet(const PacketHeader& h, const std::string& data = std::string()) {
    unsigned char bytes[zolv::kPacketSize] = {};
    zolv::writePacketHeader(h, bytes);
    std::memcpy(bytes + zolv::kPacketHeaderSize, data.data(), std::min<size_t>(data.size(), zolv::kChunkData));
    raw(bytes, zolv::kPacketSize);
  }

  // A message in well-formed packets, whatever its bytes are.
  void message(const std::string& bytes) {
    ++inputs;
    std::lock_guard<std::mutex> g(messageLock_);
    zolv::cutMessage(nextMessageId_++, bytes.data(), bytes.size(),
                     [this](zolv::SendPacketPtr p) { return write(p->bytes.data(), zolv::kPacketSize); });
  }

  static std::string bytesOf(const Instruct& m) {
    zolv::Pickle p;
    Instruct::writePickle(m, p);
    return std::string(p.data(), p.size());
  }

  void send(const Instruct& m) { message(bytesOf(m)); }

  // A two-way request with ids of our own choosing; its reply, or null after the wait.
  InstructPtr call(Instruct m) {
    m.kind = zolv::kInstructTwoWay;
    m.transactionId = 4242;
    m.requestId = ++nextRequestId_;
    send(m);
    std::unique_lock<std::mutex> lock(lock_);
    replied_.wait_for(lock, std::chrono::milliseconds(kReplyWaitMs), [&] { return replies_.count(m.requestId) != 0; });
    auto it = replies_.find(m.requestId);
    return it == replies_.end() ? nullptr : it->second;
  }

  long inputs = 0;
  long repliesSeen = 0;

 private:
  bool write(const void* bytes, DWORD length) {
    std::lock_guard<std::mutex> g(writeLock_);
    DWORD written = 0;
    return WriteFile(out_, bytes, length, &written, nullptr) && written == length;
  }

  void readLoop() {
    zolv::PacketAssembler assembler([this](const char* bytes, size_t length) {
      zolv::Pickle pickle(bytes, length);
      auto m = std::make_shared<Instruct>();
      if (!Instruct::readPickle(pickle, *m)) return;
      if (m->kind == zolv::kInstructTwoWay && m->name == "RegisterBrowser" && answerRegistrations_) {
        Instruct answer;
        answer.setName(m->name);
        answer.kind = zolv::kInstructReply;
        answer.replyMarker = 1;
        answer.browserId = m->browserId;
        answer.transactionId = m->transactionId;
        answer.requestId = m->requestId;
        answer.success = true;
        answer.values.appendInt(1);
        send(answer);
        std::lock_guard<std::mutex> g(lock_);
        ++registrations_;
        return;
      }
      if (m->kind != zolv::kInstructReply) return;
      std::lock_guard<std::mutex> g(lock_);
      ++repliesSeen;
      replies_[m->requestId] = m;
      replied_.notify_all();
    });
    std::vector<char> buffer(8192);
    for (;;) {
      DWORD read = 0;
      const BOOL ok = ReadFile(in_, buffer.data(), DWORD(buffer.size()), &read, nullptr);
      if (!ok && GetLastError() != ERROR_MORE_DATA) return;
      if (read == 0) return;
      assembler.onBytes(buffer.data(), read);
      if (ok) assembler.endOfPipeMessage();
    }
  }

  std::wstring srv_, cli_;
  HANDLE out_ = INVALID_HANDLE_VALUE, in_ = INVALID_HANDLE_VALUE;
  std::thread reader_;
  std::mutex lock_;
  std::condition_variable replied_;
  std::map<int32_t, InstructPtr> replies_;
  std::mutex writeLock_;    // one write on the pipe at a time
  std::mutex messageLock_;  // a message's packets go out together
  int32_t nextMessageId_ = 1;
  int32_t nextRequestId_ = 0;
  bool answerRegistrations_ = false;
  int registrations_ = 0;
};

Instruct named(const char* name, int32_t browserId, std::initializer_list<std::wstring> texts = {}) {
  Instruct m;
  m.setName(name);
  m.browserId = browserId;
  for (const std::wstring& t : texts) m.values.appendWString(t);
  return m;
}

// Packets that break the framing rules in every field, and writes of other sizes.
void craftedPackets(Rogue& r) {
  const int32_t big = zolv::kMaxMessageLength;
  const PacketHeader cases[] = {
      {0, 10, 10, 1, 0, 0},
      {-5, 10, 10, 1, 0, 0},
      {INT_MIN, 10, 10, 1, 0, 0},
      {1, 0, 0, 0, 0, 0},
      {1, -1, 10, 1, 0, 0},
      {1, big + 1, 4096, big / 4096 + 1, 0, 0},
      {1, INT_MAX, 4096, 524288, 0, 0},
      {1, 10, 0, 1, 0, 0},
      {1, 10, 4097, 1, 0, 0},
      {1, 10, 20, 1, 0, 0},
      {1, 10, -4, 1, 0, 0},
      {1, 5000, 4096, 1, 0, 0},
      {1, 5000, 4096, 3, 0, 0},
      {1, 5000, 4096, 2, 2, 0},
      {1, 5000, 4096, 2, -1, 0},
      {1, 5000, 4096, 2, 0, 100},
      {1, 5000, 904, 2, 1, INT_MAX},
      {1, 5000, 4096, 2, 1, 4096},
      {1, 5000, 904, 2, 0, 4096},
      {2, 10, 10, 0, 0, 0},
      {3, 10, 10, 1, 1, 0},
  };
  for (const PacketHeader& h : cases) r.packet(h, std::string(4096, 'q'));
  // A message whose second chunk announces another total, and a chunk sent twice.
  r.packet({10, 5000, 4096, 2, 0, 0}, std::string(4096, 'a'));
  r.packet({10, 6000, 1904, 2, 1, 4096}, std::string(1904, 'b'));
  r.packet({11, 5000, 4096, 2, 0, 0}, std::string(4096, 'a'));
  r.packet({11, 5000, 4096, 2, 0, 0}, std::string(4096, 'a'));
  // Unfinished messages of almost the largest size, more than the reader keeps at once.
  const int32_t huge = big - 1;
  for (int32_t id = 100; id < 104; ++id) r.packet({id, huge, 4096, zolv::chunkCountFor(huge), 0, 0});
  // Writes that are not one packet long.
  for (DWORD size : {1u, 23u, 100u, 4119u, 4121u, 8192u, 10000u, 20000u}) {
    std::string junk(size, '\x7f');
    r.raw(junk.data(), size);
  }
}

// Bytes that are no message, every truncation of a real one, and fields that lie.
void craftedMessages(Rogue& r, int32_t own) {
  for (const char* junk : {"a", "ab", "abc"}) r.message(junk);
  const auto withSize = [](uint32_t size, const std::string& rest) {
    return std::string(reinterpret_cast<const char*>(&size), 4) + rest;
  };
  r.message(withSize(1000, ""));
  r.message(withSize(0xffffffffu, "abcdefgh"));
  r.message(withSize(2, "abcdefgh"));

  Instruct real = named("setProfile", own, {L"key", L"value"});
  real.kind = zolv::kInstructTwoWay;
  real.transactionId = 77;
  real.requestId = 78;
  const std::string whole = Rogue::bytesOf(real);
  for (size_t n = 5; n < whole.size(); ++n) {
    std::string cut = whole.substr(0, n);
    const uint32_t payload = uint32_t(n - 4);
    std::memcpy(&cut[0], &payload, 4);
    r.message(cut);
  }
  // Word 11 is the value count, the first value's type code follows it.
  const size_t countAt = 4 + 4 * 9 + 4 + ((real.name.size() + 3) & ~size_t(3));
  const auto patched = [&](size_t at, int32_t v) {
    std::string m = whole;
    std::memcpy(&m[at], &v, 4);
    return m;
  };
  for (int32_t count : {INT_MAX, INT_MIN, -1, 3, 1000000}) r.message(patched(countAt, count));
  for (int32_t type : {0, 7, 9, 255, -1, INT_MIN}) r.message(patched(countAt + 4, type));
  for (int32_t length : {-1, INT_MAX, 0x40000000, 0x7ffffff0}) r.message(patched(countAt + 8, length));
  for (int32_t nameLength : {-1, INT_MAX, 1 << 30}) r.message(patched(4 + 4 * 9, nameLength));
  for (int32_t kind : {-1, 2, 3, 4, 5, 6, 8, 9, 1000}) r.message(patched(4, kind));
}

// Random packets and random messages, then real messages with a few bytes changed.
void randomInput(Rogue& r, int32_t own, long* tried) {
  std::mt19937 random(12345);
  const long before = r.inputs;
  for (int i = 0; i < 1500; ++i) {
    std::string p(zolv::kPacketSize, '\0');
    for (char& c : p) c = char(random());
    r.raw(p.data(), DWORD(p.size()));
  }
  for (int i = 0; i < 1500; ++i) {
    std::string body(4 + random() % 200, '\0');
    for (char& c : body) c = char(random());
    const uint32_t payload = uint32_t(body.size() - 4);
    std::memcpy(&body[0], &payload, 4);
    r.message(body);
  }
  Instruct real = named("getProfile", own, {L"rogue.key"});
  real.kind = zolv::kInstructTwoWay;
  const std::string whole = Rogue::bytesOf(real);
  for (int i = 0; i < 1500; ++i) {
    std::string m = whole;
    for (int flips = 1 + random() % 4; flips > 0; --flips) m[4 + random() % (m.size() - 4)] = char(random());
    r.message(m);
  }
  *tried = r.inputs - before;
}

// As the host of a real page process: waits for its registration, throws everything at
// it, then checks that the page still answers a plain request.
int playHost(const std::wstring& srv, const std::wstring& cli, int32_t browser, const std::wstring& reportPath) {
  Rogue r(cli, srv);
  r.answerRegistrations();
  report[key::kConnected] = r.connect() ? "1" : "0";
  if (report[key::kConnected] == "1") {
    r.startReading();
    for (int i = 0; i < 1000 && r.registrations() == 0; ++i) Sleep(10);
    report[key::kRegistered] = std::to_string(r.registrations());
    craftedPackets(r);
    craftedMessages(r, browser);
    // What only the page side reads: "closeBrowser" without its id, or with another type,
    // or for a browser the page does not have.
    Instruct noId = named("closeBrowser", browser);
    Instruct wrongType = named("closeBrowser", browser, {L"1"});
    Instruct other = named("closeBrowser", browser);
    other.values.appendInt(browser + 1000);
    for (const Instruct& m : {noId, wrongType, other}) r.call(m);
    long randomTried = 0;
    randomInput(r, browser, &randomTried);
    report[key::kRandomInputs] = std::to_string(randomTried);
    Instruct echo = named("echo", browser);
    echo.values.appendInt(31337);
    InstructPtr back = r.call(echo);
    report[key::kEcho] = back && back->success && !back->values.empty() ? std::to_string(back->values.getInt(0)) : "-";
    report[key::kInputs] = std::to_string(r.inputs);
    report[key::kReplies] = std::to_string(r.repliesSeen);
  }
  tessark_test::writeReportFile(reportPath, report);
  r.finish();
  return 0;
}

int squat(const std::wstring& pipe, const std::wstring& readyEvent, const std::wstring& reportPath) {
  const DWORD kHoldMs = 15000;
  HANDLE taken = INVALID_HANDLE_VALUE;
  for (int i = 0; i < 500 && taken == INVALID_HANDLE_VALUE; ++i) {
    taken = CreateFileW(pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (taken == INVALID_HANDLE_VALUE) Sleep(10);
  }
  report[key::kSquatted] = taken == INVALID_HANDLE_VALUE ? "0" : "1";
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, readyEvent.c_str());
  if (ready && taken != INVALID_HANDLE_VALUE) SetEvent(ready);
  long bytes = 0;
  const DWORD start = GetTickCount();
  while (taken != INVALID_HANDLE_VALUE && GetTickCount() - start < kHoldMs) {
    DWORD available = 0;
    if (!PeekNamedPipe(taken, nullptr, 0, nullptr, &available, nullptr)) break;
    if (available) {
      std::vector<char> buffer(available);
      DWORD read = 0;
      if (!ReadFile(taken, buffer.data(), available, &read, nullptr) && GetLastError() != ERROR_MORE_DATA) break;
      bytes += read;
    }
    Sleep(10);
  }
  report[key::kBytesRead] = std::to_string(bytes);
  tessark_test::writeReportFile(reportPath, report);
  return 0;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc == 5 && std::wstring(argv[1]) == L"--squat") return squat(argv[2], argv[3], argv[4]);
  if (argc == 6 && std::wstring(argv[1]) == L"--host") return playHost(argv[2], argv[3], _wtoi(argv[4]), argv[5]);
  if (argc < 8) return 2;
  const std::wstring srv = argv[1], cli = argv[2];
  const int32_t own = _wtoi(argv[3]), victim = _wtoi(argv[4]);
  const std::wstring victimSrv = argv[5], victimCli = argv[6], reportPath = argv[7];
  const bool noRead = argc > 8 && std::wstring(argv[8]) == L"noread";

  // The live page's pipes: both are taken, one instance each.
  HANDLE squat = CreateFileW(victimSrv.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  report[key::kOpenVictimPipe] = squat == INVALID_HANDLE_VALUE ? "refused" : "opened";
  if (squat != INVALID_HANDLE_VALUE) CloseHandle(squat);
  squat = CreateNamedPipeW(victimCli.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE, 1, 8192, 8192, 0, nullptr);
  report[key::kCreateVictimPipe] = squat == INVALID_HANDLE_VALUE ? "refused" : "created";
  if (squat != INVALID_HANDLE_VALUE) CloseHandle(squat);

  Rogue r(srv, cli);
  if (!r.connect()) {
    report[key::kConnected] = "0";
  } else {
    report[key::kConnected] = "1";
    if (noRead) {
      // Many requests whose answers pile up on the host's side of a pipe nobody reads.
      Instruct ask = named("getProfile", 999999, {L"k"});
      ask.kind = zolv::kInstructTwoWay;
      // Many packets to one write: the reader joins packets across its reads.
      const int kBatch = 32;
      const int kUnread = 40000;  // answers: about twice what the host queues for a peer
      const DWORD t0 = GetTickCount();
      std::string batch;
      for (int i = 0; i < kUnread; ++i) {
        ask.requestId = i + 1;
        const std::string bytes = Rogue::bytesOf(ask);
        zolv::cutMessage(i + 1, bytes.data(), bytes.size(), [&](zolv::SendPacketPtr p) {
          batch.append(reinterpret_cast<const char*>(p->bytes.data()), zolv::kPacketSize);
          return true;
        });
        if ((i + 1) % kBatch == 0) {
          r.raw(batch.data(), DWORD(batch.size()));
          batch.clear();
        }
      }
      if (!batch.empty()) r.raw(batch.data(), DWORD(batch.size()));
      r.inputs = kUnread;
      report[key::kInputs] = std::to_string(r.inputs);
      report[key::kSendMs] = std::to_string(GetTickCount() - t0);
      Sleep(300);
    } else {
      r.startReading();
      craftedPackets(r);
      craftedMessages(r, own);
      long randomTried = 0;
      randomInput(r, own, &randomTried);
      report[key::kRandomInputs] = std::to_string(randomTried);

      // Requests for the victim's browser: none may be served.
      int servedForeign = 0, answeredForeign = 0;
      for (const Instruct& m :
           {named("getProfile", victim, {L"posted." + std::to_wstring(victim)}),
            named("setProfile", victim, {L"posted." + std::to_wstring(victim), L"stolen"}),
            named("RegisterBrowser", victim, {srv, cli}), named("RegisterBrowser", victim, {victimSrv, victimCli}),
            named("RegisterBrowser", own, {victimSrv, victimCli})}) {
        InstructPtr reply = r.call(m);
        answeredForeign += reply != nullptr;
        servedForeign += reply && reply->success;
      }
      Instruct oneWay = named("setProfile", victim, {L"posted." + std::to_wstring(victim), L"stolen"});
      oneWay.kind = zolv::kInstructOneWay;
      oneWay.oneWay = true;
      r.send(oneWay);
      // Replies nobody asked for.
      for (int32_t id : {0, 1, 4096, 78, INT_MAX}) {
        Instruct forged = named("callJSMethod", victim);
        forged.kind = zolv::kInstructReply;
        forged.transactionId = id;
        forged.requestId = id;
        forged.success = true;
        forged.values.appendWString(L"forged");
        r.send(forged);
      }
      report[key::kForeignAnswered] = std::to_string(answeredForeign);
      report[key::kForeignServed] = std::to_string(servedForeign);

      // Its own browser, registered with its own names, is served.
      InstructPtr reg = r.call(named("RegisterBrowser", own, {srv, cli}));
      report[key::kOwnRegistered] =
          reg && reg->success && !reg->values.empty() ? std::to_string(reg->values.getInt(0)) : "-";
      r.call(named("setProfile", own, {L"rogue.key", L"mine"}));
      InstructPtr mine = r.call(named("getProfile", own, {L"rogue.key"}));
      report[key::kOwnValue] = mine && mine->success && !mine->values.empty()
                                   ? std::string(mine->values.getWString(0).begin(), mine->values.getWString(0).end())
                                   : "-";
      report[key::kInputs] = std::to_string(r.inputs);
      report[key::kReplies] = std::to_string(r.repliesSeen);
    }
  }
  tessark_test::writeReportFile(reportPath, report);
  r.finish();
  return 0;
}
