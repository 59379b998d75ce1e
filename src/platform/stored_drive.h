#pragma once

#include "platform/drive_catalog.h"

#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// Where a drive text read from the settings file goes in its row's drive list.
struct StoredDrive {
    enum class Way {
        // A stable name whose drive is mounted now: select `drive`, where it is mounted.
        Found,
        // The text itself: selected where the list has it, else kept, the row unavailable until
        // the drive is back. So for a drive that is not there now, a stable name whose drive is
        // not mounted, and a drive of the other system (the file was brought from there).
        AsStored,
        // Names no drive of either system (also a text with a NUL byte, which no path holds):
        // the record cannot be read.
        Damaged,
    };
    Way way = Way::Damaged;
    std::string drive; // Found: the drive part where the drive is mounted
    // Found: the drive parts of the other mounted drives that the name fits as well (two disks
    // that carry one label), which the row does not watch.
    std::vector<std::string> alsoNamed;
};

// The place of a stored drive text among the catalog's drives now.
StoredDrive placeStoredDrive(DriveCatalog& catalog, std::string_view text);

} // namespace vistrel
