// Request layouts: the names the two sides agree on, a request read back as it was
// written (also through its byte form), and reads that refuse what does not match.
#include <gtest/gtest.h>

#include <string>

#include "ipc/wire/name_table.h"
#include "ipc/wire/pickle.h"
#include "ipc/wire/requests_to_host.h"
#include "ipc/wire/requests_to_page.h"

namespace {

using zolv::Instruct;
using zolv::wstring16;

zolv::wstring16 w16(const char* text) { return zolv::wstring16(text, text + std::char_traits<char>::length(text)); }

TEST(RequestLayout, NamesAndHandlerKeysAreThoseOnTheWire) {
  struct Case {
    std::string name, key;
    const char* expected;
  } cases[] = {
      {zolv::to_host::kSetWindowSize.name(), zolv::to_host::kSetWindowSize.handlerKey(), "setWindowSize"},
      {zolv::to_host::kWindowX.name(), zolv::to_host::kWindowX.handlerKey(), "window_x"},
      {zolv::to_host::kRegisterBrowser.name(), zolv::to_host::kRegisterBrowser.handlerKey(), "RegisterBrowser"},
      {zolv::to_page::kAdjustRenderSpeed.name(), zolv::to_page::kAdjustRenderSpeed.handlerKey(), "AdjustRenderSpeed"},
      {zolv::to_page::kInjectJS.name(), zolv::to_page::kInjectJS.handlerKey(), "injectJS"},
      {zolv::to_page::kCloseBrowser.name(), zolv::to_page::kCloseBrowser.handlerKey(), "closeBrowser"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.name, c.expected);
    EXPECT_EQ(c.key, std::string("rsp_") + c.expected);
  }
}

TEST(RequestLayout, ReadsBackWhatWasWrittenThroughTheByteForm) {
  Instruct sent;
  zolv::to_host::kCrossInvokeWebMethod.write(&sent, -7, w16("a"), w16(""), w16("c"), true);
  zolv::Pickle pickle;
  Instruct::writePickle(sent, pickle);
  Instruct received;
  ASSERT_TRUE(Instruct::readPickle(zolv::Pickle(pickle.data(), pickle.size()), received));

  EXPECT_TRUE(zolv::to_host::kCrossInvokeWebMethod.names(received));
  EXPECT_FALSE(zolv::to_host::kCrossInvokeWebMethod2.names(received));
  int32_t first = 0;
  wstring16 s[3] = {w16("x"), w16("x"), w16("x")};
  bool flag = false;
  ASSERT_TRUE(zolv::to_host::kCrossInvokeWebMethod.read(received, &first, &s[0], &s[1], &s[2], &flag));
  EXPECT_EQ(first, -7);
  EXPECT_EQ(s[0], w16("a"));
  EXPECT_EQ(s[1], w16(""));
  EXPECT_EQ(s[2], w16("c"));
  EXPECT_TRUE(flag);

  Instruct script;
  zolv::to_page::kInjectJS.write(&script, int64_t{1} << 40, w16("go()"));
  int64_t frame = 0;
  wstring16 text;
  ASSERT_TRUE(zolv::to_page::kInjectJS.read(script, &frame, &text));
  EXPECT_EQ(frame, int64_t{1} << 40);
  EXPECT_EQ(text, w16("go()"));
}

TEST(RequestLayout, RefusesMissingValuesAndValuesOfAnotherType) {
  struct Case {
    const char* what;
    Instruct request;
  } cases[3];
  cases[0].what = "one value short";
  cases[0].request.values.appendString("module");
  cases[0].request.values.appendString("method");
  cases[0].request.values.appendString("");
  cases[0].request.values.appendString("");
  cases[1].what = "a wide text where a byte text belongs";
  cases[1].request = cases[0].request;
  cases[1].request.values.clear();
  cases[1].request.values.appendWString(w16("module"));
  cases[2].what = "an int where the flag belongs";
  cases[2].request = cases[0].request;
  cases[2].request.values.appendInt(1);
  for (const Case& c : cases) {
    std::string module, method, parameters, frame;
    bool flag = true;  // a refused read leaves it as it was
    EXPECT_FALSE(zolv::to_page::kInvokedJSMethod.read(c.request, &module, &method, &parameters, &frame, &flag))
        << c.what;
    EXPECT_TRUE(flag) << c.what;
  }
}

TEST(NameTable, KeepsTheFirstEntryOfAHash) {
  zolv::NameTable<int> table;
  EXPECT_TRUE(table.add("rsp_window_x", 1));
  EXPECT_FALSE(table.add("rsp_window_x", 2));
  ASSERT_NE(table.find(std::string("rsp_window_x")), nullptr);
  EXPECT_EQ(*table.find(std::string("rsp_window_x")), 1);
  EXPECT_EQ(*table.find(0xf3f4957au), 1);
  EXPECT_EQ(table.find(std::string("rsp_Window_x")), nullptr);
  EXPECT_TRUE(table.contains("rsp_window_x"));
  table.clear();
  EXPECT_FALSE(table.contains("rsp_window_x"));
}

}  // namespace
