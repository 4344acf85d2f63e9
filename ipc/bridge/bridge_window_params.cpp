#include "ipc/bridge/bridge_window_params.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Flags read as 0 or 1; the JSON library does not convert them to numbers itself.
double numberOf(const json& v) { return v.is_boolean() ? (v.get<bool>() ? 1.0 : 0.0) : v.get<double>(); }

bool readInt(const json& root, const char* key, int* out) {
  auto it = root.find(key);
  if (it == root.end() || it->is_null()) return true;
  if (!it->is_number() && !it->is_boolean()) return false;
  const double v = numberOf(*it);
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  *out = static_cast<int>(v);
  return true;
}

bool readUInt(const json& root, const char* key, uint32_t* out) {
  auto it = root.find(key);
  if (it == root.end() || it->is_null()) return true;
  if (!it->is_number() && !it->is_boolean()) return false;
  const double v = numberOf(*it);
  if (v < 0 || v > std::numeric_limits<uint32_t>::max()) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

bool parseBridgeWindowParams(const std::string& text, BridgeWindowParams* params) {
  // As pages have always been read: comments are skipped, and the parse ends with the
  // root value, whatever text follows it.
  json root;
  nlohmann::detail::json_sax_dom_parser<json> dom(root, false);
  const bool strict = false, ignoreComments = true;
  if (!json::sax_parse(text, &dom, json::input_format_t::json, strict, ignoreComments)) return false;
  if (root.is_null()) return true;
  if (!root.is_object()) return false;
  BridgeWindowParams p;
  bool ok = readInt(root, "x", &p.x) && readInt(root, "y", &p.y) && readInt(root, "width", &p.width) &&
            readInt(root, "height", &p.height) && readInt(root, "min_cx", &p.min_cx) &&
            readInt(root, "min_cy", &p.min_cy) && readInt(root, "max_cx", &p.max_cx) &&
            readInt(root, "max_cy", &p.max_cy) && readInt(root, "alpha", &p.alpha) &&
            readUInt(root, "ulStyle", &p.ulStyle) && readUInt(root, "extra", &p.extra) &&
            readUInt(root, "parentSign", &p.parentSign);
  if (!ok) return false;
  // A key present with null reads as that type's null value, not as the default: an
  // empty skin and trans false.
  if (auto it = root.find("skin"); it != root.end()) {
    if (it->is_null())
      p.skin.clear();
    else if (it->is_string())
      p.skin = it->get<std::string>();
    else if (it->is_number() || it->is_boolean())
      p.skin = it->dump();
    else
      return false;
  }
  if (auto it = root.find("trans"); it != root.end()) {
    if (it->is_null())
      p.trans = false;
    else if (it->is_boolean())
      p.trans = it->get<bool>();
    else if (it->is_number())
      p.trans = it->get<double>() != 0;
    else
      return false;
  }
  *params = p;
  return true;
}
