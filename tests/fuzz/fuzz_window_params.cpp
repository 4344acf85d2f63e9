// Parses arbitrary text as the window-creation parameters that a page sends: no input
// may crash the parser, and a text that parses once parses the same way again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ipc/bridge/bridge_window_params.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  BridgeWindowParams first, second;
  const bool parsed = parseBridgeWindowParams(text, &first);
  if (parseBridgeWindowParams(text, &second) != parsed) std::abort();
  if (parsed && (first.x != second.x || first.width != second.width || first.skin != second.skin ||
                 first.ulStyle != second.ulStyle || first.trans != second.trans))
    std::abort();
  return 0;
}
