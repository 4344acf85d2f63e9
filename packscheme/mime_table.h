#pragma once
// The MIME types of "xpack" entries by extension, without any Windows header.
#include <cstddef>
#include <string>

#include "ipc/wire/wide.h"

namespace scheme_test {

constexpr size_t kMimeRows = 6;
constexpr size_t kExtensionSlots = 10;

struct MimeRow {
  char type[64];                        // given to the engine as it stands, ";" included
  char extensions[kExtensionSlots][8];  // unused slots hold the empty text
};

// Searched row by row, slot by slot.
extern const MimeRow mimeTable[kMimeRows];

// The type of the first slot equal to the extension ("." included) regardless of ASCII
// case; empty when none is. The empty extension meets the first unused slot: "text/html".
std::string mimeTypeOf(const zolv::wstring16& extension);

}  // namespace scheme_test
