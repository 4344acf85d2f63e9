#include "ipc/wire/method_name.h"

#include <regex>

namespace zolv {

std::string methodNameOf(const char* qualifiedName) {
  if (!qualifiedName) return std::string();
  static const std::regex afterColons("::\\S+", std::regex::ECMAScript);
  static const std::regex name("[^:+]\\S+", std::regex::ECMAScript);
  std::cmatch first;
  if (!std::regex_search(qualifiedName, first, afterColons)) return std::string();
  const std::string tail = first.str();
  std::smatch second;
  if (!std::regex_search(tail, second, name)) return std::string();
  return second.str();
}

std::string handlerKeyOf(const std::string& requestName) { return "rsp_" + requestName; }

}  // namespace zolv
