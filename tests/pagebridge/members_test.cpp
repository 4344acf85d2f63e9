// What `nativeapp` holds by the host's registration answer, and how fixed its members are.
#include <windows.h>

#include <gtest/gtest.h>

#include "bridge_host.h"
#include "ipc/wire/requests_to_page.h"

using namespace bridge_test;

namespace {

// The page lists its object (functions and accessor properties apart), tries to change
// a member, calls what it has, then deletes the object itself; all of it in the title.
const char kMembersPage[] =
    "<html><body><script>"
    "var o = window.nativeapp, fns = [], props = [];"
    "var names = Object.getOwnPropertyNames(o).sort();"
    "for (var i = 0; i < names.length; ++i) {"
    "  var d = Object.getOwnPropertyDescriptor(o, names[i]);"
    "  (typeof d.get == 'function' ? props : fns).push(names[i]); }"
    "var first = names[0], before = o[first]; o[first] = 5; delete o[first];"
    "var stays = o[first] === before;"
    "var skin = o.invokeMethod ? o.invokeMethod('XRO', 'getCurrentSkinName') : '-';"
    "var product = o.queryProduct ? o.queryProduct() : '-';"
    "var posted = o.asyncCallMethod ? String(o.asyncCallMethod('m', 'f', 'p\\u00ef', 4)) : '-';"
    "var called = (o.invokeMethod && !o.minWindow) ? o.invokeMethod('Ctl', 'fn', '', 1) : '-';"
    "delete window.nativeapp;"
    "document.title = ['F=' + fns.length, 'P=' + props.length, 'K=' + Object.keys(o).length, 'stays=' + stays,"
    "  'skin=' + skin, 'product=' + product, 'posted=' + posted, 'called=' + called,"
    "  'deleted=' + typeof window.nativeapp, 'fns=' + fns.join('|'), 'props=' + props.join('|')].join(';');"
    "</script></body></html>";

// Joined in the order the page's sort() gives, which goes by character code, so a new function
// must be inserted at its sorted place and the F count of the view case raised with it. There are
// 25 names here, matching F=25.
const char kViewFunctions[] =
    "addFrameStateChanged|closeWindow|createModalWindow|createModalWindow2|createWindow|crossInvokeWebMethod|"
    "crossInvokeWebMethod2|fullScreen|getPrivateProfileInt|getPrivateProfileString|getProfile|"
    "getSoftwareAttribute|invokeMethod|maxWindow|minWindow|pushMessage|removeFrameStateChanged|restoreWindow|"
    "setAlpha|setProfile|setWindowPos|setWindowSize|setWindowText|winProty|writePrivateProfileString";
// Accessor properties, sorted the same way: capitals come before small letters, so appDataPath and
// appDir stand ahead of appname. The 14 names match P=14 of the view case.
const char kViewProperties[] =
    "appDataPath|appDir|appname|desktop_h|desktop_w|is_iconic|is_zoomed|screen_h|screen_w|ver|window_h|window_w|"
    "window_x|window_y";

}  // namespace

// Each kind of browser loads the same page, and the whole title is compared at once, so a member
// that is added, lost or moved shows up as a changed string. K=0 says that the members are not
// enumerable, and stays=true that writing and deleting the first one changed nothing.
TEST(PageObject, MembersFollowTheRegistrationAnswer) {
  struct Case {
    const char* what;
    Kind kind;
    bool tracked;
    std::string title;
  };
  // A dash means the page skipped that call. The view case has called=- because the page makes
  // that call just where minWindow is absent. With answer 0 there is no first name: the page then
  // writes and deletes a member called "undefined", reads undefined before and after, and so still
  // reports stays=true.
  const Case cases[] = {
      {"view", Kind::View, true,
       std::string("F=25;P=14;K=0;stays=true;skin=temp;product=-;posted=-;called=-;deleted=undefined;fns=") +
           kViewFunctions + ";props=" + kViewProperties},
      {"web control", Kind::Control, true,
       "F=3;P=0;K=0;stays=true;skin=temp;product=zolv;posted=undefined;called=R:invokeMethod;deleted=undefined;"
       "fns=asyncCallMethod|invokeMethod|queryProduct;props="},
      // The host refuses the calls of a browser it does not track.
      {"untracked", Kind::View, false,
       "F=3;P=0;K=0;stays=true;skin=temp;product=zolv;posted=undefined;called=;deleted=undefined;"
       "fns=asyncCallMethod|invokeMethod|queryProduct;props="},
      {"answer 0", Kind::Unbindable, true,
       "F=0;P=0;K=0;stays=true;skin=-;product=-;posted=-;called=-;deleted=undefined;fns=;props="},
  };
  RecordingTable& table = *host().table;
  const std::string url = pageUrl("members.html", kMembersPage);
  for (const Case& c : cases) {
    // The table is shared by all cases, so requests left from the case before would be counted for
    // this one.
    table.log.clear();
    CefRefPtr<PageClient> page = openPage(c.kind, c.tracked, url);
    ASSERT_TRUE(page) << c.what;
    // The script sets its title in one assignment beginning with F=, so a first letter F means
    // that the complete result is there. On a timeout the comparison below still prints the title
    // that was found.
    EXPECT_TRUE(pumpUntil([&] { return !page->title.empty() && page->title.ToString()[0] == 'F'; }, 5000)) << c.what;
    EXPECT_EQ(c.title, page->title.ToString()) << c.what;
    if (c.kind == Kind::Control) {
      // The one-way call reaches the host as well, after the page went on at once.
      EXPECT_TRUE(pumpUntil([&] { return table.log.size() == 2; }, 5000));
      // The one-way and the two-way call may be logged in either order, so the log is sorted
      // before it is compared as a whole.
      std::sort(table.log.begin(), table.log.end());
      const std::vector<std::string> expected = {"asyncCallMethod(W\"m\",W\"f\",W\"p\xC3\xAF\",I4)",
                                                 "invokeMethod(W\"Ctl\",W\"fn\",W\"\",I1)"};
      EXPECT_EQ(expected, table.log);
    } else {
      // The skin name is answered inside the page and the refused call of the untracked browser is
      // not logged, so these cases leave no entry.
      EXPECT_TRUE(table.log.empty()) << c.what;
    }
    closePage(page);
  }
}

// After the host's "closeBrowser", the call still waiting fails, and later two-way
// members and host properties fail at once without a request.
TEST(PageObject, CallsOfAClosedBrowserFail) {
  RecordingTable& table = *host().table;
  table.log.clear();
  // This start value tells a hook that never ran apart from one that ran and got no reply
  // ("none").
  std::string closeReply = "<unset>";
  // Runs while the page is still blocked in invokeMethod('Test', 'close'). It sends the close
  // instruction to that same browser and waits for the answer, so its own return value "late"
  // comes after the close and must not reach the script.
  table.testHooks["close"] = [&](CefRefPtr<CefBrowser>, const zolv::Instruct& request) {
    zolv::Instruct close;
    close.setName(zolv::to_page::kCloseBrowser.name());
    close.values.appendInt(request.browserId);
    zolv::InstructPtr reply;
    host().engine->invokeSync(request.browserId, &close, &reply);
    closeReply = reply ? (reply->success ? "ok" : "failed") : "none";
    return std::wstring(L"late");
  };
  CefRefPtr<PageClient> page = openPage(
      Kind::View, true,
      pageUrl("close.html",
              "<html><body><script>"
              "var r = [nativeapp.invokeMethod('Test', 'close', '', 0), nativeapp.maxWindow(),"
              " nativeapp.getProfile('key'), nativeapp.window_w, nativeapp.invokeMethod('XRO', 'getCurrentSkinName')];"
              "document.title = 'closed:' + r.join(',');"
              "</script></body></html>"));
  ASSERT_TRUE(page);
  EXPECT_TRUE(pumpUntil([&] { return page->title.ToString().rfind("closed:", 0) == 0; }, 5000));
  // Traced through the array: the waiting invokeMethod gives '', maxWindow 0, getProfile '',
  // window_w 0, and the skin name is still temp because it needs no host. Joined, that is
  // ",0,,0,temp".
  EXPECT_EQ("closed:,0,,0,temp", page->title.ToString());
  EXPECT_EQ("ok", closeReply);
  // The streamed front() is evaluated just when the check fails, and then the log has an entry to
  // show.
  EXPECT_TRUE(table.log.empty()) << table.log.front();
  closePage(page);
  // The hook holds references to locals of this test, so it must be gone before they are.
  table.testHooks.clear();
}
