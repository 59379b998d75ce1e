/*
 * Chooses the default text by record number, testing the ranges of the per-row records first and
 * the single records after them; numeric defaults pass through the number formatters, so they have
 * the same form as other number texts.
 */
#include "settings/record_map.h"

#include "settings/number_text.h"
#include "settings/settings_error.h"

namespace vistrel::records {

std::string defaultText(int record, const std::string& systemDrive) {
    if (record >= drive(1) && record <= drive(4)) {
        return systemDrive;
    }
    if (record >= threshold(1) && record <= threshold(4)) {
        return numberText(kDefaultThreshold);
    }
    if (record >= beepBox(1) && record <= beepBox(4)) {
        return numberText(kDefaultBeepBox);
    }
    switch (record) {
    case kHeight:
        return numberTextSingle(kDefaultHeight);
    case kWidth:
        return numberTextSingle(kDefaultWidth);
    case kMemoryInterval:
        return numberText(kDefaultMemoryIntervalMs);
    case kDiskInterval:
        return numberText(kDefaultDiskIntervalS);
    // Record 1 and numbers outside 2 to 17 end here.
    default:
        throw SettingsError("record " + std::to_string(record) + " has no default");
    }
}

} // namespace vistrel::records
