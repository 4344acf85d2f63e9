// Downloads: a navigation's response that is not a page. UI thread.
#pragma once

#include "host_browser.h"

namespace yrq {

// Asks the client's OnBeforeDownload; once its callback's Continue names a file,
// the body is written there on the FILE thread with OnDownloadUpdated (UI thread)
// after each part and at the end. Without a download handler, or when the callback
// is let go without Continue, the download is dropped.
void startDownload(CefRefPtr<HostBrowser> browser, const LoadResult& result);

}  // namespace yrq
