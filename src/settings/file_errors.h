#pragma once

#include "settings/settings_error.h"

#include <string>

namespace vistrel {

// The failures of the settings file's open and save, worded alike on every OS:
// "Cannot open the settings file "<path>": <cause>".
[[noreturn]] void cannotOpen(const std::string& path, const std::string& cause,
                             SettingsProblem problem = SettingsProblem::Other);
[[noreturn]] void cannotSave(const std::string& path, const std::string& cause,
                             SettingsProblem problem = SettingsProblem::Other);

} // namespace vistrel
