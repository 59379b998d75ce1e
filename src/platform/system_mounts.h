#pragma once

#include <string_view>

namespace vistrel {

// Whether a Linux mount is the system's own rather than a drive a user watches: a pseudo
// filesystem (proc, cgroup, …), a FUSE filesystem of the desktop or of containers, anything
// under /proc, /sys, /dev, /run (but for removable media under /run/media), /snap or
// /var/lib/snapd, or under a hidden directory. The local drive lists and the lists of other
// machines' filesystems (read on Windows too) keep the same rule. In-memory filesystems (tmpfs,
// ramfs) are not among them: a tmpfs at /tmp or a RAM disk under /mnt is a drive a user
// watches; a ramfs, which has no size, is left out by its size of 0.
bool isSystemMount(std::string_view fsType, std::string_view mountPoint);

} // namespace vistrel
