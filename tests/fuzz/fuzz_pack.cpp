// Opens arbitrary bytes as a pack; whatever opens must have every entry inside the input,
// readable, and found again by its own path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/pack/pack_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quorvex::MemorySource source(data, size);
  quorvex::PackReader reader;
  if (!reader.open(source)) return 0;
  for (const quorvex::PackEntry& e : reader.entries()) {
    if (static_cast<uint64_t>(e.offset) + e.size > size) std::abort();
    std::vector<uint8_t> bytes(e.size);
    if (!reader.read(e, bytes.data())) std::abort();
    const quorvex::PackEntry* found = reader.find(e.path);
    if (!found) std::abort();
  }
  return 0;
}
