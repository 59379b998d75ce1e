#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vistrel {

// The text form of stored numbers: one blank before zero and positive numbers, "-" before
// negative ones; all digits, no grouping.
std::string NumberText(std::int64_t value);
// The same for a single-precision number: "." as decimal separator whatever the locale,
// at most seven significant digits, no trailing zeros.
std::string NumberTextSingle(float value);

// Reads a number at the start of a text (leading blanks, sign, digits, fraction, exponent);
// a text with no number at its start gives 0.
double NumberValue(std::string_view text);

// Nearest whole number, halves to the even neighbour; SettingsError outside the range.
std::int16_t toInt16(double value);
std::int32_t toInt32(double value);
std::int64_t toInt64(double value);

} // namespace vistrel
