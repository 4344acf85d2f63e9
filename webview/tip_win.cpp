#include "webview/tip_win.h"

#include <commctrl.h>

namespace {

const DWORD kTipExStyle = WS_EX_TRANSPARENT;
const DWORD kTipStyle = WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP;
const UINT kToolFlags = TTF_IDISHWND | TTF_SUBCLASS;  // the control follows the owner's mouse itself
const int kMaxTipWidth = 250;                         // longer texts wrap

// Set once the tooltip class is ready; a failed set-up is tried again by the next text.
bool commonControlsReady = false;

bool ensureCommonControls() {
  if (commonControlsReady) return true;
  INITCOMMONCONTROLSEX controls = {};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_TREEVIEW_CLASSES;  // includes the tooltip class
  commonControlsReady = InitCommonControlsEx(&controls) != FALSE;
  return commonControlsReady;
}

// The tool that stands for the whole owner window.
TOOLINFOW ownerTool(HWND owner, UINT flags) {
  TOOLINFOW tool = {};
  tool.cbSize = sizeof(tool);
  tool.uFlags = flags;
  tool.uId = reinterpret_cast<UINT_PTR>(owner);
  return tool;
}

}  // namespace

TipWin::~TipWin() { destroy(); }

void TipWin::create(HWND ownerWindow) {
  if (!ensureCommonControls()) return;
  if (tipWindow_ && IsWindow(tipWindow_)) return;
  owner_ = ownerWindow;
  tipWindow_ = CreateWindowExW(kTipExStyle, TOOLTIPS_CLASSW, nullptr, kTipStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, owner_, nullptr, nullptr, nullptr);
  if (!tipWindow_) return;
  TOOLINFOW tool = ownerTool(owner_, kToolFlags);
  SendMessageW(tipWindow_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(tipWindow_, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
}

void TipWin::setText(const std::wstring& newText) {
  if (newText == text_) return;
  text_ = newText;
  if (text_.empty()) {
    destroy();
    return;
  }
  create(owner_);
  if (!tipWindow_) return;
  TOOLINFOW tool = ownerTool(owner_, TTF_IDISHWND);
  tool.lpszText = const_cast<wchar_t*>(text_.c_str());  // copied by the control
  SendMessageW(tipWindow_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(tipWindow_, TTM_ACTIVATE, TRUE, 0);
}

void TipWin::destroy() {
  if (tipWindow_ && IsWindow(tipWindow_)) DestroyWindow(tipWindow_);
  tipWindow_ = nullptr;
}
