#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vistrel {

// A figure in "#,0" form: all its digits grouped in threes from the right, the groups
// joined by the locale's thousands separator; at least one digit, "-" before a negative
// figure, no leading blank.
std::string groupDigits(std::int64_t value, std::string_view separator);
// The same written over `out`, in its buffer where that is large enough.
void groupDigits(std::int64_t value, std::string_view separator, std::string& out);

} // namespace vistrel
