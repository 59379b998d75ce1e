#pragma once

#include <string_view>

namespace vistrel {

// The drive part of a drive text (an entry of a drive list, as the settings store it): the
// text up to its first blank. What follows, such as " [label]", describes the drive and may
// change while the drive stays the same.
constexpr std::string_view drivePart(std::string_view driveText) {
    return driveText.substr(0, driveText.find(' '));
}

// Whether a drive part is one of the short names the Linux build stores for a mount point too
// long for a record: "LABEL=" or "UUID=" of its filesystem, or "MOUNT=" and a digest of the
// mount point. A drive of that system all the same, found again where it is mounted.
constexpr bool hasStableNameForm(std::string_view part) {
    return part.starts_with("LABEL=") || part.starts_with("UUID=") || part.starts_with("MOUNT=");
}

// Whether a drive part has the form of a drive on Linux or on Windows, the two systems whose
// builds share the settings file: an absolute path or a short name of one (above); a drive
// letter and colon; a network path ("\\server\share"). A file brought from the other system
// names its drives so.
constexpr bool hasDriveFormOfEitherSystem(std::string_view part) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return part.starts_with('/') || hasStableNameForm(part) || part.starts_with("\\\\") ||
           (part.size() >= 2 && letter(part[0]) && part[1] == ':');
}

} // namespace vistrel
