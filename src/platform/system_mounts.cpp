/*
 * Tells system mounts from drives by the type and the mount point's text alone, without asking the
 * running system.
 */
#include "platform/system_mounts.h"

#include <algorithm>
#include <array>

namespace vistrel {
namespace {

// The count goes with the list: a larger one would add empty strings, which an empty type would
// match.
constexpr std::array<std::string_view, 31> kSystemTypes = {
    "anon_inodefs", "aufs",      "autofs",  "binder",     "binfmt_misc", "bpf",       "cgroup",
    "cgroup2",      "configfs",  "debugfs", "devpts",     "devtmpfs",    "efivarfs",  "erofs",
    "fusectl",      "hugetlbfs", "mqueue",  "nfsd",       "nsfs",        "overlay",   "pipefs",
    "proc",         "pstore",    "rootfs",  "rpc_pipefs", "securityfs",  "selinuxfs", "shiftfs",
    "sockfs",       "squashfs",  "sysfs",
};
// FUSE filesystems of the desktop and of containers, by subtype ("fuse.<subtype>").
constexpr std::array<std::string_view, 7> kSystemFuse = {
    "portal", "gvfsd-fuse", "gvfs-fuse-daemon", "lxcfs", "snapfuse", "squashfuse", "revokefs-fuse",
};
constexpr std::array<std::string_view, 6> kSystemTrees = {"/proc", "/sys",  "/dev",
                                                          "/run",  "/snap", "/var/lib/snapd"};

bool contains(const auto& list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

bool isUnder(std::string_view path, std::string_view tree) {
    // Matches whole path components: "/dev" covers /dev and /dev/shm but not /development. The
    // character after the tree is read only when the path is longer.
    return path.starts_with(tree) && (path.size() == tree.size() || path[tree.size()] == '/');
}

} // namespace

bool isSystemMount(std::string_view fsType, std::string_view mountPoint) {
    if (contains(kSystemTypes, fsType) ||
        (fsType.starts_with("fuse.") && contains(kSystemFuse, fsType.substr(5)))) {
        return true;
    }
    // Finds a dot directory at any depth, as in /home/user/.cache/mnt.
    const bool hidden = mountPoint.find("/.") != std::string_view::npos;
    // Comes before the trees, as "/run" among them would take removable media too.
    if (isUnder(mountPoint, "/run/media")) {
        return hidden;
    }
    return hidden ||
           std::any_of(kSystemTrees.begin(), kSystemTrees.end(),
                       [mountPoint](std::string_view tree) { return isUnder(mountPoint, tree); });
}

} // namespace vistrel
