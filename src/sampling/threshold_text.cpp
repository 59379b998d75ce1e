#include "sampling/threshold_text.h"

#include "sampling/digit_grouping.h"

#include <array>
#include <cmath>

namespace vistrel {

namespace {

// One decimal in the largest binary unit that keeps the number at 1 or more.
std::string binaryUnit(std::int64_t bytes, std::string_view decimalSeparator) {
    static constexpr std::array<const char*, 6> kUnits = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024) {
        return std::to_string(bytes) + " B";
    }
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // Round first, so that 1023.96 KiB reads 1.0 MiB and not 1024.0 KiB.
    while (unit + 1 < kUnits.size() && std::round(value * 10) >= 1024 * 10) {
        value /= 1024;
        ++unit;
    }
    auto tenths = static_cast<std::int64_t>(std::round(value * 10));
    return std::to_string(tenths / 10) + std::string(decimalSeparator) +
           std::to_string(tenths % 10) + " " + kUnits[unit];
}

} // namespace

std::string describeThreshold(std::int64_t threshold, std::int64_t total,
                              std::string_view groupSeparator, std::string_view decimalSeparator) {
    std::string text = "Alarm above " + groupDigits(threshold, groupSeparator) + " bytes (" +
                       binaryUnit(threshold, decimalSeparator);
    if (total > 0) {
        double share = static_cast<double>(threshold) * 100 / static_cast<double>(total);
        text +=
            ", " + std::to_string(static_cast<std::int64_t>(std::round(share))) + " % of the drive";
    }
    return text + ")";
}

std::int64_t smallStep(std::int64_t total) {
    return total / 100 > 1 ? total / 100 : 1;
}

std::int64_t largeStep(std::int64_t total) {
    return total / 20 > 1 ? total / 20 : 1;
}

} // namespace vistrel
