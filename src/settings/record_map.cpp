#include "settings/record_map.h"

#include "settings/number_text.h"
#include "settings/settings_error.h"

namespace vistrel::records {

std::string defaultText(int record, const std::string& systemDrive) {
    if (record >= drive(1) && record <= drive(4)) {
        return systemDrive;
    }
    if (record >= threshold(1) && record <= threshold(4)) {
        return NumberText(kDefaultThreshold);
    }
    if (record >= beepBox(1) && record <= beepBox(4)) {
        return NumberText(kDefaultBeepBox);
    }
    switch (record) {
    case kHeight:
        return NumberTextSingle(kDefaultHeight);
    case kWidth:
        return NumberTextSingle(kDefaultWidth);
    case kMemoryInterval:
        return NumberText(kDefaultMemoryIntervalMs);
    case kDiskInterval:
        return NumberText(kDefaultDiskIntervalS);
    default:
        throw SettingsError("record " + std::to_string(record) + " has no default");
    }
}

} // namespace vistrel::records
