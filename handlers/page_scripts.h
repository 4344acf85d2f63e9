#pragma once
// The script texts through which the host calls into a page. Texts are UTF-8 bytes.
// Arguments are escaped for a single-quoted script string: backslashes, single quotes
// and line breaks, so that every argument reaches the page as the text it was and none
// can end its string early. An argument that held script syntax of its own (an escape,
// or quotes that split the string into an expression) now arrives as that text. The function of callJSMethodScript
// stays an expression.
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
