#include "pagebridge/frame_state_json.h"

#include <nlohmann/json.hpp>

namespace {

const char kIndent[] = "   ";

// A JSON value on one line. Line and paragraph separators are escaped as well: the text
// is evaluated as script, where they would end a string literal.
std::string writeValue(const nlohmann::json& value) {
  std::string out = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  static const char* const kSeparators[] = {"\xE2\x80\xA8", "\xE2\x80\xA9"};
  static const char* const kEscapes[] = {"\\u2028", "\\u2029"};
  for (int i = 0; i < 2; ++i)
    for (size_t at = out.find(kSeparators[i]); at != std::string::npos; at = out.find(kSeparators[i], at + 6))
      out.replace(at, 3, kEscapes[i]);
  return out;
}

}  // namespace

std::string writeFrameStateEvent(const std::string& frameName, const std::string& url, int state, bool resloaded) {
  nlohmann::json event = nlohmann::json::object();
  event["frameid"] = frameName;
  event["resloaded"] = resloaded;
  event["src"] = url;
  event["state"] = state;
  // The object's keys come out sorted, as the styled form writes them.
  std::string out = "{\n";
  bool first = true;
  for (auto it = event.begin(); it != event.end(); ++it) {
    if (!first) out += ",\n";
    first = false;
    out += kIndent + writeValue(nlohmann::json(it.key())) + " : " + writeValue(it.value());
  }
  out += "\n}\n";
  return out;
}
