/*
 * Resolves a reference against a base address by cutting strings. The base is split into scheme,
 * authority, path and query, and the first characters of the reference decide how many of those
 * parts are kept. SchemeEnd tells absolute addresses from relative ones. Normalize removes dot
 * segments from the merged path only, so the reference's own query and fragment pass through
 * untouched.
 */
#include "url_util.h"

#include <cwctype>
#include <vector>

namespace yrq {
namespace page {
namespace {

size_t SchemeEnd(const std::wstring& u) {
  // Answers the position of ':' after a scheme, or npos.
  if (u.empty() || !iswalpha(u[0])) return std::wstring::npos;
  for (size_t i = 1; i < u.size(); ++i) {
    wchar_t c = u[i];
    if (c == L':') return i > 1 ? i : std::wstring::npos;  // one letter: a drive, not a scheme
    if (!iswalnum(c) && c != L'+' && c != L'-' && c != L'.') return std::wstring::npos;
  }
  return std::wstring::npos;
}

std::wstring Normalize(const std::wstring& path) {
  std::vector<std::wstring> out;
  size_t i = 0;
  bool leading = !path.empty() && path[0] == L'/';
  while (i <= path.size()) {
    size_t slash = path.find(L'/', i);
    std::wstring seg = path.substr(i, slash == std::wstring::npos ? std::wstring::npos : slash - i);
    bool last = slash == std::wstring::npos;
    if (seg == L"..") {
      // A parent step drops the last kept segment but not a leading drive: "/C:/.." gives "/C:/".
      // With nothing kept yet the step is ignored.
      if (!out.empty() && !(out.size() == 1 && out[0].size() == 2 && out[0][1] == L':')) out.pop_back();
      // The empty last segment keeps the trailing slash: "/a/b/.." becomes "/a/".
      if (last) out.push_back(L"");
    } else if (seg == L".") {
      if (last) out.push_back(L"");
    } else if (!seg.empty() || last) {
      out.push_back(seg);
    }
    if (last) break;
    i = slash + 1;
  }
  std::wstring r = leading ? L"/" : L"";
  for (size_t k = 0; k < out.size(); ++k) {
    if (k) r += L'/';
    r += out[k];
  }
  return r;
}

}  // namespace

std::wstring ResolveUrl(const std::wstring& base, const std::wstring& rel) {
  if (rel.empty()) {
    size_t hash = base.find(L'#');
    return hash == std::wstring::npos ? base : base.substr(0, hash);
  }
  if (SchemeEnd(rel) != std::wstring::npos) return rel;
  size_t se = SchemeEnd(base);
  if (se == std::wstring::npos) return rel;
  std::wstring scheme = base.substr(0, se + 1);
  std::wstring rest = base.substr(se + 1);
  std::wstring authority;
  if (rest.compare(0, 2, L"//") == 0) {
    size_t end = rest.find_first_of(L"/?#", 2);
    // The authority keeps its two slashes, so the parts can be joined again by plain
    // concatenation.
    authority = rest.substr(0, end);
    rest = end == std::wstring::npos ? L"" : rest.substr(end);
  }
  if (rel.compare(0, 2, L"//") == 0) return scheme + rel;
  size_t cut = rest.find_first_of(L"?#");
  std::wstring path = rest.substr(0, cut);
  std::wstring query = cut == std::wstring::npos ? L"" : rest.substr(cut);
  if (rel[0] == L'#') {
    size_t hash = query.find(L'#');
    return scheme + authority + path + (hash == std::wstring::npos ? query : query.substr(0, hash)) + rel;
  }
  if (rel[0] == L'?') return scheme + authority + path + rel;
  size_t rcut = rel.find_first_of(L"?#");
  std::wstring rpath = rel.substr(0, rcut), rtail = rcut == std::wstring::npos ? L"" : rel.substr(rcut);
  std::wstring merged;
  if (rpath[0] == L'/') {
    merged = rpath;
  } else {
    // The reference replaces what follows the last slash: "c" against "/a/b" gives "/a/c". With an
    // authority and an empty path a slash is added, or host and segment would run together.
    size_t slash = path.rfind(L'/');
    merged = (slash == std::wstring::npos ? (authority.empty() ? L"" : L"/") : path.substr(0, slash + 1)) + rpath;
  }
  return scheme + authority + Normalize(merged) + rtail;
}

}  // namespace page
}  // namespace yrq
