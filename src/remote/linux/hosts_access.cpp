#include "remote/hosts_file.h"

#include <sys/stat.h>

namespace vistrel {

bool othersMayRead(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

} // namespace vistrel
