#pragma once

#include "platform/drive_looks.h"

#include <string>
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
};

} // namespace vistrel
