/*
 * Judges by the mode bits alone: 0640 lets the group read and yields the command, 0600 yields "".
 */
#include "remote/hosts_file.h"

#include <sys/stat.h>

namespace vistrel {

std::string commandToMakePrivate(const std::string& path, const std::string& shown) {
    struct stat st {};
    const bool shared = ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
    return shared ? "chmod 600 " + shown : std::string();
}

} // namespace vistrel
