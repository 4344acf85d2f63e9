// Host calls into the page of a web view as a host makes them: each case runs
// pagecalls_host.exe (Tessark.dll, page processes of render.exe, the Xvfb screen) and
// reads what it reports.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "../support/host_report.h"

namespace {

using tessark_test::expectFields;
using tessark_test::field;
using tessark_test::Report;

const DWORD kHostBoundMs = 60000;

Report runHost(const std::wstring& args) { return tessark_test::runTestHost(L"pagecalls_host.exe", args, kHostBoundMs); }

void expectLoopEndedByLastView(const Report& r) {
  EXPECT_EQ(field(r, "loop_returned"), "1");
  EXPECT_EQ(r.count("quit_by_bound"), 0u) << "the loop had to be quit by the host's bound";
}

// A single quote, Chinese characters and a line break (written \n in the report).
const std::string kQuoted = "O'Brien \xE4\xB8\xAD\xE6\x96\x87\\n2";

TEST(PageCalls, PageFunctionsAnswerIntoTheHostsStringObject) {
  const Report r = runHost(L"calls");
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
                   {"js_no_result", "1"},
                   {"inv_eval", "1|main:Dlg|ok||false"},
                   {"inv_params", "1|main:Dlg|ok|" + kQuoted + "|true"},
                   {"inv_side", "1|side:It's|"},
                   {"inv_throws", "0|before"},
                   {"inv_unknown_frame", "0|before"},
                   {"nonview_js", "0|before"},
                   {"nonview_inv", "0|before"},
                   // A copy that shared the host's block keeps its text.
                   {"js_shared", "1|main:new|shared"}});
  expectLoopEndedByLastView(r);
}

}  // namespace
