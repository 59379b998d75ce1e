#pragma once

#include "platform/disk_space.h"
#include "platform/linux/mount_table.h"

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct statfs;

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
// The root "/" always is one, with or without an entry.
bool isMountPoint(const std::vector<MountEntry>& mounts, std::string_view path,
                  const PathMount& stat);

// Free space from statfs (what statvfs and df read): f_blocks, f_bfree and f_bavail times
// f_frsize (f_bsize where that is 0), in bytes, so that total and used agree with `df -B1`.
// A root path is the drive part of an entry text plus a separator; its escapes ("\040" for a
// blank) are undone before the path is used. Without a readable mount table (no /proc) statfs
// is trusted as it answers.
class LinuxDiskSpace final : public DiskSpaceSource {
public:
    explicit LinuxDiskSpace(const std::string& procRoot = "/proc");

    bool query(std::string_view rootPath, DiskFigures& out) override;

private:
    // What statfs tells of the filesystem that answers for a path.
    struct Filesystem {
        std::int64_t type = 0;
        std::int32_t fsid[2] = {0, 0};
        std::int64_t unit = 0;
        std::int64_t blocks = 0;
        bool operator==(const Filesystem&) const = default;
    };

    // Whether a path is a mount point changes only with the mount table. A path found to be
    // one is remembered with its filesystem; while statfs answers for it with that same
    // filesystem, the answer stands, so a query costs one statfs. Another filesystem (the
    // parent's, once it was unmounted) sends it back to the full check. The table is polled
    // at most every 100 ms, so about once per disk sample, for what statfs alone cannot tell
    // (a bind mount taken off a directory of the same filesystem), and read only after it
    // changed. Storage is reused, so a query allocates nothing once warm.
    struct Verdict {
        std::string path;
        bool known = false;
        Filesystem filesystem;
    };

    static Filesystem filesystemOf(const struct statfs& fs);
    static void fill(const struct statfs& fs, DiskFigures& out);
    void pollTableNowAndThen();
    bool refreshTable();
    bool isMountPointNow();
    Verdict* rememberedVerdict();

    MountTable m_table;
    std::string m_path;
    std::array<Verdict, 8> m_verdicts;
    std::size_t m_nextVerdict = 0;
    std::int64_t m_lastPoll = 0; // CLOCK_MONOTONIC_COARSE, ns
};

} // namespace vistrel
