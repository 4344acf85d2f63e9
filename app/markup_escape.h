#pragma once
// Text placed inside generated markup: '&', '<' and '>' as character references, and the
// two quotes as well where the text may also stand in an attribute.
#include <string>

inline std::string escapeMarkup(const std::string& text, bool quotes) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += quotes ? "&quot;" : "\"";
        break;
      case '\'':
        out += quotes ? "&#39;" : "'";
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}
