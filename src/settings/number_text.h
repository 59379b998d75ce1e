#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vistrel {

// The text form of stored numbers: one blank before zero and positive numbers, "-" before
// negative ones; all digits, no grouping.
std::string numberText(std::int64_t value);
// The same for a single-precision number: "." as decimal separator whatever the locale,
// at most seven significant digits, no trailing zeros. Whole numbers below 10^7 have no point
// (6045 gives " 6045"), fractions a leading zero (" 0.5"), larger and tinier numbers an
// exponent (" 1E+10", " 1E-05"). SettingsError for infinity and NaN, which no text holds.
std::string numberTextSingle(float value);

// Reads a number at the start of a text (leading blanks, sign, digits, fraction, exponent);
// a text with no number at its start gives 0. Never throws and ignores the locale. A number
// beyond the range of a double gives infinity, which every conversion below rejects (and one
// too tiny for a double gives 0).
double numberValue(std::string_view text) noexcept;

// Nearest whole number, halves to the even neighbour; SettingsError outside the range.
std::int16_t toInt16(double value);
std::int32_t toInt32(double value);
std::int64_t toInt64(double value);
// The nearest single-precision number; SettingsError beyond the largest finite float.
float toSingle(double value);

} // namespace vistrel
