#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace vistrel {

// The figures a free-space query gives for a root path, in bytes: both hosts answer in bytes
// (statvfs's block counts times its fragment size; GetDiskFreeSpaceExW's byte counts), and the
// row shows bytes, so no cluster or sector vocabulary stands between them.
// - totalBytes: the size of the filesystem.
// - freeBytes: all its free space, the root reserve included (statvfs f_bfree). The row's
//   used figure is total less this, as `df -B1` counts it. Windows has no root reserve, and
//   under a disk quota its total is the user's share, so there this is
//   FreeBytesAvailableToCaller, the free space of that share.
// - availableBytes: what this user can still write (statvfs f_bavail;
//   FreeBytesAvailableToCaller): less than freeBytes by the root reserve.
struct DiskFigures {
    std::int64_t totalBytes = 0;
    std::int64_t freeBytes = 0;
    std::int64_t availableBytes = 0;

    // Never below 0, even where a quota makes the total smaller than the volume's free space.
    std::int64_t usedBytes() const { return std::max<std::int64_t>(0, totalBytes - freeBytes); }
};

// Free space of the drive a root path names. Gives false when the drive is gone, not mounted
// or has no medium; `out` is then left as it was.
class DiskSpaceSource {
public:
    virtual ~DiskSpaceSource() = default;
    virtual bool query(std::string_view rootPath, DiskFigures& out) = 0;
};

} // namespace vistrel
