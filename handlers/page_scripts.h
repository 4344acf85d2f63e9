#pragma once
// The script texts through which the host calls into a page. Texts are UTF-8 bytes.
// Arguments are inserted as they come, except that what would end their quoted string
// early is escaped: a single quote not already escaped by a backslash, and line breaks.
// So every call that worked before still reads the same, and one with such a character
// no longer fails to compile. The function of callJSMethodScript stays an expression.
#include <string>

namespace page_scripts {

// window.invokeMethod('<module>', '<method>', '<parameters>', true|false)
std::string invokeMethodScript(const std::string& module, const std::string& method, const std::string& parameters,
                               bool flag);
// <function>('<argument>')
std::string callJSMethodScript(const std::string& function, const std::string& argument);
// The text for a single-quoted script string, as described above.
std::string quotedArgument(const std::string& text);

}  // namespace page_scripts
