// The "xpack" scheme over packs that packtool.exe builds in its own process: the handler
// driven as the engine drives it, then Tessark.dll started by InitLibrary with render.exe
// for its page processes, and a windowless browser of the stand-in engine loading a page,
// its script, style sheet and image from a pack through the factory that the start
// registered. Pack paths hold characters outside the ANSI code page.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "../support/process_image.h"
#include "pack_files.h"
#include "packscheme/client_scheme_handler_factory.h"
#include "platform/engine/tests/test_client.h"
#include "tessark.h"
#include "platform/pack/quorvex.h"

using namespace packfiles;
using namespace yrqtest;

namespace {

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The address of a file: "xpack:///" and its path with forward slashes, in UTF-8.
std::string address(const std::wstring& path) {
  std::string u = CefString(path).ToString();
  for (char& c : u)
    if (c == '\\') c = '/';
  return "xpack:///" + u;
}

// The same address with every byte outside ASCII escaped and spaces as "+".
std::string escaped(const std::string& url) {
  std::string out;
  char hex[4];
  for (unsigned char c : url) {
    if (c == ' ') {
      out += '+';
    } else if (c >= 0x80) {
      snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The page of the pack: longer than one read of the engine. Its style sheet paints the
// body blue and its script retitles the page.
std::string pageHtml() {
  return "<html><head><title>From the pack</title><link rel=\"stylesheet\" href=\"../css/site.css?v=2\">"
         "<script src=\"../js/app.js\"></script></head><body>"
         "<img src=\"../img/logo.png\"><!--" +
         std::string(100000, '-') + "--></body></html>";
}

struct Pack {
  std::wstring root;
  std::wstring pack;  // in a folder whose name the ANSI code page lacks
  std::wstring damaged;
  std::string url;  // address of the pack, without its entry
  std::string html, js, css, png, tenK, inFolder;
};
Pack* g_pack = nullptr;

class SchemeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    g_pack = new Pack;
    Pack& p = *g_pack;
    p.root = std::wstring(temp) + L"tessark_xpack_" + std::to_wstring(GetCurrentProcessId());
    p.html = pageHtml();
    p.js = "document.title = 'Script from the pack';\n" + std::string(40000, ' ') + "\n";
    p.css = "body { background: #0000ff; }\n";
    p.png = "\x89PNG\r\n\x1a\n" + text(pattern(70000, 3));  // zero bytes inside
    p.tenK = text(pattern(10000, 9));
    p.inFolder = "<html><head><title>ages</title></head></html>";
    const std::wstring tree = p.root + L"\\tree", other = p.root + L"\\other";
    for (const std::wstring& d :
         {p.root, tree, tree + L"\\html", tree + L"\\js", tree + L"\\css", tree + L"\\img", tree + L"\\data",
          p.root + L"\\资源 ü", other, other + L"\\ages", other + L"\\ages\\ui.pack"})
      CreateDirectoryW(d.c_str(), nullptr);
    writeFile(tree + L"\\html\\index.html", p.html);
    writeFile(tree + L"\\js\\app.js", p.js);
    writeFile(tree + L"\\css\\site.css", p.css);
    writeFile(tree + L"\\img\\logo.png", p.png);
    writeFile(tree + L"\\data\\ten.bin", p.tenK);
    writeFile(tree + L"\\data\\empty.bin", std::string());
    writeFile(tree + L"\\html\\数据.html", p.inFolder);
    writeFile(other + L"\\ages\\ui.pack\\a.html", p.inFolder);
    p.pack = p.root + L"\\资源 ü\\ui.pack";
    ASSERT_EQ(0u, runPacktool(tree, p.pack));
    ASSERT_EQ(0u, runPacktool(other, p.root + L"\\my.pack"));
    Bytes bad = readFile(p.pack);
    bad.resize(bad.size() - 1000);
    p.damaged = p.root + L"\\damaged.pack";
    writeFile(p.damaged, bad);
    p.url = address(p.pack);
  }
  void TearDown() override {
    // The fixtures stay under the prefix's temp folder; each run has its own.
    delete g_pack;
  }
};

class RecordingCallback : public CefCallback {
 public:
  void Continue() override { ++continues; }
  void Cancel() override { ++cancels; }
  int continues = 0, cancels = 0;
  IMPLEMENT_REFCOUNTING(RecordingCallback);
};

struct Served {
  bool handled = false;
  int continuesAtReturn = 0;
  std::string mime;
  int status = 0;
  int64 length = -2;
  std::string body;
  std::vector<int> reads;  // bytes of each read that gave data
};

// Drives the handler of one request as the engine does, reading `chunk` bytes at a time.
Served serve(const std::string& url, int chunk = 4096) {
  Served s;
  CefRefPtr<scheme_test::ClientSchemeHandlerFactory> factory = new scheme_test::ClientSchemeHandlerFactory;
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(url);
  CefRefPtr<CefResourceHandler> handler = factory->Create(nullptr, nullptr, "xpack", request);
  CefRefPtr<RecordingCallback> callback = new RecordingCallback;
  s.handled = handler->ProcessRequest(request, callback.get());
  s.continuesAtReturn = callback->continues;
  EXPECT_EQ(0, packLiveBuffers()) << "entry buffer not given back: " << url;
  if (!s.handled) return s;
  CefRefPtr<CefResponse> response = CefResponse::Create();
  CefString redirect;
  handler->GetResponseHeaders(response, s.length, redirect);
  EXPECT_TRUE(redirect.empty());
  s.mime = response->GetMimeType().ToString();
  s.status = response->GetStatus();
  std::vector<char> buffer(chunk);
  for (int guard = 0; guard < 1000; ++guard) {
    int got = -1;
    if (!handler->ReadResponse(buffer.data(), chunk, got, callback.get())) {
      EXPECT_EQ(0, got);
      break;
    }
    s.reads.push_back(got);
    s.body.append(buffer.data(), got);
  }
  EXPECT_EQ(1, callback->continues);
  return s;
}

TEST(PackSchemeHandler, ServesWholeEntriesWithTheirTypes) {
  const Pack& p = *g_pack;
  const struct {
    std::string url;
    const std::string* body;
    const char* mime;
  } cases[] = {
      {p.url + "/html/index.html", &p.html, "text/html"},
      {p.url + "//js/app.js", &p.js, "application/x-javascript;"},
      {p.url + "/css/site.css?v=2", &p.css, "text/css;"},
      {p.url + "/img/LOGO.PNG", &p.png, "image/png;"},
      {escaped(p.url) + "/html/%E6%95%B0%E6%8D%AE.html", &p.inFolder, "text/html"},
      {p.url + "%2Fhtml\\数据.html?", &p.inFolder, "text/html"},
      // The first ".pack" ends the pack path: my.pack, entry ages\ui.pack\a.html.
      {address(p.root) + "/my.packages/ui.pack/a.html", &p.inFolder, "text/html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    Served s = serve(c.url, 32 * 1024);
    ASSERT_TRUE(s.handled);
    EXPECT_EQ(1, s.continuesAtReturn) << "told to continue before the return";
    EXPECT_EQ(200, s.status);
    EXPECT_EQ(c.mime, s.mime);
    EXPECT_EQ(static_cast<int64>(c.body->size()), s.length);
    EXPECT_TRUE(s.body == *c.body) << s.body.size() << " bytes of " << c.body->size();
  }
}

TEST(PackSchemeHandler, ReadsInPiecesAndEndsEmptyEntriesAtOnce) {
  Served s = serve(g_pack->url + "/data/ten.bin", 4096);
  ASSERT_TRUE(s.handled);
  EXPECT_EQ((std::vector<int>{4096, 4096, 1808}), s.reads);
  EXPECT_EQ("", s.mime);
  EXPECT_TRUE(s.body == g_pack->tenK);

  Served empty = serve(g_pack->url + "/data/empty.bin");
  ASSERT_TRUE(empty.handled);
  EXPECT_EQ(0, empty.length);
  EXPECT_TRUE(empty.reads.empty());
}

TEST(PackSchemeHandler, UnreadableEntriesAreNotHandled) {
  const Pack& p = *g_pack;
  for (const std::string& url :
       {address(p.root) + "/none.pack/html/index.html", p.url + "/html/missing.html", p.url + "/html",
        address(p.damaged) + "/html/index.html", address(p.root) + "/tree/html/index.html",
        std::string("xpack:///.pack"), std::string("x.pack"), "xpack:///" + std::string(9000, 'a') + ".pack/a.js"}) {
    Served s = serve(url);
    EXPECT_FALSE(s.handled) << url;
    EXPECT_EQ(0, s.continuesAtReturn) << url;
  }
}

class StringCatcher : public CefStringVisitor {
 public:
  void Visit(const CefString& s) override {
    text = s.ToString();
    done = true;
  }
  std::string text;
  bool done = false;
  IMPLEMENT_REFCOUNTING(StringCatcher);
};

std::string sourceOf(CefRefPtr<CefFrame> frame) {
  CefRefPtr<StringCatcher> catcher = new StringCatcher;
  frame->GetSource(catcher.get());
  EXPECT_TRUE(pumpUntil([&] { return catcher->done; }));
  return catcher->text;
}

// The file name of a process's program, lower case.
std::wstring programOf(DWORD pid) {
  std::wstring name = processImageName(pid);
  for (wchar_t& c : name) c = towlower(c);
  return name;
}

// What the client heard, for failure messages.
std::string heard(CefRefPtr<TestClient> c) {
  std::string out;
  for (const Event& e : c->events()) out += e.what + "(" + e.arg.substr(0, 80) + ") ";
  return out;
}

std::vector<std::string> argsOf(const std::string& name) {
  std::vector<std::string> out;
  for (const YrqCall& c : YrqTestCallsNamed(name)) out.push_back(c.args);
  return out;
}

// The library's start function registers the schemes while the engine starts and the
// factory right after; a windowless browser in a render.exe page process loads a page from
// a pack, and the page its script, style sheet and image.
TEST(PackSchemeBrowser, LoadsPageScriptStyleAndImageAndSurvivesBadPacks) {
  const Pack& p = *g_pack;
  YrqTestClearCalls();
  ASSERT_LT(InitLibrary(GetModuleHandleW(nullptr), L"render.exe"), 0);
  EXPECT_EQ((std::vector<std::string>{"xpack,0,1,1", "file,0,1,1"}), argsOf("CefSchemeRegistrar::AddCustomScheme"));
  EXPECT_EQ(std::vector<std::string>{"xpack,,factory"}, argsOf("CefRegisterSchemeHandlerFactory"));
  EXPECT_EQ(std::vector<std::string>{"xpack"}, YrqTestRegisteredSchemes());

  const std::string page = escaped(p.url) + "/html/index.html";
  CefRefPtr<TestClient> c = new TestClient(64, 48);
  CefWindowInfo info;
  info.SetAsWindowless(nullptr, false);
  ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, c.get(), page, CefBrowserSettings(), nullptr));
  // The first load waits for a page process to start as well: slow on a busy machine.
  const int kFirstLoadMs = 30000;
  ASSERT_TRUE(pumpUntil([&] { return c->count("OnLoadEnd") == 1 || c->count("OnLoadError"); }, kFirstLoadMs))
      << heard(c);
  ASSERT_EQ(0, c->count("OnLoadError")) << heard(c);
  EXPECT_EQ("200", c->eventsNamed("OnLoadEnd")[0].arg);
  // The page's script, style sheet and image came from the pack through the factory.
  const std::string base = escaped(p.url);
  EXPECT_EQ((std::vector<std::string>{"1," + base + "/css/site.css?v=2", "1," + base + "/js/app.js",
                                      "1," + base + "/img/logo.png"}),
            argsOf("subresource"));
  EXPECT_EQ("Script from the pack", c->eventsNamed("OnTitleChange").back().arg) << heard(c);
  CefRefPtr<CefFrame> main = c->browser()->GetMainFrame();
  EXPECT_EQ(p.html, sourceOf(main));
  EXPECT_TRUE(pumpUntil([&] {
    std::lock_guard<std::mutex> g(c->lock);
    return c->first_pixel == 0xFF0000FFu;
  })) << "the style sheet's blue body was not painted";
  const int id = c->browser()->GetIdentifier();
  ASSERT_NE(0u, YrqTestPageProcessId(id));
  EXPECT_EQ(L"render.exe", programOf(YrqTestPageProcessId(id)));

  // The style sheet and the image load as documents of their own.
  for (const std::string& url : {p.url + "/css/site.css?v=2", p.url + "/img/logo.png"}) {
    c->clearEvents();
    main->LoadURL(url);
    ASSERT_TRUE(pumpUntil([&] { return c->count("OnLoadEnd") == 1 || c->count("OnLoadError"); })) << url;
    EXPECT_EQ(0, c->count("OnLoadError")) << url;
    EXPECT_EQ(url, main->GetURL().ToString());
    if (url.find(".css") != std::string::npos) {
      EXPECT_EQ(p.css, sourceOf(main));
    }
  }
  // The script's type is no document type: the engine takes it as a download, with the
  // type the handler gave.
  YrqTestClearCalls();
  const std::string script = p.url + "/js/app.js";
  main->LoadURL(script);
  ASSERT_TRUE(pumpUntil([&] { return !YrqTestCallsNamed("download").empty(); }));
  EXPECT_EQ(script + ",application/x-javascript;", YrqTestCallsNamed("download")[0].args);

  // A missing pack, a missing entry and a damaged pack fail the load; the page process
  // lives on and the next load from the pack works.
  for (const std::string& url : {address(p.root) + "/none.pack/html/index.html", p.url + "/html/missing.html",
                                 address(p.damaged) + "/html/index.html"}) {
    c->clearEvents();
    main->LoadURL(url);
    ASSERT_TRUE(pumpUntil([&] { return c->count("OnLoadError") == 1; })) << url;
    EXPECT_EQ("-3 net::ERR_ABORTED " + url, c->eventsNamed("OnLoadError")[0].arg);
    EXPECT_EQ(0, c->count("OnLoadStart")) << url;
  }
  EXPECT_EQ(-1, YrqTestPageProcessExitCode(id));
  EXPECT_EQ(0, packLiveBuffers());
  c->clearEvents();
  main->LoadURL(page);
  ASSERT_TRUE(pumpUntil([&] { return c->count("OnLoadEnd") == 1; }));
  EXPECT_EQ("Script from the pack", c->eventsNamed("OnTitleChange").back().arg);

  c->browser()->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(pumpUntil([&] { return c->count("OnBeforeClose") == 1; }));
  c = nullptr;
  UnInitBrowser();
}

}  // namespace

// Builds the packs once for every test of the program.
::testing::Environment* const kPacks = ::testing::AddGlobalTestEnvironment(new SchemeEnvironment);
