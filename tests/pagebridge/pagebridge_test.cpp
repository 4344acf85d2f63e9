// The page object `nativeapp`, frame-state watches and the page's focus and query
// delegate, in real page processes (pagebridge_page.exe) of a host that is this test
// program: pages run their scripts and the host sees what they send.
#include <windows.h>

#include <gtest/gtest.h>

#include <sstream>

#include "bridge_host.h"

using namespace bridge_test;

namespace {

// Splits at the separator and keeps empty pieces in the middle, but a separator at the very end
// adds no empty last piece: "a\n\nb\n" gives "a", "" and "b". Empty text gives an empty list.
std::vector<std::string> lines(const std::string& text, char separator = '\n') {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line, separator)) out.push_back(line);
  return out;
}

// Makes a single-quoted script literal. Backslashes and single quotes get a backslash in front, so
// C:\T becomes 'C:\\T'. Other characters are copied as they are, so the text must not contain line
// breaks.
std::string jsString(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

std::string narrow(const std::wstring& w) { return CefString(w).ToString(); }

// One script expression with what it must send and return in both passes. The requests use the
// notation of the table's log, where the letter before a value gives the type it was sent with:
// I10 is an integer, B1 a true bool, and W and S mark two kinds of text.
struct CallCase {
  std::string expression;
  std::vector<std::string> requests;  // what the host receives, in order
  // Written as typeof, a colon and the value turned into text, so an empty string is "string:" and
  // a call without a result is "undefined:undefined".
  std::string ok;                     // typeof and value while the host answers
  std::string failed;                 // while every host request fails
};

}  // namespace

// A view's page calls every function and reads every property twice: once while the
// host answers, once while every request fails. Each sends exactly its request, with its
// values in order and typed as sent; each gives the script its result.
TEST(PageObject, EveryMemberSendsItsRequestAndGivesTheScriptItsResult) {
  const std::string file = narrow(tempFolder()) + "bridge.ini";
  // The same path in two spellings: F is script source with doubled backslashes, W is the plain
  // path in quotes as the log shows it.
  const std::string F = jsString(file), W = "W\"" + file + "\"";
  // Read in this process and compared with what the page process reports. These properties send no
  // request, so the same numbers are expected while the host fails.
  const std::string screen[] = {
      std::to_string(GetSystemMetrics(SM_CXSCREEN)), std::to_string(GetSystemMetrics(SM_CYSCREEN)),
      std::to_string(GetSystemMetrics(SM_CXFULLSCREEN)), std::to_string(GetSystemMetrics(SM_CYFULLSCREEN))};
  // The order matters, because later cases read what earlier ones stored: the writes to Sec come
  // before the reads, and setProfile before getProfile('key'). For example, 'n' is written as 42
  // and read back as 42 in the first pass, while in the failing pass the caller's default 7 comes
  // back. An empty request list means that the page answers by itself. Missing arguments are sent
  // as 0, false or empty text, so setWindowSize() sends four zeros. The frame-state case removes
  // the watch it added, which lets the second pass start from the same state.
  const CallCase cases[] = {
      {"nativeapp.setWindowSize(10, 20, 300, 200)", {"setWindowSize(I10,I20,I300,I200)"}, "number:1", "number:0"},
      {"nativeapp.setWindowSize()", {"setWindowSize(I0,I0,I0,I0)"}, "number:1", "number:0"},
      {"nativeapp.minWindow()", {"minWindow()"}, "number:1", "number:0"},
      {"nativeapp.maxWindow()", {"maxWindow()"}, "number:1", "number:0"},
      {"nativeapp.restoreWindow()", {"restoreWindow()"}, "number:1", "number:0"},
      {"nativeapp.closeWindow()", {"closeWindow()"}, "undefined:undefined", "undefined:undefined"},
      {"nativeapp.setWindowText('T\\u00ef\\u4e2d')",
       {"setWindowText(W\"T\xC3\xAF\xE4\xB8\xAD\")"},
       "undefined:undefined",
       "undefined:undefined"},
      {"nativeapp.fullScreen(true)", {"fullScreen(B1)"}, "number:1", "number:0"},
      {"nativeapp.fullScreen()", {"fullScreen(B0)"}, "number:1", "number:0"},
      {"nativeapp.createWindow('{\"u\":\"\\u00ef\"}')",
       {"createWindow(S\"{\"u\":\"\xC3\xAF\"}\")"},
       "number:1",
       "number:0"},
      {"nativeapp.createWindow()", {"createWindow(S\"\")"}, "number:1", "number:0"},
      {"nativeapp.createModalWindow('{}')", {"createModalWindow(S\"{}\")"}, "number:1", "number:0"},
      {"nativeapp.createModalWindow2('{}')", {"createModalWindow2(S\"{}\")"}, "number:1", "number:0"},
      {"nativeapp.setAlpha(200)", {"setAlpha(I200)"}, "number:1", "number:0"},
      {"nativeapp.invokeMethod('Mod', 'Fn', 'p', 3)",
       {"invokeMethod(W\"Mod\",W\"Fn\",W\"p\",I3)"},
       "string:R:invokeMethod",
       "string:"},
      // The one question answered in the page, compared whole and with case kept.
      {"nativeapp.invokeMethod('XRO', 'getCurrentSkinName', 'x', 1)", {}, "string:temp", "string:temp"},
      {"nativeapp.invokeMethod('xro', 'getCurrentSkinName')",
       {"invokeMethod(W\"xro\",W\"getCurrentSkinName\",W\"\",I0)"},
       "string:R:invokeMethod",
       "string:"},
      {"nativeapp.invokeMethod('XRO', 'getCurrentSkinName ')",
       {"invokeMethod(W\"XRO\",W\"getCurrentSkinName \",W\"\",I0)"},
       "string:R:invokeMethod",
       "string:"},
      {"typeof nativeapp.asyncCallMethod + typeof nativeapp.queryProduct",
       {},
       "string:undefinedundefined",
       "string:undefinedundefined"},
      // Profile files and the store are served by the library's own handlers.
      {"nativeapp.writePrivateProfileString('Sec', 'k', 'v\\u00ef', " + F + ")",
       {"writePrivateProfileString(W\"Sec\",W\"k\",W\"v\xC3\xAF\"," + W + ")"},
       "number:1",
       "number:0"},
      {"nativeapp.writePrivateProfileString('Sec', 'n', '42', " + F + ")",
       {"writePrivateProfileString(W\"Sec\",W\"n\",W\"42\"," + W + ")"},
       "number:1",
       "number:0"},
      {"nativeapp.getPrivateProfileInt('Sec', 'n', 7, " + F + ")",
       {"getPrivateProfileInt(W\"Sec\",W\"n\",I7," + W + ")"},
       "number:42",
       "number:7"},
      {"nativeapp.getPrivateProfileString('Sec', 'k', 'dflt', " + F + ")",
       {"getPrivateProfileString(W\"Sec\",W\"k\",W\"dflt\"," + W + ")"},
       "string:v\xC3\xAF",
       "string:dflt"},
      {"nativeapp.setWindowPos(1, 2, 3, 4, 5, 6)", {"setWindowPos(I1,I2,I3,I4,I5,I6)"}, "number:1", "number:0"},
      {"nativeapp.pushMessage(1)", {}, "undefined:undefined", "undefined:undefined"},
      {"nativeapp.crossInvokeWebMethod(5, 'a', 'b', 'c', true)",
       {"crossInvokeWebMethod(I5,W\"a\",W\"b\",W\"c\",B1)"},
       "string:R:cross",
       "string:"},
      {"nativeapp.crossInvokeWebMethod2(6, 'a', 'b', 'c', 'd')",
       {"crossInvokeWebMethod2(I6,W\"a\",W\"b\",W\"c\",W\"d\",B0)"},
       "string:R:cross2",
       "string:"},
      {"nativeapp.winProty()", {"winProty()"}, "string:R:winProty", "string:"},
      {"nativeapp.setProfile('key', 'val')", {"setProfile(W\"key\",W\"val\")"}, "number:1", "number:0"},
      {"nativeapp.getProfile('key')", {"getProfile(W\"key\")"}, "string:val", "string:"},
      // The host answers a missing key with a bool: no text.
      {"nativeapp.getProfile('missing')", {"getProfile(W\"missing\")"}, "string:", "string:"},
      {"nativeapp.getSoftwareAttribute(3)", {"getSoftwareAttribute(I3)"}, "string:R:attr", "string:"},
      {"[nativeapp.addFrameStateChanged('f'), nativeapp.addFrameStateChanged('f'),"
       " nativeapp.removeFrameStateChanged('f'), nativeapp.removeFrameStateChanged('f')].join()",
       {},
       "string:1,0,1,0",
       "string:1,0,1,0"},
      {"typeof nativeapp.noSuchFunction", {}, "string:undefined", "string:undefined"},
      {"nativeapp.appname", {"appname()"}, "string:HostName", "string:"},
      {"nativeapp.appDir", {"appDir()"}, "string:C:\\Host\\Dir", "string:"},
      {"nativeapp.window_x", {"window_x()"}, "number:11", "number:0"},
      {"nativeapp.window_y", {"window_y()"}, "number:12", "number:0"},
      {"nativeapp.window_w", {"window_w()"}, "number:13", "number:0"},
      {"nativeapp.window_h", {"window_h()"}, "number:14", "number:0"},
      {"nativeapp.is_zoomed", {"is_zoomed()"}, "number:15", "number:0"},
      {"nativeapp.is_iconic", {"is_iconic()"}, "number:16", "number:0"},
      {"nativeapp.ver", {}, "number:1001", "number:1001"},
      {"(nativeapp.ver = 5, nativeapp.ver)", {}, "number:1001", "number:1001"},
      {"nativeapp.appDataPath.slice(-1)", {}, "string:\\", "string:\\"},
      {"nativeapp.screen_w", {}, "number:" + screen[0], "number:" + screen[0]},
      {"nativeapp.screen_h", {}, "number:" + screen[1], "number:" + screen[1]},
      {"nativeapp.desktop_w", {}, "number:" + screen[2], "number:" + screen[2]},
      {"nativeapp.desktop_h", {}, "number:" + screen[3], "number:" + screen[3]},
  };
  std::string script = "var results = []; function run(pass) { var cases = [";
  // Each expression gets a function of its own, so it is evaluated when its turn comes and not
  // when the array is built. The comma after the last function adds no element.
  for (const CallCase& c : cases) script += "function() { return " + c.expression + "; },\n";
  // An exception is stored as a result of its own, so one throwing case cannot shift the results
  // that follow it. Both passes run while the page loads, with the 'fail' call switching the host
  // over between them and 'pass' switching it back. The results stay in the page until report() is
  // called.
  script +=
      "]; for (var i = 0; i < cases.length; ++i) { var v; try { v = cases[i](); } catch (e) { v = 'threw ' + e; }"
      " results.push(pass + ':' + (typeof v) + ':' + v); } }\n"
      "run('ok'); nativeapp.invokeMethod('Test', 'fail', '', 0); run('failed');"
      " nativeapp.invokeMethod('Test', 'pass', '', 0);\n"
      "function report() { return results.join('\\n'); }";
  // A file left by an earlier run could satisfy the reads even if this run's writes did nothing.
  // If there is no such file the call just fails, which does no harm.
  DeleteFileW(CefString(file).ToWString().c_str());
  RecordingTable& table = *host().table;
  table.log.clear();
  // The table's own flag is flipped from inside a page call, so the switch falls exactly between
  // the last request of the first pass and the first one of the second.
  table.testHooks["fail"] = [&](CefRefPtr<CefBrowser>, const zolv::Instruct&) {
    table.failing = true;
    return std::wstring();
  };
  table.testHooks["pass"] = [&](CefRefPtr<CefBrowser>, const zolv::Instruct&) {
    table.failing = false;
    return std::wstring();
  };

  // The script makes its calls during loading, so the cleared log and both hooks have to be in
  // place before the page is opened.
  CefRefPtr<PageClient> page =
      openPage(Kind::View, true, pageUrl("calls.html", "<html><body><script>" + script + "</script></body></html>"));
  ASSERT_TRUE(page) << "the view's page did not load";
  // Calls the page's report() from the host and brings all results back as one text with one line
  // per result.
  const CallResult report = callPage(page->browser->GetIdentifier(), "report");
  ASSERT_TRUE(report.success);
  const std::vector<std::string> results = lines(report.text);
  const size_t n = sizeof(cases) / sizeof(cases[0]);
  // The loop below indexes up to 2 * n - 1, so a wrong number of lines has to end the test here. A
  // result that contained a line break would also be caught by this count.
  ASSERT_EQ(2 * n, results.size()) << report.text;
  std::vector<std::string> expectedLog;
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ("ok:" + cases[i].ok, results[i]) << cases[i].expression;
    // The second pass starts at line n, so case i has its first result at i and its second at n +
    // i.
    EXPECT_EQ("failed:" + cases[i].failed, results[n + i]) << cases[i].expression;
    expectedLog.insert(expectedLog.end(), cases[i].requests.begin(), cases[i].requests.end());
  }
  // Requests that fail are logged too, so the log must hold the full sequence two times over.
  // Comparing it whole also proves that the page-answered cases sent nothing and that no call sent
  // a request twice. The calls to 'Test' are not part of it.
  std::vector<std::string> twice = expectedLog;
  twice.insert(twice.end(), expectedLog.begin(), expectedLog.end());
  EXPECT_EQ(twice, table.log);
  closePage(page);
  // The hooks refer to this test's local table reference and must not outlive it.
  table.testHooks.clear();
}
