#pragma once

#include "platform/backend.h"
#include "platform/drive_catalog.h"
#include "platform/stored_drive.h"
#include "settings/settings_snapshot.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace vistrel::test {

// The load's target as the main window is one: a drive text goes where placeStoredDrive puts
// it, a stable name found under the drive part where it is mounted, and a text that names no
// drive fails its record, which resets the whole file at the start.
class WindowLikeSettings final : public SettingsSnapshot {
public:
    void selectDrive(int row, const std::string& text) override {
        const StoredDrive place = placeStoredDrive(*m_catalog, text);
        if (place.way == StoredDrive::Way::Damaged) {
            throw std::invalid_argument("no drive \"" + text + "\" on this system");
        }
        SettingsSnapshot::selectDrive(row,
                                      place.way == StoredDrive::Way::Found ? place.drive : text);
    }

private:
    std::unique_ptr<DriveCatalog> m_catalog = makeDriveCatalog();
};

} // namespace vistrel::test
