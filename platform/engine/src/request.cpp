// CefRequest, CefPostData, CefPostDataElement, CefResponse, CefProcessMessage.
#include <mutex>

#include "internal.h"
#include "yrq_process_message.h"
#include "yrq_request.h"

namespace {

class PostDataElementImpl : public CefPostDataElement {
 public:
  bool IsReadOnly() override { return false; }
  void SetToEmpty() override {
    type_ = PDE_TYPE_EMPTY;
    bytes_.clear();
    file_.clear();
  }
  void SetToFile(const CefString& f) override {
    type_ = PDE_TYPE_FILE;
    bytes_.clear();
    file_ = f;
  }
  void SetToBytes(size_t size, const void* bytes) override {
    type_ = PDE_TYPE_BYTES;
    file_.clear();
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    bytes_.assign(p, p + (p ? size : 0));
  }
  cef_postdataelement_type_t GetType() override { return type_; }
  CefString GetFile() override { return file_; }
  size_t GetBytesCount() override { return bytes_.size(); }
  size_t GetBytes(size_t size, void* out) override {
    size_t n = std::min(size, bytes_.size());
    if (out && n) memcpy(out, bytes_.data(), n);
    return n;
  }

 private:
  cef_postdataelement_type_t type_ = PDE_TYPE_EMPTY;
  std::vector<uint8_t> bytes_;
  CefString file_;
  IMPLEMENT_REFCOUNTING(PostDataElementImpl);
};

// An ordered list of body elements that holds each object at most once. Identity is the object's
// address, so two separate elements with equal content may both be added.
class PostDataImpl : public CefPostData {
 public:
  bool IsReadOnly() override { return false; }
  size_t GetElementCount() override { return elements_.size(); }
  // The caller gets its own list, but the elements in it are the same objects, so editing one
  // edits the body.
  void GetElements(ElementVector& out) override { out = elements_; }
  bool RemoveElement(CefRefPtr<CefPostDataElement> e) override {
    for (auto it = elements_.begin(); it != elements_.end(); ++it)
      if (it->get() == e.get()) {
        // Erasing invalidates the iterator, so the loop must end here; AddElement lets no second
        // match exist.
        elements_.erase(it);
        return true;
      }
    return false;
  }
  bool AddElement(CefRefPtr<CefPostDataElement> e) override {
    if (!e) return false;
    for (auto& x : elements_)
      if (x.get() == e.get()) return false;
    elements_.push_back(e);
    return true;
  }
  void RemoveElements() override { elements_.clear(); }

 private:
  ElementVector elements_;
  IMPLEMENT_REFCOUNTING(PostDataImpl);
};

// Requests are touched from the UI and IO threads; a lock keeps them whole.
class RequestImpl : public CefRequest {
 public:
  bool IsReadOnly() override { return false; }
  CefString GetURL() override {
    std::lock_guard<std::mutex> g(lock_);
    return url_;
  }
  void SetURL(const CefString& url) override {
    std::lock_guard<std::mutex> g(lock_);
    url_ = url;
  }
  CefString GetMethod() override {
    std::lock_guard<std::mutex> g(lock_);
    if (!method_.empty()) return method_;
    return post_ ? "POST" : "GET";
  }
  void SetMethod(const CefString& m) override {
    std::lock_guard<std::mutex> g(lock_);
    method_ = m;
  }
  CefRefPtr<CefPostData> GetPostData() override {
    std::lock_guard<std::mutex> g(lock_);
    return post_;
  }
  void SetPostData(CefRefPtr<CefPostData> p) override {
    std::lock_guard<std::mutex> g(lock_);
    post_ = p;
  }
  void GetHeaderMap(HeaderMap& m) override {
    std::lock_guard<std::mutex> g(lock_);
    m = headers_;
  }
  void SetHeaderMap(const HeaderMap& m) override {
    std::lock_guard<std::mutex> g(lock_);
    headers_ = m;
  }
  void Set(const CefString& url, const CefString& method, CefRefPtr<CefPostData> post,
           const HeaderMap& headers) override {
    std::lock_guard<std::mutex> g(lock_);
    url_ = url;
    method_ = method;
    post_ = post;
    headers_ = headers;
  }
  int GetFlags() override { return flags_; }
  void SetFlags(int f) override { flags_ = f; }
  CefString GetFirstPartyForCookies() override {
    std::lock_guard<std::mutex> g(lock_);
    return first_party_;
  }
  void SetFirstPartyForCookies(const CefString& u) override {
    std::lock_guard<std::mutex> g(lock_);
    first_party_ = u;
  }
  cef_resource_type_t GetResourceType() override { return resource_type_; }
  cef_transition_type_t GetTransitionType() override { return transition_; }

 private:
  std::mutex lock_;
  CefString url_, method_, first_party_;
  CefRefPtr<CefPostData> post_;
  HeaderMap headers_;
  int flags_ = 0;
  cef_resource_type_t resource_type_ = RT_MAIN_FRAME;
  cef_transition_type_t transition_ = TT_EXPLICIT;
  IMPLEMENT_REFCOUNTING(RequestImpl);
};

// Plain storage for status, MIME type and headers; the status stays 0 until one is set.
class ResponseImpl : public CefResponse {
 public:
  bool IsReadOnly() override { return false; }
  int GetStatus() override { return status_; }
  void SetStatus(int s) override { status_ = s; }
  CefString GetStatusText() override { return status_text_; }
  void SetStatusText(const CefString& t) override { status_text_ = t; }
  CefString GetMimeType() override { return mime_; }
  void SetMimeType(const CefString& m) override { mime_ = m; }
  CefString GetHeader(const CefString& name) override {
    // Both sides are lowered before comparing, so "content-type" finds a header stored as
    // "Content-Type". The first match in map order is returned, and a missing header gives an
    // empty string, the same as one with an empty value.
    std::wstring n = yrq::lowerW(name.ToWString());
    for (auto& kv : headers_)
      if (yrq::lowerW(kv.first.ToWString()) == n) return kv.second;
    return CefString();
  }
  void GetHeaderMap(HeaderMap& m) override { m = headers_; }
  void SetHeaderMap(const HeaderMap& m) override { headers_ = m; }

 private:
  int status_ = 0;
  CefString status_text_, mime_;
  HeaderMap headers_;
  IMPLEMENT_REFCOUNTING(ResponseImpl);
};

// A named message with its argument list. The list must not be null, since Copy calls through it;
// both places that build a message from outside make sure of that.
class ProcessMessageImpl : public CefProcessMessage {
 public:
  ProcessMessageImpl(const CefString& name, CefRefPtr<CefListValue> args) : name_(name), args_(args) {}
  bool IsValid() override { return true; }
  bool IsReadOnly() override { return false; }
  CefRefPtr<CefProcessMessage> Copy() override { return new ProcessMessageImpl(name_, args_->Copy()); }
  CefString GetName() override { return name_; }
  // Hands out the message's own list, so arguments are filled in by writing to what this returns.
  CefRefPtr<CefListValue> GetArgumentList() override { return args_; }

 private:
  CefString name_;
  CefRefPtr<CefListValue> args_;
  IMPLEMENT_REFCOUNTING(ProcessMessageImpl);
};

}  // namespace

CefRefPtr<CefPostDataElement> CefPostDataElement::Create() { return new PostDataElementImpl; }
CefRefPtr<CefPostData> CefPostData::Create() { return new PostDataImpl; }
CefRefPtr<CefRequest> CefRequest::Create() { return new RequestImpl; }
CefRefPtr<CefResponse> CefResponse::Create() { return new ResponseImpl; }
CefRefPtr<CefProcessMessage> CefProcessMessage::Create(const CefString& name) {
  return new ProcessMessageImpl(name, CefListValue::Create());
}

namespace yrq {
// For callers that already have a list: the message shares it rather than copying it, and a null
// list becomes a new empty one.
CefRefPtr<CefProcessMessage> makeProcessMessage(const CefString& name, CefRefPtr<CefListValue> args) {
  return new ProcessMessageImpl(name, args ? args : CefListValue::Create());
}
}  // namespace yrq
