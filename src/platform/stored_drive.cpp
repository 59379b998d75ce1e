/*
 * Sorts a stored drive text: a stable name is resolved through the catalog, another text with a
 * drive's form stays as stored, and the rest keep the default, Damaged.
 */
#include "platform/stored_drive.h"

#include "platform/host.h"
#include "settings/drive_text.h"

namespace vistrel {

StoredDrive placeStoredDrive(DriveCatalog& catalog, std::string_view text) {
    StoredDrive place;
    if (text.find('\0') != std::string_view::npos) {
        return place;
    }
    const std::string_view part = drivePart(text);
    if (catalog.isStableName(part)) {
        place.drive = catalog.resolve(part, place.alsoNamed);
        place.way = place.drive.empty() ? StoredDrive::Way::AsStored : StoredDrive::Way::Found;
        // Other drives are reported only beside one that was found.
        if (place.drive.empty()) {
            place.alsoNamed.clear();
        }
    } else if (host::hasDriveForm(part) || hasDriveFormOfEitherSystem(part)) {
        place.way = StoredDrive::Way::AsStored;
    }
    return place;
}

} // namespace vistrel
