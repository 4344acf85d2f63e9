// Web controls as a host uses them: each case runs webcontrol_host.exe as a process of
// its own (real page processes of render.exe, the Xvfb screen) and reads its report.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "../support/running_host.h"
#include "webcontrol_report.h"

namespace {

namespace key = webcontrol_report;

using tessark_test::binFolder;
using tessark_test::expectFields;
using tessark_test::field;
using tessark_test::Report;

const DWORD kHostBoundMs = 60000;

std::wstring tempFolder() {
  wchar_t tmp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, tmp);
  return tmp;
}

// file:/// and the path in the temp folder, as the host makes its page addresses.
std::string tempUrl(const std::string& name) {
  char tmp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, tmp);
  std::string url = "file:///" + std::string(tmp) + name;
  for (auto& c : url)
    if (c == '\\') c = '/';
  return url;
}

Report runHost(const std::wstring& args) {
  Report r = tessark_test::runTestHost(L"webcontrol_host", args, kHostBoundMs);
  // Every mode ends because its last browser closed, with every notice on the UI thread.
  expectFields(r, {{key::kLoopReturned, "1"}, {key::kCallbacksOnUi, "1"}});
  EXPECT_EQ(r.count(key::kStuckAt), 0u) << "the host gave up waiting in step " << field(r, key::kStuckAt);
  return r;
}

// One run of the control mode serves the two tests that read it.
const Report& controlRun() {
  static const Report r = runHost(L"control");
  return r;
}

TEST(WebControl, FillsAndFollowsItsHostWindowAndNavigates) {
  const Report& r = controlRun();
  // The browser is a child of the host window over its whole client area, before and
  // after the host window changes size; the host's own procedure still sees WM_SIZE.
  expectFields(r,
               {{key::kSubclassed, "1"}, {key::kParentIsHost, "1"}, {key::kHostSawSize, "1"}, {key::kIdsDiffer, "1"}});
  for (const char* name : {key::kFillBefore, key::kFillAfter}) {
    const std::string place = field(r, name);
    const size_t slash = place.find('/');
    ASSERT_NE(slash, std::string::npos) << place;
    EXPECT_EQ(place.substr(0, slash), place.substr(slash + 1)) << name;
  }
  EXPECT_NE(field(r, key::kFillBefore), field(r, key::kFillAfter));
  // The host hears the engine's events in its order, with the page's values.
  expectFields(r, {{key::kFirstLoadEvents, "created,browse,loading,address,title,inject,main,loading"},
                   {key::kFirstLoadAddress, "page"}});
  const std::string one = tempUrl("wc_one.html"), two = tempUrl("wc_two.html");
  // LoadUrl, back, forward, reload and reload ignoring the cache, each a main-frame
  // load of the first control (id 1); the second control (id 2) loaded once.
  EXPECT_EQ(field(r, key::kAddressSequence),
            "1:" + one + "|2:" + two + "|1:" + two + "|1:" + one + "|1:" + two + "|1:" + two + "|1:" + two);
  expectFields(r,
               {{key::kStop, "1"},
                {key::kEngineNavigationCalls,
                 "LoadRequest,GoBack,GoForward,Reload,Reload,ReloadIgnoreCache,StopLoad,SetAudioMuted,SetAudioMuted"},
                {key::kMutedInitially, "0"},
                {key::kMutedAfterSet, "10"},  // the other control stays unmuted
                {key::kMutedAfterClear, "0"}});
}

TEST(WebControl, WindowsWithoutAControlAndClosing) {
  const Report& r = controlRun();
  // LoadUrl, GoBack, GoForward, Reload, ReloadIgnoreCache, Stop, IsAudioMuted and
  // CloseWebControl on a window without a control, and on a null handle: all false,
  // nothing reaches the engine.
  expectFields(r, {{key::kExportsWithoutControl, "00000000,00000000"}, {key::kEngineCallsWithoutControl, "0"}});
  // CreateWebControl for a handle that is no window registers a control without browser:
  // the navigation exports answer true and do nothing.
  expectFields(r, {{key::kExportsNotAWindow, "11111100"}, {key::kEngineCallsNotAWindow, "0"}});
  // Before the engine reports the browser: LoadUrl and GoBack answer true and do nothing,
  // IsAudioMuted and CloseWebControl false.
  expectFields(r, {{key::kExportsBeforeBrowser, "1100"}, {key::kEngineCallsBeforeBrowser, "0"}});
  // A host window destroyed with its control takes the entry with it.
  expectFields(r, {{key::kExportsAfterHostDestroyed, "00000000"}});
  // A second control for a window that has one: its browser (7) opens there, but the
  // window's exports still reach the first browser (2).
  expectFields(r, {{key::kSecondInB, "7"}, {key::kBExportsReach, "2,1"}});
  // A control closed while the host has subclassed its window once more: the messages
  // still pass through the host's subclass to the window's own procedure, once each.
  expectFields(r, {{key::kCloseUnderSubclass, "1"},
                   {key::kUnderSubclassAnswer, "7"},
                   {key::kUnderSubclassReached, "11"},
                   // A new control for that window: still once each, no loop.
                   {key::kAgainUnderSubclassReached, "11"},
                   // And one more while it has a control: the host's subclass stays on top.
                   {key::kDoubleCreateUnderSubclassReached, "11"}});
  // CloseAllWebView keeps the entries; CloseWebControl then removes one (true), a second
  // time finds none (false). The host window's own procedure is back and answers.
  expectFields(r, {{key::kAfterCloseAll, "1"},
                   {key::kCloseA, "10"},
                   {key::kProcRestored, "1"},
                   {key::kOwnProcAnswer, "7"},
                   {key::kOwnProcGotMessage, "1"},
                   {key::kExportsAfterClose, "00000000"},
                   {key::kCloseB, "1"}});
}

// One control's page asks for quota, position and a dialog, gets keys, drags and a
// plug-in crash, and navigates: blocked by the host, to a missing file, to an unknown
// scheme, to a download.
TEST(WebControl, EventsAndPoliciesReachTheHost) {
  const Report r = runHost(L"events");
  const std::string missing = tempUrl("wc_missing_<b>&.html");
  expectFields(r, {
                      // 20 MiB granted, one byte more refused; geolocation allowed; confirm left to the
                      // engine; space swallowed outside the text field, typed inside it.
                      {key::kPageTitle, "q1=ok;q2=no;geo=ok;confirm=false;key=65;key=32"},
                      {key::kQuotaAnswers, "1;0"},
                      {key::kGeolocationAnswers, "1"},
                      // A drag that allows linking is refused, a copy is taken.
                      {key::kDragWithLink, "0"},
                      {key::kDragCopyOnly, "1"},
                      {key::kPlugin, "1:C:\\plugins\\np_test.dll"},
                      // The host cancelled wc_blocked.html: asked, never reached.
                      {key::kAddresses, "1:" + tempUrl("wc_events.html") + "|1:" + tempUrl("wc_after.html") +
                                            "|1:" + missing + "|1:nosuch:<i>x&y"},
                      // The error page, read back through the page: white, with the address shown as text.
                      {key::kErrorPageLoads, missing},
                      {key::kErrorPageTitle,
                       "err:white:Failed to load URL " + missing + " with error net::ERR_FILE_NOT_FOUND (-6)."},
                      {key::kUnknownSchemeTitle,
                       "err:Failed to load URL nosuch:<i>x&y with error net::ERR_UNKNOWN_URL_SCHEME (-302)."},
                      // "spotify:" goes to the system, and gets no error page; other schemes do not.
                      {key::kProtocolsHandedOn, "spotify:track:1"},
                      {key::kErrorPages, missing + ";nosuch:<i>x&y"},
                      // With the echo table set the host gets the download and the library continues nothing.
                      {key::kDownload, "1:" + tempUrl("wc_data.bin") + ",wc_data.bin"},
                      {key::kDownloadContinued, "0"},
                      {key::kConsoleLog, "Message: hello console\\r\\nSource: " + tempUrl("wc_events.html") +
                                             "\\r\\nLine: 1\\r\\n-----------------------\\r\\n"},
                  });
  EXPECT_NE(field(r, key::kBrowse).find("wc_blocked.html"), std::string::npos);
}

TEST(WebControl, DownloadWithoutEchoTableGoesToTheDocumentsFolder) {
  const Report r = runHost(L"download");
  expectFields(r, {{key::kSaved, "1"}, {key::kContinueCalls, field(r, key::kTarget) + ",1"}});
}

// The host's getInjectJS answer runs in the frame that finished loading, for a view and
// a control; where the host answers nothing, nothing runs.
TEST(WebControl, HostScriptsRunInTheFramesThatLoaded) {
  const Report r = runHost(L"inject");
  const std::string log = field(r, key::kConsoleLog);
  EXPECT_NE(log.find("ran:wc_inject.html:control"), std::string::npos) << log;
  EXPECT_NE(log.find("ran:wc_inject.html:view"), std::string::npos) << log;
  EXPECT_NE(log.find("ran:wc_kid.html:view"), std::string::npos) << log;
  EXPECT_EQ(log.find("ran:wc_kid.html:control"), std::string::npos) << log;
  // The view's notices per frame: loaded, then asked for the script; the main frame's
  // onMainFrameLoaded after its script.
  expectFields(r,
               {{key::kViewNotices,
                 "frame:wc_inject.html:,inject:wc_inject.html:,main,frame:wc_kid.html:kid,"
                 "inject:wc_kid.html:kid"},
                {key::kControlInjectAsks, "1:" + tempUrl("wc_inject.html") + ",|1:" + tempUrl("wc_kid.html") + ",kid"},
                // Plug-in crashes reach the host for controls only.
                {key::kViewId, "2"},
                {key::kPlugins, "1:C:\\control_plugin.dll"}});
}

std::string ascii(const std::wstring& text) { return std::string(text.begin(), text.end()); }

void removeFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      DeleteFileW((folder + L"\\" + found.cFileName).c_str());
    } while (FindNextFileW(h, &found));
    FindClose(h);
  }
  RemoveDirectoryW(folder.c_str());
}

TEST(WebControl, CookieFoldersKeepTheirOwnPersistentCookiesAcrossRuns) {
  const std::wstring base = tempFolder() + L"wc_cookies_" + std::to_wstring(GetCurrentProcessId());
  const std::wstring a = base + L"_a", b = base + L"_b";
  removeFolder(a);
  removeFolder(b);
  const std::wstring folders = L" \"" + a + L"\" \"" + b + L"\"";
  // Each page sets p<tag> (an hour) and s<tag> (session) and shows document.cookie.
  const Report first = runHost(L"cookies write" + folders);
  expectFields(first, {{key::kA, "[pa=1; sa=1]"},
                       {key::kB, "[pb=1; sb=1]"},
                       {key::kG, "[pg=1; sg=1]"},
                       // Controls without a folder share the global store.
                       {key::kGAgain, "[pg=1; sg=1]"},
                       // One store per folder, made without persisting session cookies.
                       {key::kManagers, ascii(a) + ",0;" + ascii(b) + ",0"}});
  // A new engine on the same folders: the persistent cookie of each folder only; the
  // global store kept nothing.
  const Report second = runHost(L"cookies read" + folders);
  expectFields(second, {{key::kA, "[pa=1]"}, {key::kB, "[pb=1]"}, {key::kG, "[]"}, {key::kGAgain, "[]"}});
  removeFolder(a);
  removeFolder(b);
}

// Killing the page process of a control loads the start address (the "url" switch, else
// about:blank), not the address the control was made with; a page already at the start
// address, whatever the case of its letters, is left alone.
TEST(WebControl, PageProcessEndLoadsTheStartAddress) {
  const std::string page = tempUrl("wc_Crash.html");
  const std::string start = tempUrl("wc_start.html");
  struct Case {
    std::wstring switches;
    std::string reloads, addresses;
  } cases[] = {
      {L" --url=" + std::wstring(start.begin(), start.end()), start, "1:" + page + "|1:" + start},
      {L"", "about:blank", "1:" + page + "|1:about:blank"},
      {L" --url=" + std::wstring(page.begin(), page.end()), "", "1:" + page},
  };
  for (const Case& c : cases) {
    const Report r = runHost(L"crash wc_Crash.html" + c.switches);
    expectFields(
        r, {{key::kPageUrl, page}, {key::kKilled, "1"}, {key::kReloads, c.reloads}, {key::kAddresses, c.addresses}});
  }
}

// Two controls whose pages use nativeapp and are called by the host.
TEST(WebControl, PagesOfControlsCallTheHostAndTheHostCallsThem) {
  const Report r = runHost(L"calls");
  expectFields(r, {
                      {key::kIds, "1,2"},
                      // nativeapp.invokeMethod answers with the echo table's text; queryProduct answers
                      // locally; asyncCallMethod reaches the echo table without an answer. Each with the
                      // browser id of the page's control.
                      {key::kATitle, "a:invoke=host-answer,product=zolv"},
                      {key::kInvokes, "1:mod,meth,p1,3|2:mod,meth,p1,3"},
                      {key::kAsyncs, "1:mod,ameth,p2,4|2:mod,ameth,p2,4"},
                      // asyncInvokedJSMethod: false before the browser exists and for a window without a
                      // control; otherwise handed on, and it reaches the second control's page only.
                      {key::kAsyncBeforeBrowser, "0"},
                      {key::kAsyncNoControl, "0"},
                      {key::kClicksWithoutControl, "0"},
                      {key::kAsyncSent, "1"},
                      {key::kBTitle, "b:invoke=host-answer,product=zolv;called=mod2,fn2,,true"},
                      {key::kAAfterBCall, "a:invoke=host-answer,product=zolv"},
                      // A right click at x = low half of the last argument, y = high half of the one before.
                      {key::kClickTitle, "a:invoke=host-answer,product=zolv;down=30,40,2;up=30,40,2"},
                  });
  // AdjustRenderSpeed(4): the page's clock runs four times the host's. Its interval lies
  // between the host's inner one (at least the second the host let pass) and outer one,
  // however late the page and the host ran; the page's clock has whole milliseconds.
  const long page = std::atol(field(r, key::kSpeedPageMs).c_str());
  const long inner = std::atol(field(r, key::kSpeedInnerMs).c_str());
  const long outer = std::atol(field(r, key::kSpeedOuterMs).c_str());
  EXPECT_GE(inner, 1000) << "the host did not wait its second";
  EXPECT_GE(page, 4 * inner - 20) << "page " << page << " ms, host " << inner << " to " << outer << " ms";
  EXPECT_LE(page, 4 * outer + 20) << "page " << page << " ms, host " << inner << " to " << outer << " ms";
}

// A factor of a million with 5 s between two readings: the step of the page's 32-bit
// clock used to wrap round to just before where it was.
TEST(WebControl, AHugeRenderSpeedNeverTakesThePagesClockBack) {
  const Report r = runHost(L"hugespeed");
  expectFields(r, {{key::kPageClockForward, "1"}});
}

// The library unloaded while a control fills a host window: the window gets its own
// procedure back first, so its next messages do not run code that is gone.
TEST(WebControl, UnloadingTheLibraryGivesHostWindowsTheirProcedureBack) {
  const Report r = tessark_test::runTestHost(L"unload_host", L"", kHostBoundMs);
  expectFields(r, {{"subclassed", "1"},
                   {"created", "1"},
                   {"unloaded", "1"},
                   {"proc_restored", "1"},
                   {"answer", "7"},
                   {"own_proc_messages", "1"}});
  EXPECT_EQ(r.count("quit_by_bound"), 0u);
}

}  // namespace
