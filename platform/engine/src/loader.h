// Resource loads of navigations: the client's GetResourceHandler, registered
// scheme factories, file: and about:blank, driven on the IO thread.
#pragma once

#include <atomic>
#include <functional>

#include "host_browser.h"

namespace yrq {

class LoadJob : public CefBase {
 public:
  LoadJob(CefRefPtr<HostBrowser> browser, CefRefPtr<HostFrame> frame, CefRefPtr<CefRequest> request, uint64_t seq);
  // Posts the load to the IO thread.
  void start();
  // Any thread: stops the load; nothing is reported afterwards.
  void cancel();
  // Before start: the result goes here (IO or FILE thread) instead of the frame's
  // navigation, as for a page's sub-resources.
  void setDone(std::function<void(LoadResult)> done) { done_ = std::move(done); }

  void onContinue();        // IO thread
  void onCallbackCancel();  // IO thread

 private:
  enum State { kIdle, kWaitHeaders, kReading, kWaitData, kDone };
  void run();  // IO thread
  void readLoop();
  void finish(LoadResult result);
  void fail(int error);
  void loadFile();  // FILE thread
  void releaseHandler();

  CefRefPtr<HostBrowser> browser_;
  CefRefPtr<HostFrame> frame_;
  CefRefPtr<CefRequest> request_;
  uint64_t seq_;
  std::atomic<bool> cancelled_{false};
  // IO thread only.
  State state_ = kIdle;
  CefRefPtr<CefResourceHandler> handler_;
  CefRefPtr<CefCallback> callback_;
  CefRefPtr<CefResponse> response_;
  int64 length_ = -1;
  std::vector<uint8_t> body_;
  std::function<void(LoadResult)> done_;
  IMPLEMENT_REFCOUNTING(LoadJob);
};

const char* errorText(int code);

}  // namespace yrq
