#pragma once
// The page process's registry of its browsers and the answer the host gave to each
// browser's "RegisterBrowser". Renderer thread only: no lock.
#include <cstdint>
#include <map>

#include "ipc/engines/browser_lookup.h"
#include "yrq_browser.h"

// What the host answered for a browser.
enum RegisterBrowserAnswer {
  kRegisterNone = 0,        // not answered (yet), or not recorded
  kRegisterView = 1,        // an off-screen web view of the host
  kRegisterWebControl = 2,  // a web control, or a browser the host does not track
};

class BrowserProty : public CefBase {
 public:
  explicit BrowserProty(CefRefPtr<CefBrowser> b) : browser(b) {}
  CefRefPtr<CefBrowser> browser;
  int registerAnswer = kRegisterNone;

  IMPLEMENT_REFCOUNTING(BrowserProty);
};

class BrowserIdentifier : public zolv::BrowserLookup {
 public:
  // False when the id is recorded already: the first record and its answer stay.
  bool addBrowser(int32_t browserId, CefRefPtr<CefBrowser> browser);
  CefRefPtr<CefBrowser> getBrowser(int32_t browserId);
  int getRegisterAnswer(int32_t browserId);
  bool setRegisterAnswer(int32_t browserId, int answer);
  bool removeBrowser(int32_t browserId);

  // The page call engine's way to its browsers; page processes bind no unit per browser.
  bool findBrowser(int32_t browserId, CefRefPtr<CefBrowser>* browser, int* unitId) override;

 private:
  std::map<int32_t, CefRefPtr<BrowserProty>> browsers_;
};

extern BrowserIdentifier browserIdentifier;
