#pragma once
// Decoding of "xpack" addresses, without any Windows header (natively tested and fuzzed).
#include <cstddef>
#include <string>

#include "ipc/wire/wide.h"

namespace scheme_test {

// The decoded address must fit a buffer of 8192 units with its terminating zero.
constexpr size_t kDecodeBufferUnits = 8192;
constexpr size_t kMaxDecodedUnits = kDecodeBufferUnits - 1;

// Decodes an address given as UTF-8: "%" and the next two characters give one byte
// (16 times the value of the first plus the value of the second, where A-F count from
// 10, a-f from 10 and anything else from "0", hexadecimal or not); "+" gives a space; a
// "%" with fewer than two characters left stays as it is. The bytes are then read as
// UTF-8 into UTF-16, so no character is lost to a code page, and the text ends at a
// decoded zero byte. false (target empty): the text does not fit kMaxDecodedUnits.
bool urlDecode(const std::string& source, zolv::wstring16& target);

}  // namespace scheme_test
