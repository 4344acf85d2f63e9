// Pipe and in-process links.
#include "link.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace yrq {

namespace {

// Moves whole messages between a host end and a page end, over two one-way named pipes or by a
// direct call to the other end's receiver. On pipes, send() only queues; a writer thread sends
// each message as a 4-byte length and its body, while a reader thread takes the same framing from
// the other pipe and passes the body on. Pipe transfers can be cut short by a shared stop event,
// which is how close() gets both threads to end before it closes the handles. The host has to
// create both pipes before it launches the page process.
const DWORD kPipeBuffer = 1 << 16;
// Applies to each pipe on its own, so waiting for the pair can take up to about 40 seconds.
const DWORD kConnectTimeoutMs = 20000;
// 268,435,456 bytes. The reader takes a longer announced length as a broken link, before it
// allocates a buffer for it.
const uint32_t kMaxMessage = 256u << 20;

std::wstring downName(const std::wstring& base) { return L"\\\\.\\pipe\\" + base + L"_down"; }
std::wstring upName(const std::wstring& base) { return L"\\\\.\\pipe\\" + base + L"_up"; }

// One overlapped transfer, waited for in full or until `stop` is set. The stop event
// stays set, so a close that comes between two transfers still ends the next one.
bool transfer(HANDLE h, void* buf, DWORD n, bool write, HANDLE event, HANDLE stop) {
  uint8_t* p = static_cast<uint8_t*>(buf);
  // One call may move fewer bytes than asked, so p and n advance by what was moved: a 10-byte read
  // that yields 4 goes round again for the other 6.
  while (n > 0) {
    if (WaitForSingleObject(stop, 0) == WAIT_OBJECT_0) return false;
    OVERLAPPED ov = {};
    ov.hEvent = event;
    ResetEvent(event);
    DWORD done = 0;
    BOOL ok = write ? WriteFile(h, p, n, &done, &ov) : ReadFile(h, p, n, &done, &ov);
    if (!ok) {
      if (GetLastError() != ERROR_IO_PENDING) return false;
      HANDLE waits[2] = {event, stop};
      // The transfer's event comes first in the array, so when both are set the finished transfer
      // counts and the stop is seen at the top of the next round.
      if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        CancelIoEx(h, &ov);
        GetOverlappedResult(h, &ov, &done, TRUE);  // the buffer is in use until then
        return false;
      }
      if (!GetOverlappedResult(h, &ov, &done, TRUE)) return false;
    } else if (!GetOverlappedResult(h, &ov, &done, TRUE)) {
      return false;
    }
    // A success that moved nothing would leave n unchanged and repeat without end, so it counts as
    // failure.
    if (done == 0) return false;
    p += done;
    n -= done;
  }
  return true;
}

// Reads on one thread, writes on another, so that send() never blocks its caller
// on a peer that does not read.
class PipeLink : public Link {
 public:
  PipeLink(HANDLE readPipe, HANDLE writePipe, OnMessage onMessage, OnBroken onBroken)
      : read_(readPipe), write_(writePipe), on_message_(std::move(onMessage)), on_broken_(std::move(onBroken)) {
    read_event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    write_event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    reader_ = std::thread([this] { readLoop(); });
    writer_ = std::thread([this] { writeLoop(); });
  }
  ~PipeLink() override {
    close();
    CloseHandle(read_event_);
    CloseHandle(write_event_);
    CloseHandle(stop_);
  }

  // True means queued, not delivered: messages still in the queue at close() or after a failed
  // write are dropped.
  bool send(const Bytes& m) override {
    std::lock_guard<std::mutex> g(queue_lock_);
    if (closed_ || write_failed_) return false;
    queue_.push_back(m);
    queue_wake_.notify_one();
    return true;
  }

  // Any thread, also more than one at a time.
  void close() override {
    std::lock_guard<std::mutex> closing(close_lock_);
    bool first = !closed_.exchange(true);
    if (first) {
      {
        // closed_ is set without this lock. Taking it before the wake keeps the writer from
        // testing its condition just before the change and then sleeping through the notice.
        std::lock_guard<std::mutex> g(queue_lock_);
        queue_wake_.notify_all();
      }
      SetEvent(stop_);  // ends a transfer under way and any the threads start later
    }
    joinOrDetach(reader_);
    joinOrDetach(writer_);
    // Done after the joins, so that no joined thread is left using a handle value the system may
    // already have given out again.
    if (first) {
      CloseHandle(read_);
      CloseHandle(write_);
      read_ = write_ = INVALID_HANDLE_VALUE;
    }
  }

 private:
  static void joinOrDetach(std::thread& t) {
    if (!t.joinable()) return;
    // A receiver runs on the reader thread and may call close() from there; a thread cannot join
    // itself, so it is detached.
    if (t.get_id() == std::this_thread::get_id())
      t.detach();
    else
      t.join();
  }

  void readLoop() {
    for (;;) {
      uint32_t len = 0;
      if (!transfer(read_, &len, 4, false, read_event_, stop_) || len > kMaxMessage) break;
      Bytes m(len);
      // A length of 0 is a valid message: no body is read and the receiver gets an empty one.
      if (len && !transfer(read_, m.data(), len, false, read_event_, stop_)) break;
      if (closed_) return;
      on_message_(std::move(m));
    }
    if (!closed_ && on_broken_) on_broken_();
  }

  void writeLoop() {
    for (;;) {
      Bytes m;
      {
        std::unique_lock<std::mutex> g(queue_lock_);
        queue_wake_.wait(g, [this] { return closed_ || !queue_.empty(); });
        if (closed_) return;
        // The body is swapped out under the lock and written after it is released, so a slow peer
        // holds up this thread but not the callers of send().
        m.swap(queue_.front());
        queue_.pop_front();
      }
      uint32_t len = static_cast<uint32_t>(m.size());
      if (!transfer(write_, &len, 4, true, write_event_, stop_) ||
          (len && !transfer(write_, m.data(), len, true, write_event_, stop_))) {
        // The peer is gone; the reader reports the break.
        std::lock_guard<std::mutex> g(queue_lock_);
        // From here on send() returns false, since no thread is left to empty the queue.
        write_failed_ = true;
        queue_.clear();
        return;
      }
    }
  }

  HANDLE read_, write_;
  HANDLE read_event_, write_event_;
  HANDLE stop_;  // set once by close()
  OnMessage on_message_;
  OnBroken on_broken_;
  std::mutex queue_lock_;
  std::condition_variable queue_wake_;
  std::deque<Bytes> queue_;
  bool write_failed_ = false;
  std::atomic<bool> closed_{false};
  std::mutex close_lock_;
  std::thread reader_;
  std::thread writer_;
};

HANDLE createServerPipe(const std::wstring& name, DWORD direction) {
  return CreateNamedPipeW(name.c_str(), direction | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                          PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, kPipeBuffer,
                          kPipeBuffer, 0, nullptr);
}

// Waits for a client on a server pipe, giving up when `process` ends or time runs out.
bool waitForClient(HANDLE pipe, HANDLE process) {
  HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  OVERLAPPED ov = {};
  ov.hEvent = ev;
  bool ok = false;
  if (ConnectNamedPipe(pipe, &ov)) {
    ok = true;
  } else {
    DWORD e = GetLastError();
    // The client opened the pipe between its creation and this call; that is a connection, not an
    // error.
    if (e == ERROR_PIPE_CONNECTED) {
      ok = true;
    } else if (e == ERROR_IO_PENDING) {
      HANDLE waits[2] = {ev, process};
      // Without a process handle only the connection and the time limit end the wait.
      DWORD n = process ? 2 : 1;
      DWORD r = WaitForMultipleObjects(n, waits, FALSE, kConnectTimeoutMs);
      if (r == WAIT_OBJECT_0) {
        DWORD dummy;
        ok = GetOverlappedResult(pipe, &ov, &dummy, FALSE) != 0;
      } else {
        CancelIoEx(pipe, &ov);
        DWORD dummy;
        // Waits for the cancelled request to finish, because the system may write to ov, which is
        // on this stack, until then.
        GetOverlappedResult(pipe, &ov, &dummy, TRUE);
      }
    }
  }
  CloseHandle(ev);
  return ok;
}

class InProcLink : public Link {
 public:
  struct Shared {
    std::mutex lock;
    Link::OnMessage receivers[2];
    bool closed = false;
  };
  InProcLink(std::shared_ptr<Shared> s, int peer) : shared_(std::move(s)), peer_(peer) {}
  bool send(const Bytes& m) override {
    Link::OnMessage r;
    {
      std::lock_guard<std::mutex> g(shared_->lock);
      if (shared_->closed) return false;
      r = shared_->receivers[peer_];
    }
    // Called on a copy and outside the lock, so the receiver can send back or close the link
    // without deadlock.
    r(m);
    return true;
  }
  void close() override {
    std::lock_guard<std::mutex> g(shared_->lock);
    // The flag is shared, so closing one end stops sends from both.
    shared_->closed = true;
  }

 private:
  std::shared_ptr<Shared> shared_;
  int peer_;
};

}  // namespace

std::wstring pipeNameBase(DWORD hostPid, int number) {
  wchar_t buf[64];
  // Process 1234, number 2 and tick 56789 give yrq_1234_2_56789.
  swprintf(buf, 64, L"yrq_%lu_%d_%lu", static_cast<unsigned long>(hostPid), number,
           static_cast<unsigned long>(GetTickCount()));
  return buf;
}

std::unique_ptr<Link> createHostPipeLink(const std::wstring& base, std::function<HANDLE()> launch,
                                         Link::OnMessage onMessage, Link::OnBroken onBroken, HANDLE& process) {
  process = nullptr;
  HANDLE down = createServerPipe(downName(base), PIPE_ACCESS_OUTBOUND);
  if (down == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE up = createServerPipe(upName(base), PIPE_ACCESS_INBOUND);
  if (up == INVALID_HANDLE_VALUE) {
    CloseHandle(down);
    return nullptr;
  }
  process = launch();
  if (!process) {
    CloseHandle(down);
    CloseHandle(up);
    return nullptr;
  }
  if (!waitForClient(down, process) || !waitForClient(up, process)) {
    CloseHandle(down);
    CloseHandle(up);
    return nullptr;
  }
  return std::unique_ptr<Link>(new PipeLink(up, down, std::move(onMessage), std::move(onBroken)));
}

std::unique_ptr<Link> openPagePipeLink(const std::wstring& base, Link::OnMessage onMessage, Link::OnBroken onBroken) {
  HANDLE down =
      CreateFileW(downName(base).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (down == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE up =
      CreateFileW(upName(base).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (up == INVALID_HANDLE_VALUE) {
    CloseHandle(down);
    return nullptr;
  }
  return std::unique_ptr<Link>(new PipeLink(down, up, std::move(onMessage), std::move(onBroken)));
}

void createInProcessLinks(std::unique_ptr<Link>& hostEnd, Link::OnMessage hostReceive, std::unique_ptr<Link>& pageEnd,
                          Link::OnMessage pageReceive) {
  auto shared = std::make_shared<InProcLink::Shared>();
  shared->receivers[0] = std::move(hostReceive);
  shared->receivers[1] = std::move(pageReceive);
  hostEnd.reset(new InProcLink(shared, 1));
  pageEnd.reset(new InProcLink(shared, 0));
}

}  // namespace yrq
