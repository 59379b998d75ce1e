#include "sampling/digit_grouping.h"

#include <array>

namespace vistrel {

std::string groupDigits(std::int64_t value, std::string_view separator) {
    std::string text;
    groupDigits(value, separator, text);
    return text;
}

void groupDigits(std::int64_t value, std::string_view separator, std::string& out) {
    // The magnitude as unsigned, so that the most negative figure has one too.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::array<char, 20> reversed{}; // the digits, last first: 2^64 has 20
    std::size_t digits = 0;
    do {
        reversed[digits++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    out.clear();
    if (value < 0) {
        out.push_back('-');
    }
    for (std::size_t left = digits; left > 0; --left) {
        out.push_back(reversed[left - 1]);
        if (left > 1 && (left - 1) % 3 == 0) {
            out.append(separator);
        }
    }
}

} // namespace vistrel
