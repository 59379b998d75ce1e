#pragma once

#include <string>
#include <vector>

namespace vistrel {

// The drives a user can pick in a drive list. Each entry text begins with the drive part,
// which ends at the first blank; a label in brackets may follow it.
class DriveCatalog {
public:
    virtual ~DriveCatalog() = default;
    // The current entries, read from the host.
    virtual std::vector<std::string> entries() = 0;
    // Cheap check whether the set of drives may have changed since the last entries().
    virtual bool changed() = 0;
};

} // namespace vistrel
