/*
 * Finds the user's settings directory and makes sure it exists. userConfigDirectory collects the
 * environment values, with the password database as a second source for the home directory, and
 * passes them to userConfigDirectoryOf, which builds the path without touching the disk. The
 * result is then created level by level, and a failure at any stage is thrown as a runtime_error.
 */
#include "platform/config_home.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace vistrel::host {

namespace {

bool isAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

// Makes the directory and its missing parents, each readable by its owner alone.
void makeDirectories(const std::string& path) {
    // Running up to and including size() makes the last part too, which no '/' follows: "/a/b"
    // makes "/a", then "/a/b".
    for (std::size_t end = 1; end <= path.size(); ++end) {
        if (end != path.size() && path[end] != '/') {
            continue;
        }
        const std::string part = path.substr(0, end);
        // EEXIST is accepted for a plain file as well, so the stat after the loop must confirm a
        // directory.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            throw std::runtime_error("Cannot make the settings directory \"" + path +
                                     "\": " + std::strerror(errno));
        }
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        throw std::runtime_error("Cannot make the settings directory \"" + path +
                                 "\": something else is in its place");
    }
}

} // namespace

const char* userConfigPlaceText() {
    return "$XDG_CONFIG_HOME/vistrel (by default ~/.config/vistrel), made when missing. The "
           "desktop menu entry starts Vistrel this way.";
}

std::string userConfigDirectoryOf(const char* xdgConfigHome, const char* home) {
    const auto withoutTrailingSeparators = [](std::string path) {
        // A bare "/" becomes empty, so the result starts with one slash, as in "/.config/vistrel".
        while (!path.empty() && path.back() == '/') {
            path.pop_back();
        }
        return path;
    };
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
    if (isAbsolute(xdgConfigHome)) {
        return withoutTrailingSeparators(xdgConfigHome) + "/vistrel";
    }
    if (isAbsolute(home)) {
        return withoutTrailingSeparators(home) + "/.config/vistrel";
    }
    // Empty tells the caller that neither value was an absolute path.
    return std::string();
}

std::string userConfigDirectory() {
    const char* home = std::getenv("HOME");
    if (!isAbsolute(home)) {
        const struct passwd* user = ::getpwuid(::getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    std::string dir = userConfigDirectoryOf(std::getenv("XDG_CONFIG_HOME"), home);
    if (dir.empty()) {
        throw std::runtime_error("Cannot find the settings directory: neither XDG_CONFIG_HOME "
                                 "nor the home directory is known");
    }
    makeDirectories(dir);
    return dir;
}

} // namespace vistrel::host
