/*
 * Joins the parts by plain appending; an empty directory with '/' gives "/monitor.dat".
 */
#include "settings/settings_path.h"

namespace vistrel {

std::string settingsPath(std::string_view currentDirectory, char separator) {
    std::string path(currentDirectory);
    path += separator;
    path += "monitor.dat";
    return path;
}

} // namespace vistrel
