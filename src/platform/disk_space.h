#pragma once

#include <cstdint>
#include <string_view>

namespace vistrel {

// The four figures a free-space query gives for a root path. Only their products are used.
struct DiskFigures {
    std::int64_t sectorsPerCluster = 0;
    std::int64_t bytesPerSector = 0;
    std::int64_t freeClusters = 0;
    std::int64_t totalClusters = 0;

    std::int64_t totalBytes() const { return totalClusters * sectorsPerCluster * bytesPerSector; }
    std::int64_t freeBytes() const { return freeClusters * sectorsPerCluster * bytesPerSector; }
    std::int64_t usedBytes() const { return totalBytes() - freeBytes(); }
};

// Free space of the drive a root path names. Gives false when the drive is gone, not mounted
// or has no medium; `out` is then left as it was.
class DiskSpaceSource {
public:
    virtual ~DiskSpaceSource() = default;
    virtual bool query(std::string_view rootPath, DiskFigures& out) = 0;
};

} // namespace vistrel
