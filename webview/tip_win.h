#pragma once
// The tooltip of one view: a common-controls tooltip window owned by the view window,
// made on the first non-empty text and gone with an empty text or a focus change of the
// view. UI thread only.
#include <windows.h>

#include <string>

class TipWin {
 public:
  TipWin() = default;
  TipWin(const TipWin&) = delete;
  TipWin& operator=(const TipWin&) = delete;
  virtual ~TipWin();

  // Makes the tooltip window for `ownerWindow` unless one still exists.
  void create(HWND ownerWindow);
  // Shows, changes or (empty text) removes the tooltip; the same text again does nothing.
  void setText(const std::wstring& newText);
  // Destroys the tooltip window; the text stays, so the same text does not bring it back.
  void destroy();

  void setOwner(HWND window) { owner_ = window; }
  HWND tooltipWindow() const { return tipWindow_; }
  const std::wstring& currentText() const { return text_; }

 private:
  HWND owner_ = nullptr;
  HWND tipWindow_ = nullptr;
  std::wstring text_;
};
