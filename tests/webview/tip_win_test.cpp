// A view's tooltip on a real window, in process: when its window comes and goes.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "webview/tip_win.h"

namespace {

// The tests give a TipWin texts and an owner window, then query the tooltip control itself for its
// owner, text and settings. A new text creates the window or updates the existing one; an empty
// text or destroy() removes it. The text is remembered after destroy(), so only a different one
// brings the window back.
const wchar_t kOwnerClass[] = L"TipWinTestOwner";

HWND makeOwner() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kOwnerClass;
  // Fails harmlessly when the class is already registered by an earlier call; the window is then
  // made from that class.
  RegisterClassW(&wc);
  return CreateWindowExW(0, kOwnerClass, L"owner", WS_POPUP, 1400, 300, 200, 100, nullptr, nullptr, wc.hInstance,
                         nullptr);
}

TOOLINFOW ownerTool(HWND owner, wchar_t* text) {
  TOOLINFOW tool = {};
  tool.cbSize = sizeof(tool);
  // The control finds a tool by hwnd and uId together, so a null hwnd with the owner's handle as
  // id has to match what TipWin registered.
  tool.uId = reinterpret_cast<UINT_PTR>(owner);
  tool.lpszText = text;
  return tool;
}

std::wstring tipText(HWND tip, HWND owner) {
  // Zeroed so that an unanswered query reads as empty text. The 512 in the message is this
  // buffer's length in characters.
  wchar_t text[512] = {};
  TOOLINFOW tool = ownerTool(owner, text);
  SendMessageW(tip, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
  return text;
}

class TipWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = makeOwner();
    ASSERT_TRUE(owner_);
    tip_.setOwner(owner_);
  }
  void TearDown() override { DestroyWindow(owner_); }

  HWND owner_ = nullptr;
  TipWin tip_;
};

TEST_F(TipWinTest, WindowComesWithANewTextAndGoesWithAnEmptyOneOrAFocusChange) {
  tip_.setText(L"First");
  const HWND shown = tip_.tooltipWindow();
  ASSERT_TRUE(IsWindow(shown));
  wchar_t cls[64] = {};
  GetClassNameW(shown, cls, 64);
  EXPECT_EQ(std::wstring(cls), TOOLTIPS_CLASSW);
  EXPECT_EQ(GetWindow(shown, GW_OWNER), owner_);
  EXPECT_EQ(tipText(shown, owner_), L"First");
  EXPECT_EQ(SendMessageW(shown, TTM_GETMAXTIPWIDTH, 0, 0), 250);
  EXPECT_EQ(SendMessageW(shown, TTM_GETTOOLCOUNT, 0, 0), 1);

  tip_.setText(L"Second");  // same window, new text
  EXPECT_EQ(tip_.tooltipWindow(), shown);
  EXPECT_EQ(tipText(shown, owner_), L"Second");

  tip_.destroy();  // as a focus change of the view does
  EXPECT_FALSE(IsWindow(shown));
  EXPECT_EQ(tip_.tooltipWindow(), nullptr);
  tip_.setText(L"Second");  // the text did not change: nothing comes back
  EXPECT_EQ(tip_.tooltipWindow(), nullptr);
  tip_.setText(L"Third");
  ASSERT_TRUE(IsWindow(tip_.tooltipWindow()));
  EXPECT_EQ(tipText(tip_.tooltipWindow(), owner_), L"Third");

  const HWND third = tip_.tooltipWindow();
  tip_.setText(L"");
  EXPECT_FALSE(IsWindow(third));
  EXPECT_EQ(tip_.currentText(), L"");
  tip_.setText(L"");
  EXPECT_EQ(tip_.tooltipWindow(), nullptr);
}

// The owner's end takes the tooltip window with it; the tooltip object copes.
TEST_F(TipWinTest, OwnerGoneFirst) {
  tip_.setText(L"Shown");
  const HWND shown = tip_.tooltipWindow();
  DestroyWindow(owner_);
  EXPECT_FALSE(IsWindow(shown));
  tip_.destroy();
  owner_ = makeOwner();
  tip_.setOwner(owner_);
  tip_.setText(L"Again");
  ASSERT_TRUE(IsWindow(tip_.tooltipWindow()));
  EXPECT_EQ(GetWindow(tip_.tooltipWindow(), GW_OWNER), owner_);
}

}  // namespace
