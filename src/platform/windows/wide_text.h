#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vistrel::windows {

// UTF-8 as the rest of the system keeps its texts, to the UTF-16 that the wide Win32 calls
// take. Gives nothing for invalid UTF-8 or an embedded NUL, which a call would cut the path at.
std::optional<std::wstring> toWide(std::string_view utf8);

// UTF-16 from the system to UTF-8. A lone surrogate (names may hold one) becomes U+FFFD.
std::string toUtf8(std::wstring_view utf16);

} // namespace vistrel::windows
