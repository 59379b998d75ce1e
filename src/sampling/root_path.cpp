/*
 * Builds the path for a free-space query; the returning form only wraps the buffer form.
 */
#include "sampling/root_path.h"

#include "settings/drive_text.h"

namespace vistrel {

void rootPath(std::string_view driveText, char separator, std::string& out) {
    out.assign(drivePart(driveText));
    // With '/' as separator, "/" stays "/" and "/home" becomes "/home/".
    if (out.empty() || out.back() != separator) {
        out.push_back(separator);
    }
}

std::string rootPath(std::string_view driveText, char separator) {
    std::string out;
    rootPath(driveText, separator, out);
    return out;
}

} // namespace vistrel
