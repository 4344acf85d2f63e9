// Two-way calls that must end: an answer too big for the channel comes back as a failure
// within a bound instead of leaving the caller waiting for ever, in both directions; and a
// start call while the engine runs changes nothing, so calls into the page still work.
// Each case runs bounded_host.exe as a process of its own and reads its report.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "../support/running_host.h"

namespace {

using tessark_test::Report;

const DWORD kHostBoundMs = 150000;
// Building, converting and refusing 64 MiB takes a few seconds here; waiting for ever
// is what must not happen.
const long kRefusedWithinMs = 60000;

struct SecondStart {
  const wchar_t* args;
};

class SecondStartWhileRunning : public ::testing::TestWithParam<SecondStart> {};

TEST_P(SecondStartWhileRunning, IsRefusedAndCallsIntoThePageStillWork) {
  const Report r = tessark_test::runTestHost(L"bounded_host", GetParam().args, kHostBoundMs);
  tessark_test::expectFields(r, {{"start", "-1"},
                                 {"view", "1"},
                                 {"second_library", "-2"},
                                 {"second_browser", "-2"},
                                 {"echo_after", "1|echo:after"},
                                 {"finished", "1"}});
  EXPECT_EQ(0u, r.count("quit_by_bound"));
}

INSTANTIATE_TEST_SUITE_P(Modes, SecondStartWhileRunning,
                         ::testing::Values(SecondStart{L"second-start"}, SecondStart{L"second-start pages"}));

TEST(OverLimitAnswer, FromThePageFailsTheHostsCallPromptly) {
  const Report r = tessark_test::runTestHost(L"bounded_host", L"big-page-answer pages", kHostBoundMs);
  tessark_test::expectFields(r, {{"view", "1"}, {"big", "0|"}, {"echo_after", "1|echo:after"}, {"finished", "1"}});
  EXPECT_LT(std::atol(tessark_test::field(r, "big_ms").c_str()), kRefusedWithinMs);
  std::printf("bounded: an over-limit page answer failed after %s ms\n", tessark_test::field(r, "big_ms").c_str());
  std::fflush(stdout);
}

TEST(OverLimitAnswer, FromTheHostFailsThePagesCallPromptly) {
  const Report r = tessark_test::runTestHost(L"bounded_host", L"big-host-answer pages", kHostBoundMs);
  // The page's call ends; what the script sees of a failed call is the library's usual
  // answer, an empty text.
  tessark_test::expectFields(
      r, {{"view", "1"}, {"page_got", "string:0"}, {"echo_after", "1|echo:after"}, {"finished", "1"}});
  EXPECT_EQ(0u, r.count("quit_by_bound")) << "the page's call did not end";
}

}  // namespace
