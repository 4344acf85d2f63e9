#include "packscheme/mime_table.h"

namespace scheme_test {

const MimeRow mimeTable[kMimeRows] = {
    {"text/html", {".html", ".htm"}}, {"application/x-javascript;", {".js"}},
    {"text/css;", {".css"}},          {"image/gif;", {".gif"}},
    {"image/png;", {".png"}},         {"image/jpeg;", {".jpeg", ".jpg"}},
};

namespace {

zolv::wchar16 foldAscii(zolv::wchar16 c) { return c >= 'A' && c <= 'Z' ? static_cast<zolv::wchar16>(c + 32) : c; }

bool sameIgnoringAsciiCase(const char* slot, const zolv::wstring16& extension) {
  size_t i = 0;
  for (; slot[i]; ++i) {
    if (i == extension.size()) return false;
    if (foldAscii(static_cast<unsigned char>(slot[i])) != foldAscii(extension[i])) return false;
  }
  // The slot's text has ended here, so the extension must end too: without this check ".html"
  // would match a ".htm" slot.
  return i == extension.size();
}

}  // namespace

std::string mimeTypeOf(const zolv::wstring16& extension) {
  for (const MimeRow& row : mimeTable)
    for (const auto& slot : row.extensions)
      if (sameIgnoringAsciiCase(slot, extension)) return row.type;
  return std::string();
}

}  // namespace scheme_test
