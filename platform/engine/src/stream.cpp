// Stream readers and the wrapper's stream resource handler.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "internal.h"
#include "yrq_stream.h"

namespace {

class DataReader : public CefStreamReader {
 public:
  DataReader(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}
  size_t Read(void* ptr, size_t size, size_t n) override {
    std::lock_guard<std::mutex> g(lock_);
    if (!size || !ptr) return 0;
    size_t items = std::min(n, (data_.size() - pos_) / size);
    memcpy(ptr, data_.data() + pos_, items * size);
    pos_ += items * size;
    return items;
  }
  int Seek(int64 offset, int whence) override {
    std::lock_guard<std::mutex> g(lock_);
    int64 base = whence == SEEK_SET   ? 0
                 : whence == SEEK_CUR ? static_cast<int64>(pos_)
                 : whence == SEEK_END ? static_cast<int64>(data_.size())
                                      : -1;
    if (base < 0) return -1;
    int64 p = base + offset;
    if (p < 0 || p > static_cast<int64>(data_.size())) return -1;
    pos_ = static_cast<size_t>(p);
    return 0;
  }
  int64 Tell() override {
    std::lock_guard<std::mutex> g(lock_);
    return static_cast<int64>(pos_);
  }
  int Eof() override {
    std::lock_guard<std::mutex> g(lock_);
    return pos_ >= data_.size();
  }
  bool MayBlock() override { return false; }

 private:
  std::mutex lock_;
  std::vector<uint8_t> data_;
  size_t pos_ = 0;
  IMPLEMENT_REFCOUNTING(DataReader);
};

// Passes each call straight to the client's handler and adds no locking or buffering. The handler
// can't be null, as CreateForHandler refuses that.
class HandlerReader : public CefStreamReader {
 public:
  explicit HandlerReader(CefRefPtr<CefReadHandler> h) : h_(h) {}
  size_t Read(void* ptr, size_t size, size_t n) override { return h_->Read(ptr, size, n); }
  int Seek(int64 offset, int whence) override { return h_->Seek(offset, whence); }
  int64 Tell() override { return h_->Tell(); }
  int Eof() override { return h_->Eof(); }
  bool MayBlock() override { return h_->MayBlock(); }

 private:
  CefRefPtr<CefReadHandler> h_;
  IMPLEMENT_REFCOUNTING(HandlerReader);
};

}  // namespace

CefRefPtr<CefStreamReader> CefStreamReader::CreateForData(void* data, size_t size) {
  // Null with a size of zero is accepted and makes an empty stream.
  if (!data && size) return nullptr;
  return new DataReader(data, size);
}

CefRefPtr<CefStreamReader> CefStreamReader::CreateForFile(const CefString& fileName) {
  HANDLE f = CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return nullptr;
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  DWORD got = 0;
  while (ReadFile(f, buf, sizeof(buf), &got, nullptr) && got) bytes.insert(bytes.end(), buf, buf + got);
  CloseHandle(f);
  return new DataReader(bytes.data(), bytes.size());
}

CefRefPtr<CefStreamReader> CefStreamReader::CreateForHandler(CefRefPtr<CefReadHandler> handler) {
  return handler ? new HandlerReader(handler) : nullptr;
}

// Everything the handler owns, the reference count included. The handler creates it in its
// constructors and deletes it in its destructor.
struct CefStreamResourceHandler::State {
  CefRefCount refs;
  int status = 200;
  CefString status_text = "OK";
  CefString mime;
  CefResponse::HeaderMap headers;
  CefRefPtr<CefStreamReader> stream;
};

CefStreamResourceHandler::CefStreamResourceHandler(const CefString& mime_type, CefRefPtr<CefStreamReader> stream)
    : state_(new State) {
  state_->mime = mime_type;
  state_->stream = stream;
}

CefStreamResourceHandler::CefStreamResourceHandler(int status_code, const CefString& status_text,
                                                   const CefString& mime_type, CefResponse::HeaderMap header_map,
                                                   CefRefPtr<CefStreamReader> stream)
    : state_(new State) {
  state_->status = status_code;
  state_->status_text = status_text;
  state_->mime = mime_type;
  state_->headers = header_map;
  state_->stream = stream;
}

CefStreamResourceHandler::~CefStreamResourceHandler() { delete state_; }

void CefStreamResourceHandler::AddRef() const { state_->refs.AddRef(); }

bool CefStreamResourceHandler::Release() const {
  if (state_->refs.Release()) {
    // Destroys the state along with the handler, so nothing may touch state_ after this.
    delete this;
    return true;
  }
  return false;
}

bool CefStreamResourceHandler::HasOneRef() const { return state_->refs.HasOneRef(); }

bool CefStreamResourceHandler::ProcessRequest(CefRefPtr<CefRequest>, CefRefPtr<CefCallback> callback) {
  // Headers and stream were given at construction, so there is nothing to wait for and the request
  // continues before this returns.
  callback->Continue();
  return true;
}

void CefStreamResourceHandler::GetResponseHeaders(CefRefPtr<CefResponse> response, int64& length, CefString&) {
  response->SetStatus(state_->status);
  response->SetStatusText(state_->status_text);
  response->SetMimeType(state_->mime);
  if (!state_->headers.empty()) response->SetHeaderMap(state_->headers);
  length = -1;
}

bool CefStreamResourceHandler::ReadResponse(void* out, int bytes_to_read, int& bytes_read, CefRefPtr<CefCallback>) {
  bytes_read = 0;
  if (!state_->stream || bytes_to_read <= 0) return false;
  size_t n = state_->stream->Read(out, 1, static_cast<size_t>(bytes_to_read));
  bytes_read = static_cast<int>(n);
  return n > 0;
}

void CefStreamResourceHandler::Cancel() {}
