// Web views as a host uses them: each case runs webview_host.exe as a process of its own
// (real page processes, the Xvfb screen) and reads what it reports.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "../support/running_host.h"
#include "webview_host_report.h"

namespace {

namespace key = webview_host_report;

using tessark_test::binFolder;
using tessark_test::expectFields;
using tessark_test::field;
using tessark_test::Report;

const DWORD kHostBoundMs = 60000;

Report runHost(const std::wstring& args) { return tessark_test::runTestHost(L"webview_host", args, kHostBoundMs); }

// Every mode ends because its last view closed: RunLoop returned by itself, with no
// onBrowserClosed for that last browser.
void expectLoopEndedByLastView(const Report& r) {
  expectFields(r, {{"loop_returned", "1"}, {key::kCallbacksOnUi, "1"}});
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
  expectFields(
      r, {{key::kClass, "WebViewWindowClass"}, {key::kLayered, "1"}, {key::kInTaskbar, "1"}, {key::kSize, "160x90"}});
  // Blue at half opacity is premultiplied to 127 or 128; 200/255 of it shows over black.
  const std::string box = field(r, "box");
  EXPECT_NEAR(channel(box, 16), 100, 3) << box;  // blue
  EXPECT_EQ(channel(box, 8), 0) << box;
  EXPECT_EQ(channel(box, 0), 0) << box;
  EXPECT_EQ(field(r, "outside"), "000000");
  EXPECT_EQ(GetFileAttributesW(shot.c_str()) != INVALID_FILE_ATTRIBUTES, true) << "no screenshot";
  expectLoopEndedByLastView(r);
  expectFields(r, {{key::kClosedIds, ""}, {key::kCreatedCount, "1"}});
}

TEST(WebView, OpaqueViewShowsThePageTopRowFirst) {
  const Report r = runHost(L"opaque");
  expectFields(r, {{key::kLayered, "0"},
                   {key::kInTaskbar, "1"},
                   {key::kCursorChangeDisabled, ""},
                   {key::kSize, "160x90"},
                   {key::kClassModule, "host"},
                   {"top_row", "0000ff"},
                   {"second_row", "00ff00"},
                   {"bottom_row", "00ff00"}});
  expectLoopEndedByLastView(r);
}

// InitBrowser gives the library no host module: the view window class is the library's
// own (it used to be registered with a null module), and the view paints as ever.
TEST(WebView, AViewAfterInitBrowserHasTheLibrarysWindowClass) {
  const Report r = runHost(L"opaque-initbrowser");
  expectFields(r, {{key::kStart, "-1"},
                   {key::kClass, "WebViewWindowClass"},
                   {key::kClassModule, "library"},
                   {key::kSize, "160x90"},
                   {"top_row", "0000ff"},
                   {"bottom_row", "00ff00"}});
  expectLoopEndedByLastView(r);
}

TEST(WebView, CreatedAndClosedNoticesAndClearBrowserDataFromAnotherThread) {
  const Report r = runHost(L"two");
  // The notices carry the view window, its parent (none: views are top-level), the
  // host value and the browser id.
  expectFields(r, {{key::kCreatedCount, "2"},
                   {"created0_window", field(r, key::kViewA)},
                   {"created1_window", field(r, key::kViewB)},
                   {"created0_parent", "0"},
                   {"created1_parent", "0"},
                   {"created0_id", "1"},
                   {"created1_id", "2"},
                   // Closing one of two reports it; closing the last (CloseAllWebView) ends the loop.
                   {key::kClosedIds, "1"},
                   {key::kAWindowGone, "1"}});
  // One engine call, on the UI thread (0), with the value unchanged, through the view
  // with the lower window handle.
  const bool aFirst = std::stoul(field(r, key::kViewA)) < std::stoul(field(r, key::kViewB));
  EXPECT_EQ(field(r, key::kClearCalls), std::string(aFirst ? "1" : "2") + ",7@0");
  // The host value is the engine's for that browser, and differs between the two.
  for (const char* k : {"created0", "created1"}) {
    const std::string key = k;
    EXPECT_EQ(field(r, (key + "_host_value").c_str()), field(r, (key + "_engine_host_value").c_str())) << k;
    EXPECT_NE(field(r, (key + "_host_value").c_str()), "0") << k;
  }
  EXPECT_NE(field(r, "created0_host_value"), field(r, "created1_host_value"));
  expectLoopEndedByLastView(r);
}

TEST(WebView, ExportsIgnoreWindowsThatAreNoView) {
  const Report r = runHost(L"nonview");
  expectFields(r, {{key::kClearBeforeView, "0"},
                   {"regplugin_other", "1"},
                   {"regplugin_null", "1"},
                   {key::kEngineCallsForNonview, "0"},
                   {key::kEngineCallsForView, "2"},
                   {key::kFreememBlock, "1"}});
  expectLoopEndedByLastView(r);
}

TEST(WebView, PopupOfAViewReachesTheHostAndNoBrowserIsMade) {
  // With the switch, every browser gets cursor changes disabled as it is created.
  const Report r = runHost(L"popup --mouse-cursor-change-disabled");
  expectFields(r, {{key::kCursorChangeDisabled, "1,1"},
                   {key::kPopupCount, "1"},
                   {key::kPopupWindow, field(r, key::kView)},
                   {key::kPopupFrame, ""},
                   {key::kPopupOnUi, "1"},
                   {key::kCreatedCount, "1"}});
  const std::string url = field(r, key::kPopupUrl);
  EXPECT_NE(url.find("popup_target.html"), std::string::npos) << url;
  expectLoopEndedByLastView(r);
}

TEST(WebView, ViewClosedBeforeItsBrowserExistsStillEndsTheLoop) {
  const Report r = runHost(L"early");
  expectFields(r, {{key::kBrowserBeforeClose, "0"},
                   {key::kCreatedCount, "1"},
                   {key::kClosedIds, ""},
                   {key::kHiddenFromTaskbar, "1"},
                   {key::kCreatedHiddenFromTaskbar, "1"},
                   {key::kExStyleChanges, "0"},
                   {key::kWindowGone, "1"}});
  expectLoopEndedByLastView(r);
}

TEST(WebView, HostTablesWithEmptyEntriesAreSkipped) {
  const Report r = runHost(L"empty-entries");
  expectFields(r,
               {{key::kAWindowGone, "1"}, {key::kBWindowAlive, "1"}, {key::kCreatedCount, "0"}, {key::kClosedIds, ""}});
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
  expectFields(r, {{key::kChange, "1"},
                   {key::kMidBefore, "000000"},
                   {"mid", "ffffff"},
                   {"red", "0000ff"},
                   {"blue", "ff0000"},
                   {"clear", "000000"},
                   {key::kSize, "160x90"},
                   {key::kLayered, "1"}});
  expectLoopEndedByLastView(r);
}

}  // namespace
