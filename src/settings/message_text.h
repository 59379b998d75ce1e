#pragma once

#include <string>
#include <string_view>

namespace vistrel {

// A text as a message names it: in double quotes, byte for byte, with every byte that would
// not show as itself escaped: control bytes (NUL included), bytes that are not part of valid
// UTF-8 as "\xNN", and the quote and the backslash as "\"" and "\\". So a path or a stored
// text is never cut, altered or confused with the message around it.
std::string quotedText(std::string_view text);

} // namespace vistrel
