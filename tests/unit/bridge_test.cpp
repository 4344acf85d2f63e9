// The process-message bridge: dispatch by "rsp_" + message name, the page side's one
// handler, replies never matched, and the window parameters that creation messages carry.
#include <gtest/gtest.h>

#include "ipc/bridge/bridage.h"
#include "ipc/bridge/bridge_window_params.h"

namespace {

// An in-memory message with a name and an argument list, enough to call the dispatchers without a
// browser. It is reference counted, so create it with new and let a CefRefPtr own it.
class Message : public CefProcessMessage {
 public:
  explicit Message(const char* name) : name_(name), args_(CefListValue::Create()) {}
  bool IsValid() override { return true; }
  bool IsReadOnly() override { return false; }
  // Carries over the name only; the constructor gives the new message an empty argument list of
  // its own.
  CefRefPtr<CefProcessMessage> Copy() override { return new Message(name_.ToString().c_str()); }
  CefString GetName() override { return name_; }
  CefRefPtr<CefListValue> GetArgumentList() override { return args_; }

 private:
  CefString name_;
  CefRefPtr<CefListValue> args_;
  IMPLEMENT_REFCOUNTING(Message);
};

TEST(Bridge, PageSideAnswersItsRegisteredNameOnly) {
  BridageHost bridge;
  CefRefPtr<CefListValue> reply = CefListValue::Create();
  // Starts as the opposite of the expected value, so the check below proves that the handler wrote
  // it. The return value tells that the name was found, which is separate from this flag.
  bool handled = true;
  EXPECT_TRUE(bridge.dispatchRequest(nullptr, nullptr, new Message("invokedMethod"), reply, handled));
  EXPECT_FALSE(handled);
  EXPECT_EQ(reply->GetString(0).ToString(), u8"rsp_invokedMethod测试");

  CefRefPtr<CefListValue> untouched = CefListValue::Create();
  handled = true;
  // Near misses: another case, an empty name, a name that already has the prefix (it would be
  // looked up as "rsp_rsp_invokedMethod") and the name that the other side serves.
  for (const char* name : {"InvokedMethod", "", "rsp_invokedMethod", "getPrivateProfileString"}) {
    EXPECT_FALSE(bridge.dispatchRequest(nullptr, nullptr, new Message(name), untouched, handled)) << name;
  }
  // An unmatched name must leave both outputs alone.
  EXPECT_EQ(untouched->GetSize(), 0u);
  EXPECT_TRUE(handled);
  EXPECT_FALSE(bridge.dispatchReply(nullptr, 1, true, reply));
}

// BridageRender is the host's side here and BridageHost the page's, whatever the class names
// suggest.
TEST(Bridge, HostSideAnswersTheProfileRequestAndNoReply) {
  BridageRender bridge;
  CefRefPtr<CefListValue> reply = CefListValue::Create();
  bool handled = true;
  EXPECT_TRUE(bridge.dispatchRequest(nullptr, nullptr, new Message("getPrivateProfileString"), reply, handled));
  EXPECT_FALSE(handled);
  EXPECT_EQ(reply->GetString(0).ToString(), u8"rcp测试");
  // Window creation is answered as handled even without a view to create it for.
  EXPECT_TRUE(bridge.dispatchRequest(nullptr, nullptr, new Message("createModalWindow"), reply, handled));
  // The mirror of the page side's test: the name served there is unknown here.
  EXPECT_FALSE(bridge.dispatchRequest(nullptr, nullptr, new Message("invokedMethod"), reply, handled));
  EXPECT_FALSE(bridge.dispatchReply(nullptr, 1, false, reply));
}

// One input text, the expected result of the parse and the fields expected afterwards.
struct ParamsCase {
  const char* text;
  bool ok;
  int x;
  const char* skin;
  bool trans;
  uint32_t parentSign;
};

TEST(Bridge, WindowParametersParseWithTheirDefaults) {
  const ParamsCase cases[] = {
      {"{}", true, 0, "0", true, 0},
      {"null", true, 0, "0", true, 0},
      {R"({"x":12,"skin":"a.xml","trans":false,"parentSign":7})", true, 12, "a.xml", false, 7},
      {"not json", false, 0, "0", true, 0},
      {"", false, 0, "0", true, 0},
      // Comments anywhere, and whatever follows the root value, are passed over.
      {"/*c*/{\"x\":1}", true, 1, "0", true, 0},
      {"// line\n{\"x\":3, /* in */ \"trans\":false}", true, 3, "0", false, 0},
      {"{\"x\":2} trailing", true, 2, "0", true, 0},
      {"{\"x\":4}{\"x\":5}", true, 4, "0", true, 0},
      {"{\"x\":", false, 0, "0", true, 0},
      {"[1,2]", false, 0, "0", true, 0},
      {R"({"x":"12"})", false, 0, "0", true, 0},
      {R"({"parentSign":-1})", false, 0, "0", true, 0},
      // Booleans where numbers belong read as 1 and 0 (they used to throw out of the parser).
      {R"({"x":true,"parentSign":true,"trans":true})", true, 1, "0", true, 1},
      {R"({"x":false,"skin":false})", true, 0, "false", true, 0},
  };
  for (const ParamsCase& c : cases) {
    BridgeWindowParams p;
    EXPECT_EQ(parseBridgeWindowParams(c.text, &p), c.ok) << c.text;
    EXPECT_EQ(p.x, c.x) << c.text;
    EXPECT_EQ(p.skin, c.skin) << c.text;
    EXPECT_EQ(p.trans, c.trans) << c.text;
    EXPECT_EQ(p.parentSign, c.parentSign) << c.text;
  }
}

}  // namespace
