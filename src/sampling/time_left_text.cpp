#include "sampling/time_left_text.h"

#include <cmath>

namespace vistrel {
namespace {

// `value` in `unit` with two significant digits at most: one decimal below 10, none above;
// a decimal of 0 is left out ("3 hours", not "3.0 hours").
std::string amount(double value, std::string_view unit, std::string_view decimalSeparator) {
    const long long tenths = std::llround(value * 10);
    std::string text;
    if (tenths < 100 && tenths % 10 != 0) {
        text = std::to_string(tenths / 10) + std::string(decimalSeparator) +
               std::to_string(tenths % 10);
    } else {
        text = std::to_string(tenths < 100 ? tenths / 10 : std::llround(value));
    }
    const bool one = text == "1";
    return text + " " + std::string(unit) + (one ? "" : "s");
}

// Rounded as amount() rounds it, so that 23.6 hours reads "1 day", not "24 hours".
double shown(double value) {
    return value < 9.95 ? std::round(value * 10) / 10 : std::round(value);
}

} // namespace

std::string timeLeftText(std::chrono::seconds left, std::string_view decimalSeparator) {
    const double seconds = static_cast<double>(left.count());
    if (seconds < 60) {
        return "full in less than a minute";
    }
    const std::string prefix = "full in about ";
    const double minutes = std::round(seconds / 60);
    if (minutes < 60) {
        return prefix + amount(minutes, "minute", decimalSeparator);
    }
    const double hours = seconds / 3600;
    if (shown(hours) < 24) {
        return prefix + amount(hours, "hour", decimalSeparator);
    }
    return prefix + amount(seconds / 86400, "day", decimalSeparator);
}

std::string withTimeLeft(std::string description, std::optional<std::chrono::seconds> left,
                         std::string_view decimalSeparator) {
    if (left) {
        description += "; " + timeLeftText(*left, decimalSeparator);
    }
    return description;
}

} // namespace vistrel
