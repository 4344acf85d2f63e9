// The stand-alone shell as a minimal executable uses it: shell_host.exe calls InitCef and
// nothing else; the test finds its window on the screen, closes it as a user would and
// reads what the engine was given.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "../support/running_host.h"
#include "../support/screen_pixels.h"
#include "shell_host_report.h"

namespace {

using tessark_test::binFolder;
using tessark_test::expectFields;
using tessark_test::field;
namespace key = shell_host_report;

const DWORD kHostBoundMs = 30000;
const DWORD kWaitMs = 20000;
const RECT kShellRect = {300, 80, 1324, 848};
// Inside the shell's window, away from where other test programs put theirs.
const POINT kProbe = {1300, 820};
const COLORREF kRed = RGB(255, 0, 0);

// A page in the temp folder, as a file address.
std::string pageUrl(const std::wstring& name, const std::string& html) {
  wchar_t tmp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring path = std::wstring(tmp) + name;
  std::ofstream(path.c_str(), std::ios::binary) << html;
  std::string url = "file:///";
  for (wchar_t c : path) url += c == L'\\' ? '/' : static_cast<char>(c);
  return url;
}

std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string narrow(const std::wstring& s) {
  std::string out(WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, &out[0], static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

struct Search {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK findShellWindow(HWND window, LPARAM param) {
  Search* s = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  wchar_t cls[32] = {};
  GetClassNameW(window, cls, 32);
  if (pid != s->pid || std::wstring(cls) != L"clientOSR" || !IsWindowVisible(window)) return TRUE;
  s->found = window;
  return FALSE;
}

// The shell's visible window of a process; null when none appeared within the bound.
HWND waitForShellWindow(DWORD pid) {
  const DWORD end = GetTickCount() + kWaitMs;
  Search s = {pid, nullptr};
  while (!s.found && GetTickCount() < end) {
    EnumWindows(findShellWindow, reinterpret_cast<LPARAM>(&s));
    if (!s.found) Sleep(20);
  }
  return s.found;
}

COLORREF screenPixel(POINT p) { return tessark_test::screenPixel(p.x, p.y); }

bool waitForPixel(POINT p, COLORREF expected) {
  const DWORD end = GetTickCount() + kWaitMs;
  while (screenPixel(p) != expected) {
    if (GetTickCount() > end) return false;
    Sleep(20);
  }
  return true;
}

// What every run reports: InitCef returned 0 after the engine's shut-down, with the page
// processes and the cache next to the executable and the loop on the calling thread.
void expectShellSettings(const tessark_test::Report& report) {
  expectFields(report, {{key::kResult, "0"},
                        {key::kCachePath, narrow(binFolder() + L"\\cache")},
                        {key::kSubprocessPath, narrow(binFolder() + L"\\render.exe")},
                        {key::kMultiThreadedMessageLoop, "0"},
                        {key::kSingleProcess, "0"}});
}

TEST(Shell, PageThatClosesItsViewEndsTheLoopAndInitCefReturnsZero) {
  const std::string url = pageUrl(L"tessark_shell_close.html",
                                  "<html><body onload='setTimeout(function(){window.close();},50)'></body></html>");
  // Neither switch changes the shell's settings.
  // The helper also expects the exit code 0.
  const tessark_test::Report report = tessark_test::runTestHost(
      L"shell_host", L"--url=" + wide(url) + L" --cache-path=C:\\elsewhere --multi-threaded-message-loop",
      kHostBoundMs);
  expectShellSettings(report);
  EXPECT_EQ(field(report, key::kCreateBrowser), url + ",windowless=1,transparent=1");
}

// The loop quit from another thread while the view is open: InitCef still takes the
// view's window with it (the provider that window reaches goes when InitCef returns).
TEST(Shell, QuitWhileTheViewIsOpenTakesTheWindowWithIt) {
  const tessark_test::Report report = tessark_test::runTestHost(L"shell_host", L"--quit-from-thread", kHostBoundMs);
  expectShellSettings(report);
  expectFields(report, {{key::kShellWindowLeft, "0"}});
}

struct WindowCase {
  const char* name;
  bool redPage;  // a start page of the "url" switch, or none
  const char* expectedStart;
};

class ShellWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ShellWindow, OpensWithTheStartPageAndRunsUntilTheUserClosesIt) {
  const WindowCase& c = GetParam();
  const std::string url =
      c.redPage ? pageUrl(L"tessark_shell_red.html", "<html><body style='margin:0;background:#ff0000'></body></html>")
                : std::string();
  tessark_test::HostProcess host(L"shell_host", url.empty() ? L"" : L"--url=" + wide(url));
  const HWND window = waitForShellWindow(host.pid());
  ASSERT_NE(window, nullptr) << "no clientOSR window appeared";
  RECT r = {};
  GetWindowRect(window, &r);
  EXPECT_TRUE(EqualRect(&r, &kShellRect)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  EXPECT_NE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED, 0) << "the shell's view is transparent";
  if (c.redPage) EXPECT_TRUE(waitForPixel(kProbe, kRed)) << "the start page never showed";

  PostMessageW(window, WM_CLOSE, 0, 0);
  const tessark_test::HostRun run = host.finish(kHostBoundMs);
  EXPECT_EQ(run.exitCode, 0u);
  expectShellSettings(run.report);
  const std::string start = c.redPage ? url : c.expectedStart;
  EXPECT_EQ(field(run.report, key::kCreateBrowser), start + ",windowless=1,transparent=1");
}

INSTANTIATE_TEST_SUITE_P(Start, ShellWindow,
                         ::testing::Values(WindowCase{"UrlSwitch", true, ""},
                                           WindowCase{"NoUrl", false, "about:blank"}),
                         [](const ::testing::TestParamInfo<WindowCase>& i) { return std::string(i.param.name); });

}  // namespace
