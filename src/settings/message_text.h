#pragma once

#include <string>
#include <string_view>

namespace vistrel {

// A text as a message names it: in double quotes, byte for byte, with every byte that would
// not show as itself written "\xNN": control bytes (NUL included) and bytes that are not part
// of valid UTF-8. So a path or a stored text is never cut or altered on its way to the user;
// printable characters, a Windows path's backslashes among them, stay as they are.
std::string quotedText(std::string_view text);

} // namespace vistrel
