#include "handlers/page_scripts.h"

#include <boost/format.hpp>

namespace page_scripts {

namespace {

const char kInvokeMethodPattern[] = "window.invokeMethod('%1%', '%2%', '%3%', %4%)";
const char kCallPattern[] = "%1%('%2%')";
// U+2028 and U+2029 in UTF-8: line terminators inside a script string.
const char kLineSeparator[] = "\xE2\x80\xA8";
const char kParagraphSeparator[] = "\xE2\x80\xA9";

}  // namespace

std::string quotedArgument(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\'') {
      out += "\\'";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (text.compare(i, 3, kLineSeparator) == 0) {
      out += "\\u2028";
      i += 2;
    } else if (text.compare(i, 3, kParagraphSeparator) == 0) {
      out += "\\u2029";
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string invokeMethodScript(const std::string& module, const std::string& method, const std::string& parameters,
                               bool flag) {
  return (boost::format(kInvokeMethodPattern) % quotedArgument(module) % quotedArgument(method) %
          quotedArgument(parameters) % (flag ? "true" : "false"))
      .str();
}

std::string callJSMethodScript(const std::string& function, const std::string& argument) {
  // Only the pattern is parsed for placeholders, so a percent sign in an argument stays plain
  // text.
  return (boost::format(kCallPattern) % function % quotedArgument(argument)).str();
}

}  // namespace page_scripts
