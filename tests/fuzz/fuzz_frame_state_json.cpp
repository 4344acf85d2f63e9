// Writes the frame-state event for arbitrary names and addresses: it never throws, always
// parses back as one object of the four members, keeps texts that are valid UTF-8 as they
// are, and leaves no raw line or paragraph separator for the script that evaluates it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "pagebridge/frame_state_json.h"

namespace {

bool validUtf8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  int32_t state = 0;
  std::memcpy(&state, data, 4);
  const bool resloaded = data[4] & 1;
  const std::string rest(reinterpret_cast<const char*>(data) + 5, size - 5);
  const size_t cut = rest.empty() ? 0 : static_cast<uint8_t>(data[4]) % (rest.size() + 1);
  const std::string name = rest.substr(0, cut), url = rest.substr(cut);

  const std::string text = writeFrameStateEvent(name, url, state, resloaded);
  if (text.compare(0, 2, "{\n") != 0 || text.size() < 4 || text.compare(text.size() - 3, 3, "\n}\n") != 0) abort();
  if (text.find("\xE2\x80\xA8") != std::string::npos || text.find("\xE2\x80\xA9") != std::string::npos) abort();
  const nlohmann::json back = nlohmann::json::parse(text);  // throws, and so fails, on anything else
  if (!back.is_object() || back.size() != 4) abort();
  if (back.at("state").get<int32_t>() != state || back.at("resloaded").get<bool>() != resloaded) abort();
  if (validUtf8(name) && back.at("frameid").get<std::string>() != name) abort();
  if (validUtf8(url) && back.at("src").get<std::string>() != url) abort();
  return 0;
}
