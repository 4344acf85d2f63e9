#include "cookie_store.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <sstream>

#include "internal.h"

namespace yrq {

// A const at namespace scope is private to its file by default; the extern declaration in the
// header, included above, is what makes this one visible elsewhere.
const wchar_t kCookieFileName[] = L"Cookies";

namespace {

const char kMagic[] = "YRQ-COOKIES 1";
const char kEnd[] = "END ";
// Name, value, domain, path, secure, httponly, has_expires and the expiry time, in that order.
const int kFields = 8;

// FNV-1a over the file's bytes before the end line.
uint32_t checksum(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

std::string escape(const CefString& s) {
  std::string out;
  for (char c : narrow(s)) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

bool unescape(const std::string& s, CefString* out) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      r += s[i];
      continue;
    }
    if (++i == s.size()) return false;
    switch (s[i]) {
      case '\\':
        r += '\\';
        break;
      case 't':
        r += '\t';
        break;
      case 'n':
        r += '\n';
        break;
      case 'r':
        r += '\r';
        break;
      default:
        return false;
    }
  }
  *out = CefString(r);
  return true;
}

// Windows does the calendar check here, so a date such as 30 February gives false. The result
// counts 100-nanosecond steps since 1601 in UTC, which makes two times comparable as plain
// numbers.
bool toFileTime(const CefTime& t, unsigned long long* out) {
  SYSTEMTIME st = {};
  st.wYear = static_cast<WORD>(t.year);
  st.wMonth = static_cast<WORD>(t.month);
  st.wDay = static_cast<WORD>(t.day_of_month);
  st.wHour = static_cast<WORD>(t.hour);
  st.wMinute = static_cast<WORD>(t.minute);
  st.wSecond = static_cast<WORD>(t.second);
  st.wMilliseconds = static_cast<WORD>(t.millisecond);
  FILETIME ft;
  if (!SystemTimeToFileTime(&st, &ft)) return false;
  *out = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return true;
}

CefTime fromFileTime(unsigned long long v) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(v);
  ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
  SYSTEMTIME st = {};
  FileTimeToSystemTime(&ft, &st);
  return cefTime(st);
}

unsigned long long nowFileTime() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  return (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == sep)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

bool parseLine(const std::string& line, CefCookie* c) {
  std::vector<std::string> f = split(line, '\t');
  if (f.size() != kFields) return false;
  if (!unescape(f[0], &c->name) || !unescape(f[1], &c->value) || !unescape(f[2], &c->domain) ||
      !unescape(f[3], &c->path))
    return false;
  if (c->name.empty()) return false;
  c->secure = f[4] == "1";
  c->httponly = f[5] == "1";
  c->has_expires = f[6] == "1";
  if (c->has_expires) {
    char* end = nullptr;
    unsigned long long v = strtoull(f[7].c_str(), &end, 10);
    // The number must fill the whole field; an empty field or trailing text rejects the line.
    if (!end || *end || f[7].empty()) return false;
    c->expires = fromFileTime(v);
  }
  return true;
}

}  // namespace

bool cookieExpired(const CefCookie& c) {
  if (!c.has_expires) return false;
  unsigned long long t;
  // A time that cannot be converted counts as expired, and so does one equal to now.
  return !toFileTime(c.expires, &t) || t <= nowFileTime();
}

CefTime cookieTimeFromNow(long long seconds) {
  // One second is 10,000,000 steps, so 60 adds 600,000,000. Negative seconds give a past time,
  // held at 0 so the unsigned conversion cannot wrap to a far future one.
  long long v = static_cast<long long>(nowFileTime()) + seconds * 10000000LL;
  return fromFileTime(v < 0 ? 0 : static_cast<unsigned long long>(v));
}

bool parseCookieDate(const std::wstring& text, CefTime* out) {
  static const wchar_t* kMonths[] = {L"jan", L"feb", L"mar", L"apr", L"may", L"jun",
                                     L"jul", L"aug", L"sep", L"oct", L"nov", L"dec"};
  wchar_t mon[8] = {};
  int day = 0, year = 0, h = 0, m = 0, s = 0;
  size_t comma = text.find(L',');
  std::wstring rest = comma == std::wstring::npos ? text : text.substr(comma + 1);
  // Spaces or hyphens may separate the date parts, so "06 Nov 1994" and "06-Nov-94" both parse.
  // The weekday was cut off at the comma, and the zone after the seconds is not read: the time is
  // taken as UTC.
  if (swscanf(rest.c_str(), L" %d%*[ -]%3ls%*[ -]%d %d:%d:%d", &day, mon, &year, &h, &m, &s) != 6) return false;
  int month = 0;
  std::wstring ml = lowerW(mon);
  for (int i = 0; i < 12; ++i)
    if (ml == kMonths[i]) month = i + 1;
  if (!month || day < 1 || day > 31 || h > 23 || m > 59 || s > 60) return false;
  // Two-digit years split at 70: 69 becomes 2069 and 70 becomes 1970.
  if (year < 100) year += year < 70 ? 2000 : 1900;
  CefTime t;
  t.year = year;
  t.month = month;
  t.day_of_month = day;
  t.hour = h;
  t.minute = m;
  // A leap second of 60 passes the range check but has no file time, so it is stored as 59.
  t.second = s > 59 ? 59 : s;
  unsigned long long check;
  if (!toFileTime(t, &check)) return false;
  *out = fromFileTime(check);  // fills the day of the week
  return true;
}

bool loadCookieFile(const std::wstring& folder, std::vector<CefCookie>* out) {
  out->clear();
  std::ifstream in((folder + L"\\" + kCookieFileName).c_str(), std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  std::string all = ss.str();
  // The last occurrence is used because a cookie's own text may contain the same characters. It
  // must also start a line.
  size_t endAt = all.rfind(kEnd);
  if (endAt == std::string::npos || (endAt > 0 && all[endAt - 1] != '\n')) {
    logCall("cookie file rejected", narrow(folder) + ",no end");
    return false;
  }
  std::string body = all.substr(0, endAt);
  char expect[32];
  snprintf(expect, sizeof expect, "%s%08x\n", kEnd, checksum(body));
  // Comparing through to the end of the file catches both a cut-off end line and bytes added after
  // it.
  if (all.compare(endAt, std::string::npos, expect) != 0) {  // the end line is the last line
    logCall("cookie file rejected", narrow(folder) + ",checksum");
    return false;
  }
  std::vector<std::string> lines = split(body, '\n');
  if (lines.size() < 2 || lines[0] != kMagic) {
    logCall("cookie file rejected", narrow(folder) + ",header");
    return false;
  }
  lines.pop_back();  // empty text after the last newline
  size_t count = strtoul(lines[1].c_str(), nullptr, 10);
  if (count != lines.size() - 2) {
    logCall("cookie file rejected", narrow(folder) + ",count");
    return false;
  }
  std::vector<CefCookie> cookies;
  for (size_t i = 2; i < lines.size(); ++i) {
    CefCookie c;
    if (!parseLine(lines[i], &c)) {
      logCall("cookie file rejected", narrow(folder) + ",line " + std::to_string(i + 1));
      return false;
    }
    if (!cookieExpired(c)) cookies.push_back(c);
  }
  // Cookies are collected aside and swapped in at the end, so a bad line halfway leaves out empty,
  // not partly filled.
  out->swap(cookies);
  return true;
}

bool saveCookieFile(const std::wstring& folder, const std::vector<CefCookie>& cookies, bool keepSession) {
  std::vector<const CefCookie*> kept;
  for (auto& c : cookies)
    if ((c.has_expires || keepSession) && !cookieExpired(c)) kept.push_back(&c);
  std::string body = std::string(kMagic) + "\n" + std::to_string(kept.size()) + "\n";
  for (const CefCookie* c : kept) {
    unsigned long long t = 0;
    if (c->has_expires) toFileTime(c->expires, &t);
    body += escape(c->name) + "\t" + escape(c->value) + "\t" + escape(c->domain) + "\t" + escape(c->path) + "\t" +
            (c->secure ? "1" : "0") + "\t" + (c->httponly ? "1" : "0") + "\t" + (c->has_expires ? "1" : "0") + "\t" +
            std::to_string(t) + "\n";
  }
  char end[32];
  snprintf(end, sizeof end, "%s%08x\n", kEnd, checksum(body));
  body += end;  // loadCookieFile expects exactly this as the last line
  CreateDirectoryW(folder.c_str(), nullptr);
  std::wstring path = folder + L"\\" + kCookieFileName;
  std::wstring tmp = path + L".new";
  {
    std::ofstream f(tmp.c_str(), std::ios::binary | std::ios::trunc);
    if (!f.write(body.data(), static_cast<std::streamsize>(body.size()))) return false;
  }
  return MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace yrq
