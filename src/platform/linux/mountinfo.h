#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// One line of /proc/self/mountinfo, with its paths unescaped.
struct MountEntry {
    int mountId = 0;
    int parentId = 0;
    dev_t device = 0;       // major:minor of the filesystem, as in stat's st_dev
    std::string root;       // the directory of the filesystem mounted here ("/" for all of it)
    std::string mountPoint; // where it is mounted
    std::string fsType;     // with its subtype, as in "fuse.sshfs"
    std::string source;     // the device or server, "none" where there is none
};

// Parses the whole text of a mountinfo file; lines that do not have the fields are skipped.
std::vector<MountEntry> parseMountinfo(std::string_view text);

// The kernel writes a blank, tab, newline and backslash in a path as "\ooo" (octal).
// Other backslashes are kept as they are.
std::string unescapeMountPath(std::string_view text);
// The same into a reused buffer, for callers that must not allocate once it has grown.
void unescapeMountPath(std::string_view text, std::string& out);

// The reverse, for a drive part: a mount point "/media/my disk" becomes "/media/my\040disk",
// so that the drive part of an entry text still ends at its first blank.
std::string escapeMountPath(std::string_view path);

} // namespace vistrel
