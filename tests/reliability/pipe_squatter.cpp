// A foreign local process that predicts the pipe names of a host's first page process
// from what they are drawn from (the time in seconds, the draw counter, the host's
// process id) and takes them before the host or its page can.
//
//   pipe_squatter srv <host pid> <ready event> <report file>
//     creates every predicted host-to-page ("srv") pipe of pair 1 before the host starts
//   pipe_squatter cli <host pid> <ready event> <report file>
//     waits for the host's "srv" pipe of pair 1, then creates the matching page-to-host
//     ("cli") pipe before the page process does; when the host opens it, writes a
//     "RegisterBrowser" for browser 1 and an "invokeMethod" as that page
// Sets the event once it is in place and writes its report when it ends (after the
// bound, or when the test ends it: then the report lines written so far stay).
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../support/report_file.h"
#include "ipc/wire/instruct.h"
#include "ipc/wire/packet.h"
#include "ipc/wire/pickle.h"

namespace {

const DWORD kBoundMs = 60000;
const int kSecondsAhead = 60;

std::map<std::string, std::string> report;
std::wstring reportPath;

void note(const char* key, const std::string& value) {
  report[key] = value;
  tessark_test::writeReportFile(reportPath, report);
}

// The host's tag draw, as its library makes it: three letters a to y.
std::wstring tagFor(unsigned seconds, unsigned counter, unsigned pid) {
  srand(seconds + counter + pid);
  std::wstring tag;
  for (int i = 0; i < 3; ++i) tag += L"abcdefghijklmnopqrstuvwxyz"[rand() % 25];
  return tag;
}

std::wstring pipeName(const wchar_t* kind, const std::wstring& tag) {
  return std::wstring(L"\\\\.\\pipe\\") + kind + L"_" + tag + L"_1";
}

HANDLE createPipe(const std::wstring& name) {
  return CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1,
                          8192, 8192, 0, nullptr);
}

bool writeMessage(HANDLE pipe, const zolv::Instruct& m, int32_t messageId) {
  zolv::Pickle pickle;
  zolv::Instruct::writePickle(m, pickle);
  return zolv::cutMessage(messageId, pickle.data(), pickle.size(), [pipe](zolv::SendPacketPtr p) {
    DWORD written = 0;
    return WriteFile(pipe, p->bytes.data(), zolv::kPacketSize, &written, nullptr) && written == zolv::kPacketSize;
  });
}

zolv::Instruct request(const char* name, int32_t requestId) {
  zolv::Instruct m;
  m.setName(name);
  m.kind = zolv::kInstructTwoWay;
  m.browserId = 1;
  m.transactionId = 4242;
  m.requestId = requestId;
  return m;
}

int takeServerNames(unsigned pid, HANDLE ready) {
  const unsigned now = static_cast<unsigned>(_time64(nullptr));
  // Two seconds can draw the same tag (3 letters of 25), so names are counted once each.
  std::set<std::wstring> names;
  for (unsigned t = now - 2; t <= now + kSecondsAhead; ++t) names.insert(pipeName(L"srv", tagFor(t, 1, pid)));
  std::vector<HANDLE> taken;
  for (const std::wstring& name : names) {
    HANDLE pipe = createPipe(name);
    if (pipe != INVALID_HANDLE_VALUE) taken.push_back(pipe);
  }
  note("untaken", std::to_string(names.size() - taken.size()));
  SetEvent(ready);
  Sleep(kBoundMs);
  return 0;
}

int takeClientName(unsigned pid, HANDLE ready) {
  const unsigned now = static_cast<unsigned>(_time64(nullptr));
  std::vector<std::pair<unsigned, std::wstring>> servers;
  for (unsigned t = now - 2; t <= now + kSecondsAhead; ++t) servers.push_back({t, pipeName(L"srv", tagFor(t, 1, pid))});
  SetEvent(ready);
  const DWORD end = GetTickCount() + kBoundMs;
  unsigned drawnAt = 0;
  std::wstring srv;
  while (srv.empty() && GetTickCount() < end) {
    for (const auto& s : servers) {
      if (WaitNamedPipeW(s.second.c_str(), 1) || GetLastError() != ERROR_FILE_NOT_FOUND) {
        drawnAt = s.first;
        srv = s.second;
        break;
      }
    }
  }
  if (srv.empty()) return note("seen_host_pipe", "0"), 0;
  // The client tag is drawn right after the server's, in the same second or the next.
  std::wstring cli = pipeName(L"cli", tagFor(drawnAt, 2, pid));
  HANDLE pipe = createPipe(cli);
  if (pipe == INVALID_HANDLE_VALUE) {
    cli = pipeName(L"cli", tagFor(drawnAt + 1, 2, pid));
    pipe = createPipe(cli);
  }
  note("took_page_pipe", pipe == INVALID_HANDLE_VALUE ? "0" : "1");
  if (pipe == INVALID_HANDLE_VALUE) return 0;
  const bool opened =
      ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED || GetLastError() == ERROR_NO_DATA;
  note("host_opened", opened ? "1" : "0");
  // Time for the host to know its view's browser.
  Sleep(1000);
  zolv::Instruct registration = request("RegisterBrowser", 1);
  registration.values.appendWString(zolv::wstring16(srv.begin(), srv.end()));
  registration.values.appendWString(zolv::wstring16(cli.begin(), cli.end()));
  const bool registered = writeMessage(pipe, registration, 1);
  Sleep(300);
  zolv::Instruct invoke = request("invokeMethod", 2);
  for (const wchar_t* text : {L"squat", L"m", L""}) {
    const std::wstring w(text);
    invoke.values.appendWString(zolv::wstring16(w.begin(), w.end()));
  }
  invoke.values.appendInt(0);
  const bool invoked = writeMessage(pipe, invoke, 2);
  note("wrote", std::string(registered ? "1" : "0") + (invoked ? "1" : "0"));
  Sleep(kBoundMs);
  return 0;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc != 5) return 2;
  reportPath = argv[4];
  const unsigned pid = static_cast<unsigned>(_wtoi(argv[2]));
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
  if (!ready) return 3;
  const std::wstring mode = argv[1];
  return mode == L"srv" ? takeServerNames(pid, ready) : takeClientName(pid, ready);
}
