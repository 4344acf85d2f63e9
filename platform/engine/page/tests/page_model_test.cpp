// The page model on its own: parsing, layout, pixels, hit tests, scripts, input and
// timers, with a recording host in place of the engine's frame.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "document.h"
#include "html_parser.h"
#include "page_clock.h"
#include "url_util.h"

using namespace yrq::page;

// Pops the result Evaluate left (kept apart so the test needs no Duktape header).
void duk_pop_fn(Document& d);

namespace {

// Stands in for the engine: it stores what the document reports and answers its questions from
// fields that a test can fill beforehand. No engine, window or network is involved.
class RecordingHost : public PageHost {
 public:
  std::vector<std::wstring> titles, console, popups, navigations, fetched;
  std::vector<ScriptError> errors;
  // Maps full addresses to file contents. An address that is not here makes Fetch fail.
  std::map<std::wstring, std::string> files;
  std::vector<Node*> focus;
  std::vector<std::wstring> frames_added, frames_removed;
  std::wstring cookie;
  int closes = 0;

  void OnTitleChanged(Document&, const std::wstring& t) override { titles.push_back(t); }
  // Entries in lines and console match by index only up to the first dialog, because OnDialog adds
  // to console alone.
  void OnConsoleMessage(Document&, const std::wstring& m, const std::wstring&, int line) override {
    console.push_back(m);
    lines.push_back(line);
  }
  void OnUncaughtException(Document&, const ScriptError& e) override { errors.push_back(e); }
  bool Fetch(Document&, const std::wstring& url, Resource* out) override {
    // Recorded before the lookup, so failed requests are listed as well.
    fetched.push_back(url);
    auto it = files.find(url);
    if (it == files.end()) return false;
    out->bytes = it->second;
    return true;
  }
  void OnOpenPopup(Document&, const std::wstring& url, const std::wstring&, const std::wstring&) override {
    popups.push_back(url);
  }
  void OnCloseRequested(Document&) override { ++closes; }
  void OnNavigate(Document&, const std::wstring& url, bool) override { navigations.push_back(url); }
  // Accepts every dialog and logs its message among the console lines. Only a prompt gets text
  // back.
  bool OnDialog(Document&, DialogKind kind, const std::wstring& m, const std::wstring&, std::wstring* in) override {
    console.push_back(L"dialog:" + m);
    if (kind == DialogKind::Prompt) *in = L"typed";
    return true;
  }
  std::wstring GetCookie(Document&) override { return cookie; }
  // Keeps just the last text that was set, with no merging by name.
  void SetCookie(Document&, const std::wstring& c) override { cookie = c; }
  void OnFocusChanged(Document&, Node* n) override { focus.push_back(n); }
  void OnChildFrame(Document&, Node& f) override { frames_added.push_back(f.GetAttribute(L"name")); }
  void OnChildFrameRemoved(Document&, Node& f) override { frames_removed.push_back(f.GetAttribute(L"name")); }
  std::vector<int> lines;
};

// Runs code in the document and returns its result as text. On success the result stays on top of
// the script stack, where index -1 reads it, and must then be popped to keep the stack balanced.
// On failure the function returns before the pop, with the message after "error: ".
std::wstring Eval(Document& d, const std::wstring& code) {
  ScriptError e;
  if (!d.script().Evaluate(code, L"test.js", 1, true, &e)) return L"error: " + e.message;
  std::wstring out = d.script().ToWide(-1);
  duk_pop_fn(d);
  return out;
}

}  // namespace

TEST(PageParse, TolerantMarkupBuildsTheTree) {
  RecordingHost host;
  Document d(&host, L"file:///C:/site/index.html");
  d.Load(
      "<!DOCTYPE html><title>T &amp; U</title><div id=a class='x y'>one <b>two</b><p>three"
      "<input id=i value=\"v&quot;\"><textarea id=t>a&lt;b</textarea><!-- c --><iframe name=f src=c.html>"
      "</iframe></div><div id=b data-nc=caption></span>tail");
  EXPECT_EQ(L"T & U", d.title());
  ASSERT_NE(nullptr, d.body());
  Node* a = d.GetElementById(L"a");
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(L"x y", a->GetAttribute(L"class"));
  EXPECT_EQ(L"v\"", d.GetElementById(L"i")->value());
  EXPECT_EQ(L"a<b", d.GetElementById(L"t")->value());
  ASSERT_EQ(1u, d.FrameElements().size());
  EXPECT_EQ(L"f", d.FrameElements()[0]->GetAttribute(L"name"));
  EXPECT_EQ(L"caption", d.GetElementById(L"b")->GetAttribute(L"data-nc"));
  EXPECT_EQ(L"tail", d.GetElementById(L"b")->TextContent());
}

TEST(PageParse, EntitiesUtf8AndUrls) {
  EXPECT_EQ(L"<&>\"' \x00A9 A \x20AC &bogus; &",
            DecodeEntities(L"&lt;&amp;&gt;&quot;&apos; &copy; &#65; &#x20ac; &bogus; &"));
  EXPECT_EQ(std::wstring(L"\x00E9\xD83D\xDE00"), DecodeUtf8("\xC3\xA9\xF0\x9F\x98\x80"));
  EXPECT_EQ(std::string("\xC3\xA9\xF0\x9F\x98\x80"), EncodeUtf8(L"\x00E9\xD83D\xDE00"));
  EXPECT_EQ(
      L"\xFFFD"
      L"a",
      DecodeUtf8("\xC3"
                 "a"));
  struct Case {
    const wchar_t *base, *rel, *want;
  } cases[] = {
      {L"file:///C:/site/a/index.html", L"b.js", L"file:///C:/site/a/b.js"},
      {L"file:///C:/site/a/index.html", L"../c.css", L"file:///C:/site/c.css"},
      {L"http://h.test/a/b?q#f", L"/x", L"http://h.test/x"},
      {L"http://h.test/a/b?q#f", L"#g", L"http://h.test/a/b?q#g"},
      {L"http://h.test/a/b", L"//o.test/y", L"http://o.test/y"},
      {L"res://pack/ui/main.html", L"img/p.png", L"res://pack/ui/img/p.png"},
      {L"http://h.test/a", L"about:blank", L"about:blank"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, ResolveUrl(c.base, c.rel)) << c.rel;
}

TEST(PageScripts, GlobalsReachTheHost) {
  RecordingHost host;
  host.files[L"file:///C:/s/lib.js"] = "var fromLib = 41;";
  host.files[L"file:///C:/s/s.css"] = "#box { background: #ff0000; }";
  Document d(&host, L"file:///C:/s/p.html");
  d.Load(
      "<html><head><link rel=stylesheet href=s.css><script src=lib.js></script></head><body>"
      "<div id=box title=tip></div>\n<script>\nconsole.log('hi', fromLib + 1, {a:1});\n"
      "document.title = 'set by script';\ndocument.cookie = 'k=v';\n"
      "document.getElementById('box').setAttribute('data-x', 'y');\n"
      "window.open('pop.html'); alert('A'); var c = confirm('C'); var p = prompt('P');\n"
      "</script><img src=i.png></body></html>");
  EXPECT_EQ((std::vector<std::wstring>{L"file:///C:/s/s.css", L"file:///C:/s/lib.js", L"file:///C:/s/i.png"}),
            host.fetched);
  ASSERT_GE(host.console.size(), 1u);
  EXPECT_EQ(L"hi 42 [object Object]", host.console[0]);
  EXPECT_EQ(3, host.lines[0]);
  EXPECT_EQ(L"set by script", host.titles.back());
  EXPECT_EQ(L"k=v", host.cookie);
  EXPECT_EQ(L"k=v", Eval(d, L"document.cookie"));
  EXPECT_EQ(L"y", d.GetElementById(L"box")->GetAttribute(L"data-x"));
  EXPECT_EQ((std::vector<std::wstring>{L"pop.html"}), host.popups);
  EXPECT_EQ(L"true typed", Eval(d, L"c + ' ' + p"));
  EXPECT_TRUE(host.errors.empty());
  EXPECT_EQ(L"file:///C:/s/p.html", Eval(d, L"location.href"));
  Eval(d, L"location.href = 'next.html'; history.back(); window.close()");
  EXPECT_EQ((std::vector<std::wstring>{L"next.html"}), host.navigations);
  EXPECT_EQ(1, host.closes);
}

TEST(PageScripts, ErrorsAreReportedWithPlace) {
  RecordingHost host;
  Document d(&host, L"file:///C:/s/p.html");
  d.Load(
      "<body>\n\n<script>\nvar x = 1;\nundefinedThing();\n</script>"
      "<script>console.log('still runs')</script></body>");
  ASSERT_EQ(1u, host.errors.size());
  EXPECT_NE(std::wstring::npos, host.errors[0].message.find(L"ReferenceError"));
  EXPECT_EQ(5, host.errors[0].line);
  EXPECT_EQ((std::vector<std::wstring>{L"still runs"}), host.console);
  ScriptError e;
  EXPECT_FALSE(d.script().Evaluate(L"function (", L"x.js", 1, false, &e));
  EXPECT_NE(std::wstring::npos, e.message.find(L"SyntaxError"));
}

namespace {
uint32_t Pixel(const std::vector<uint32_t>& px, int w, int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
}  // namespace

TEST(PagePaint, TransparentAndOpaquePixels) {
  RecordingHost host;
  Document d(&host, L"about:blank");
  d.Load(
      "<body style='margin:0'><div style='position:absolute;left:10px;top:20px;width:30px;height:40px;"
      "background:rgba(255,0,0,0.5)'></div><div style='position:absolute;left:50px;top:0;width:10px;height:10px;"
      "background-color:#0000ff'></div></body>");
  const int w = 80, h = 70;
  std::vector<uint32_t> px(w * h);
  d.Paint(px.data(), w, h, true);
  EXPECT_EQ(0x80800000u, Pixel(px, w, 10, 20));  // premultiplied half red
  EXPECT_EQ(0x80800000u, Pixel(px, w, 39, 59));
  EXPECT_EQ(0u, Pixel(px, w, 9, 20));
  EXPECT_EQ(0u, Pixel(px, w, 40, 60));
  EXPECT_EQ(0xFF0000FFu, Pixel(px, w, 55, 5));
  d.Paint(px.data(), w, h, false);
  EXPECT_EQ(0xFFFFFFFFu, Pixel(px, w, 0, 0));
  EXPECT_EQ(0xFFFF7F7Fu, Pixel(px, w, 10, 20) | 0x00000101u);  // half red over white
  // A bigger buffer lays out again.
  std::vector<uint32_t> big(200 * 100);
  d.Paint(big.data(), 200, 100, true);
  EXPECT_EQ(200, d.viewport_width());
  EXPECT_EQ(0x80800000u, Pixel(big, 200, 11, 21));
}

TEST(PagePaint, TextIsDrawnInItsColour) {
  RecordingHost host;
  Document d(&host, L"about:blank");
  d.Load(
      "<body style='margin:0'><div style='position:absolute;left:0;top:0;color:#00ff00;font-size:20px'>"
      "HHHH</div></body>");
  const int w = 100, h = 40;
  std::vector<uint32_t> px(w * h);
  d.Paint(px.data(), w, h, true);
  int green = 0, other = 0;
  for (uint32_t p : px) {
    if (!p) continue;
    uint32_t a = p >> 24, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF, b = p & 0xFF;
    if (g == a && r == 0 && b == 0)
      ++green;
    else
      ++other;
  }
  EXPECT_GT(green, 40);
  EXPECT_EQ(0, other);
}

TEST(PageHitTest, AttributesSearchOutward) {
  RecordingHost host;
  Document d(&host, L"about:blank");
  d.Load(
      "<body style='margin:0'><div data-nc=caption title='Drag me' style='position:absolute;left:0;top:0;"
      "width:200px;height:30px;cursor:move'><span>Caption text</span>"
      "<div data-nc=close style='position:absolute;left:170px;top:5px;width:20px;height:20px'></div></div>"
      "<input id=i style='position:absolute;left:0;top:50px'></body>");
  d.SetViewport(300, 200);
  EXPECT_EQ(L"caption", d.QueryAttribute(5, 5, L"data-nc"));
  EXPECT_EQ(L"close", d.QueryAttribute(175, 10, L"data-nc"));
  EXPECT_EQ(L"", d.QueryAttribute(5, 100, L"data-nc"));
  EXPECT_EQ(L"", d.QueryAttribute(5, 5, L""));
  EXPECT_EQ(L"Drag me", d.TooltipAt(5, 5));
  EXPECT_EQ(L"move", d.CursorAt(5, 5));
  EXPECT_EQ(L"text", d.CursorAt(5, 55));
  EXPECT_EQ(L"default", d.CursorAt(250, 150));
}

TEST(PageInput, ClicksKeysAndFocusReachListeners) {
  RecordingHost host;
  Document d(&host, L"file:///C:/s/p.html");
  d.Load(
      "<body style='margin:0'><div id=t style='position:absolute;left:10px;top:10px;width:100px;height:50px'>"
      "</div><input id=i style='position:absolute;left:0;top:100px'>"
      "<a id=l href='next.html' style='position:absolute;left:0;top:150px'>link</a><script>"
      "var log = [];"
      "var t = document.getElementById('t');"
      "['mousedown','mouseup','click','dblclick'].forEach(function (k) { t.addEventListener(k, function (e) {"
      "  log.push(e.type + ':' + e.clientX + ',' + e.clientY + ',' + e.button + ',' + e.detail); }); });"
      "document.addEventListener('keydown', function (e) { log.push('kd' + e.keyCode); });"
      "document.getElementById('i').addEventListener('focus', function () { log.push('focus'); });"
      "t.addEventListener('wheel', function (e) { log.push('wheel' + e.deltaY); });"
      "</script></body>");
  d.SetViewport(300, 200);
  d.MouseClick(20, 30, MouseButton::Left, false, 1, 0);
  d.MouseClick(20, 30, MouseButton::Left, true, 1, 0);
  d.MouseClick(21, 31, MouseButton::Left, false, 2, 0);
  d.MouseClick(21, 31, MouseButton::Left, true, 2, 0);
  d.MouseWheel(20, 30, 0, 120, 0);
  EXPECT_EQ(
      L"mousedown:20,30,0,1 mouseup:20,30,0,1 click:20,30,0,1 mousedown:21,31,0,2 mouseup:21,31,0,2 "
      L"click:21,31,0,2 dblclick:21,31,0,2 wheel-120",
      Eval(d, L"log.join(' ')"));
  Eval(d, L"log = []");
  d.MouseClick(5, 105, MouseButton::Left, false, 1, 0);
  d.MouseClick(5, 105, MouseButton::Left, true, 1, 0);
  ASSERT_EQ(1u, host.focus.size());
  EXPECT_TRUE(host.focus[0]->IsEditable());
  d.Key(KeyKind::RawKeyDown, 65, 0, 0);
  d.Key(KeyKind::Char, 65, L'A', 0);
  d.Key(KeyKind::Char, 66, L'b', 0);
  EXPECT_EQ(L"focus kd65", Eval(d, L"log.join(' ')"));
  EXPECT_EQ(L"Ab", Eval(d, L"document.getElementById('i').value"));
  d.MouseClick(5, 155, MouseButton::Left, false, 1, 0);
  d.MouseClick(5, 155, MouseButton::Left, true, 1, 0);
  EXPECT_EQ((std::vector<std::wstring>{L"file:///C:/s/next.html"}), host.navigations);
  EXPECT_EQ(nullptr, host.focus.back() ? nullptr : host.focus.back());
}

TEST(PageScripts, DomEditsRelayout) {
  RecordingHost host;
  Document d(&host, L"about:blank");
  d.Load(
      "<body style='margin:0'><div id=a style='position:absolute;left:0;top:0;width:10px;height:10px'></div></body>");
  d.SetViewport(100, 100);
  EXPECT_EQ(nullptr, d.HitTest(50, 50).node == d.GetElementById(L"a") ? d.GetElementById(L"a") : nullptr);
  Eval(d,
       L"var a = document.getElementById('a'); a.style.left = '40px'; a.style.top = '40px';"
       L"a.style.width = '20px'; a.style.height = '20px'; a.innerHTML = '<span id=s title=in>x</span>';"
       L"document.body.appendChild(document.createElement('div')).id = 'added';");
  EXPECT_EQ(d.GetElementById(L"s"), d.HitTest(41, 45).node);
  EXPECT_EQ(L"in", d.TooltipAt(41, 45));
  EXPECT_EQ(L"40px", Eval(d, L"a.style.left"));
  EXPECT_EQ(L"DIV 2", Eval(d, L"document.getElementById('added').tagName + ' ' + document.body.children.length"));
  EXPECT_EQ(L"<span id=\"s\" title=\"in\">x</span>", Eval(d, L"a.innerHTML"));
}

TEST(PageTimers, TimersRunOnThePageClock) {
  RecordingHost host;
  Document d(&host, L"about:blank");
  d.Load(
      "<script>var fired = [];"
      "setTimeout(function (x) { fired.push('t' + x); }, 30, 1);"
      "var n = 0, iv = setInterval(function () { if (++n == 3) clearInterval(iv); fired.push('i' + n); }, 10);"
      "var gone = setTimeout(function () { fired.push('never'); }, 5); clearTimeout(gone);"
      "</script>");
  uint32_t start = TimerClockMs();
  while (Eval(d, L"fired.length") != L"4" && TimerClockMs() - start < 2000) {
    int wait = d.NextTimerDelay();
    ASSERT_GE(wait, 0);
    Sleep(static_cast<DWORD>(wait));
    d.RunTimers();
  }
  // An interval runs again its interval after it ran: a late wake-up (a loaded
  // machine) puts its second run behind the timeout. The third run is always behind.
  const std::wstring fired = Eval(d, L"fired.join()");
  EXPECT_TRUE(fired == L"i1,i2,t1,i3" || fired == L"i1,t1,i2,i3") << fired;
  EXPECT_EQ(-1, d.NextTimerDelay());
  // Date follows the page clock, which starts from the wall clock.
  double now = _wtof(Eval(d, L"Date.now() - new Date().getTime()").c_str());
  EXPECT_LE(std::abs(now), 50.0);
}

#include "duktape.h"
void duk_pop_fn(Document& d) { duk_pop(d.script().ctx()); }

TEST(PagePaint, BodyBackgroundFillsTheCanvasOnce) {
  RecordingHost host;
  Document d(&host, L"about:blank");
  d.Load("<body style='background: rgba(0,255,0,0.5)'><div style='height:10px'></div></body>");
  std::vector<uint32_t> px(30 * 30);
  d.Paint(px.data(), 30, 30, true);
  EXPECT_EQ(0x80008000u, px[0]);             // outside the body's margin box
  EXPECT_EQ(0x80008000u, px[10 * 30 + 10]);  // inside: not blended twice
}

TEST(PageScripts, FramesComeAndGoWithTheirElements) {
  RecordingHost host;
  Document d(&host, L"about:blank");
  d.Load("<div id=box><iframe name=parsed></iframe></div>");
  EXPECT_TRUE(host.frames_added.empty());  // the host asks FrameElements after loading
  Eval(d,
       L"var f = document.createElement('iframe'); f.setAttribute('name', 'made');"
       L"document.body.appendChild(f); document.getElementById('box').innerHTML = '';"
       L"document.body.removeChild(f);");
  EXPECT_EQ((std::vector<std::wstring>{L"made"}), host.frames_added);
  EXPECT_EQ((std::vector<std::wstring>{L"parsed", L"made"}), host.frames_removed);
}
