#include "tests/calls/call_host.h"

#include <cstdio>
#include <thread>

#include "ipc/channel/ipc_manager.h"
#include "ipc/engines/owner_thread.h"
#include "ipc/engines/unit_access.h"
#include "tests/calls/bare_pipe.h"
#include "tests/calls/call_names.h"

namespace calls_test {

void HostViews::add(int32_t browserId) {
  std::lock_guard<std::mutex> guard(lock_);
  // Unit 0 marks a browser that is known but not yet bound, while boundUnit answers -1 for an
  // unknown one. Adding an id again keeps its present binding.
  units_.emplace(browserId, 0);
}

int HostViews::boundUnit(int32_t browserId) {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = units_.find(browserId);
  return it == units_.end() ? -1 : it->second;
}

// Only the unit id is filled in; the browser pointer is left untouched, as this registry holds
// plain ids.
bool HostViews::findBrowser(int32_t browserId, CefRefPtr<CefBrowser>*, int* unitId) {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = units_.find(browserId);
  if (it == units_.end()) return false;
  *unitId = it->second;
  return true;
}

bool HostViews::bindUnit(int32_t browserId, int unitId) {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = units_.find(browserId);
  // An unknown id is refused rather than inserted, so a page can bind only browsers the test has
  // added.
  if (it == units_.end()) return false;
  it->second = unitId;
  return true;
}

HostUi::HostUi() {
  HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread([started] {
    // Initialisation and the message loop must share one thread, which thereby becomes TID_UI. The
    // event is set between the two, so the constructor returns without waiting for the loop to
    // end.
    CefSettings settings;
    settings.no_sandbox = 1;
    const bool ok = CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), settings, nullptr, nullptr);
    SetEvent(started);
    if (ok) CefRunMessageLoop();
  }).detach();
  WaitForSingleObject(started, 10000);
  CloseHandle(started);
}

HostUi& HostUi::get() {
  static HostUi* ui = new HostUi;  // lives until the process ends, like the engine's loop
  return *ui;
}

CallHost::CallHost() {
  table = new HostTable(*this);
  // The engine's own UI thread and task posting, as the library uses them.
  engine = new zolv::UIThreadCombin(std::unique_ptr<ResponseHandle>(table), zolv::engineThread(TID_UI));
  zolv::setViewLookup(&views);
  zolv::setControlLookup(&controls);
}

CallHost::~CallHost() {
  // Waits until the tasks already queued on the UI thread have run, since they may still use the
  // lookups cleared next. It would block forever if called on the UI thread itself.
  ui.drain();
  zolv::setViewLookup(nullptr);
  zolv::setControlLookup(nullptr);
}

InstructPtr CallHost::call(int32_t browserId, Instruct r) {
  InstructPtr reply;
  engine->invokeSync(browserId, &r, &reply);
  return reply;
}

InstructPtr CallHost::callOnUi(int32_t browserId, Instruct r) {
  // Started on the calling thread, so the 20 seconds include the time the task waits in the UI
  // queue.
  Deadline deadline(20, r.name.c_str());
  return ui.call([this, browserId, r] { return call(browserId, r); });
}

InstructPtr CallHost::callBounded(int32_t browserId, Instruct r) {
  Deadline deadline(20, r.name.c_str());
  return call(browserId, r);
}

namespace {
struct DeadlineArgs {
  HANDLE done;
  int seconds;
  std::string what;
};

DWORD WINAPI watch(void* p) {
  std::unique_ptr<DeadlineArgs> args(static_cast<DeadlineArgs*>(p));
  if (WaitForSingleObject(args->done, static_cast<DWORD>(args->seconds) * 1000) == WAIT_TIMEOUT) {
    std::fprintf(stderr, "FATAL: the call \"%s\" did not return within %d s\n", args->what.c_str(), args->seconds);
    // Flushed by hand because TerminateProcess runs no normal exit cleanup.
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
  }
  return 0;
}
}  // namespace

Deadline::Deadline(int seconds, const char* what) : done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  // The watcher thread takes ownership of the arguments, which hold their own copy of the text.
  thread_ = CreateThread(nullptr, 0, &watch, new DeadlineArgs{done_, seconds, what}, 0, nullptr);
}

Deadline::~Deadline() {
  SetEvent(done_);
  // The watcher must have ended before done_ is closed, because it waits on that handle.
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  CloseHandle(done_);
}

Instruct request(const char* name) {
  Instruct r;
  r.setName(name);
  return r;
}

std::string folderOfThisProgram() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path);
  return s.substr(0, s.find_last_of('\\'));
}

namespace {
std::atomic<int> pageCount{0};
}

PageProcess::PageProcess(CallHost& host, const std::vector<int32_t>& views, const std::vector<int32_t>& controls)
    : host_(host) {
  // The process id and this counter together keep pipe names distinct between pages and between
  // test programs running at once.
  const int n = ++pageCount;
  wchar_t srv[64], cli[64];
  swprintf(srv, 64, kSrvFormat, GetCurrentProcessId(), n);
  swprintf(cli, 64, kCliFormat, GetCurrentProcessId(), n);
  srv_ = srv;
  cli_ = cli;
  unit_ = ipcManager.createUnit(srv_, cli_);
  zolv::bindUnitToUICombin(unit_, host.engine.get());
  unitId_ = zolv::unitIdOf(unit_);

  std::wstring ids;
  for (int32_t id : views) host.views.add(id);
  for (int32_t id : controls) host.controls.add(id);
  std::vector<int32_t> browsers(views);
  browsers.insert(browsers.end(), controls.begin(), controls.end());
  // Views {1} and controls {3} become "1,3".
  for (int32_t id : browsers) ids += (ids.empty() ? L"" : L",") + std::to_wstring(id);
  const std::string folder = folderOfThisProgram();
  std::wstring exe = std::wstring(folder.begin(), folder.end()) + L"\\calls_page.exe";
  std::wstring command = L"\"" + exe + L"\" " + srv_ + L" " + cli_ + L" " + ids;
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  // CreateProcessW may write into the command line, hence the mutable buffer. On failure started_
  // stays false and process_ null, which makes kill a no-op.
  if (!CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
  CloseHandle(pi.hThread);
  process_ = pi.hProcess;
  pid_ = pi.dwProcessId;
  // Registration binds each browser to this unit; the bound is generous for a cold Wine.
  for (int i = 0; i < 1000; ++i) {
    // Every view and control must be bound to this very unit. After 1000 rounds of 10 ms the
    // constructor gives up with started_ false, which tests check first.
    bool all = true;
    for (int32_t id : views) all = all && host.views.boundUnit(id) == unitId_;
    for (int32_t id : controls) all = all && host.controls.boundUnit(id) == unitId_;
    if (all) {
      started_ = true;
      return;
    }
    Sleep(10);
  }
}

void PageProcess::kill() {
  // Lets the destructor run after a test has already killed the page.
  if (!process_) return;
  TerminateProcess(process_, 9);
  // Termination is asynchronous, so this waits up to 5 s for the process to be gone.
  WaitForSingleObject(process_, 5000);
  CloseHandle(process_);
  process_ = nullptr;
}

PageProcess::~PageProcess() {
  kill();
  // No callback of this unit may reach the host engine after the test's host is gone.
  unit_->close();
  ipcManager.removeUnit(unitId_);
}

}  // namespace calls_test
