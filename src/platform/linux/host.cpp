#include "platform/host.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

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

bool hasDriveForm(std::string_view drivePart) {
    return drivePart.starts_with('/');
}

} // namespace vistrel::host
