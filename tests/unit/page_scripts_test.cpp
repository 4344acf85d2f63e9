// The script texts of the host's calls into a page: what they read, and that every
// argument reaches the page function as the same text once a script engine runs them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "duktape.h"
#include "handlers/doc_complete.h"
#include "handlers/page_scripts.h"

// The engine's build of the script engine reads its clock through these.
extern "C" void yrq_page_date_file_time(FILETIME* out) { GetSystemTimeAsFileTime(out); }
extern "C" void yrq_page_date_system_time(SYSTEMTIME* out) { GetSystemTime(out); }

namespace {

using page_scripts::callJSMethodScript;
using page_scripts::invokeMethodScript;

// Runs the script with window.invokeMethod and f defined to give back their arguments
// joined by "|"; "<error>" when it does not compile or throws.
std::string run(const std::string& script) {
  duk_context* ctx = duk_create_heap_default();
  const std::string prelude =
      "var window = this;"
      "window.invokeMethod = function(a, b, c, d) { return [a, b, c, String(d)].join('|'); };"
      "function f(a) { return a; }";
  std::string out = "<error>";
  if (duk_peval_string(ctx, (prelude + script).c_str()) == 0) out = duk_safe_to_string(ctx, -1);
  duk_destroy_heap(ctx);
  return out;
}

TEST(PageScripts, PlainArgumentsAreInsertedUnchanged) {
  EXPECT_EQ("window.invokeMethod('Dlg', 'ok', '', false)", invokeMethodScript("Dlg", "ok", "", false));
  EXPECT_EQ("window.invokeMethod('UI', 'NCMouseDown', '', true)", invokeMethodScript("UI", "NCMouseDown", "", true));
  EXPECT_EQ("setTitle('abc')", callJSMethodScript("setTitle", "abc"));
  // The function stays an expression.
  EXPECT_EQ("app.views[0].show('x')", callJSMethodScript("app.views[0].show", "x"));
  // A backslash is text, never an escape of what follows.
  EXPECT_EQ("f('C:\\\\dir\\\\')", callJSMethodScript("f", "C:\\dir\\"));
}

// Every argument arrives as the text it was: quotes, backslashes (an odd run before the
// closing quote used to escape it), line breaks and non-Latin text included.
TEST(PageScripts, ArgumentsReachThePageAsTheyWere) {
  struct Case {
    std::string given;     // the request's text
    std::string received;  // what the page function sees
  };
  const Case cases[] = {
      {"O'Brien", "O'Brien"},
      {"'", "'"},
      {"a''b", "a''b"},
      {"it\\'s", "it\\'s"},
      {"back\\\\'slash", "back\\\\'slash"},
      {"C:\\dir\\", "C:\\dir\\"},
      {"x\\", "x\\"},
      {"\\\\\\", "\\\\\\"},
      {"a'+'b", "a'+'b"},
      {"\\u00e9\\n", "\\u00e9\\n"},
      {"two\nlines\r\nhere", "two\nlines\r\nhere"},
      {"\xE4\xB8\xAD\xE6\x96\x87 \xE2\x80\xA8 sep", "\xE4\xB8\xAD\xE6\x96\x87 \xE2\x80\xA8 sep"},
      {"%1% %s", "%1% %s"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.received, run(callJSMethodScript("f", c.given))) << c.given;
    EXPECT_EQ(c.received + "|" + c.received + "|" + c.received + "|true",
              run(invokeMethodScript(c.given, c.given, c.given, true)))
        << c.given;
  }
}

// A module ending in a backslash used to escape its closing quote, so that the method
// became script of the caller's choosing.
TEST(PageScripts, AModuleEndingInABackslashCannotRunTheMethodAsScript) {
  EXPECT_EQ("x\\|+alert(1));//||false", run(invokeMethodScript("x\\", "+alert(1));//", "", false)));
}

TEST(DocComplete, AbsentIsNotCompleteAndTheLastFlagHolds) {
  DocComplate flags;
  EXPECT_FALSE(flags.isComplete(3));
  flags.setComplete(3, true);
  EXPECT_TRUE(flags.isComplete(3));
  flags.setComplete(3, false);
  EXPECT_FALSE(flags.isComplete(3));
  EXPECT_FALSE(flags.isComplete(4));
}

}  // namespace
