// Drags into a browser (UI thread).
#pragma once

#include "yrq_browser.h"

// Describes what is being dragged and lets a client refuse a drag that enters a browser. One
// CefDragData can stand for a link, a text or HTML fragment, or files, and OnDragEnter receives it
// with the mask of drag operations. IsReadOnly tells whether the setters may be used on an object,
// and Clone gives a separate one to work on.
class CefDragData : public CefBase {
 public:
  YRQ_EXPORT static CefRefPtr<CefDragData> Create();

  virtual CefRefPtr<CefDragData> Clone() = 0;
  virtual bool IsReadOnly() = 0;
  virtual bool IsLink() = 0;
  virtual bool IsFragment() = 0;
  virtual bool IsFile() = 0;
  virtual CefString GetLinkURL() = 0;
  virtual CefString GetLinkTitle() = 0;
  virtual CefString GetLinkMetadata() = 0;
  virtual CefString GetFragmentText() = 0;
  virtual CefString GetFragmentHtml() = 0;
  virtual CefString GetFragmentBaseURL() = 0;
  virtual CefString GetFileName() = 0;
  // A drag can hold several files, so the list comes back through names and the return value is
  // left to report the outcome.
  virtual bool GetFileNames(std::vector<CefString>& names) = 0;
  virtual void SetLinkURL(const CefString& url) = 0;
  virtual void SetLinkTitle(const CefString& title) = 0;
  virtual void SetFragmentText(const CefString& text) = 0;
  virtual void SetFragmentHtml(const CefString& html) = 0;
  // Takes one file per call, so repeat it for a drag of several files.
  virtual void AddFile(const CefString& path, const CefString& display_name) = 0;
};

class CefDragHandler : public CefBase {
 public:
  typedef cef_drag_operations_mask_t DragOperationsMask;

  // true cancels the drag.
  virtual bool OnDragEnter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> dragData, DragOperationsMask mask) {
    return false;
  }
};
