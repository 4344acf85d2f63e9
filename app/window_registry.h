#pragma once
// What the host's two registries of browsers share: the view registry and the web-control
// registry are both keyed by a window handle and searched by browser id. UI thread only.
#include <windows.h>

#include <cstdint>
#include <map>

#include "yrq_browser.h"

// Window handles compared as unsigned 32-bit numbers.
struct HandleOrder {
  bool operator()(HWND a, HWND b) const {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(a)) <
           static_cast<uint32_t>(reinterpret_cast<uintptr_t>(b));
  }
};

template <typename Item>
using WindowRegistry = std::map<HWND, CefRefPtr<Item>, HandleOrder>;

// The first entry, in ascending window order, whose browser exists and has the id;
// `browserOf` gives an entry's browser, or empty.
template <typename Item, typename BrowserOf>
CefRefPtr<Item> findByBrowserId(const WindowRegistry<Item>& entries, int browserId, BrowserOf browserOf) {
  for (const auto& entry : entries) {
    CefRefPtr<CefBrowser> browser = browserOf(entry.second);
    if (browser && browser->GetIdentifier() == browserId) return entry.second;
  }
  return nullptr;
}
