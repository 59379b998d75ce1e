#pragma once

#include <string>
#include <string_view>

namespace vistrel {

// The path a row's free-space query is given: the drive part of the drive list's text (up
// to its first blank), ending in the separator. An empty text gives the separator alone.
std::string rootPath(std::string_view driveText, char separator);
// The same into a reused buffer, so that a tick allocates nothing once the buffer has grown.
void rootPath(std::string_view driveText, char separator, std::string& out);

} // namespace vistrel
