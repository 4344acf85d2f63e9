// Web views as a host uses them: each case runs webview_host.exe as a process of its own
// (real page processes, the Xvfb screen) and reads what it reports.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "../support/host_process.h"

namespace {

using tessark_test::binFolder;
using tessark_test::expectFields;
using tessark_test::field;
using tessark_test::Report;

const DWORD kHostBoundMs = 60000;

Report runHost(const std::wstring& args) { return tessark_test::runHostProcess(L"webview_host", args, kHostBoundMs); }

// Every mode ends because its last view closed: RunLoop returned by itself, with no
// onBrowserClosed for that last browser.
void expectLoopEndedByLastView(const Report& r) {
  expectFields(r, {{"loop_returned", "1"}, {"callbacks_on_ui", "1"}});
  EXPECT_EQ(r.count("quit_by_bound"), 0u) << "the loop had to be quit by the host's bound";
}

// 0xRRGGBB from the report (GetPixel's COLORREF is 0xBBGGRR).
int channel(const std::string& colorref, int shift) {
  return static_cast<int>((std::strtoul(colorref.c_str(), nullptr, 16) >> shift) & 0xff);
}

TEST(WebView, TransparentViewShowsPremultipliedPageScaledByItsAlpha) {
  const std::wstring shot = binFolder() + L"\\webview_alpha_shot.bmp";
  DeleteFileW(shot.c_str());
  const Report r = runHost(L"alpha \"" + shot + L"\"");
  expectFields(r, {{"class", "WebViewWindowClass"}, {"layered", "1"}, {"size", "160x90"}});
  // Blue at half opacity is premultiplied to 127 or 128; 200/255 of it shows over black.
  const std::string box = field(r, "box");
  EXPECT_NEAR(channel(box, 16), 100, 3) << box;  // blue
  EXPECT_EQ(channel(box, 8), 0) << box;
  EXPECT_EQ(channel(box, 0), 0) << box;
  EXPECT_EQ(field(r, "outside"), "000000");
  EXPECT_EQ(GetFileAttributesW(shot.c_str()) != INVALID_FILE_ATTRIBUTES, true) << "no screenshot";
  expectLoopEndedByLastView(r);
  expectFields(r, {{"closed_ids", ""}, {"created_count", "1"}});
}

TEST(WebView, OpaqueViewShowsThePageTopRowFirst) {
  const Report r = runHost(L"opaque");
  expectFields(r, {{"layered", "0"},
                   {"cursor_change_disabled", ""},
                   {"size", "160x90"},
                   {"class_module", "host"},
                   {"top_row", "0000ff"},
                   {"second_row", "00ff00"},
                   {"bottom_row", "00ff00"}});
  expectLoopEndedByLastView(r);
}

// InitBrowser gives the library no host module: the view window class is the library's
// own (it used to be registered with a null module), and the view paints as ever.
TEST(WebView, AViewAfterInitBrowserHasTheLibrarysWindowClass) {
  const Report r = runHost(L"opaque-initbrowser");
  expectFields(r, {{"start", "-1"},
                   {"class", "WebViewWindowClass"},
                   {"class_module", "library"},
                   {"size", "160x90"},
                   {"top_row", "0000ff"},
                   {"bottom_row", "00ff00"}});
  expectLoopEndedByLastView(r);
}

TEST(WebView, CreatedAndClosedNoticesAndClearBrowserDataFromAnotherThread) {
  const Report r = runHost(L"two");
  // The notices carry the view window, its parent (none: views are top-level), the
  // host value and the browser id.
  expectFields(r, {{"created_count", "2"},
                   {"created0_window", field(r, "view_a")},
                   {"created1_window", field(r, "view_b")},
                   {"created0_parent", "0"},
                   {"created1_parent", "0"},
                   {"created0_id", "1"},
                   {"created1_id", "2"},
                   // Closing one of two reports it; closing the last (CloseAllWebView) ends the loop.
                   {"closed_ids", "1"},
                   {"a_window_gone", "1"}});
  // One engine call, on the UI thread (0), with the value unchanged, through the view
  // with the lower window handle.
  const bool aFirst = std::stoul(field(r, "view_a")) < std::stoul(field(r, "view_b"));
  EXPECT_EQ(field(r, "clear_calls"), std::string(aFirst ? "1" : "2") + ",7@0");
  EXPECT_NE(field(r, "created0_host_value"), "<missing>");
  expectLoopEndedByLastView(r);
}

TEST(WebView, ExportsIgnoreWindowsThatAreNoView) {
  const Report r = runHost(L"nonview");
  expectFields(r, {{"clear_before_view", "0"},
                   {"regplugin_other", "1"},
                   {"regplugin_null", "1"},
                   {"engine_calls_for_nonview", "0"},
                   {"engine_calls_for_view", "2"},
                   {"freemem_block", "1"}});
  expectLoopEndedByLastView(r);
}

TEST(WebView, PopupOfAViewReachesTheHostAndNoBrowserIsMade) {
  // With the switch, every browser gets cursor changes disabled as it is created.
  const Report r = runHost(L"popup --mouse-cursor-change-disabled");
  expectFields(r, {{"cursor_change_disabled", "1,1"},
                   {"popup_count", "1"},
                   {"popup_window", field(r, "view")},
                   {"popup_frame", ""},
                   {"popup_on_ui", "1"},
                   {"created_count", "1"}});
  const std::string url = field(r, "popup_url");
  EXPECT_NE(url.find("popup_target.html"), std::string::npos) << url;
  expectLoopEndedByLastView(r);
}

TEST(WebView, ViewClosedBeforeItsBrowserExistsStillEndsTheLoop) {
  const Report r = runHost(L"early");
  expectFields(
      r, {{"browser_before_close", "0"}, {"created_count", "1"}, {"closed_ids", ""}, {"hidden_from_taskbar", "1"}});
  expectLoopEndedByLastView(r);
}

TEST(WebView, HostTablesWithEmptyEntriesAreSkipped) {
  const Report r = runHost(L"empty-entries");
  expectFields(r, {{"a_window_gone", "1"}, {"b_window_alive", "1"}, {"created_count", "0"}, {"closed_ids", ""}});
  expectLoopEndedByLastView(r);
}

// CreateWebView keeps the low 8 bits of the alpha: 511 and -1 show the page fully, 256 and
// 0 show nothing, and the page raising the alpha later shows that those views were there.
TEST(WebView, AlphaIsTakenAsItsLowByte) {
  const Report r = runHost(L"alpha-mask");
  expectFields(r, {{"shown_511", "0000ff"},
                   {"shown_-1", "0000ff"},
                   {"hidden_256", "000000"},
                   {"hidden_0", "000000"},
                   {"reveal_256", "1"},
                   {"reveal_0", "1"},
                   {"revealed_256", "00ff00"},
                   {"revealed_0", "00ff00"}});
  expectLoopEndedByLastView(r);
}

// After a change in a small box of a transparent view the window still shows the whole
// frame: the new box, both far corners and the clear parts between them.
TEST(WebView, SmallChangeOfATransparentViewKeepsTheWholeFrame) {
  const Report r = runHost(L"partial");
  expectFields(r, {{"change", "1"},
                   {"mid_before", "000000"},
                   {"mid", "ffffff"},
                   {"red", "0000ff"},
                   {"blue", "ff0000"},
                   {"clear", "000000"},
                   {"size", "160x90"},
                   {"layered", "1"}});
  expectLoopEndedByLastView(r);
}

}  // namespace
