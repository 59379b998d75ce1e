#pragma once

#include <string>

namespace vistrel::host {

// The directory of this program's settings in the user's own configuration place, made
// (with its missing parents) when it is not there: $XDG_CONFIG_HOME/vistrel, or
// ~/.config/vistrel where that is unset, empty or not an absolute path, on Linux;
// %APPDATA%\Vistrel on Windows. Throws std::runtime_error naming the directory and the cause
// when it cannot be found or made.
std::string userConfigDirectory();

// Where userConfigDirectory is, as the help names it to the user ("$XDG_CONFIG_HOME/vistrel
// (by default ~/.config/vistrel)", "%APPDATA%\\Vistrel"), with what starts the program that way.
const char* userConfigPlaceText();

// The Linux rule alone, from the two variables (null where unset): the directory, not made.
// Empty when neither gives an absolute path.
std::string userConfigDirectoryOf(const char* xdgConfigHome, const char* home);

} // namespace vistrel::host
