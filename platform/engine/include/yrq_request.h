// Requests, post data, responses, the generic callback and address parsing.
#pragma once

#include "yrq_base.h"
#include "yrq_export.h"
#include "yrq_types.h"

// Interfaces for what a request carries out and what comes back: post data elements are gathered
// in a post data object, which goes into a request with the address, method and headers, while a
// response holds the status, MIME type and headers of the answer. Post data, requests and
// responses are made by their static Create and handed on through CefRefPtr. The two callback
// classes resume, cancel or report the end of work that does not finish within one call.
class CefPostDataElement : public CefBase {
 public:
  YRQ_EXPORT static CefRefPtr<CefPostDataElement> Create();

  virtual bool IsReadOnly() = 0;
  virtual void SetToEmpty() = 0;
  virtual void SetToFile(const CefString& fileName) = 0;
  // Copies the bytes.
  virtual void SetToBytes(size_t size, const void* bytes) = 0;
  virtual cef_postdataelement_type_t GetType() = 0;
  virtual CefString GetFile() = 0;
  virtual size_t GetBytesCount() = 0;
  // size is the room in bytes and the result is the number of bytes copied, so call GetBytesCount
  // first to size the buffer.
  virtual size_t GetBytes(size_t size, void* bytes) = 0;
};

class CefPostData : public CefBase {
 public:
  // The vector holds references, so elements obtained through GetElements stay alive after
  // RemoveElement or RemoveElements.
  typedef std::vector<CefRefPtr<CefPostDataElement> > ElementVector;

  YRQ_EXPORT static CefRefPtr<CefPostData> Create();

  virtual bool IsReadOnly() = 0;
  virtual size_t GetElementCount() = 0;
  virtual void GetElements(ElementVector& elements) = 0;
  virtual bool RemoveElement(CefRefPtr<CefPostDataElement> element) = 0;
  virtual bool AddElement(CefRefPtr<CefPostDataElement> element) = 0;
  virtual void RemoveElements() = 0;
};

class CefRequest : public CefBase {
 public:
  // A multimap keeps repeated headers as separate entries. Keys are ordered by CefString's
  // operator<, which is case-sensitive, so "Accept" and "accept" are different keys and a
  // case-blind lookup has to walk the map.
  typedef std::multimap<CefString, CefString> HeaderMap;

  YRQ_EXPORT static CefRefPtr<CefRequest> Create();

  virtual bool IsReadOnly() = 0;
  virtual CefString GetURL() = 0;
  virtual void SetURL(const CefString& url) = 0;
  // "GET" by default, "POST" once post data is set.
  virtual CefString GetMethod() = 0;
  virtual void SetMethod(const CefString& method) = 0;
  virtual CefRefPtr<CefPostData> GetPostData() = 0;
  virtual void SetPostData(CefRefPtr<CefPostData> postData) = 0;
  virtual void GetHeaderMap(HeaderMap& headerMap) = 0;
  virtual void SetHeaderMap(const HeaderMap& headerMap) = 0;
  virtual void Set(const CefString& url, const CefString& method, CefRefPtr<CefPostData> postData,
                   const HeaderMap& headerMap) = 0;
  virtual int GetFlags() = 0;
  // Takes an OR of cef_urlrequest_flags_t bits, for example UR_FLAG_SKIP_CACHE |
  // UR_FLAG_ALLOW_COOKIES = 1 | 4 = 5.
  virtual void SetFlags(int flags) = 0;
  virtual CefString GetFirstPartyForCookies() = 0;
  virtual void SetFirstPartyForCookies(const CefString& url) = 0;
  virtual cef_resource_type_t GetResourceType() = 0;
  virtual cef_transition_type_t GetTransitionType() = 0;
};

class CefResponse : public CefBase {
 public:
  // The same type as CefRequest::HeaderMap, so one map can be used with both classes without
  // conversion.
  typedef std::multimap<CefString, CefString> HeaderMap;

  YRQ_EXPORT static CefRefPtr<CefResponse> Create();

  virtual bool IsReadOnly() = 0;
  virtual int GetStatus() = 0;
  virtual void SetStatus(int status) = 0;
  virtual CefString GetStatusText() = 0;
  virtual void SetStatusText(const CefString& statusText) = 0;
  virtual CefString GetMimeType() = 0;
  virtual void SetMimeType(const CefString& mimeType) = 0;
  virtual CefString GetHeader(const CefString& name) = 0;
  virtual void GetHeaderMap(HeaderMap& headerMap) = 0;
  virtual void SetHeaderMap(const HeaderMap& headerMap) = 0;
};

// Resumes or cancels an asynchronous operation; any thread.
class CefCallback : public CefBase {
 public:
  virtual void Continue() = 0;
  virtual void Cancel() = 0;
};

class CefCompletionCallback : public CefBase {
 public:
  virtual void OnComplete() = 0;
};

// Splits an address into its parts; false when it has no scheme.
YRQ_EXPORT bool CefParseURL(const CefString& url, CefURLParts& parts);
// Builds an address from spec, or from scheme and host (and the other parts).
YRQ_EXPORT bool CefCreateURL(const CefURLParts& parts, CefString& url);
