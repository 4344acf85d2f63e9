// Host calls into the page of a web view as a host makes them: each case runs
// pagecalls_host.exe (Tessark.dll, page processes of render.exe, the Xvfb screen) and
// reads what it reports.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../support/process_image.h"
#include "../support/running_host.h"
#include "pagecalls_host_report.h"

namespace {

namespace key = pagecalls_host_report;

using tessark_test::expectFields;
using tessark_test::field;
using tessark_test::Report;

const DWORD kHostBoundMs = 60000;

Report runHost(const std::wstring& args) { return tessark_test::runTestHost(L"pagecalls_host", args, kHostBoundMs); }

void expectLoopEndedByLastView(const Report& r) {
  EXPECT_EQ(field(r, "loop_returned"), "1");
  EXPECT_EQ(r.count("quit_by_bound"), 0u) << "the loop had to be quit by the host's bound";
}

// A single quote, Chinese characters and a line break (written \n in the report).
const std::string kQuoted = "O'Brien \xE4\xB8\xAD\xE6\x96\x87\\n2";

// One run of the calls mode serves the tests that read it.
const Report& callsReport() {
  static const Report r = runHost(L"calls");
  return r;
}

TEST(PageCalls, PageFunctionsAnswerIntoTheHostsStringObject) {
  const Report& r = callsReport();
  // Each: success flag | the result object afterwards ("before" when left untouched).
  expectFields(r, {{"js_main", "1|main:" + kQuoted},
                   {"js_main_empty_frame", "1|main:a"},
                   {"js_side", "1|side:" + kQuoted},
                   {"js_number", "1|before"},
                   {"js_throws", "0|before"},
                   {"js_unknown_function", "0|before"},
                   {"js_unknown_frame", "0|before"},
                   {"js_null_function", "0|before"},
                   {"js_expression", "1|z!"},
                   {key::kJsNoResult, "1"},
                   {"inv_eval", "1|main:Dlg|ok||false"},
                   {"inv_params", "1|main:Dlg|ok|" + kQuoted + "|true"},
                   {"inv_side", "1|side:It's|"},
                   // Backslashes reach the page as they were; nothing of the method runs.
                   {"js_backslash", "1|main:C:\\dir\\"},
                   {"inv_backslash", "1|main:x\\|+alert(1));//||false"},
                   {key::kAlertsRun, "0"},
                   // Numbers read back as the page had them.
                   {"num_int", "1|1234567"},
                   {"num_float_int", "1|16777217"},
                   {"num_tenth", "1|0.1"},
                   {"num_small", "1|-2.5"},
                   {"num_third", "1|0.3333333333333333"},
                   {"inv_throws", "0|before"},
                   {"inv_unknown_frame", "0|before"},
                   {"nonview_js", "0|before"},
                   {"nonview_inv", "0|before"},
                   // A copy that shared the host's block keeps its text.
                   {key::kJsShared, "1|main:new|shared"}});
  expectLoopEndedByLastView(r);
}

}  // namespace

namespace {

// The "data-nc" value of the element under a point, once the page's document is
// complete; a window region name also runs the page's NCMouseDown (once here).
TEST(PageCalls, QueryNodeAttribGivesTheElementsRegion) {
  const Report& r = callsReport();
  expectFields(r, {{"q_caption", "1|caption"},
                   {"q_input", "1|inputUrl"},
                   {"q_cut", "1|inp"},  // cut to 3 characters and the zero
                   {"q_nothing", "1|"},
                   {"q_no_room", "0|untouched"},
                   {key::kQNonview, "0|untouched"},
                   {key::kNcMouseDown, "1"}});
}

// The page asks the host to close its window while the host waits for that page in
// callJSMethod: the host's closeWindow closes the view inside the wait, in each way a
// host may. The waiting call returns safely with the page's answer, and what is left of
// the view answers no more calls.
TEST(PageCalls, ViewClosedByAPageRequestDuringTheHostsWait) {
  for (const char* how : {"destroy", "wmclose", "closewebview"}) {
    const std::string what = how;
    const Report r = runHost(L"closing " + std::wstring(what.begin(), what.end()));
    EXPECT_EQ(field(r, key::kCloseWindowCalls), "1") << what;
    EXPECT_EQ(field(r, key::kCloseWindowIsView), field(r, key::kView)) << what;
    // The page function went on after its request and answered.
    EXPECT_EQ(field(r, key::kCloseCall), "1|after:1") << what;
    EXPECT_EQ(field(r, key::kWindowAfterCall), "0") << what;
    EXPECT_EQ(field(r, key::kCallAfterClose), "0|before") << what;
    EXPECT_EQ(field(r, "loop_returned"), "1") << what;
    // A window the host destroyed itself leaves its browser open, and the host quits.
    if (what != "destroy")
      EXPECT_EQ(r.count("quit_by_bound"), 0u) << what << ": the last view's close did not end the loop";
  }
}

// A run of the host whose processes are checked after it ended: it must end by itself,
// with no page process left behind.
tessark_test::HostRun runHostToEnd(const std::wstring& args) {
  tessark_test::HostProcess host(L"pagecalls_host", args);
  tessark_test::HostRun run = host.finish(kHostBoundMs);
  EXPECT_EQ(run.exitCode, 0u) << "the host did not end cleanly";
  EXPECT_TRUE(run.leftChildren.empty()) << run.leftChildren.size() << " page processes outlived the host";
  return run;
}

std::string::size_type number(const Report& r, const char* key) {
  return static_cast<std::string::size_type>(std::strtoul(field(r, key).c_str(), nullptr, 10));
}

// The page process dies while the host waits in callJSMethod for a function that never
// returns: the call fails soon after, the dead view fails at once, and a view opened
// afterwards answers.
TEST(PageCalls, PageProcessKilledDuringTheHostsWait) {
  const Report r = runHostToEnd(L"killed").report;
  expectFields(r, {{key::kPageKnown, "1"},
                   {key::kKilledCall, "0|before"},
                   {key::kDeadViewCall, "0|before"},
                   {key::kNewViewCall, "1|main:z"}});
  EXPECT_LT(number(r, key::kKilledCallAfterKillMs), 5000u) << field(r, key::kKilledCallAfterKillMs);
  EXPECT_LT(number(r, key::kDeadViewCallMs), 1000u);
  std::printf("page calls: the waiting call failed %s ms after the page process was killed\n",
              field(r, key::kKilledCallAfterKillMs).c_str());
  std::fflush(stdout);
  expectLoopEndedByLastView(r);
}

// 1 MiB of numbered blocks with Chinese characters: as callJSMethod's argument and
// result, and as the arguments of the page's nativeapp.invokeMethod and the host's answer.
TEST(PageCalls, OneMebibyteEachWayArrivesWhole) {
  const Report r = runHostToEnd(L"big").report;
  const std::string whole = "ok:" + std::to_string((1 << 20) / 32 * 28);  // UTF-16 units
  expectFields(r, {{key::kJsBig, "1|" + whole},
                   {key::kInvokeParams, whole},
                   {key::kInvokeFlag, "7"},
                   {key::kInvokeAnswerInPage, whole}});
  expectLoopEndedByLastView(r);
}

// The host quits its loop and shuts the engine down while the page waits in a call to
// it that nobody will serve: the shut-down ends and takes the page process with it.
TEST(PageCalls, ShutDownWhileThePageWaitsOnTheHost) {
  const Report r = runHostToEnd(L"quit-in-call").report;
  EXPECT_GE(number(r, key::kTicksInLoop), 5u);
  EXPECT_EQ(field(r, key::kTicksBeforeShutdown), field(r, key::kTicksInLoop)) << "a call was served outside the loop";
  EXPECT_NE(field(r, key::kPagePid), "0");
  expectFields(r, {{"loop_returned", "1"}, {key::kChildrenAfterShutdown, "0"}});
  std::printf("page calls: shut-down with the page waiting on the host took %s ms\n",
              field(r, key::kShutdownMs).c_str());
  std::fflush(stdout);
}

// The host shuts down as soon as its page process exists, before it has registered.
TEST(PageCalls, ShutDownWhileThePageProcessStarts) {
  const Report r = runHostToEnd(L"quit-starting").report;
  expectFields(r, {{"loop_returned", "1"}, {key::kAnsweredBeforeQuit, "0"}, {key::kChildrenAfterShutdown, "0"}});
}

// The host dies while its page waits in a call to it: the page process ends by itself.
TEST(PageCalls, PageProcessEndsWhenItsHostDiesDuringItsCall) {
  tessark_test::HostProcess host(L"pagecalls_host", L"hold");
  DWORD pagePid = 0;
  for (DWORD end = GetTickCount() + kHostBoundMs; !pagePid && GetTickCount() < end; Sleep(50))
    pagePid = static_cast<DWORD>(number(host.reportSoFar(), key::kPagePid));
  ASSERT_NE(pagePid, 0u) << "the page never called the host";
  HANDLE page = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pagePid);
  ASSERT_NE(page, nullptr);
  std::wstring image = processImageName(pagePid);
  for (wchar_t& c : image) c = towlower(c);
  EXPECT_EQ(image, L"render.exe");
  host.kill();
  const DWORD killedAt = GetTickCount();
  const bool ended = WaitForSingleObject(page, 20000) == WAIT_OBJECT_0;
  EXPECT_TRUE(ended) << "the page process outlived its host by 20 s";
  if (!ended) TerminateProcess(page, 99);
  std::printf("page calls: the page process ended %lu ms after its host died\n", GetTickCount() - killedAt);
  std::fflush(stdout);
  CloseHandle(page);
}

}  // namespace
