// Frame-state watches and the main frame's document-complete flag, with real child
// frames loading in a view's page; the event's written form and the registries alone.
#include <windows.h>

#include <gtest/gtest.h>

#include "bridge_host.h"
#include "pagebridge/frame_load_watches.h"
#include "pagebridge/frame_path.h"
#include "pagebridge/frame_records.h"
#include "pagebridge/frame_state_event.h"

using namespace bridge_test;

namespace {

// The main page watches 'inner' (twice), 'bad' and 'deep'; 'deep' is a grandchild, so
// only the child's own watch for it matches. 'other' is not watched; the unnamed frame
// is watched under the empty name. 'bad' fails later,
// once it is known by its name. While it loads, the
// page asks the host to hit-test it ("during").
const char kMainPage[] =
    "<html><body style='margin:0'>"
    "<div data-nc='Caption' style='position:absolute;left:0;top:0;width:100px;height:30px'>cap</div>"
    "<script>"
    "var events = [], calls = [];"
    "var during = nativeapp.invokeMethod('Test', 'hitTest', '', 0);"
    "function _onFrameStateChanged(e) {"
    "  events.push([e.frameid, e.state, e.resloaded, e.src.split('/').pop()].join(',')); }"
    "var added = [nativeapp.addFrameStateChanged('inner'), nativeapp.addFrameStateChanged('inner'),"
    "  nativeapp.addFrameStateChanged('bad'), nativeapp.addFrameStateChanged('deep'),"
    "  nativeapp.addFrameStateChanged('')].join();"
    "function invokeMethod(m, f, p, flag) { calls.push([m, f, p, flag].join('.')); return ''; }"
    "function report() { return added + '|' + during + '|' + events.join(';'); }"
    "function unwatch() { return [nativeapp.removeFrameStateChanged('inner'),"
    "  nativeapp.removeFrameStateChanged('inner')].join(); }"
    "function hits() { return calls.join(';'); }"
    "</script>"
    "<iframe name='inner' src='fs_child.html'></iframe>"
    "<iframe name='bad' src='fs_leaf.html'></iframe>"
    "<iframe name='other' src='fs_leaf.html'></iframe>"
    "<iframe src='fs_leaf.html'></iframe>"
    "</body></html>";
const char kChildPage[] =
    "<html><body><script>"
    "var events = [];"
    "function _onFrameStateChanged(e) { events.push([e.frameid, e.state, e.resloaded].join(',')); }"
    "var added = nativeapp.addFrameStateChanged('deep');"
    "function report() { return added + '|' + events.join(';'); }"
    "</script><iframe name='deep' src='fs_leaf.html'></iframe></body></html>";
const char kLeafPage[] = "<html><body>leaf</body></html>";

// Empty parts kept, the last one too.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == separator) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// Events of one frame name, from "name,state,resloaded,file;..."
std::vector<std::string> eventsOf(const std::string& events, const std::string& name) {
  std::vector<std::string> out;
  for (const std::string& e : split(events, ';'))
    if (!e.empty() && e.rfind(name + ",", 0) == 0) out.push_back(e);
  return out;
}

size_t count(const std::vector<std::string>& names, const std::string& name) {
  return std::count(names.begin(), names.end(), name);
}

}  // namespace

TEST(FrameState, WatchedChildFramesReportTheirLoadsToTheirParent) {
  RecordingTable& table = *host().table;
  table.testHooks["hitTest"] = [](CefRefPtr<CefBrowser>, const zolv::Instruct& request) {
    return CefString(queryAttribute(request.browserId, 5, 5).text).ToWString();
  };
  pageUrl("fs_child.html", kChildPage);
  pageUrl("fs_leaf.html", kLeafPage);
  const std::string childUrl = pageUrl("fs_child.html", kChildPage);
  CefRefPtr<PageClient> page = openPage(Kind::View, true, pageUrl("fs_main.html", kMainPage));
  ASSERT_TRUE(page);
  const int id = page->browser->GetIdentifier();
  // Every frame has loaded once both watched children are done.
  ASSERT_TRUE(pumpUntil([&] {
    const std::vector<std::string> parts = split(callPage(id, "report").text, '|');
    return parts.size() == 3 && eventsOf(parts[2], "inner").size() == 3 && eventsOf(parts[2], "bad").size() == 3 &&
           eventsOf(parts[2], "").size() == 3;
  })) << callPage(id, "report").text;
  // A failed load: two events, equal but for resloaded, with the frame's own address.
  page->browser->GetFrame("bad")->LoadURL(pageUrl("fs_leaf.html", kLeafPage) + ".missing");
  ASSERT_TRUE(pumpUntil([&] { return count(page->failedFrames, "bad") == 1; }));
  // The page side hears the failure on the engine's link, apart from the host's calls.
  std::vector<std::string> parts;
  EXPECT_TRUE(pumpUntil(
      [&] {
        parts = split(callPage(id, "report").text, '|');
        return parts.size() == 3 && eventsOf(parts[2], "bad").size() >= 5;
      },
      5000));
  ASSERT_EQ(3u, parts.size());
  EXPECT_EQ("1,0,1,1,1", parts[0]);
  EXPECT_EQ("", parts[1]) << "the hit test answers nothing before the document is complete";
  const std::vector<std::string> unnamed = {",-10086,false,fs_leaf.html", ",1,false,fs_leaf.html",
                                            ",200,true,fs_leaf.html"};
  EXPECT_EQ(unnamed, eventsOf(parts[2], ""));
  const std::vector<std::string> inner = {"inner,-10086,false,fs_child.html", "inner,1,false,fs_child.html",
                                          "inner,200,true,fs_child.html"};
  EXPECT_EQ(inner, eventsOf(parts[2], "inner"));
  const std::vector<std::string> bad = eventsOf(parts[2], "bad");
  ASSERT_EQ(5u, bad.size()) << parts[2];
  EXPECT_EQ("bad,200,true,fs_leaf.html", bad[2]);
  const std::vector<std::string> first = split(bad[3], ','), second = split(bad[4], ',');
  ASSERT_EQ(4u, first.size());
  ASSERT_EQ(4u, second.size());
  EXPECT_LT(std::stoi(first[1]), 0) << bad[3];
  EXPECT_EQ(first[1], second[1]);
  EXPECT_EQ("false", first[2]);
  EXPECT_EQ("true", second[2]);
  EXPECT_EQ("fs_leaf.html", first[3]);
  EXPECT_EQ("fs_leaf.html", second[3]);
  EXPECT_TRUE(eventsOf(parts[2], "other").empty());
  EXPECT_TRUE(eventsOf(parts[2], "deep").empty()) << "a grandchild reached the main page's watch";
  // The grandchild reaches its own parent's watch (it may still be loading here).
  const std::string deep = "1|deep,-10086,false;deep,1,false;deep,200,true";
  EXPECT_TRUE(pumpUntil([&] { return callPage(id, "report", "", "inner").text == deep; }, 5000))
      << callPage(id, "report", "", "inner").text;

  // The document is complete now: the hit test answers, and a caption runs NCMouseDown.
  EXPECT_EQ("Caption", queryAttribute(id, 5, 5).text);
  EXPECT_EQ("UI.NCMouseDown..true", callPage(id, "hits").text);

  // Removed, the watch reports nothing when the child loads again.
  EXPECT_EQ("1,0", callPage(id, "unwatch").text);
  const size_t innerLoads = count(page->loadedFrames, "inner");
  page->browser->GetFrame("inner")->LoadURL(childUrl);
  ASSERT_TRUE(pumpUntil([&] { return count(page->loadedFrames, "inner") > innerLoads; }));
  parts = split(callPage(id, "report").text, '|');
  ASSERT_EQ(3u, parts.size());
  EXPECT_EQ(3u, eventsOf(parts[2], "inner").size());

  // A new main document: not complete again until its document-complete event.
  const size_t mainLoads = count(page->loadedFrames, "");
  page->browser->GetMainFrame()->LoadURL(pageUrl("fs_main.html", kMainPage));
  ASSERT_TRUE(pumpUntil([&] { return count(page->loadedFrames, "") > mainLoads; }));
  parts = split(callPage(id, "report").text, '|');
  ASSERT_EQ(3u, parts.size());
  EXPECT_EQ("", parts[1]);
  EXPECT_EQ("Caption", queryAttribute(id, 5, 5).text);
  closePage(page);
  table.testHooks.clear();
}

TEST(FrameStateEvent, StyledFormWithKeysInOrder) {
  EXPECT_EQ(
      "{\n"
      "   \"frameid\" : \"inner\",\n"
      "   \"resloaded\" : false,\n"
      "   \"src\" : \"file:///C:/a/b.html\",\n"
      "   \"state\" : -10086\n"
      "}\n",
      writeFrameStateEvent("inner", "file:///C:/a/b.html", kFrameLoadStartState, false));
  struct Case {
    std::string name, expected;
  };
  const Case cases[] = {
      {"q\"b\\s\n\t\x01", "\"q\\\"b\\\\s\\n\\t\\u0001\""},
      {"\xE4\xB8\xAD", "\"\xE4\xB8\xAD\""},
      // Not UTF-8: replaced, never thrown.
      {"a\xFF"
       "b\xC3",
       "\"a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD\""},
      // Script would end the literal at these; escaped.
      {"x\xE2\x80\xA8y\xE2\x80\xA9", "\"x\\u2028y\\u2029\""},
  };
  for (const Case& c : cases) {
    const std::string text = writeFrameStateEvent(c.name, "", 200, true);
    EXPECT_NE(std::string::npos, text.find("\"frameid\" : " + c.expected + ",\n")) << text;
  }
}

TEST(FrameRegistries, WatchesAreUniqueByAllThreeFields) {
  DectetFrameLoad watches;
  EXPECT_TRUE(watches.addWatch(1, "12,7", 99));
  EXPECT_FALSE(watches.addWatch(1, "12,7", 99));
  for (auto other : {std::make_tuple(2, "12,7", 99u), std::make_tuple(1, "12,", 99u), std::make_tuple(1, "12,7", 98u)})
    EXPECT_FALSE(watches.matchWatch(std::get<0>(other), std::get<1>(other), std::get<2>(other)));
  EXPECT_TRUE(watches.matchWatch(1, "12,7", 99));
  EXPECT_TRUE(watches.removeWatch(1, "12,7", 99));
  EXPECT_FALSE(watches.removeWatch(1, "12,7", 99));
  EXPECT_FALSE(watches.matchWatch(1, "12,7", 99));

  const size_t before = frameRecords.size();
  EXPECT_TRUE(addFrameRecord(900, 5, "first"));
  EXPECT_FALSE(addFrameRecord(900, 5, "renamed"));
  EXPECT_TRUE(addFrameRecord(901, 5, nullptr));
  EXPECT_EQ("first", findFrameRecord(900, 5));
  EXPECT_EQ("", findFrameRecord(901, 5));
  EXPECT_EQ("", findFrameRecord(900, 6));
  EXPECT_EQ(before + 2, frameRecords.size());
}

namespace {

// A frame of a chain, for the frame path alone.
class ChainFrame : public CefFrame {
 public:
  ChainFrame(int64 id, CefRefPtr<CefFrame> parent, bool main) : id_(id), parent_(parent), main_(main) {}
  bool IsValid() override { return true; }
  void Undo() override {}
  void Redo() override {}
  void Cut() override {}
  void Copy() override {}
  void Paste() override {}
  void Delete() override {}
  void SelectAll() override {}
  void ViewSource() override {}
  void GetSource(CefRefPtr<CefStringVisitor>) override {}
  void GetText(CefRefPtr<CefStringVisitor>) override {}
  void LoadRequest(CefRefPtr<CefRequest>) override {}
  void LoadURL(const CefString&) override {}
  void LoadString(const CefString&, const CefString&) override {}
  void ExecuteJavaScript(const CefString&, const CefString&, int) override {}
  bool IsMain() override { return main_; }
  bool IsFocused() override { return false; }
  CefString GetName() override { return CefString(); }
  int64 GetIdentifier() override { return id_; }
  CefRefPtr<CefFrame> GetParent() override { return parent_; }
  CefString GetURL() override { return CefString(); }
  CefRefPtr<CefBrowser> GetBrowser() override { return nullptr; }
  CefRefPtr<CefV8Context> GetV8Context() override { return nullptr; }
  void VisitDOM(CefRefPtr<CefDOMVisitor>) override {}

 private:
  int64 id_;
  CefRefPtr<CefFrame> parent_;
  bool main_;
  IMPLEMENT_REFCOUNTING(ChainFrame);
};

}  // namespace

TEST(FrameRegistries, FramePathNamesTheChainOfAncestors) {
  CefRefPtr<CefFrame> main(new ChainFrame(7, nullptr, true));
  CefRefPtr<CefFrame> child(new ChainFrame(12, main, false));
  CefRefPtr<CefFrame> grandchild(new ChainFrame(15, child, false));
  CefRefPtr<CefFrame> high(new ChainFrame((int64(3) << 32) | 0x80000001u, main, false));
  CefRefPtr<CefFrame> orphan(new ChainFrame(4, nullptr, false));
  EXPECT_EQ("7", framePath(main));
  EXPECT_EQ("12,7", framePath(child));
  EXPECT_EQ("15,12,7", framePath(grandchild));
  EXPECT_EQ("-2147483647,7", framePath(high));  // the signed low 32 bits
  EXPECT_EQ("4,", framePath(orphan));           // no main frame: the last comma stays
}
