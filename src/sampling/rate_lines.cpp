#include "sampling/rate_lines.h"

#include "settings/number_text.h"

namespace vistrel {

std::string memoryLine(std::int32_t milliseconds) {
    return "1 memory sample every " + numberText(milliseconds) + " milliseconds";
}

std::string diskLine(std::int32_t milliseconds) {
    std::string seconds = numberText(milliseconds / 1000);
    if (const int part = milliseconds % 1000; part != 0) {
        std::string digits = std::to_string(1000 + part).substr(1); // three, leading zeros kept
        digits.erase(digits.find_last_not_of('0') + 1);
        seconds += "." + digits;
    }
    return "1 Disk sample every " + seconds + " second(s)";
}

std::int32_t storedRate(std::string_view text, std::int32_t min, std::int32_t max) {
    const double value = numberValue(text);
    // Held to the range before the conversion, which would refuse numbers beyond 32 bits;
    // with whole-number ends, holding first and rounding first agree.
    if (!(value >= min)) { // NaN included
        return min;
    }
    if (value > max) {
        return max;
    }
    return toInt32(value);
}

} // namespace vistrel
