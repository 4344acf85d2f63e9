#include "webcontrol/webkit_control.h"

#include "webcontrol/browser_focus.h"

namespace wrapVorn {

CChromeiumBrowserControl* CChromeiumBrowserControl::create() {
  CChromeiumBrowserControl* made = new (std::nothrow) CChromeiumBrowserControl;
  // The inner part is allocated separately and may fail alone. Refusing such an object here lets
  // attach, resize and setFocus use part unchecked.
  if (made && !made->part) {
    delete made;
    return nullptr;
  }
  return made;
}

void* CChromeiumBrowserControl::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return HeapAlloc(GetProcessHeap(), 0, size);
}

void CChromeiumBrowserControl::operator delete(void* block) noexcept {
  // Must free on the same heap that operator new above allocates from.
  if (block) HeapFree(GetProcessHeap(), 0, block);
}

void CChromeiumBrowserControl::addRef() { InterlockedIncrement(&refs_); }

void CChromeiumBrowserControl::release() {
  if (InterlockedDecrement(&refs_) == 0) delete this;
}

HWND CChromeiumBrowserControl::attach(HWND parent, const wchar_t* url) { return part->attach(parent, url, nullptr); }

void CChromeiumBrowserControl::resize(HWND parent) { part->resize(parent); }

void CChromeiumBrowserControl::setFocus() {
  CefRefPtr<CefBrowser> current = part->browser();
  if (current) setBrowserFocus(current);
}

}  // namespace wrapVorn
