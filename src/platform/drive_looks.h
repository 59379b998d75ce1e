#pragma once

#include "platform/disk_space.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vistrel {

// What the drive catalog learns by looking at one drive's own filesystem.
struct DriveLook {
    std::int64_t totalBytes = 0; // 0 for an empty filesystem, one that failed, or no directory
    std::string label;           // empty where the volume has none
    // The free space read by the same look, where it read it: it serves a row's query on the
    // same path, so a slow share is not asked twice.
    std::optional<DiskFigures> figures;
};

// A look at one drive, given the drive's root path. It may block for as long as the
// filesystem does (a dead network share, a stuck USB disk), so it is run on a worker thread:
// it must use nothing but its arguments.
using DriveLookFn = std::function<void(const std::string& rootPath, DriveLook& out)>;

// Runs the catalog's looks with a bounded wait.
class DriveLooks {
public:
    virtual ~DriveLooks() = default;
    // Looks at every root path and gives each its answer, or none where the look did not
    // answer in time (a path whose earlier look is still running is not looked at again).
    // `answers` gets one element per path, in order.
    virtual void lookAll(const DriveLookFn& look, const std::vector<std::string>& rootPaths,
                         std::vector<std::optional<DriveLook>>& answers) = 0;
};

// Looks at each path on the caller's thread, one after another, and always answers: for
// tests and benchmarks, whose filesystems answer.
class DirectDriveLooks final : public DriveLooks {
public:
    void lookAll(const DriveLookFn& look, const std::vector<std::string>& rootPaths,
                 std::vector<std::optional<DriveLook>>& answers) override;
};

} // namespace vistrel
