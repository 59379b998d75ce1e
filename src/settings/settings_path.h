#pragma once

#include <string>
#include <string_view>

namespace vistrel {

// The full path of the settings file: the current directory as the platform reports it, the
// separator and "monitor.dat". The separator is appended without looking, so a root directory
// ("/", "C:\") gives two separators in a row; the path is used exactly as formed.
std::string settingsPath(std::string_view currentDirectory, char separator);

} // namespace vistrel
