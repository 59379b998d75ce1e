/*
 * Words a row's alarm threshold and sizes its slider's keyboard steps from the drive's total.
 */
#include "sampling/threshold_text.h"

#include "sampling/digit_grouping.h"
#include "sampling/usage_text.h"

#include <cmath>

namespace vistrel {

std::string describeThreshold(std::int64_t threshold, std::int64_t total,
                              std::string_view groupSeparator, std::string_view decimalSeparator) {
    std::string text = "Alarm above " + groupDigits(threshold, groupSeparator) + " bytes (" +
                       byteAmount(threshold, decimalSeparator);
    if (total > 0) {
        // Multiplied as a double, since a large threshold times 100 would overflow 64 bits.
        double share = static_cast<double>(threshold) * 100 / static_cast<double>(total);
        text +=
            ", " + std::to_string(static_cast<std::int64_t>(std::round(share))) + " % of the drive";
    }
    return text + ")";
}

std::int64_t smallStep(std::int64_t total) {
    // Integer division gives 0 for totals below 100, hence the floor of 1: 99 gives 1, 250 gives
    // 2.
    return total / 100 > 1 ? total / 100 : 1;
}

std::int64_t largeStep(std::int64_t total) {
    return total / 20 > 1 ? total / 20 : 1;
}

} // namespace vistrel
