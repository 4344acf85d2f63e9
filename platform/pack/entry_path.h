#pragma once
// Entry paths: the one normal form stored in a pack and the match of an asked path.
#include <string>

#include "ipc/wire/wide.h"

namespace quorvex {

// UTF-16 to UTF-8; false on an unpaired surrogate.
bool utf16ToUtf8(const zolv::wchar16* text, size_t length, std::string& out);

// Normal form of a path: `\` becomes `/`, leading, trailing and repeated separators go.
// False when nothing is left, or a component is "." or "..", or the text is not UTF-8.
bool normalEntryPath(const std::string& utf8, std::string& out);

// Whether a normal-form stored path and a normal-form asked path name the same entry:
// ASCII letters without regard to case, every other byte exactly.
bool sameEntryPath(const std::string& stored, const std::string& asked);
// The key under which sameEntryPath matches: ASCII letters lowered.
std::string foldedEntryPath(const std::string& path);

}  // namespace quorvex
