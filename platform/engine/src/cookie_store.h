// The on-disk form of a cookie manager's cookies, and cookie times. A folder holds
// one file, kCookieFileName; a file that fails its checks is ignored as a whole.
#pragma once

#include <string>
#include <vector>

#include "yrq_types.h"

namespace yrq {

extern const wchar_t kCookieFileName[];

// Reads the folder's cookie file; expired cookies are left out. false when there is
// no file or it is damaged (out is then empty).
bool loadCookieFile(const std::wstring& folder, std::vector<CefCookie>* out);
// Replaces the folder's cookie file (written beside it first, then moved over it).
// Session cookies (no expiry) are kept only with keepSession.
bool saveCookieFile(const std::wstring& folder, const std::vector<CefCookie>& cookies, bool keepSession);

bool cookieExpired(const CefCookie& c);
// The time seconds from now (UTC).
CefTime cookieTimeFromNow(long long seconds);
// An HTTP date ("Wdy, DD Mon YYYY HH:MM:SS GMT"); false when it is not one.
bool parseCookieDate(const std::wstring& text, CefTime* out);

}  // namespace yrq
