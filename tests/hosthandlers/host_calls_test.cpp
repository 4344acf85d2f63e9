// The host handlers end to end: host_calls_host.exe opens a view whose page process
// (host_calls_page.exe) sends the page requests over the real channel; the report shows
// what the page got back and what the host's table and the view window saw.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

#include "../support/running_host.h"
#include "host_calls_host_report.h"

namespace {

namespace key = host_calls_host_report;

using tessark_test::expectFields;
using tessark_test::field;
using tessark_test::Report;

// Longer than the host's own kBoundMs of 40000, so a stuck run has time to quit its loop and still
// write quit_by_bound to the report.
const DWORD kHostBoundMs = 60000;

// With length -1 the count includes the terminating zero: "ü" gives n = 3 and a string of 2 bytes.
// An empty text gives n = 1 and a failed conversion 0; both return an empty string without the
// second call.
std::string utf8(const std::wstring& w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, &out[0], n, nullptr, nullptr);
  return out;
}
// The x, y, width and height that the page's "size" step passes to setWindowSize. Later steps must
// come back to it after maximise, minimise and the refused requests.
const std::string kSizedRect = "1160,170,220,140";

class HostCalls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    report_ = new Report(tessark_test::runTestHost(L"host_calls_host", L"", kHostBoundMs));
  }
  static void TearDownTestSuite() {
    delete report_;
    report_ = nullptr;
  }
  static Report* report_;
  const Report& r() const { return *report_; }
};
Report* HostCalls::report_ = nullptr;

TEST_F(HostCalls, RunEndsByTheClosedView) {
  expectFields(r(), {{key::kStart, "-1"},
                     {"register_answer", "1"},
                     {"done", "1"},
                     {key::kCloseWindow, "view"},
                     {key::kLoopReturned, "1"},
                     {key::kViewGone, "1"}});
  for (const auto& kv : r()) {
    EXPECT_NE(kv.first.rfind("timeout_", 0), 0u) << "the page's step " << kv.first.substr(8) << " never finished";
    EXPECT_NE(kv.first, key::kQuitByBound) << "the loop had to be quit by the host's bound";
  }
}

TEST_F(HostCalls, RectangleTitleAndPosition) {
  expectFields(r(), {{"rect_initial", "1100,150,200,120"},
                     {"state_initial", "0,0"},
                     {"set_size", "ok"},
                     {"rect_after_size", kSizedRect},
                     {"probe_rect_after_size", kSizedRect},
                     {"set_title", "ok"},
                     {"probe_title", "Tessark \xc3\xbc \xe4\xb8\xad 'q'"},
                     {"set_pos", "ok"},
                     {key::kSetWindowPos, "view 1,-2,3,4,5,6"}});
}

// Posted system commands, carried out by the view's window procedure.
TEST_F(HostCalls, MinimiseMaximiseRestore) {
  // Each state is is_zoomed, then is_iconic. The page polls until the queried one changes, so a
  // command that never takes effect shows as a timeout.
  expectFields(r(), {{"max_answer", "ok"},
                     {"max_state", "1,0"},
                     {"restore_max_answer", "ok"},
                     {"restore_max_state", "0,0"},
                     {"restore_max_rect", kSizedRect},
                     {"min_answer", "ok"},
                     {"min_state", "0,1"},
                     {"restore_min_answer", "ok"},
                     {"restore_min_state", "0,0"},
                     {"restore_min_rect", kSizedRect}});
  // Only the origin is compared, since the maximised size depends on the screen.
  const std::string maxRect = field(r(), "max_rect");
  EXPECT_EQ(maxRect.rfind("0,0,", 0), 0u) << maxRect;
}

TEST_F(HostCalls, FullScreenAndBack) {
  expectFields(r(), {{"full_on", "ok"},
                     {"full_on_style", "dlg=0 thick=0 zoomed=1"},
                     {"full_off", "ok"},
                     {"full_off_style", "dlg=1 thick=1 zoomed=0"}});
  // Where the window went; its size follows the view's next paint.
  const std::string onRect = field(r(), "full_on_rect");
  EXPECT_EQ(onRect.rfind("0,0,", 0), 0u) << onRect;
}

// The view's alpha changes nothing until the page paints again; then the box shows at
// 300 & 0xff = 44 of 255, over the black screen.
TEST_F(HostCalls, AlphaReachesTheNextPaint) {
  expectFields(r(), {{"pixel_before_alpha", "255,0,0"}, {"set_alpha", "ok"}, {"pixel_after_set_alpha", "255,0,0"}});
  const std::string after = field(r(), "pixel_after_paint");
  // Stops here on any other colour, because the next line skips exactly the four characters "0,0,"
  // to read the blue value.
  ASSERT_EQ(after.rfind("0,0,", 0), 0u) << after;
  EXPECT_NEAR(std::atoi(after.c_str() + 4), 44, 1) << after;
}

TEST_F(HostCalls, NamesOfTheHost) {
  const std::wstring bin = tessark_test::binFolder();
  expectFields(r(), {{"appname", "host_calls_host.exe"}, {"appdir", utf8(bin)}});
  const std::string data = field(r(), "appdatapath");
  const std::string tail = "\\host_calls_host\\";
  // Keeps the subtraction below from wrapping around on a short or missing value, and requires
  // some path before the tail.
  ASSERT_GT(data.size(), tail.size());
  EXPECT_EQ(data.substr(data.size() - tail.size()), tail) << data;
}

// The tables receive the request's values exactly, and their texts come back.
TEST_F(HostCalls, HostTables) {
  expectFields(r(), {{"attribute_7", "attribute 7"},
                     {"attribute_null", ""},
                     {"win_proty", "proty view"},
                     {"invoke", "view|echo|f \xe4\xb8\xad|p'q\"\\|-3"},
                     {"invoke_null", ""},
                     {"cross", "view|5|a|b \xc3\xbc||true"},
                     {"cross2", "view|-6|a|b|c|d \xe4\xb8\xad|false"},
                     {"async", "sent"},
                     {key::kEchoCalls, "0"},
                     {"inject", "script view tessark:inject side"},
                     {"inject_none", "fail"}});
}

TEST_F(HostCalls, ProfilesAndStore) {
  // The write has to create the missing folders for the read to succeed. For a file that does not
  // exist the text query fails, while the integer query returns its default, 7.
  expectFields(r(), {{"profile_write", "ok"},
                     {"profile_read", "value \xc3\xbc"},
                     {"profile_default", "dflt"},
                     {"profile_no_file", "fail"},
                     {"profile_int", "42"},
                     {"profile_int_no_file", "7"},
                     {"store_replaced", "blue"},
                     {"store_absent", "true"}});
  const std::string folder = field(r(), "profile_folder");
  // field gives "<missing>" for an absent key; without this stop that text would go to the delete
  // below as a path.
  ASSERT_NE(folder, "<missing>");
  std::wstring from(folder.size() + 2, L'\0');  // double-zero-terminated list of one path
  // UTF-8 never takes fewer bytes than UTF-16 takes units, so the buffer is large enough. A folder
  // of 30 ASCII bytes gets 32 elements, of which 31 are written, and the last stays as the second
  // zero.
  MultiByteToWideChar(CP_UTF8, 0, folder.c_str(), -1, &from[0], static_cast<int>(folder.size() + 1));
  SHFILEOPSTRUCTW op = {};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  // Without this flag a confirmation or error dialog could hold up the test run.
  op.fFlags = FOF_NO_UI;
  SHFileOperationW(&op);
}

TEST_F(HostCalls, WindowCreation) {
  expectFields(r(), {{"create_full", "ok"},
                     {"create1_args", "view 1200,420,150,60,5,6,700,800,skin \xc3\xbc.xml,9,4294967295,false,11"},
                     {"create1_window", "1200,420,150,60 skin \xc3\xbc.xml"},
                     {"create_defaults", "ok"},
                     {"create2_args", "view 0,0,0,0,0,0,0,0,0,0,0,true,0"},
                     {"create_not_json", "fail"},
                     {"create_bad_type", "fail"},
                     {"create_array", "fail"},
                     {"create_comment", "ok"},
                     {"create3_args", "view 1,0,0,0,0,0,0,0,0,0,0,true,0"},
                     {"create_trailing", "ok"},
                     {"create4_args", "view 2,0,0,0,0,0,0,0,0,0,0,true,0"},
                     {"create5_args", "<missing>"},
                     {"modal", "ok"},
                     {key::kModalArgs, "view 1200,500,120,50,0,0,0,0,modal.xml,0,0,true,0"},
                     {"modal2", "ok"},
                     {key::kModal2Args, "view 0,0,0,0,0,0,0,0,m2,0,0,true,0,5"}});
  // The page's request is held while the host's modal loop runs.
  const std::string modal = field(r(), key::kModalWindow);
  EXPECT_EQ(modal.rfind("1200,500,120,50 disabled=1 loop_ms=", 0), 0u) << modal;
  EXPECT_GE(std::atoi(field(r(), "modal_call_ms").c_str()), 300);
}

TEST_F(HostCalls, RefusedRequests) {
  // The bad arguments are a text among integers, an empty list and an integer in place of a bool.
  // The unchanged rectangle shows that setWindowSize applied none of its valid values, 1, 2 and 4.
  expectFields(r(), {{"unknown_browser", "fail"},
                     {"size_bad_args", "fail"},
                     {"title_no_args", "fail"},
                     {"full_bad_args", "fail"},
                     {"no_such_request", "fail"},
                     {"rect_after_errors", kSizedRect}});
}

// The page of a web control: the view handlers refuse it (with the window table set),
// the attribute text and the echo table's entries serve it with its browser id.
TEST(HostCallsControl, EchoTableServesControlPages) {
  const Report r = tessark_test::runTestHost(L"host_calls_host", L"control", kHostBoundMs);
  expectFields(r, {{"register_answer", "2"},
                   {"control_view_answers", "none"},
                   {"control_attribute", "attribute 7"},
                   {"control_invoke", "control|echo|f|p \xe4\xb8\xad|4"},
                   {"control_async", "sent"},
                   {key::kEchoAsync, "control|m|f \xc3\xbc|p|2"},
                   {"done", "1"},
                   {key::kControlClosed, "1"},
                   {key::kLoopReturned, "1"}});
  EXPECT_EQ(r.count(key::kQuitByBound), 0u) << "the loop had to be quit by the host's bound";
}

}  // namespace
