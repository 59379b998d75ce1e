#pragma once

#include <cstdint>
#include <string>

namespace vistrel {

// What the settings are loaded into and saved from: the main window's controls. The window
// keeps no separate settings object; its settings live in its drive lists, threshold sliders,
// beep boxes, its own size and its two sampling timers.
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
};

// The window's start-up runs these as follows:
//
//     try {
//         centreWindow(...);
//         path = settingsPath(currentDirectory, separator);
//         loadSettings(path, window);
//     } catch (const std::exception&) {
//         recoverSettings(path, systemDrive, window); // not caught: its errors end the program
//     }
//
// All three open the file, use it and close it before they return, also when they throw.

// Reads records 2 to 17 and applies each to the target just after reading it, in increasing
// record order, so when record n fails the records before it have been applied and those after
// it not read. Drives as read; thresholds as 64-bit integers; height and width as
// single-precision numbers; beep boxes as 16-bit integers; record 16 as milliseconds and
// record 17 as seconds, both given to the target as 32-bit milliseconds. Any failure is a
// SettingsError naming the path, the record and the cause; a setter's own exception is kept
// as its nested exception.
void loadSettings(const std::string& path, SettingsTarget& target);

// The recovery from a failed load: writes the defaults into records 2 to 17 in increasing
// order (the system drive for the drive rows), then runs the load once more. One bad record
// thus resets all of them. Its errors propagate.
void recoverSettings(const std::string& path, const std::string& systemDrive,
                     SettingsTarget& target);

// Writes records 2 to 15 from the target, in increasing order; records 1, 16, 17 and those
// after 17 are left as they are. When record k fails, records 2 to k - 1 hold their new texts
// and the later ones their old; the SettingsError names the path, the record and the cause.
// Drive texts too long for a record go through storedDriveText.
void saveSettings(const std::string& path, const std::string& systemDrive,
                  const SettingsTarget& target);

// The text a drive row stores: the selection text when it fits a record; else its drive part
// (the text before its first blank, the list entry's label dropped) when that fits and is not
// empty; else the system drive. A cut text could name another drive or none.
std::string storedDriveText(const std::string& selection, const std::string& systemDrive);

} // namespace vistrel
