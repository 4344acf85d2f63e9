// The browser client's start-up address from the "url" switch, read in processes of
// their own; and its setters called off the engine's UI thread, in process.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "../support/running_host.h"
#include "app/client_handler.h"
#include "client_probe_report.h"
#include "yrq_engine.h"
#include "yrq_test.h"

namespace {

const DWORD kProbeBoundMs = 20000;
const DWORD kTaskBoundMs = 5000;

TEST(ClientStartupUrl, FromTheUrlSwitch) {
  const struct {
    const wchar_t* switches;
    const char* url;
  } cases[] = {
      {L"", "about:blank"},
      {L"--url=", "about:blank"},
      {L"--url", "about:blank"},
      {L"--url=file:///C:/pages/start.html", "file:///C:/pages/start.html"},
      {L"\"--url=http://host/\u00fc\u4e2d?a=1&b=2\"", "http://host/\xc3\xbc\xe4\xb8\xad?a=1&b=2"},
      {L"--other=1 --url=about:version", "about:version"},
  };
  for (const auto& c : cases) {
    const tessark_test::Report r = tessark_test::runTestHost(L"client_probe", c.switches, kProbeBoundMs);
    EXPECT_EQ(tessark_test::field(r, client_probe_report::kStartupUrl), c.url)
        << "switches: " << testing::PrintToString(c.switches);
  }
}

// Records the thread of every render call it receives.
class Renderer : public ClientHandler::RenderHandler {
 public:
  explicit Renderer(std::atomic<int>* alive) : alive_(alive) { ++*alive_; }
  ~Renderer() override { --*alive_; }
  bool GetViewRect(CefRefPtr<CefBrowser>, CefRect& rect) override {
    rect = CefRect(0, 0, 7, 9);
    calledOnUi = YrqTestCurrentThread() == TID_UI;
    return true;
  }
  void OnPaint(CefRefPtr<CefBrowser>, PaintElementType, const RectList&, const void*, int, int) override {}
  void OnBeforeClose(CefRefPtr<CefBrowser>) override {}
  bool calledOnUi = false;

 private:
  std::atomic<int>* alive_;
  IMPLEMENT_REFCOUNTING(Renderer);
};

// Pumps this (the UI) thread until `done`, with a bound.
template <class F>
bool pumpUntil(F done) {
  const DWORD end = GetTickCount() + kTaskBoundMs;
  while (!done()) {
    if (GetTickCount() > end) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

// A setter called elsewhere changes nothing until its task has run on the UI thread; the
// task holds the renderer meanwhile.
TEST(ClientSetters, OffTheUiThreadArePostedThere) {
  CefSettings settings;
  settings.no_sandbox = 1;
  settings.single_process = 1;
  ASSERT_TRUE(CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), settings, nullptr, nullptr));
  {
    std::atomic<int> alive{0};
    CefRefPtr<ClientHandler> client(new ClientHandler);
    CefRefPtr<Renderer> renderer(new Renderer(&alive));
    Renderer* seen = renderer.get();
    std::thread([&] {
      client->setOffscreenRenderer(renderer);
      client->setHostWindow(GetDesktopWindow());
    }).join();
    renderer = nullptr;
    EXPECT_EQ(alive, 1) << "the posted task holds the renderer";
    CefRect rect;
    EXPECT_FALSE(client->GetViewRect(nullptr, rect)) << "set before its task ran";

    ASSERT_TRUE(pumpUntil([&] { return client->GetViewRect(nullptr, rect); })) << "the renderer never arrived";
    EXPECT_EQ(rect.width, 7);
    EXPECT_TRUE(seen->calledOnUi);

    std::thread([&] { client->setOffscreenRenderer(nullptr); }).join();
    EXPECT_TRUE(client->GetViewRect(nullptr, rect));
    EXPECT_TRUE(pumpUntil([&] { return alive == 0; })) << "the cleared renderer was not released";
    EXPECT_FALSE(client->GetViewRect(nullptr, rect));
  }
  CefShutdown();
}

}  // namespace
