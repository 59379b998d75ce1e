#pragma once

#include <cstdint>
#include <string>

namespace vistrel {

// What the settings are loaded into and saved from: the main window's controls, through its
// WindowSettings, which keeps no copy of them; its settings live in its drive lists, threshold
// sliders, beep boxes, its own size and its two sampling timers.
class SettingsTarget {
public:
    virtual ~SettingsTarget() = default;

    // Each setter throws (any std::exception) when the control does not accept the value; the
    // load reports that as the failure of the record it was applying.
    virtual void selectDrive(int row, const std::string& text) = 0; // row 1..4; throws when
                                                                    // the text names no drive
    virtual void setThreshold(int row, std::int64_t bytes) = 0;
    virtual void setWindowHeight(float twips) = 0;
    virtual void setWindowWidth(float twips) = 0;
    virtual void setBeepBox(int row, std::int16_t value) = 0; // 0, 1 and 2 accepted
    virtual void setMemoryInterval(std::int32_t ms) = 0;
    virtual void setDiskInterval(std::int32_t ms) = 0;

    virtual std::string driveText(int row) const = 0;
    virtual std::int64_t threshold(int row) const = 0;
    virtual float windowHeight() const = 0;
    virtual float windowWidth() const = 0;
    virtual std::int16_t beepBox(int row) const = 0;
    // The rates that run, in milliseconds: written only where the file lacks their records.
    virtual std::int32_t memoryInterval() const = 0;
    virtual std::int32_t diskInterval() const = 0;
};

// The window's start-up runs these as follows:
//
//     path = settingsPath(currentDirectory, separator); // no path: nothing to load or reset
//     try {
//         centreWindow(...);
//         loadSettings(path, systemDrive, window);
//     } catch (const std::exception&) {
//         recoverSettings(path, systemDrive, window); // not caught: its errors end the program
//     }
//
// All three open the file, use it and close it before they return, also when they throw.

// Reads records 2 to 17 and applies each to the target just after reading it, in increasing
// record order, so when record n fails the records before it have been applied and those after
// it not read. Drives as read; thresholds as 64-bit integers; height and width as
// single-precision numbers from 0 to records::kMaxWindowSize; beep boxes as 16-bit integers;
// record 16 as milliseconds and record 17 as seconds, both given to the target as 32-bit
// milliseconds. A record past the end of the file (a first start, a file cut short) takes its
// default, and the load writes the defaults it took into the file where it can be written. Any
// failure is a SettingsError naming the path, the record, the stored text and the cause; a
// setter's own exception is kept as its nested exception.
void loadSettings(const std::string& path, const std::string& systemDrive, SettingsTarget& target);

// The recovery from a failed load: keeps the file's bytes beside it (see
// SettingsFile::keepCopy), writes the defaults into records 2 to 17 (the system drive for the
// drive rows), then runs the load once more. One bad record thus resets all of them, and the
// reset destroys nothing. Gives the path of the copy kept ("" when the file was empty). Its
// errors propagate, and where no copy can be kept nothing is written.
std::string recoverSettings(const std::string& path, const std::string& systemDrive,
                            SettingsTarget& target);

// Writes records 2 to 15 from the target as one change; records 1, 16, 17 and those after 17
// are left as they are, except that records 16 and 17 missing from the file (it was deleted or
// cut short) get the rates that run, so the file stays whole. When a record fails the file is left
// as it was; the SettingsError names the path, the record and the cause. Drive texts too long for a
// record go through storedDriveText, window sizes through storedWindowSize.
void saveSettings(const std::string& path, const std::string& systemDrive,
                  const SettingsTarget& target);

// Records 16 and 17 as the Sample Rates window reads them when it opens: their texts, the
// default text for a record past the end of the file.
struct StoredRates {
    std::string memory; // milliseconds
    std::string disk;   // seconds
};
StoredRates loadSampleRates(const std::string& path);

// Writes records 16 and 17 as one change: the memory rate in milliseconds, the disk rate in
// seconds (a fraction where the rate is not whole seconds, so no rate changes by being stored).
void saveSampleRates(const std::string& path, std::int32_t memoryMs, std::int32_t diskMs);

// The window size the save stores: limited to the range the load takes.
float storedWindowSize(float twips);

// The text a drive row stores: the selection text when it fits a record; else its drive part
// (the text before its first blank, the list entry's label dropped) when that fits and is not
// empty; else the system drive. A cut text could name another drive or none.
std::string storedDriveText(const std::string& selection, const std::string& systemDrive);

} // namespace vistrel
