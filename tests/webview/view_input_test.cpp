// A view's input as a host's user gives it: view_input_host.exe opens a view with a page
// and runs a script of window messages; each case reads what reached the browser.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/running_host.h"
#include "view_input_host_report.h"

namespace {

using tessark_test::field;
using tessark_test::Report;
namespace key = view_input_host_report;

const DWORD kHostBoundMs = 90000;

std::wstring tempPath(const std::wstring& name) {
  wchar_t tmp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, tmp);
  return std::wstring(tmp) + name + std::to_wstring(GetCurrentProcessId());
}

Report runHost(const std::string& script, const std::wstring& mode) {
  const std::wstring scriptPath = tempPath(L"view_input_script");
  std::ofstream(scriptPath.c_str(), std::ios::binary) << script;
  const Report r = tessark_test::runTestHost(L"view_input_host", L"\"" + scriptPath + L"\" " + mode, kHostBoundMs);
  DeleteFileW(scriptPath.c_str());
  return r;
}

// The tokens of a case whose name starts with `kind` ("Click", "Key", ...).
std::vector<std::string> tokens(const Report& r, const std::string& name, const std::string& kind) {
  std::vector<std::string> out;
  std::istringstream in(field(r, name.c_str()));
  std::string t;
  while (in >> t)
    if (t.compare(0, kind.size(), kind) == 0) out.push_back(t);
  return out;
}

// Wine moves the mouse to where the real pointer is now and then (a capture or a window
// that changes): such moves are left out where a case compares everything.
std::string withoutMoves(const Report& r, const std::string& name) {
  std::string s;
  std::istringstream in(field(r, name.c_str()));
  std::string t;
  while (in >> t)
    if (t.compare(0, 5, "Move(") != 0) s += (s.empty() ? "" : " ") + t;
  return s;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& t : v) s += (s.empty() ? "" : " ") + t;
  return s;
}

// "Click(x,y,button,up,count,mods)" as "button:up:count".
std::string clickCounts(const Report& r, const std::string& name) {
  std::string s;
  for (const std::string& t : tokens(r, name, "Click(")) {
    int x, y, button, up, count, mods;
    sscanf(t.c_str(), "Click(%d,%d,%d,%d,%d,%d)", &x, &y, &button, &up, &count, &mods);
    s += (s.empty() ? "" : " ") + std::to_string(button) + ":" + std::to_string(up) + ":" + std::to_string(count);
  }
  return s;
}

std::string n(unsigned v) { return std::to_string(v); }

// Script lines for messages at a client point.
std::string post(UINT msg, WPARAM wp, int x, int y) {
  return "post " + n(msg) + " " + n(wp) + " " + n(x) + " " + n(y) + "\n";
}
std::string send(UINT msg, WPARAM wp, int x, int y) {
  return "send " + n(msg) + " " + n(wp) + " " + n(x) + " " + n(y) + "\n";
}
std::string down(int x, int y) { return post(WM_LBUTTONDOWN, MK_LBUTTON, x, y); }
std::string up(int x, int y) { return post(WM_LBUTTONUP, 0, x, y); }
std::string dbl(int x, int y) { return post(WM_LBUTTONDBLCLK, MK_LBUTTON, x, y); }
std::string rdown(int x, int y) { return post(WM_RBUTTONDOWN, MK_RBUTTON, x, y); }
std::string rup(int x, int y) { return post(WM_RBUTTONUP, 0, x, y); }
std::string rdbl(int x, int y) { return post(WM_RBUTTONDBLCLK, MK_RBUTTON, x, y); }
std::string cursor(int x, int y) { return "cursor " + n(x) + " " + n(y) + "\n"; }
// The pointer there, and a move there that reaches the view whatever else has the pointer.
std::string hover(int x, int y) { return cursor(x, y) + post(WM_MOUSEMOVE, 0, x, y); }

// Half the double-click rectangle plus one: the nearest point of a new series.
int farStep() { return GetSystemMetrics(SM_CXDOUBLECLK) / 2 + 1; }
int lateMs() { return static_cast<int>(GetDoubleClickTime()) + 200; }

struct ClickCase {
  const char* name;
  std::string steps;  // starting at a point of its own, away from the last case's
  const char* counts;
};

std::vector<ClickCase> clickCases() {
  const int f = farStep();
  return {
      // The second press of a quick double click arrives as WM_LBUTTONDBLCLK.
      {"left_triple", cursor(30, 70) + down(30, 70) + up(30, 70) + dbl(30, 70) + up(30, 70) + down(30, 70) + up(30, 70),
       "0:0:1 0:1:1 0:0:2 0:1:1 0:0:3 0:1:3"},
      // WM_RBUTTONDBLCLK is no press; the release after it still goes, and a third press counts 3.
      {"right_double",
       cursor(10, 80) + rdown(10, 80) + rup(10, 80) + rdbl(10, 80) + rup(10, 80) + rdown(10, 80) + rup(10, 80),
       "2:0:1 2:1:1 2:1:1 2:0:3 2:1:3"},
      // Too far from the first press: a new series, whose origin is the new point.
      {"distance",
       cursor(40, 90) + down(40, 90) + up(40, 90) + cursor(40 + f, 90) + down(40 + f, 90) + up(40 + f, 90) +
           dbl(40 + f, 90) + up(40 + f, 90) + down(40 + f, 90),
       "0:0:1 0:1:1 0:0:1 0:1:1 0:0:2 0:1:1 0:0:3"},
      {"late",
       cursor(60, 100) + down(60, 100) + up(60, 100) + "wait " + n(lateMs()) + "\n" + down(60, 100) + up(60, 100),
       "0:0:1 0:1:1 0:0:1 0:1:1"},
      {"other_button", cursor(70, 75) + down(70, 75) + up(70, 75) + rdown(70, 75) + rup(70, 75),
       "0:0:1 0:1:1 2:0:1 2:1:1"},
      // A move within the area keeps the series, a move out of it ends it.
      {"move_inside",
       cursor(90, 95) + down(90, 95) + up(90, 95) + post(WM_MOUSEMOVE, 0, 91, 95) + down(90, 95) + up(90, 95),
       "0:0:1 0:1:1 0:0:3 0:1:3"},
      {"move_out",
       cursor(110, 95) + down(110, 95) + up(110, 95) + post(WM_MOUSEMOVE, 0, 110 + f, 95) + down(110, 95) + up(110, 95),
       "0:0:1 0:1:1 0:0:1 0:1:1"},
      // Shift presses take capture and focus but reach no page; the series is untouched.
      {"shift_press",
       cursor(130, 100) + down(130, 100) + up(130, 100) + post(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 130, 100) +
           "capture\n" + up(130, 100) + down(130, 100) + up(130, 100),
       "0:0:1 0:1:1 0:1:1 0:0:3 0:1:3"},
  };
}

// Key states as "VK:d" (down) or "VK:t" (toggled): VK_SHIFT 16, VK_CONTROL 17, VK_MENU 18,
// VK_CAPITAL 20, VK_NUMLOCK 144, VK_LSHIFT 160, VK_RSHIFT 161, VK_RCONTROL 163, VK_LMENU 164.
struct KeyCase {
  const char* name;
  const char* keys;
  UINT vk;
  bool extended;
  int flags;
};

const KeyCase kKeyCases[] = {
    {"shift", "16:d", 'A', false, 2},
    {"control_alt", "17:d 18:d", 'A', false, 4 | 8},
    {"locks", "144:t 20:t", 'A', false, 256 | 1},
    {"return_keypad", "", VK_RETURN, true, 512},
    {"return_main", "", VK_RETURN, false, 0},
    {"home_keypad", "", VK_HOME, false, 512},
    {"home_main", "", VK_HOME, true, 0},
    {"insert_keypad", "", VK_INSERT, false, 512},
    {"delete_main", "", VK_DELETE, true, 0},
    {"numpad5", "", VK_NUMPAD5, false, 512},
    {"clear", "", VK_CLEAR, false, 512},
    {"divide", "", VK_DIVIDE, true, 512},
    {"numlock_key", "", VK_NUMLOCK, true, 512},
    {"separator", "", VK_SEPARATOR, false, 0},
    {"left_shift", "16:d 160:d", VK_SHIFT, false, 2 | 1024},
    {"right_shift", "16:d 161:d", VK_SHIFT, false, 2 | 2048},
    {"right_control", "17:d 163:d", VK_CONTROL, true, 4 | 2048},
    {"left_alt", "18:d 164:d", VK_MENU, false, 8 | 1024},
    {"left_win", "", VK_LWIN, true, 1024},
    {"right_win", "", VK_RWIN, true, 2048},
};

struct MouseModCase {
  const char* name;
  const char* keys;
  WPARAM wParam;
  int flags;
};

const MouseModCase kMouseModCases[] = {
    {"m_none", "", 0, 0},
    {"m_control", "", MK_CONTROL, 4},
    {"m_shift", "", MK_SHIFT, 2},
    {"m_alt", "18:d", 0, 8},
    {"m_buttons", "", MK_LBUTTON | MK_MBUTTON | MK_RBUTTON, 16 | 32 | 64},
    {"m_locks", "144:t 20:t", 0, 256 | 1},
    {"m_all", "18:d 144:t", MK_CONTROL | MK_SHIFT | MK_LBUTTON, 4 | 2 | 8 | 16 | 256},
};

WPARAM wheelParam(int delta, WPARAM keys) { return (static_cast<WPARAM>(static_cast<WORD>(delta)) << 16) | keys; }

// Every single-process case in one host run.
std::string inputScript() {
  std::string s;
  // Before the engine has reported the browser.
  s += "case no_browser\n" + send(WM_LBUTTONDOWN, MK_LBUTTON, 5, 5) + send(WM_LBUTTONUP, 0, 5, 5) +
       send(WM_MOUSEMOVE, 0, 6, 6) + send(WM_KEYDOWN, 'A', 0, 0) + send(WM_SIZE, 0, 200, 120) +
       send(WM_SETFOCUS, 0, 0, 0) + send(WM_PAINT, 0, 0, 0) + send(WM_MOUSEWHEEL, wheelParam(120, 0), 0, 0);
  s += "case started\nready\n";
  for (const ClickCase& c : clickCases()) s += std::string("case ") + c.name + "\n" + c.steps;
  s += "case messages\n" + cursor(180, 100) + post(WM_SIZE, 0, 200, 120) + post(WM_PAINT, 0, 0, 0) +
       post(WM_CANCELMODE, 0, 0, 0) + post(WM_MOUSEHWHEEL, wheelParam(120, 0), 0, 0) + post(WM_MBUTTONDBLCLK, 0, 5, 5);
  for (const KeyCase& k : kKeyCases) {
    const unsigned lp = 1u | (k.extended ? 1u << 24 : 0u);
    s += std::string("case ") + k.name + "\nkeys " + k.keys + "\npostraw " + n(WM_KEYDOWN) + " " + n(k.vk) + " " +
         n(lp) + "\nkeys\n";
  }
  // lParam: repeat count 1; bit 29 Alt held; bits 30 and 31 a release.
  s += "case key_kinds\npostraw " + n(WM_KEYUP) + " 65 0xC0000001\npostraw " + n(WM_CHAR) + " 97 1\n" +
       "keys 18:d\npostraw " + n(WM_SYSKEYDOWN) + " 65 0x20000001\npostraw " + n(WM_SYSKEYUP) + " 65 0xE0000001\n" +
       "postraw " + n(WM_SYSCHAR) + " 97 0x20000001\nkeys\n";
  for (const MouseModCase& m : kMouseModCases)
    s += std::string("case ") + m.name + "\nkeys " + m.keys + "\n" + post(WM_MOUSEMOVE, m.wParam, 170, 105) + "keys\n";
  s += "case wheel_down\n" + cursor(180, 100) + "screen " + n(WM_MOUSEWHEEL) + " " + n(wheelParam(-120, 0)) +
       " 180 100\n";
  s += "case wheel_shift\nkeys 16:d\nscreen " + n(WM_MOUSEWHEEL) + " " + n(wheelParam(240, MK_SHIFT)) +
       " 180 100\nkeys\n";
  s += "case wheel_elsewhere\nother " + n(WM_MOUSEWHEEL) + " " + n(wheelParam(120, 0)) + "\n";
  // Tooltips: the first box's title, nothing, again, a focus change, the same box, the other box.
  // The focus messages are posted, and the real focus stays on another window: other
  // tests' windows take the real focus now and then.
  s += "case tooltip\nfocus other\n" + post(WM_SETFOCUS, 0, 0, 0) + hover(50, 40) + "tip Hello_tip|250\n" +
       hover(180, 100) + "tip none\n" + hover(50, 40) + "tip Hello_tip|250\n" + post(WM_KILLFOCUS, 0, 0, 0) +
       "tip none\n" + hover(55, 45) + "wait 300\ntip none\n" + hover(130, 40) + "tip Other_tip|250\n";
  // A page listener hears the counts and the keys of the presses.
  s += "case page_presses\n" + hover(160, 75) + down(160, 75) + up(160, 75) + dbl(160, 75) + up(160, 75) +
       down(160, 75) + up(160, 75) + post(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 160, 75) + up(160, 75) + "wait " +
       n(lateMs()) + "\n" + post(WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, 160, 75) + rup(160, 75) +
       "tip presses_0:1_0:2_0:3_2:1c|250\n";
  // A popup reported at (150,100) sits at (100,70) in the 200x120 view.
  s += "case popup\n" + cursor(30, 110) + "popup 150 100 100 50\n" + down(120, 80) + up(120, 80) + down(20, 20) +
       up(120, 80) + post(WM_MOUSEMOVE, 0, 130, 90) + "popup 0 0 0 0\n" + down(120, 80) + up(120, 80);
  // A move asks for the leave notice, which the pointer leaving for another window brings;
  // a leave notice is forwarded at the pointer.
  s += "case leave\n" + hover(180, 100) + "cursorother\nwait 1500\n" + hover(180, 100) + post(WM_MOUSELEAVE, 0, 0, 0);
  s += "case close\nstate\ncloseblocked 300\nstate\n";
  return s;
}

class ViewInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { report_ = new Report(runHost(inputScript(), L"single")); }
  static void TearDownTestSuite() {
    delete report_;
    report_ = nullptr;
  }
  static Report* report_;
};
Report* ViewInput::report_ = nullptr;

TEST_F(ViewInput, ViewWithoutBrowserTakesInputWithoutEngineCall) {
  // The press still took the capture and the focus; nothing reached the engine.
  EXPECT_EQ(field(*report_, "no_browser"), "capture=1 focus=1");  // not even a move
  EXPECT_EQ(field(*report_, "started"), "ready=1");
}

TEST_F(ViewInput, ClickSequencesCountAsTheSeriesGoes) {
  for (const ClickCase& c : clickCases()) EXPECT_EQ(clickCounts(*report_, c.name), c.counts) << c.name;
  EXPECT_EQ(tokens(*report_, "shift_press", key::kCapture), std::vector<std::string>{"capture=1"});
  // Points and button flags as given; no popup moves them.
  EXPECT_EQ(tokens(*report_, "left_triple", "Click(").front(), "Click(30,70,0,0,1,16)");
}

TEST_F(ViewInput, KeyModifiersIncludeKeypadAndSides) {
  for (const KeyCase& k : kKeyCases) {
    const unsigned lp = 1u | (k.extended ? 1u << 24 : 0u);
    const std::string expect = "Key(0," + n(k.vk) + "," + std::to_string(k.flags) + "," + std::to_string(lp) + ",0)";
    EXPECT_EQ(joined(tokens(*report_, k.name, "Key(")), expect) << k.name;
  }
}

TEST_F(ViewInput, KeyMessageKindsAndSystemKeys) {
  // Up 2, char 3, raw down 0; the three WM_SYS... messages are system keys (Alt down: 8).
  // A character is no key: 'a' (97) is not taken for VK_NUMPAD1.
  EXPECT_EQ(joined(tokens(*report_, "key_kinds", "Key(")),
            "Key(2,65,0,-1073741823,0) Key(3,97,0,1,0) Key(0,65,8,536870913,1) Key(2,65,8,-536870911,1) "
            "Key(3,97,8,536870913,1)");
}

TEST_F(ViewInput, MouseModifiersFromButtonsAndKeyState) {
  for (const MouseModCase& m : kMouseModCases)
    EXPECT_EQ(joined(tokens(*report_, m.name, "Move(170,105,")), "Move(170,105,0," + std::to_string(m.flags) + ")")
        << m.name;
}

TEST_F(ViewInput, WheelIsVerticalHorizontalWithShiftAndOnlyOverTheView) {
  EXPECT_EQ(joined(tokens(*report_, "wheel_down", "Wheel(")), "Wheel(180,100,0,-120,0)");
  EXPECT_EQ(joined(tokens(*report_, "wheel_shift", "Wheel(")), "Wheel(180,100,240,0,2)");
  EXPECT_EQ(field(*report_, "wheel_elsewhere"), "");
}

TEST_F(ViewInput, PointerLeavingTheViewIsTold) {
  EXPECT_EQ(joined(tokens(*report_, "leave", "Move(180,100,1,")), "Move(180,100,1,0)") << field(*report_, "leave");
  // The other window's centre (1140, 330) in the view's client points.
  EXPECT_EQ(joined(tokens(*report_, "leave", "Move(40,180,1,")), "Move(40,180,1,0)") << field(*report_, "leave");
}

TEST_F(ViewInput, SizePaintCaptureLossAndIgnoredMessages) {
  // Horizontal wheel messages and middle double clicks are left to default processing.
  // (Focus changes are left out: another test's window may take the focus meanwhile.)
  std::vector<std::string> got;
  for (const std::string& t : tokens(*report_, "messages", ""))
    if (t == "Resized" || t == "CaptureLost" || t.compare(0, 11, "Invalidate(") == 0) got.push_back(t);
  EXPECT_EQ(joined(got), "Resized Invalidate(0) CaptureLost") << field(*report_, "messages");
}

TEST_F(ViewInput, TooltipFollowsThePageAndFocus) {
  EXPECT_EQ(joined(tokens(*report_, "tooltip", key::kTip)),
            "tip=Hello_tip|250 tip=none tip=Hello_tip|250 tip=none tip=none tip=Other_tip|250")
      << field(*report_, "tooltip");
  // The focus change reached the browser too.
  EXPECT_NE(field(*report_, "tooltip").find("Focus(0)"), std::string::npos) << field(*report_, "tooltip");
}

TEST_F(ViewInput, PointsOnAMovedPopupGoWhereTheEngineHasIt) {
  std::vector<std::string> got;
  for (const std::string& t : tokens(*report_, "popup", "")) {
    if (t.compare(0, 6, "Click(") == 0 || t.compare(0, 13, "Move(180,120,") == 0 || t.compare(0, 6, key::kPopup) == 0)
      got.push_back(t);
  }
  // Press and release on the popup are moved; a release there after a press elsewhere is
  // dropped; once the popup is closed nothing moves.
  EXPECT_EQ(joined(got),
            "popup=1 Click(170,110,0,0,1,16) Click(170,110,0,1,1,0) Click(20,20,0,0,1,16) Move(180,120,0,0) popup=1 "
            "Click(120,80,0,0,1,16) Click(120,80,0,1,1,0)");
}

TEST_F(ViewInput, PageListenerHearsClickCountsAndKeys) {
  // Left 1, 2, 3; the Shift press never reaches the page; a late right press with Control.
  EXPECT_EQ(joined(tokens(*report_, "page_presses", key::kTip)), "tip=presses_0:1_0:2_0:3_2:1c|250");
}

TEST_F(ViewInput, CloseInSingleProcessClosesAtOnceAndLeavesTheRegistry) {
  // No page process to ask: the browser is asked to close at once. (Wine here takes 2 s
  // to take any shown top-level window off the screen, so the window's end is read after
  // the message.)
  const std::string close = withoutMoves(*report_, "close");
  EXPECT_EQ(close.substr(0, 31), "alive=1 in_registry=1 during=1,") << close;
  EXPECT_NE(close.find("page_process=0 Close alive=0 in_registry=0"), std::string::npos) << close;
}

// With page processes the view asks its page process first: while that process is
// stopped, the window stays and the browser is not asked to close.
TEST(ViewInputPageProcess, CloseAsksThePageProcessFirst) {
  const Report r = runHost("case close\nready\nstate\ncloseblocked 800\nstate\n", L"multi");
  EXPECT_EQ(withoutMoves(r, "close"),
            "ready=1 alive=1 in_registry=1 during=0,1 page_process=1 Close alive=0 in_registry=0");
}

// Closed from its window before the engine has reported its browser: the window goes at
// once without an engine call, and the browser is closed as soon as it arrives.
TEST(ViewInputEarly, CloseBeforeTheBrowserExists) {
  const Report r = runHost("case early\n" + send(WM_CLOSE, 0, 0, 0) + "state\nwait 1500\n", L"single");
  EXPECT_EQ(withoutMoves(r, "early"), "alive=0 in_registry=0 Close");
}

}  // namespace
