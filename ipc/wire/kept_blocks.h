#pragma once
// Big blocks kept from one message for the next. A fresh block of half a megabyte or
// more comes from the heap as fresh pages (under Wine always), whose faults cost far
// more than the bytes copied into them; a process that moves big messages keeps one
// of each kind instead, the bigger one. Any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace zolv {

constexpr size_t kMinKeptBytes = 256 * 1024;
constexpr size_t kMaxKeptBytes = 8 * 1024 * 1024;

// A pickle's buffer (header word included, from malloc) of at least `atLeast` bytes of
// payload, or {null, 0}. Its bytes are whatever the last message left; a pickle only
// ever sends the bytes it wrote.
std::pair<char*, uint32_t> takeKeptBuffer(uint32_t atLeast);
// Keeps the buffer, or frees it.
void keepBuffer(char* buffer, uint32_t capacity);

// An empty string whose capacity holds `atLeast` bytes when one is kept; otherwise a
// plain empty string.
std::string takeKeptString(size_t atLeast);
// Keeps the string's storage, or lets it go.
void keepString(std::string&& text);

}  // namespace zolv
