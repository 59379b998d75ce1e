#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vistrel {

// What a row's threshold slider means, for the row to show while the slider moves, as its
// tooltip and as its accessible value: the bytes with digit grouping, the same in a binary
// unit as the figures' own descriptions write it (byteAmount), and the share of the drive,
// e.g. "Alarm above 123,456,789 bytes (117.7 MiB, 23 % of the drive)". The share is left out
// while the drive's total is unknown (0).
std::string describeThreshold(std::int64_t threshold, std::int64_t total,
                              std::string_view groupSeparator,
                              std::string_view decimalSeparator = ".");

// Keyboard steps of a threshold slider that are useful on a drive of any size: 1 % and 5 %
// of the drive, at least one byte.
std::int64_t smallStep(std::int64_t total);
std::int64_t largeStep(std::int64_t total);

} // namespace vistrel
