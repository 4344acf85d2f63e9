// Downloads (UI thread).
#pragma once

#include "yrq_browser.h"

// Tells a host about downloads and lets it choose where they are stored or stop them.
// OnBeforeDownload hands over the item with a callback whose Continue lets the download go ahead,
// and OnDownloadUpdated reports on an item with a second callback that can cancel it.
// OnBeforeDownload is pure virtual, so a handler has to decide about it, while progress reports
// may be ignored.
class CefDownloadItem : public CefBase {
 public:
  virtual bool IsValid() = 0;
  virtual bool IsInProgress() = 0;
  virtual bool IsComplete() = 0;
  virtual bool IsCanceled() = 0;
  virtual int64 GetCurrentSpeed() = 0;
  // -1 when the total size is unknown.
  virtual int GetPercentComplete() = 0;
  // 64-bit because a file of 3 GiB, 3221225472 bytes, does not fit a signed 32-bit int.
  virtual int64 GetTotalBytes() = 0;
  virtual int64 GetReceivedBytes() = 0;
  virtual CefTime GetStartTime() = 0;
  virtual CefTime GetEndTime() = 0;
  virtual CefString GetFullPath() = 0;
  // Use this to tell apart the updates of downloads that run at the same time.
  virtual uint32 GetId() = 0;
  virtual CefString GetURL() = 0;
  virtual CefString GetSuggestedFileName() = 0;
  virtual CefString GetContentDisposition() = 0;
  virtual CefString GetMimeType() = 0;
};

class CefBeforeDownloadCallback : public CefBase {
 public:
  // Empty path: the suggested name in the default download folder.
  virtual void Continue(const CefString& download_path, bool show_dialog) = 0;
};

// A host that cancels from its own button, outside OnDownloadUpdated, has to keep a reference to
// this object.
class CefDownloadItemCallback : public CefBase {
 public:
  virtual void Cancel() = 0;
};

class CefDownloadHandler : public CefBase {
 public:
  // Without Continue the download is dropped.
  virtual void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                                const CefString& suggested_name, CefRefPtr<CefBeforeDownloadCallback> callback) = 0;
  virtual void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                                 CefRefPtr<CefDownloadItemCallback> callback) {}
};
