#pragma once
// Requests are named after the method that sends them.
#include <string>

namespace zolv {

// "NativeappHandler::setWindowSize" gives "setWindowSize"; empty when the qualified
// name has no "::" followed by a name of at least two characters.
std::string methodNameOf(const char* qualifiedName);

// The key under which the receiving side registers the handler of a request.
std::string handlerKeyOf(const std::string& requestName);

}  // namespace zolv
