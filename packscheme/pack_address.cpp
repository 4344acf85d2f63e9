/*
 * Turns a request address into a pack file path and an entry path. splitPackAddress decodes first,
 * then unifies the slashes, cuts after the pack suffix and drops the query last, so escaped
 * separators count like plain ones and a "?" before the suffix stays in the pack path.
 */
#include "packscheme/pack_address.h"

#include "packscheme/url_decode.h"

namespace scheme_test {

namespace {

const zolv::wchar16 kPackSuffix[] = {'.', 'p', 'a', 'c', 'k', 0};
const zolv::wchar16 kSlash[] = {'/', 0};
const zolv::wchar16 kBackslash[] = {'\\', 0};
const zolv::wchar16 kSeparators[] = {'\\', '/', 0};
constexpr size_t kPackSuffixLength = 5;

}  // namespace

void replaceAll(zolv::wstring16& text, const zolv::wstring16& from, const zolv::wstring16& to) {
  if (from.empty()) return;
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != zolv::wstring16::npos) {
    text.replace(pos, from.size(), to);
    // Stepping over the inserted text keeps the loop finite when the replacement itself contains
    // the searched text.
    pos += to.size();
  }
}

zolv::wstring16 stripQuery(const zolv::wstring16& text) {
  const size_t q = text.find('?');
  if (q == zolv::wstring16::npos || q == 0) return text;
  return text.substr(0, q);
}

zolv::wstring16 extensionOf(const zolv::wstring16& path) {
  const size_t separator = path.find_last_of(kSeparators);
  const size_t nameStart = separator == zolv::wstring16::npos ? 0 : separator + 1;
  const size_t dot = path.rfind('.');
  // A dot in a folder name is no extension: "\v1.2\readme" has its last dot at 3, before the
  // name's start at 6.
  if (dot == zolv::wstring16::npos || dot < nameStart) return zolv::wstring16();
  return path.substr(dot);
}

bool splitPackAddress(const std::string& url, PackAddress& out) {
  zolv::wstring16 text;
  if (!urlDecode(url, text)) return false;
  replaceAll(text, kSlash, kBackslash);
  // The search is case-sensitive, so "ui.PACK" is not recognised.
  const size_t pos = text.find(kPackSuffix);
  // None, or one that starts inside the prefix (index 0 included): no pack file named.
  if (pos == zolv::wstring16::npos || pos < kAddressPrefixLength) return false;
  const size_t packEnd = pos + kPackSuffixLength;
  out.packPath = text.substr(kAddressPrefixLength, packEnd - kAddressPrefixLength);
  out.entryPath = stripQuery(text.substr(packEnd));
  if (out.entryPath.size() >= 2 && out.entryPath[0] == '\\' && out.entryPath[1] == '\\') out.entryPath.erase(0, 1);
  return true;
}

}  // namespace scheme_test
