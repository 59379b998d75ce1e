#include "platform/host.h"

#include "platform/linux/drive_catalog.h"
#include "platform/linux/mountinfo.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vistrel::host {

std::string currentDirectory() {
    std::string buf(256, '\0');
    for (;;) {
        if (::getcwd(buf.data(), buf.size()) != nullptr) {
            buf.resize(std::strlen(buf.c_str()));
            return buf;
        }
        if (errno != ERANGE) {
            throw std::runtime_error(std::string("cannot read the current directory: ") +
                                     std::strerror(errno));
        }
        buf.resize(buf.size() * 2);
    }
}

char pathSeparator() {
    return '/';
}

std::string systemDrive() {
    return "/";
}

bool sameDrive(std::string_view a, std::string_view b) {
    return a == b;
}

std::string driveDisplayText(std::string_view driveText) {
    // Only the drive part carries escapes; a tab or a newline stays escaped, as a list entry
    // cannot show it.
    const std::size_t end = driveText.find(' ');
    const std::size_t partSize = end == std::string_view::npos ? driveText.size() : end;
    // A drive kept under its label while it is away reads as the user named it.
    if (constexpr std::string_view kLabel = "LABEL=";
        driveText.starts_with(kLabel) && partSize > kLabel.size()) {
        return decodeLabelName(driveText.substr(kLabel.size(), partSize - kLabel.size())) +
               std::string(driveText.substr(partSize));
    }
    std::string shown;
    shown.reserve(driveText.size());
    for (std::size_t i = 0; i < partSize; ++i) {
        const std::string_view rest = driveText.substr(i, 4);
        if (rest == "\\040" || rest == "\\134") {
            shown.push_back(rest == "\\040" ? ' ' : '\\');
            i += 3;
        } else {
            shown.push_back(driveText[i]);
        }
    }
    shown.append(driveText.substr(partSize));
    return shown;
}

std::string drivePath(std::string_view driveText) {
    return unescapeMountPath(driveText.substr(0, driveText.find(' ')));
}

bool hasDriveForm(std::string_view drivePart) {
    return drivePart.starts_with('/');
}

// A wait ends within the timer slack (50 µs) here already.
void holdFineWaits() {}
void releaseFineWaits() {}

} // namespace vistrel::host
