#pragma once
// Splitting an "xpack" address into the pack file and the entry inside it, without any
// Windows header (natively tested and fuzzed).
//   xpack:///D:/app/ui.pack/html/index.html?v=1 -> D:\app\ui.pack and \html\index.html
#include <cstddef>
#include <string>

#include "ipc/wire/wide.h"

namespace scheme_test {

// "xpack:///": the characters before the pack path, dropped without being examined.
constexpr size_t kAddressPrefixLength = 9;

struct PackAddress {
  zolv::wstring16 packPath;   // up to and including the first ".pack"
  zolv::wstring16 entryPath;  // the rest, keeping its leading backslash, query cut off
};

// Decodes the address (urlDecode), turns every "/" into "\", and splits it after the
// first ".pack". false: no ".pack", a ".pack" that starts inside the prefix (at the very
// start included), or an address too long to decode.
bool splitPackAddress(const std::string& url, PackAddress& out);

// Replaces every occurrence of from, searching on after each inserted text.
void replaceAll(zolv::wstring16& text, const zolv::wstring16& from, const zolv::wstring16& to);
// Cuts the text at its first "?" unless the text starts with it.
zolv::wstring16 stripQuery(const zolv::wstring16& text);
// The last dot of the path's file name and what follows it; empty without one.
zolv::wstring16 extensionOf(const zolv::wstring16& path);

}  // namespace scheme_test
