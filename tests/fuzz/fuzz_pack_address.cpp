// Arbitrary bytes as an "xpack" address: decoding stays inside its buffers, gives valid
// UTF-16 within the limit, and an accepted address splits after its first ".pack".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "packscheme/mime_table.h"
#include "packscheme/pack_address.h"
#include "packscheme/url_decode.h"

using namespace scheme_test;

namespace {

// Runs one input through urlDecode and, separately, through splitPackAddress, then derives an
// extension and a MIME type from the entry path. validUtf16 judges the decoded text: D83D DE00
// passes as a pair, while DE00 alone or D83D at the end fails.
bool validUtf16(const zolv::wstring16& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] >= 0xDC00 && s[i] <= 0xDFFF) return false;
    if (s[i] >= 0xD800 && s[i] <= 0xDBFF) {
      if (i + 1 == s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
      ++i;
    }
  }
  return true;
}

// Ends in zero because compare and find take it as a C string.
const zolv::wchar16 kPack[] = {'.', 'p', 'a', 'c', 'k', 0};

bool endsWithPack(const zolv::wstring16& s) { return s.size() >= 5 && s.compare(s.size() - 5, 5, kPack) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string url(reinterpret_cast<const char*>(data), size);
  zolv::wstring16 decoded;
  if (urlDecode(url, decoded)) {
    if (decoded.size() > kMaxDecodedUnits || !validUtf16(decoded)) std::abort();
    if (decoded.find(zolv::wchar16(0)) != zolv::wstring16::npos) std::abort();
  } else if (!decoded.empty()) {
    // A failed decode must leave no partial text behind.
    std::abort();
  }
  PackAddress a;
  if (!splitPackAddress(url, a)) return 0;
  if (a.packPath.empty() || !endsWithPack(a.packPath)) std::abort();
  if (a.packPath.size() + a.entryPath.size() + kAddressPrefixLength > kMaxDecodedUnits) std::abort();
  // The first ".pack" ends the pack path.
  if (a.packPath.substr(0, a.packPath.size() - 5).find(kPack) != zolv::wstring16::npos) std::abort();
  for (const zolv::wstring16* s : {&a.packPath, &a.entryPath})
    if (s->find('/') != zolv::wstring16::npos) std::abort();
  const zolv::wstring16 ext = extensionOf(a.entryPath);
  // The extension must be the tail of the entry path; an empty one passes. The size test comes
  // first so that the subtraction cannot wrap.
  if (ext.size() > a.entryPath.size() || a.entryPath.compare(a.entryPath.size() - ext.size(), ext.size(), ext) != 0)
    std::abort();
  const std::string mime = mimeTypeOf(ext);
  // An empty type is allowed; anything else must come from a table row.
  bool known = mime.empty();
  for (const MimeRow& row : mimeTable) known = known || mime == row.type;
  if (!known) std::abort();
  return 0;
}
