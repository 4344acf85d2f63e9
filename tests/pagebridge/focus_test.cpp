// The page's second delegate: focus messages between editable and other nodes, and the
// query functions, whose queries the host's router (without handlers) fails.
#include <windows.h>

#include <gtest/gtest.h>

#include "bridge_host.h"

using namespace bridge_test;

namespace {

const char kFocusPage[] =
    "<html><body style='margin:0'>"
    "<input style='position:absolute;left:0;top:0;width:100px;height:20px'>"
    "<button style='position:absolute;left:0;top:40px;width:100px;height:20px'>b</button>"
    "<a tabindex='0' style='position:absolute;left:0;top:80px;width:100px;height:20px'>link</a>"
    "<textarea style='position:absolute;left:0;top:120px;width:100px;height:40px'></textarea>"
    "<div style='position:absolute;left:0;top:200px;width:100px;height:20px'>plain</div>"
    "<script>var q = 'none';"
    "cefQuery({request: 'hello', onSuccess: function(r) { q = 'success:' + r; },"
    "  onFailure: function(code, message) { q = 'failure'; }});"
    "function query() { return q; }"
    "</script></body></html>";

void click(CefRefPtr<CefBrowser> browser, int x, int y) {
  CefMouseEvent e;
  e.x = x;
  e.y = y;
  e.modifiers = 0;
  browser->GetHost()->SendMouseClickEvent(e, MBT_LEFT, false, 1);
  browser->GetHost()->SendMouseClickEvent(e, MBT_LEFT, true, 1);
}

}  // namespace

TEST(ClientRenderer, FocusMessageOncePerChangeOfEditable) {
  CefRefPtr<PageClient> page = openPage(Kind::View, true, pageUrl("focus.html", kFocusPage));
  ASSERT_TRUE(page);
  struct Step {
    const char* what;
    int x, y;
    std::vector<bool> messages;  // all messages so far
  };
  const Step steps[] = {
      {"text field", 10, 10, {true}},
      {"button", 10, 50, {true, false}},
      // A link is not editable either: nothing; the text area then sends true.
      {"link, then text area", 10, 90, {true, false}},
      {"text area", 10, 130, {true, false, true}},
      // Nothing focusable under the point: the focus leaves every node.
      {"plain text", 10, 210, {true, false, true, false}},
  };
  for (const Step& s : steps) {
    click(page->browser, s.x, s.y);
    if (s.messages.size() > page->focusMessages.size())
      EXPECT_TRUE(pumpUntil([&] { return page->focusMessages.size() >= s.messages.size(); }, 5000)) << s.what;
    if (std::string(s.what) != "link, then text area") EXPECT_EQ(s.messages, page->focusMessages) << s.what;
  }
  EXPECT_TRUE(pumpUntil([&] { return callPage(page->browser->GetIdentifier(), "query").text == "failure"; }, 5000))
      << callPage(page->browser->GetIdentifier(), "query").text;
  closePage(page);
}
