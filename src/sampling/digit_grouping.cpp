/*
 * Builds the figure backwards, lowest digit first, and reverses the finished string once.
 */
#include "sampling/digit_grouping.h"

#include <algorithm>

namespace vistrel {

std::string groupDigits(std::int64_t value, std::string_view separator) {
    // The magnitude as unsigned, so that the most negative figure has one too.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string reversed;
    int digits = 0;
    // Reversed beforehand so that the final reversal restores the byte order of a separator of
    // several bytes.
    std::string reversedSeparator(separator.rbegin(), separator.rend());
    do {
        // Checked before a further digit is added, so none leads the figure: 123456 becomes
        // "123,456", not ",123,456".
        if (digits > 0 && digits % 3 == 0) {
            reversed += reversedSeparator;
        }
        reversed.push_back(static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
        ++digits;
    } while (magnitude != 0);
    if (value < 0) {
        reversed.push_back('-');
    }
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

} // namespace vistrel
