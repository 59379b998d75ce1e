#pragma once

#include <string>
#include <string_view>

namespace vistrel {

// Facts of the host system that the settings and the drive rows need.
namespace host {

// The current directory as the system reports it: a root with its trailing separator,
// any other directory without one. Throws std::runtime_error when it cannot be read.
std::string currentDirectory();

// The separator placed between a directory and a file name.
char pathSeparator();

// The drive a first start watches in every row: the system drive.
std::string systemDrive();

// Whether two drive parts name the same drive: exactly equal on Linux, where paths are
// case-sensitive; letters compared without case on Windows ("C:" is "c:").
bool sameDrive(std::string_view a, std::string_view b);

// The text a drive list shows for an entry: on Linux its drive part with the escapes of a
// blank and a backslash undone ("/mnt/my\\040disk" shows as "/mnt/my disk"); the entry itself,
// whose drive part ends at its first blank, stays what is stored. A drive kept under its
// label ("LABEL=MY\\x20DISK") shows the label ("MY DISK"). As it is on Windows.
std::string driveDisplayText(std::string_view driveText);

// Where a file manager finds a drive text's drive: its drive part as a path of the file
// system, on Linux with every escape of the mount table undone ("/mnt/my\\040disk [Label]"
// gives "/mnt/my disk"), on Windows with a backslash after it ("C:" gives "C:\\").
std::string drivePath(std::string_view driveText);

// Whether a drive part has the form of a drive on this system, listed now or not: an absolute
// path on Linux; a drive letter and colon, or a network path, on Windows.
bool hasDriveForm(std::string_view drivePart);

// While held, the process's timed waits keep to the millisecond, as a precise timer of the
// window's does: Windows otherwise ends a wait at its next clock tick (15.6 ms); Linux already
// does. Each holdFineWaits() is given back by one releaseFineWaits().
void holdFineWaits();
void releaseFineWaits();

} // namespace host
} // namespace vistrel
