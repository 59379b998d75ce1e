#include "settings/number_text.h"

#include "settings/settings_error.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace vistrel {

namespace {

// Enough for any 64-bit integer and for a float in its shortest seven-digit form.
using Buffer = std::array<char, 32>;

std::string withSign(std::string_view digits, bool negative) {
    std::string text(1, negative ? '-' : ' ');
    text += digits;
    return text;
}

std::string numberForMessage(double value) {
    Buffer buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

// Nearest whole number, a value exactly halfway going to the even neighbour. Independent of
// the floating-point rounding mode, which a library or plug-in may have changed.
double roundHalfEven(double value) {
    const double below = std::floor(value);
    const double rest = value - below; // exact: below is value with its fraction cleared
    if (rest > 0.5) {
        return below + 1.0;
    }
    if (rest < 0.5) {
        return below;
    }
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

// The range is [lowest, limit): both are powers of two, so exact as doubles, unlike the
// highest value of a 64-bit integer.
template <typename Int> Int toInteger(double value, const char* what) {
    const double lowest = static_cast<double>(std::numeric_limits<Int>::min());
    const double limit = -lowest;
    const double rounded = std::isfinite(value) ? roundHalfEven(value) : value;
    if (!(rounded >= lowest && rounded < limit)) {
        throw SettingsError("the number " + numberForMessage(value) + " is outside the range of " +
                            what);
    }
    return static_cast<Int>(rounded);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A decimal exponent too large for from_chars: the value is infinite or zero, depending on
// the power of ten of its first significant digit once the exponent is applied.
double outOfRange(std::string_view mantissa, std::string_view exponent, bool negative) {
    const auto point = std::min(mantissa.find('.'), mantissa.size());
    const auto first = mantissa.find_first_not_of("0.");
    if (first == std::string_view::npos) {
        return negative ? -0.0 : 0.0;
    }
    // "120.5" has its first significant digit at 10^2, ".05" at 10^-2.
    long long power = first < point ? static_cast<long long>(point - first) - 1
                                    : -static_cast<long long>(first - point);
    const bool exponentNegative = !exponent.empty() && exponent.front() == '-';
    long long exponentValue = 0;
    for (const char c : exponent) {
        if (isDigit(c) && exponentValue < 1'000'000'000) { // saturates far beyond any double
            exponentValue = exponentValue * 10 + (c - '0');
        }
    }
    power += exponentNegative ? -exponentValue : exponentValue;
    const double result = power > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -result : result;
}

} // namespace

std::string numberText(std::int64_t value) {
    Buffer buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string_view digits(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    const bool negative = value < 0;
    if (negative) {
        digits.remove_prefix(1); // to_chars wrote the '-' already
    }
    return withSign(digits, negative);
}

// Seven significant digits in the general form (like printf's %.7g, but never the locale's
// separator): whole numbers below 10^7 with all digits and no point, fractions with a leading
// "0", larger or tinier numbers with an exponent written as "E+10" or "E-05".
std::string numberTextSingle(float value) {
    if (!std::isfinite(value)) {
        throw SettingsError("a number that is not finite cannot be written as a number text");
    }
    if (value == 0.0f) {
        return " 0"; // also for -0, which reads back as 0 anyway
    }
    Buffer buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                      std::fabs(value), std::chars_format::general, 7);
    std::string digits(buffer.data(), result.ptr);
    for (char& c : digits) {
        if (c == 'e') {
            c = 'E';
        }
    }
    return withSign(digits, std::signbit(value));
}

double numberValue(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t mantissaStart = i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return 0.0; // no number at the start of the text (a lone "." or sign included)
    }
    const std::string_view mantissa = text.substr(mantissaStart, i - mantissaStart);

    // The exponent counts only when at least one digit follows "E" and its sign.
    std::string_view exponent;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        const std::size_t expDigits = j;
        while (j < text.size() && isDigit(text[j])) {
            ++j;
        }
        if (j > expDigits) {
            exponent = text.substr(i + 1, j - i - 1);
        }
    }

    // from_chars reads the C locale's form whatever the process locale.
    const char* const begin = text.data() + mantissaStart;
    const char* const end =
        exponent.empty() ? mantissa.data() + mantissa.size() : exponent.data() + exponent.size();
    double value = 0.0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        return outOfRange(mantissa, exponent, negative);
    }
    return negative ? -value : value;
}

std::int16_t toInt16(double value) {
    return toInteger<std::int16_t>(value, "a 16-bit integer");
}

std::int32_t toInt32(double value) {
    return toInteger<std::int32_t>(value, "a 32-bit integer");
}

std::int64_t toInt64(double value) {
    return toInteger<std::int64_t>(value, "a 64-bit integer");
}

float toSingle(double value) {
    if (!(std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        throw SettingsError("the number " + numberForMessage(value) +
                            " is outside the range of a single-precision number");
    }
    return static_cast<float>(value);
}

} // namespace vistrel
