#pragma once
// Answers one "xpack" request with a whole pack entry held in memory.
// Engine IO thread only; one handler per request, never shared, so nothing is locked.
#include <cstddef>
#include <string>

#include "yrq_scheme.h"

namespace scheme_test {

class ClientSchemeHandler : public CefResourceHandler {
 public:
  // Reads the entry the address names through quorvex.dll; true (after telling the
  // callback to continue) when it was read, false to fail the request.
  bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) override;
  // Status 200, the entry's type and size; no headers, no redirect.
  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& response_length, CefString& redirectUrl) override;
  // Copies the next bytes of the entry; false once all are served. Never waits.
  bool ReadResponse(void* data_out, int bytes_to_read, int& bytes_read, CefRefPtr<CefCallback> callback) override;
  bool CanGetCookie(const CefCookie& cookie) override { return true; }
  bool CanSetCookie(const CefCookie& cookie) override { return true; }
  void Cancel() override {}

 private:
  std::string data_;  // the entry's bytes, zero bytes included
  std::string mimeType_;
  size_t offset_ = 0;  // next byte ReadResponse gives
  IMPLEMENT_REFCOUNTING(ClientSchemeHandler);
};

}  // namespace scheme_test
