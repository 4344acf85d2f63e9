// Streams and the wrapper's resource handler over a stream.
#pragma once

#include "yrq_scheme.h"

class CefReadHandler : public CefBase {
 public:
  virtual size_t Read(void* ptr, size_t size, size_t n) = 0;
  virtual int Seek(int64 offset, int whence) = 0;
  virtual int64 Tell() = 0;
  virtual int Eof() = 0;
  virtual bool MayBlock() = 0;
};

class CefStreamReader : public CefBase {
 public:
  YRQ_EXPORT static CefRefPtr<CefStreamReader> CreateForFile(const CefString& fileName);
  // Copies the data.
  YRQ_EXPORT static CefRefPtr<CefStreamReader> CreateForData(void* data, size_t size);
  YRQ_EXPORT static CefRefPtr<CefStreamReader> CreateForHandler(CefRefPtr<CefReadHandler> handler);

  // fread-like: n items of size bytes; gives the number of items read.
  virtual size_t Read(void* ptr, size_t size, size_t n) = 0;
  // SEEK_SET, SEEK_CUR or SEEK_END; 0 on success.
  virtual int Seek(int64 offset, int whence) = 0;
  virtual int64 Tell() = 0;
  virtual int Eof() = 0;
  virtual bool MayBlock() = 0;
};

// Serves a stream with a fixed MIME type (wrapper type, implemented in the DLL).
class YRQ_EXPORT CefStreamResourceHandler : public CefResourceHandler {
 public:
  CefStreamResourceHandler(const CefString& mime_type, CefRefPtr<CefStreamReader> stream);
  CefStreamResourceHandler(int status_code, const CefString& status_text, const CefString& mime_type,
                           CefResponse::HeaderMap header_map, CefRefPtr<CefStreamReader> stream);
  ~CefStreamResourceHandler() override;

  bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) override;
  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& response_length, CefString& redirectUrl) override;
  bool ReadResponse(void* data_out, int bytes_to_read, int& bytes_read, CefRefPtr<CefCallback> callback) override;
  void Cancel() override;

  void AddRef() const override;
  bool Release() const override;
  bool HasOneRef() const override;

 private:
  struct State;
  State* state_;
  CefStreamResourceHandler(const CefStreamResourceHandler&) = delete;
  CefStreamResourceHandler& operator=(const CefStreamResourceHandler&) = delete;
};
