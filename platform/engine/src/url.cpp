// CefParseURL, CefCreateURL and address helpers. Addresses are taken as written:
// nothing is folded or decoded here.
#include "url.h"

#include <cwctype>

#include "internal.h"
#include "yrq_request.h"

namespace {

// Splits addresses into parts, joins parts into addresses, and derives schemes, hosts, local paths
// and MIME types. parse() does the splitting for the functions that read an address, and its ok
// flag must be checked before the other fields are used. Parts keep their spelling except the
// scheme, which parse() lowers; hostOf() and the origin lower the host themselves. Only
// fileUrlToPath() decodes percent escapes.
bool isSchemeChar(wchar_t c, bool first) {
  if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')) return true;
  if (first) return false;
  return (c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.';
}

struct Parsed {
  bool ok = false;
  std::wstring scheme, user, pass, host, port, path, query;
  bool authority = false;
};

Parsed parse(const std::wstring& u) {
  Parsed p;
  size_t colon = u.find(L':');
  if (colon == std::wstring::npos || colon == 0) return p;
  for (size_t i = 0; i < colon; ++i)
    if (!isSchemeChar(u[i], i == 0)) return p;
  p.scheme = yrq::lowerW(u.substr(0, colon));
  size_t pos = colon + 1;
  // The fragment ends the parsed range and is stored nowhere, so a '?' behind the '#' starts no
  // query.
  size_t end = u.find(L'#', pos);
  if (end == std::wstring::npos) end = u.size();
  if (u.compare(pos, 2, L"//") == 0) {
    p.authority = true;
    pos += 2;
    size_t aend = u.find_first_of(L"/?#", pos);
    if (aend == std::wstring::npos || aend > end) aend = end;
    std::wstring auth = u.substr(pos, aend - pos);
    // The last '@' ends the user part, so an '@' inside a password stays there. The text
    // bob:pw@Host:81 gives user bob, password pw, host Host and port 81.
    size_t at = auth.rfind(L'@');
    if (at != std::wstring::npos) {
      std::wstring ui = auth.substr(0, at);
      auth = auth.substr(at + 1);
      size_t c = ui.find(L':');
      p.user = ui.substr(0, c);
      if (c != std::wstring::npos) p.pass = ui.substr(c + 1);
    }
    // Colons within a bracketed IPv6 host are no port separator: [::1] has a ']' after its last
    // colon and stays whole, while [::1]:80 gives port 80.
    size_t pc = auth.rfind(L':');
    if (pc != std::wstring::npos && auth.find(L']', pc) == std::wstring::npos) {
      p.port = auth.substr(pc + 1);
      auth = auth.substr(0, pc);
    }
    p.host = auth;
    pos = aend;
  }
  size_t q = u.find(L'?', pos);
  if (q != std::wstring::npos && q < end) {
    p.path = u.substr(pos, q - pos);
    p.query = u.substr(q + 1, end - q - 1);
  } else {
    p.path = u.substr(pos, end - pos);
  }
  p.ok = true;
  return p;
}

int hexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

}  // namespace

bool CefParseURL(const CefString& url, CefURLParts& parts) {
  Parsed p = parse(url.ToWString());
  if (!p.ok) return false;
  parts.spec = url;
  parts.scheme = p.scheme;
  parts.username = p.user;
  parts.password = p.pass;
  parts.host = p.host;
  parts.port = p.port;
  parts.path = p.path;
  parts.query = p.query;
  // The origin has the host in lower case, though parts.host keeps its spelling. Without a host,
  // as in a file address with three slashes, the origin is empty.
  if (p.authority && !p.host.empty())
    parts.origin = p.scheme + L"://" + yrq::lowerW(p.host) + (p.port.empty() ? L"" : L":" + p.port) + L"/";
  else
    parts.origin = CefString();
  return true;
}

bool CefCreateURL(const CefURLParts& parts, CefString& url) {
  // A non-empty spec wins and the other parts are ignored, so a caller that edits the parts of a
  // parsed address must clear spec first.
  if (!parts.spec.empty()) {
    url = parts.spec;
    return true;
  }
  if (parts.scheme.empty() || parts.host.empty()) return false;
  std::wstring u = parts.scheme.ToWString() + L"://";
  if (!parts.username.empty()) {
    u += parts.username.ToWString();
    if (!parts.password.empty()) u += L":" + parts.password.ToWString();
    u += L"@";
  }
  u += parts.host.ToWString();
  if (!parts.port.empty()) u += L":" + parts.port.ToWString();
  std::wstring path = parts.path.ToWString();
  // Without a leading slash the path would run into the host or port: path b becomes /b, and an
  // empty path becomes a single slash.
  if (path.empty() || path[0] != L'/') path = L"/" + path;
  u += path;
  if (!parts.query.empty()) u += L"?" + parts.query.ToWString();
  url = u;
  return true;
}

namespace yrq {

std::string schemeOf(const CefString& url) {
  Parsed p = parse(url.ToWString());
  return p.ok ? narrow(p.scheme) : std::string();
}

std::string hostOf(const CefString& url) {
  Parsed p = parse(url.ToWString());
  return p.ok && p.authority ? lower(narrow(p.host)) : std::string();
}

std::wstring fileUrlToPath(const CefString& url) {
  Parsed p = parse(url.ToWString());
  if (!p.ok || p.scheme != L"file") return std::wstring();
  std::wstring path = p.path;
  // file:///C:/x -> "/C:/x"; file://server/share -> UNC.
  if (!p.host.empty() && lowerW(p.host) != L"localhost")
    path = L"//" + p.host + path;
  else if (path.size() >= 3 && path[0] == L'/' && path[2] == L':')
    path = path.substr(1);
  // Decode percent escapes as UTF-8 bytes.
  std::string bytes;
  // Works on bytes, since one character may be spread over several escapes: %C3%A9 becomes two
  // bytes that CefString then reads as one letter. A '%' without two hex digits after it is kept
  // as it is.
  std::string utf8 = narrow(path);
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '%' && i + 2 < utf8.size() && hexValue(utf8[i + 1]) >= 0 && hexValue(utf8[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hexValue(utf8[i + 1]) * 16 + hexValue(utf8[i + 2])));
      i += 2;
    } else {
      bytes.push_back(utf8[i]);
    }
  }
  std::wstring out = CefString(bytes).ToWString();
  for (auto& c : out)
    if (c == L'/') c = L'\\';
  return out;
}

std::string mimeForPath(const std::wstring& path) {
  size_t dot = path.rfind(L'.');
  std::string ext = dot == std::wstring::npos ? std::string() : lower(narrow(path.substr(dot + 1)));
  static const struct {
    const char* ext;
    const char* mime;
  } kTable[] = {
      {"html", "text/html"},
      {"htm", "text/html"},
      {"txt", "text/plain"},
      {"css", "text/css"},
      {"js", "application/javascript"},
      {"json", "application/json"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"svg", "image/svg+xml"},
      {"xml", "text/xml"},
      {"ico", "image/x-icon"},
  };
  for (auto& e : kTable)
    if (ext == e.ext) return e.mime;
  return "application/octet-stream";
}

}  // namespace yrq
