#pragma once

#include "platform/disk_space.h"
#include "platform/linux/mount_table.h"

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// What stat tells of a path: its filesystem's device and, where the kernel gives it (statx,
// Linux 5.8 and later), the id of the mount the path lies in; -1 where it does not.
struct PathMount {
    dev_t device = 0;
    std::int64_t mountId = -1;
};

// Whether `path` is still the mount point of a filesystem rather than a plain directory
// (a directory whose filesystem was unmounted answers statvfs with its parent's figures).
// A trailing separator of `path` is ignored. With a mount id, the entry of that id must be
// mounted at `path`: this holds for btrfs subvolumes too, whose st_dev is not the device
// mountinfo shows. Without one, an entry mounted at `path` must have the path's device.
bool isMountPoint(const std::vector<MountEntry>& mounts, std::string_view path,
                  const PathMount& stat);

// Free space from statvfs, in units of f_frsize (f_bsize where that is 0): one sector of that
// size per cluster, f_blocks clusters, f_bfree free, so that total and used agree with
// `df -B1`. A root path is the drive part of an entry text plus a separator; its escapes
// ("\040" for a blank) are undone before the path is used.
class LinuxDiskSpace final : public DiskSpaceSource {
public:
    explicit LinuxDiskSpace(const std::string& procRoot = "/proc");

    bool query(std::string_view rootPath, DiskFigures& out) override;

private:
    bool refreshTable();
    bool stillMounted();

    // Whether a path is a mount point changes only with the mount table, so the answer is
    // kept for a few paths (four rows) until the table polls as changed; a query then costs
    // a poll and a statvfs. Storage is reused, so a query allocates nothing once warm.
    struct Verdict {
        std::string path;
        bool known = false;
        bool mounted = false;
    };

    MountTable m_table;
    std::string m_path;
    std::array<Verdict, 8> m_verdicts;
    std::size_t m_nextVerdict = 0;
};

} // namespace vistrel
