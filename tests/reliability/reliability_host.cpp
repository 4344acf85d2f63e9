#include "tests/reliability/reliability_host.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "ipc/wire/instruct.h"
#include "yrq_browser.h"
#include "yrq_frame.h"
#include "yrq_engine.h"
#include "yrq_test.h"

namespace reliability {
namespace {

// The test page. Keys of the host's store are per browser and index, so the store stays
// the same size however many rounds run.
//   round('<id>:<round>:<k>')  k nested set/get pairs on the host, one one-way set
//   check('<id>')              what the last one-way set of that browser left
//   probe('<text>')            'probe:<text>' after one nested call, changing nothing
//   invokeMethod(..., 'note')  one-way from the host: counted
//   invokeMethod(..., 'burst', '<id>:<n>')  n set/get pairs started by the page itself
//   invokeMethod(..., 'waitOnHost')  signals "waiting", then waits on the host
//   invokeMethod(..., 'bigSend', '<MiB>')  queues one huge message, signals "sent"
//   spin('')                   signals "spinning" and never returns
const char kPage[] =
    "<html><body><script>\n"
    "var notes = 0, burstCalls = 0, burstBad = 0;\n"
    "function ready(a) { return 'ready'; }\n"
    "function pairs(prefix, round, k) {\n"
    "  var bad = 0;\n"
    "  for (var i = 0; i < k; i++) {\n"
    "    var key = prefix + '.' + i, value = 'v' + round + '#' + i;\n"
    "    if (soak.call('setProfile', key, value) !== '') bad++;\n"
    "    if (soak.call('getProfile', key) !== value) bad++;\n"
    "  }\n"
    "  return bad;\n"
    "}\n"
    "function round(arg) {\n"
    "  var a = arg.split(':');\n"
    "  var bad = pairs('b' + a[0], a[1], +a[2]);\n"
    "  soak.post('setProfile', 'posted.' + a[0], 'r' + a[1]);\n"
    "  return a[0] + ':' + a[1] + ':' + bad;\n"
    "}\n"
    "function check(id) { return String(soak.call('getProfile', 'posted.' + id)); }\n"
    "function stats(a) { return notes + ':' + burstCalls + ':' + burstBad; }\n"
    "function probe(a) { return soak.call('getProfile', 'probe.none') === '' ? 'probe:' + a : 'bad'; }\n"
    "function spin(a) { soak.signal('spinning'); while (true) {} }\n"
    "function invokeMethod(m, f, p, flag) {\n"
    "  if (f == 'note') { notes++; return ''; }\n"
    "  if (f == 'burst') {\n"
    "    var a = p.split(':'), n = +a[1];\n"
    "    burstBad += pairs('burst' + a[0], 'x' + burstCalls, n);\n"
    "    burstCalls += 2 * n;\n"
    "    return '';\n"
    "  }\n"
    "  if (f == 'waitOnHost') { soak.signal('waiting'); soak.call('getProfile', 'w'); return ''; }\n"
    "  if (f == 'bigSend') { soak.bigSend(p); soak.signal('sent'); return ''; }\n"
    "  return '';\n"
    "}\n"
    "</script></body></html>\n";

std::wstring binFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring s(path);
  return s.substr(0, s.rfind(L'\\') + 1);
}

std::string writePage() {
  return tessark_test::fileUrl(
      tessark_test::writePage(tessark_test::tempFolder(L"tessark_reliability_"), L"soak.html", kPage));
}

}  // namespace

namespace {

// Handles of this process, found by asking after each handle value in turn (handle values
// are multiples of 4, handed out from the lowest free one). The system-wide handle list
// would say the same in one call, but it walks every process the Wine server has, while
// page processes come and go; this asks only after handles of our own.
DWORD countHandles() {
  const uintptr_t kGiveUpAfter = 4096;  // values without a handle past the last one found
  DWORD count = 0;
  uintptr_t last = 0;
  for (uintptr_t value = 4; value - last <= kGiveUpAfter; value += 4) {
    DWORD flags = 0;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
      ++count;
      last = value;
    }
  }
  return count;
}

}  // namespace

// Committed private memory (heaps, stacks, allocations), walked region by region.
SIZE_T committedPrivateBytes() {
  SIZE_T total = 0;
  MEMORY_BASIC_INFORMATION m;
  for (char* p = nullptr; VirtualQuery(p, &m, sizeof m) == sizeof m;
       p = static_cast<char*>(m.BaseAddress) + m.RegionSize) {
    if (m.State == MEM_COMMIT && m.Type == MEM_PRIVATE) total += m.RegionSize;
    if (static_cast<char*>(m.BaseAddress) + m.RegionSize < p) break;
  }
  return total;
}

ProcessFigures processFigures() {
  ProcessFigures f;
  f.handles = countHandles();
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 t = {sizeof t};
  for (BOOL more = Thread32First(snap, &t); more; more = Thread32Next(snap, &t))
    if (t.th32OwnerProcessID == GetCurrentProcessId()) ++f.threads;
  CloseHandle(snap);
  f.privateBytes = committedPrivateBytes();
  return f;
}

void HookedApp::setChannelHook(Hook hook) {
  std::lock_guard<std::mutex> g(lock_);
  hook_ = std::move(hook);
}

void HookedApp::OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) {
  ClientApp::OnRenderProcessThreadCreated(extra_info);
  Hook hook;
  {
    std::lock_guard<std::mutex> g(lock_);
    hook = hook_;
  }
  if (hook) hook(extra_info);
}

Host& Host::get() {
  static Host* host = new Host;  // the engine runs until the process ends
  return *host;
}

Host::Host() : app(new HookedApp) {
  zolv::setViewLookup(&views);
  pageUrl_ = writePage();
  CefSettings s;
  s.windowless_rendering_enabled = 1;
  s.no_sandbox = 1;
  s.browser_subprocess_path = binFolder() + L"reliability_page.exe";
  CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), s, app.get(), nullptr);
}

bool Host::pumpUntil(const std::function<bool()>& done, DWORD ms) { return tessark_test::pumpUntil(done, ms); }

ProcessFigures Host::settledFigures() {
  ProcessFigures least = processFigures();
  for (int i = 0; i < 5; ++i) {
    pumpFor(20);
    const ProcessFigures f = processFigures();
    least.handles = std::min(least.handles, f.handles);
    least.threads = std::min(least.threads, f.threads);
    least.privateBytes = f.privateBytes;
  }
  return least;
}

void Host::drain() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Host::pumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  pumpUntil([&] { return GetTickCount() - start >= ms; }, ms + 1000);
}

int Host::openUnwaited(const char* mode) {
  SetEnvironmentVariableA("TESSARK_REL_PAGE_MODE", mode);
  CefRefPtr<Client> client(new Client(&views));
  CefWindowInfo info;
  info.SetAsWindowless(nullptr, false);
  const bool made = CefBrowserHost::CreateBrowser(info, client.get(), pageUrl_, CefBrowserSettings(), nullptr);
  const bool created = made && pumpUntil([&] { return client->browser != nullptr; });
  const int id = created ? client->browser->GetIdentifier() : 0;
  // The engine starts the page process on a thread of its own, with the environment of
  // that moment.
  const bool started = created && pumpUntil([&] { return YrqTestPageProcessId(id) != 0; });
  SetEnvironmentVariableA("TESSARK_REL_PAGE_MODE", nullptr);
  if (created) clients_[id] = client;
  return started ? id : 0;
}

int Host::open(const char* mode) {
  const int id = openUnwaited(mode);
  if (id == 0) return 0;
  if (!pumpUntil([&] { return unitOf(id) > 0; })) return 0;
  if (!pumpUntil([&] { return callPage(id, "ready", "").text == "ready"; })) return 0;
  return id;
}

void Host::close(int id) {
  auto it = clients_.find(id);
  if (it == clients_.end()) return;
  CefRefPtr<Client> client = it->second;
  if (client->browser && !client->closed) {
    client->browser->GetHost()->CloseBrowser(true);
    pumpUntil([&] { return client->closed; }, 5000);
  }
  clients_.erase(it);
}

void Host::closeAll() {
  while (!clients_.empty()) close(clients_.begin()->first);
  pumpUntil([] { return YrqTestPageProcessCount() == 0; }, 10000);
}

PageAnswer Host::callPage(int id, const std::string& function, const std::string& argument) {
  zolv::Instruct request;
  request.setName("callJSMethod");
  request.values.appendString(function);
  request.values.appendString(argument);
  request.values.appendString("");
  zolv::InstructPtr reply;
  app->getUIThreadCombin()->invokeSync(id, &request, &reply);
  PageAnswer answer;
  answer.success = reply && reply->success;
  if (reply && !reply->values.empty() && reply->values.at(0).type == zolv::kValueWString)
    answer.text = CefString(std::wstring(reply->values.getWString(0))).ToString();
  return answer;
}

bool Host::reaches(int id) {
  zolv::Instruct request;
  request.setName("callJSMethod");
  for (const char* v : {"ready", "", ""}) request.values.appendString(v);
  zolv::InstructPtr reply;
  app->getUIThreadCombin()->invokeSync(id, &request, &reply);
  return reply != nullptr;
}

void Host::notePage(int id, const std::string& method, const std::string& parameters) {
  zolv::Instruct request;
  request.setName("asyncInvokedJSMethod");
  for (const std::string& v : {std::string("soak"), method, parameters, std::string()}) request.values.appendString(v);
  request.values.appendBool(false);
  app->getUIThreadCombin()->invokeAsync(id, &request);
}

DWORD Host::pageProcessId(int id) { return YrqTestPageProcessId(id); }

HANDLE Host::pageEvent(int id, const wchar_t* what) {
  const std::wstring name = L"Local\\tessark_rel_" + std::to_wstring(pageProcessId(id)) + L"_" + what;
  return CreateEventW(nullptr, TRUE, FALSE, name.c_str());
}

bool killProcess(DWORD pid) {
  HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
  if (!p) return false;
  TerminateProcess(p, 9);
  const bool ended = WaitForSingleObject(p, 5000) == WAIT_OBJECT_0;
  CloseHandle(p);
  return ended;
}

}  // namespace reliability
