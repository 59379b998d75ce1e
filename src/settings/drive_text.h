#pragma once

#include <string_view>

namespace vistrel {

// The drive part of a drive text (an entry of a drive list, as the settings store it): the
// text up to its first blank. What follows, such as " [label]", describes the drive and may
// change while the drive stays the same.
constexpr std::string_view drivePart(std::string_view driveText) {
    return driveText.substr(0, driveText.find(' '));
}

} // namespace vistrel
