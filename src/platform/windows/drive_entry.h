#pragma once

#include <string>
#include <string_view>

namespace vistrel::windows {

// The drive list's text for a drive root such as "C:\": the letter in lower case and a colon,
// then a blank and the volume label in brackets when the volume has one ("c: [SYSTEM]").
// The drive part thus ends at the first blank, as the drive rows expect.
std::string driveEntryText(std::string_view root, std::string_view label);

} // namespace vistrel::windows
