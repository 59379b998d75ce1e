#pragma once

#include "platform/drive_looks.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// The drives a user can pick in a drive list. Each entry text begins with the drive part,
// which ends at the first blank; a label in brackets may follow it.
class DriveCatalog {
public:
    virtual ~DriveCatalog() = default;
    // The current entries, read from the host. Every look at a drive's own filesystem goes
    // through `looks`; a drive whose look did not answer in time is listed by its drive part
    // alone, without a label, whatever its size.
    virtual std::vector<std::string> entries(DriveLooks& looks) = 0;
    // The same with every look made on the caller's thread.
    std::vector<std::string> entries() {
        DirectDriveLooks direct;
        return entries(direct);
    }
    // Cheap check whether the set of drives may have changed since the last entries().
    virtual bool changed() = 0;

    // A text of at most `limit` bytes that names the drive at a drive part and stays the same
    // from one mount of it to the next, for a drive part too long to be stored; "" where the
    // host has none. Such a text is a drive part of its own that resolve() turns back into the
    // drive part where the drive is mounted.
    virtual std::string stableName(std::string_view /*drivePart*/, std::size_t /*limit*/) {
        return {};
    }
    // Whether a drive part is a stable name rather than the drive itself.
    virtual bool isStableName(std::string_view /*drivePart*/) { return false; }
    // The drive part of the drive a stable name names, where it is mounted now; "" when it
    // is not there. Where the name fits more than one mounted drive (two disks that carry one
    // label), the one taken, and the drive parts of the others in `others`.
    virtual std::string resolve(std::string_view /*stableName*/,
                                std::vector<std::string>& /*others*/) {
        return {};
    }
    std::string resolve(std::string_view stableName) {
        std::vector<std::string> others;
        return resolve(stableName, others);
    }
};

} // namespace vistrel
