// Host side of page processes: launch with the launch callbacks, the link, the
// end of a process (asked, waited for, bounded) and the report of one that died.
#include "page_process.h"

#include "engine.h"
#include "host_browser.h"
#include "messages.h"
#include "page_side.h"
#include "wire.h"
#include "yrq_test.h"

namespace yrq {

namespace {
// Starts page processes, feeds them messages and settles their end. start() hops from the UI
// thread to IO and on to the launcher thread, where launch() creates the process and linkUp()
// flushes what send() queued meanwhile. In single-process mode the IO step links a page side
// inside the host instead. An end comes either from end(), which asks and waits, or from a broken
// link or failed launch, which leads to terminated() on the UI thread. The flags under lock_
// decide whether the browsers hear of it. dispatchFromPage() carries messages the other way.
const DWORD kExitWaitMs = 5000;
const DWORD kKillWaitMs = 2000;
const DWORD kTerminatedKilledCode = 0x59525100;  // exit code of a test kill

std::mutex g_exit_lock;
// Outlives the PageProcess objects, so a code can be asked for after its process has left the
// engine's list. A later process that served the same browser overwrites the entry.
std::map<int, long> g_exit_codes;  // browser id -> exit code of its ended page process

std::wstring hostExecutable() {
  wchar_t buf[MAX_PATH * 2];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH * 2);
  return std::wstring(buf, n);
}
}  // namespace

long pageExitCode(int browserId) {
  std::lock_guard<std::mutex> g(g_exit_lock);
  auto it = g_exit_codes.find(browserId);
  return it == g_exit_codes.end() ? -1 : it->second;
}

PageProcess::PageProcess(bool inHost) : in_host_(inHost) {}

PageProcess::~PageProcess() {
  if (link_) link_->close();
  if (process_) CloseHandle(process_);
}

bool PageProcess::ended() {
  std::lock_guard<std::mutex> g(lock_);
  return ended_;
}

void PageProcess::addBrowser(int id) {
  std::lock_guard<std::mutex> g(lock_);
  browsers_.insert(id);
  // Stays after removeBrowser(), so the exit code is also recorded for browsers that closed before
  // the process ended.
  served_.insert(id);
}

bool PageProcess::hasBrowser(int id) {
  std::lock_guard<std::mutex> g(lock_);
  return browsers_.count(id) != 0;
}

void PageProcess::removeBrowser(int id) {
  bool last;
  {
    std::lock_guard<std::mutex> g(lock_);
    browsers_.erase(id);
    last = browsers_.empty() && !in_host_;
  }
  if (last) {
    std::shared_ptr<PageProcess> self = shared_from_this();
    // end() can block for seconds, so it runs on the launcher thread instead of the UI thread.
    // self keeps the object alive until then.
    postTo(TID_PROCESS_LAUNCHER, [self] { self->end(); });
  }
}

void PageProcess::send(const Bytes& m) {
  // Held from the state check through the link call, so two senders cannot overtake each other
  // between the two.
  std::lock_guard<std::mutex> order(send_lock_);
  Link* link;
  {
    std::lock_guard<std::mutex> g(lock_);
    if (ended_ || failed_ || exiting_) return;
    if (!ready_) {
      pending_.push_back(m);
      return;
    }
    // The pointer stays good once lock_ is released: link_ is set in linkUp(), and closing it
    // leaves the object in place.
    link = link_.get();
  }
  link->send(m);
}

void PageProcess::start() {
  Engine& e = engine();
  {
    std::lock_guard<std::recursive_mutex> g(e.lock);
    number_ = ++e.page_process_count;
  }
  // Filled by OnRenderProcessThreadCreated on the IO thread, then sent by linkUp() in kMsgInit and
  // handed to the page side's OnRenderThreadCreated.
  CefRefPtr<CefListValue> extra = CefListValue::Create();
  CefRefPtr<CefBrowserProcessHandler> bph = browserProcessHandler();
  CefRefPtr<CefCommandLine> cmd = CefCommandLine::CreateCommandLine();
  std::wstring program =
      e.settings.browser_subprocess_path.empty() ? hostExecutable() : e.settings.browser_subprocess_path.ToWString();
  cmd->SetProgram(program);
  cmd->AppendSwitchWithValue("type", "renderer");
  if (in_host_)
    cmd->AppendSwitch("single-process");
  else
    cmd->AppendSwitchWithValue("yrq-link", pipeNameBase(GetCurrentProcessId(), number_));
  logCall("engine:OnBeforeChildProcessLaunch", narrow(cmd->GetCommandLineString()));
  if (bph) bph->OnBeforeChildProcessLaunch(cmd);
  std::shared_ptr<PageProcess> self = shared_from_this();
  bool posted = postTo(TID_IO, [self, extra, cmd] {
    CefRefPtr<CefBrowserProcessHandler> h = browserProcessHandler();
    if (h) h->OnRenderProcessThreadCreated(extra);
    if (self->in_host_) {
      // The page side runs on the host's renderer thread, linked in memory.
      std::unique_ptr<Link> hostEnd, pageEnd;
      std::shared_ptr<PageSide> page = std::make_shared<PageSide>(true);
      // Weak because the PageProcess owns the link that holds this callback; a strong pointer
      // would keep both alive.
      std::weak_ptr<PageProcess> weak = self;
      createInProcessLinks(
          hostEnd,
          [weak](Bytes m) {
            if (auto p = weak.lock()) dispatchFromPage(p, std::move(m));
          },
          pageEnd, [page](Bytes m) { page->receive(std::move(m)); });
      page->setLink(std::move(pageEnd));
      {
        // The renderer thread must exist before linkUp(), whose first message PageSide::receive()
        // posts to it. A thread from an earlier start is reused.
        std::lock_guard<std::recursive_mutex> g(engine().lock);
        if (!engine().renderer) {
          engine().renderer = std::make_shared<TaskThread>(TID_RENDERER, "renderer");
          engine().renderer->start();
        }
        engine().page = page;
      }
      self->linkUp(std::move(hostEnd), extra);
      return;
    }
    std::shared_ptr<PageProcess> again = self;
    if (!postTo(TID_PROCESS_LAUNCHER, [again, extra, cmd] { again->launch(extra, cmd); })) {
      std::lock_guard<std::mutex> g(self->lock_);
      self->failed_ = true;
    }
  });
  if (!posted) {
    std::lock_guard<std::mutex> g(lock_);
    failed_ = true;
  }
}

void PageProcess::launch(CefRefPtr<CefListValue> extra, CefRefPtr<CefCommandLine> cmd) {
  std::wstring base = cmd->GetSwitchValue("yrq-link").ToWString();
  std::wstring line = cmd->GetCommandLineString().ToWString();
  std::weak_ptr<PageProcess> weak = shared_from_this();
  HANDLE proc = nullptr;
  DWORD pid = 0;
  std::unique_ptr<Link> link = createHostPipeLink(
      base,
      [&]() -> HANDLE {
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        // CreateProcessW may write into the command line, so it gets its own zero-terminated copy.
        std::vector<wchar_t> buf(line.begin(), line.end());
        buf.push_back(0);
        if (!CreateProcessW(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
          return nullptr;
        CloseHandle(pi.hThread);
        pid = pi.dwProcessId;
        return pi.hProcess;
      },
      [weak](Bytes m) {
        if (auto p = weak.lock()) dispatchFromPage(p, std::move(m));
      },
      [weak]() {
        if (auto p = weak.lock()) p->onBroken();
      },
      proc);
  {
    std::lock_guard<std::mutex> g(lock_);
    process_ = proc;
    pid_ = pid;
  }
  if (!link) {
    logCall("engine:page process failed to start", CefString(line).ToString());
    if (proc) {
      TerminateProcess(proc, 1);
      WaitForSingleObject(proc, kKillWaitMs);
    }
    {
      std::lock_guard<std::mutex> g(lock_);
      failed_ = true;
      pending_.clear();
    }
    std::shared_ptr<PageProcess> self = shared_from_this();
    // terminated() takes the process off the engine's list and tells its browsers. If no process
    // was created, the code stays STILL_ACTIVE (259) and the status is TS_ABNORMAL_TERMINATION.
    postTo(TID_UI, [self] { self->terminated(); });
    return;
  }
  linkUp(std::move(link), extra);
}

void PageProcess::linkUp(std::unique_ptr<Link> link, CefRefPtr<CefListValue> extra) {
  // Held until the queue is flushed: a send() that comes in meanwhile waits, so its message
  // follows kMsgInit and the older queued ones.
  std::lock_guard<std::mutex> order(send_lock_);
  std::vector<Bytes> pending;
  Link* up;
  {
    std::lock_guard<std::mutex> g(lock_);
    link_ = std::move(link);
    up = link_.get();
    pending.swap(pending_);
    ready_ = true;
  }
  Writer w;
  w.u8(kMsgInit);
  w.list(extra);
  up->send(w.data());
  for (auto& m : pending) up->send(m);
}

void PageProcess::onBroken() {
  std::shared_ptr<PageProcess> self = shared_from_this();
  postTo(TID_UI, [self] { self->terminated(); });
}

void PageProcess::terminated() {
  std::set<int> browsers;
  bool report;
  DWORD code = STILL_ACTIVE;
  {
    std::lock_guard<std::mutex> g(lock_);
    if (ended_) return;
    ended_ = true;
    // exiting_ means end() is at work: the exit code is still recorded, but the browsers are not
    // told of a termination the host asked for.
    report = !exiting_;
    browsers = browsers_;
    // The link can break shortly before the process is gone. Without this wait of up to 2 s, the
    // exit code might not be there yet.
    if (process_ && WaitForSingleObject(process_, kKillWaitMs) == WAIT_OBJECT_0) GetExitCodeProcess(process_, &code);
  }
  cef_termination_status_t status = TS_ABNORMAL_TERMINATION;
  // A crash leaves a code such as 0xC0000005, which is not below 0xC0000000 and gives
  // TS_PROCESS_CRASHED. A plain exit code of 1 stays TS_ABNORMAL_TERMINATION.
  if (killed_ || code == kTerminatedKilledCode)
    status = TS_PROCESS_WAS_KILLED;
  else if (code >= 0xC0000000u && code != STILL_ACTIVE)
    status = TS_PROCESS_CRASHED;
  {
    std::lock_guard<std::mutex> g(g_exit_lock);
    for (int id : served_) g_exit_codes[id] = static_cast<long>(code);
  }
  if (!report) return;  // end() is ending it and closes the link
  if (link_) link_->close();
  std::shared_ptr<PageProcess> keep = shared_from_this();
  {
    std::lock_guard<std::recursive_mutex> g(engine().lock);
    auto& v = engine().processes;
    v.erase(std::remove(v.begin(), v.end(), keep), v.end());
  }
  for (int id : browsers) {
    CefRefPtr<HostBrowser> b;
    {
      std::lock_guard<std::recursive_mutex> g(engine().lock);
      auto it = engine().browsers.find(id);
      if (it != engine().browsers.end()) b = it->second;
    }
    // A browser that has moved on to another process by now is not told about the end of this one.
    if (b && b->process().get() == this) b->onProcessTerminated(status);
  }
}

void PageProcess::end() {
  {
    std::lock_guard<std::mutex> order(send_lock_);
    Link* link = nullptr;
    {
      std::lock_guard<std::mutex> g(lock_);
      if (ended_ || exiting_) return;
      if (ready_) link = link_.get();
      // Set under send_lock_, so send() drops whatever comes later and nothing follows kMsgExit on
      // the link.
      exiting_ = true;
    }
    if (link) {
      Writer w;
      w.u8(kMsgExit);
      link->send(w.data());
    }
  }
  DWORD code = 0;
  if (process_) {
    // The two waits add up to 7 s at most: 5 s for the process to leave by itself, 2 s after it is
    // terminated.
    if (WaitForSingleObject(process_, kExitWaitMs) != WAIT_OBJECT_0) {
      TerminateProcess(process_, 1);
      WaitForSingleObject(process_, kKillWaitMs);
    }
    GetExitCodeProcess(process_, &code);
  }
  if (link_) link_->close();
  {
    std::lock_guard<std::mutex> g(lock_);
    ended_ = true;
  }
  {
    std::lock_guard<std::mutex> g(g_exit_lock);
    for (int id : served_) g_exit_codes[id] = static_cast<long>(code);
  }
  std::shared_ptr<PageProcess> keep = shared_from_this();
  // No lock of this object is held here. Holders of the engine lock call ended(), which takes
  // lock_, so taking the two the other way round could deadlock.
  std::lock_guard<std::recursive_mutex> g(engine().lock);
  auto& v = engine().processes;
  v.erase(std::remove(v.begin(), v.end(), keep), v.end());
}

bool PageProcess::kill() {
  std::lock_guard<std::mutex> g(lock_);
  if (!process_ || ended_) return false;
  // Set before the process dies, so terminated(), which follows from the broken link, sees it and
  // reports TS_PROCESS_WAS_KILLED.
  killed_ = true;
  return TerminateProcess(process_, kTerminatedKilledCode) != 0;
}

void dispatchFromPage(const std::shared_ptr<PageProcess>& from, Bytes m) {
  // One type byte and a four-byte browser id make up the header; a shorter message names no
  // browser and is dropped.
  if (m.size() < 5) return;
  uint8_t type = m[0];
  int32_t id;
  memcpy(&id, m.data() + 1, 4);
  auto shared = std::make_shared<Bytes>(std::move(m));
  postTo(TID_UI, [from, type, id, shared] {
    CefRefPtr<HostBrowser> b;
    {
      std::lock_guard<std::recursive_mutex> g(engine().lock);
      auto it = engine().browsers.find(id);
      if (it != engine().browsers.end()) b = it->second;
    }
    // Checked at delivery, not at receipt: a message still on its way from a process the browser
    // has left is dropped, as is one for a browser that is gone.
    if (b && b->process() == from) b->onMessage(type, std::move(*shared));
  });
}

}  // namespace yrq

int YrqTestPageProcessCount() {
  std::lock_guard<std::recursive_mutex> g(yrq::engine().lock);
  int n = 0;
  for (auto& p : yrq::engine().processes)
    if (!p->inHost() && !p->ended()) ++n;
  return n;
}

unsigned long YrqTestPageProcessId(int browserId) {
  std::lock_guard<std::recursive_mutex> g(yrq::engine().lock);
  for (auto& p : yrq::engine().processes)
    if (p->hasBrowser(browserId)) return p->pid();
  return 0;
}

bool YrqTestKillPageProcess(int browserId) {
  std::shared_ptr<yrq::PageProcess> target;
  {
    std::lock_guard<std::recursive_mutex> g(yrq::engine().lock);
    for (auto& p : yrq::engine().processes)
      if (p->hasBrowser(browserId)) target = p;
  }
  yrq::logCall("YrqTestKillPageProcess", std::to_string(browserId));
  return target && target->kill();
}

long YrqTestPageProcessExitCode(int browserId) { return yrq::pageExitCode(browserId); }
