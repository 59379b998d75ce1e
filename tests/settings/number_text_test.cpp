/*
 * Checks both directions between numbers and the text stored in the settings. numberText and
 * numberTextSingle write, numberValue reads the leading number of a text as a double, and the
 * toInt functions and toSingle narrow that double or throw SettingsError. Reading does not fail on
 * bad text, so the range checks in the narrowing step are what stop a value that does not fit. The
 * tables aim at the edges of each step.
 */
#include "settings/number_text.h"

#include "settings/settings_error.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace vistrel {
namespace {

struct IntegerTextCase : test::NamedCase {
    std::int64_t value;
    const char* text;
};

class NumberText : public testing::TestWithParam<IntegerTextCase> {};

TEST_P(NumberText, WritesTheTextAndReadsTheNumberBack) {
    const auto& c = GetParam();
    EXPECT_EQ(numberText(c.value), c.text);
    // Beyond 2^53 a double cannot hold each integer: the highest 64-bit value would read back as
    // 2^63, which toInt64 refuses. The value is converted before abs because the lowest integer
    // has no positive counterpart.
    if (std::abs(static_cast<double>(c.value)) <= 9007199254740992.0) { // 2^53: exact in a double
        EXPECT_EQ(toInt64(numberValue(c.text)), c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    , NumberText,
    testing::Values(IntegerTextCase{"Zero", 0, " 0"}, IntegerTextCase{"Positive", 3000, " 3000"},
                    IntegerTextCase{"MinusOne", -1, "-1"}, IntegerTextCase{"Height", 6045, " 6045"},
                    IntegerTextCase{"FiveTerabytes", 5'000'000'000'000, " 5000000000000"},
                    IntegerTextCase{"Lowest", std::numeric_limits<std::int64_t>::min(),
                                    "-9223372036854775808"},
                    IntegerTextCase{"Highest", std::numeric_limits<std::int64_t>::max(),
                                    " 9223372036854775807"}),
    test::CaseName{});

struct SingleTextCase : test::NamedCase {
    float value;
    const char* text;
};

class NumberTextSingleDigits : public testing::TestWithParam<SingleTextCase> {};

TEST_P(NumberTextSingleDigits, WritesSevenSignificantDigitsAtMost) {
    const auto& c = GetParam();
    EXPECT_EQ(numberTextSingle(c.value), c.text);
}

// Up to seven digits a whole number is written out; 12345678 has eight, so it is rounded to
// 1.234568 with an exponent of at least two digits. Negative zero loses its sign, and a fraction
// keeps its zero before the point.
INSTANTIATE_TEST_SUITE_P(
    , NumberTextSingleDigits,
    testing::Values(
        SingleTextCase{"WholeWithoutPoint", 6045.0f, " 6045"}, SingleTextCase{"Zero", 0.0f, " 0"},
        SingleTextCase{"NegativeZero", -0.0f, " 0"}, SingleTextCase{"Half", 0.5f, " 0.5"},
        SingleTextCase{"NegativeFraction", -2.25f, "-2.25"},
        SingleTextCase{"NoTrailingZeros", 0.1f, " 0.1"},
        SingleTextCase{"RoundedToSevenDigits", 1.0f / 3.0f, " 0.3333333"},
        SingleTextCase{"SevenDigitWhole", 1234567.0f, " 1234567"},
        SingleTextCase{"EightDigitWhole", 12345678.0f, " 1.234568E+07"},
        SingleTextCase{"Large", 1e10f, " 1E+10"}, SingleTextCase{"Tiny", 1e-5f, " 1E-05"},
        SingleTextCase{"Largest", std::numeric_limits<float>::max(), " 3.402823E+38"},
        SingleTextCase{"LargestNegative", std::numeric_limits<float>::lowest(), "-3.402823E+38"}),
    test::CaseName{});

// Infinity and NaN are refused on writing, so they do not reach the file as text.
TEST(NumberTextSingle, RejectsWhatNoTextHolds) {
    EXPECT_THROW(numberTextSingle(std::numeric_limits<float>::infinity()), SettingsError);
    EXPECT_THROW(numberTextSingle(std::numeric_limits<float>::quiet_NaN()), SettingsError);
}

struct ValueCase : test::NamedCase {
    const char* text;
    double value;
};

class NumberValue : public testing::TestWithParam<ValueCase> {};

TEST_P(NumberValue, ReadsTheNumberAtTheStart) {
    const auto& c = GetParam();
    EXPECT_EQ(numberValue(c.text), c.value) << '"' << c.text << '"';
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Blanks before the number are skipped, but one after the sign ends it, so "- 5" is 0. Text
// without digits gives 0 and not an error, and an exponent without digits is dropped, so "1e+x" is
// 1. Exponents too long for an integer type must still end in infinity or 0 instead of wrapping
// round.
INSTANTIATE_TEST_SUITE_P(
    , NumberValue,
    testing::Values(
        ValueCase{"Zero", " 0", 0}, ValueCase{"Positive", " 3000", 3000},
        ValueCase{"Negative", "-1", -1}, ValueCase{"PlusSign", "+7", 7},
        ValueCase{"StopsAtTheFirstBlankAfterDigits", " 3 s", 3},
        ValueCase{"StopsAtALetter", "  -7x", -7}, ValueCase{"DriveText", "C:", 0},
        ValueCase{"Empty", "", 0}, ValueCase{"OnlyBlanks", "   ", 0},
        ValueCase{"SignAlone", "-", 0}, ValueCase{"BlankAfterSign", "- 5", 0},
        ValueCase{"PointAlone", ".", 0}, ValueCase{"Fraction", " 0.5", 0.5},
        ValueCase{"FractionWithoutLeadingDigit", ".25", 0.25},
        ValueCase{"PointWithoutFraction", "5.", 5}, ValueCase{"CommaIsNoSeparator", "1,5", 1},
        ValueCase{"Exponent", "1e3", 1000}, ValueCase{"UpperExponentWithSign", "2.5E+2", 250},
        ValueCase{"NegativeExponent", "25e-2", 0.25}, ValueCase{"ExponentWithoutDigits", "1e", 1},
        ValueCase{"ExponentSignWithoutDigits", "1e+x", 1}, ValueCase{"HexIsNoNumber", "0x10", 0},
        ValueCase{"Overflow", "1e400", kInfinity},
        ValueCase{"NegativeOverflow", "-1e400", -kInfinity},
        ValueCase{"HugeExponent", ".5e99999999999999999999", kInfinity},
        ValueCase{"Underflow", "1e-400", 0},
        ValueCase{"ManyDigitsThenTinyExponent", "123456789e-99999999999", 0}),
    test::CaseName{});

enum class Width { Bits16, Bits32, Bits64 };

struct ConversionCase : test::NamedCase {
    Width width;
    double value;
    std::optional<std::int64_t> result; // none: a range error
};

class NumberConversion : public testing::TestWithParam<ConversionCase> {};

// The result is widened to 64 bits so that one table can hold the expected values of all three
// widths.
std::int64_t convert(Width width, double value) {
    switch (width) {
    case Width::Bits16:
        return toInt16(value);
    case Width::Bits32:
        return toInt32(value);
    case Width::Bits64:
        return toInt64(value);
    }
    // Not reached for the listed widths; it gives the function a value on the path after the
    // switch.
    return 0;
}

// Rounding comes first and the range check second: 32767.5 goes to the even 32768 and is refused,
// while -32768.5 goes to -32768 and fits.
TEST_P(NumberConversion, RoundsHalvesToEvenWithinTheRange) {
    const auto& c = GetParam();
    if (c.result) {
        EXPECT_EQ(convert(c.width, c.value), *c.result);
    } else {
        EXPECT_THROW(convert(c.width, c.value), SettingsError);
    }
}

constexpr double kTwo31 = 2147483648.0;
// A double cannot hold the highest 64-bit integer; the next value it has is 2^63 itself, which is
// already out of range. On the negative side -2^63 is exact and allowed.
constexpr double kTwo63 = 9223372036854775808.0;

INSTANTIATE_TEST_SUITE_P(
    , NumberConversion,
    testing::Values(ConversionCase{"HalfDownToEven", Width::Bits16, 2.5, 2},
                    ConversionCase{"HalfUpToEven", Width::Bits16, 3.5, 4},
                    ConversionCase{"NegativeHalfToEven", Width::Bits16, -2.5, -2},
                    ConversionCase{"HalfToZero", Width::Bits16, 0.5, 0},
                    ConversionCase{"NotHalfRoundsToNearest", Width::Bits16, 2.5000001, 3},
                    ConversionCase{"Above16Bits", Width::Bits16, 40000, std::nullopt},
                    ConversionCase{"RoundsOutOf16Bits", Width::Bits16, 32767.5, std::nullopt},
                    ConversionCase{"RoundsInto16Bits", Width::Bits16, -32768.5, -32768},
                    ConversionCase{"Highest32", Width::Bits32, kTwo31 - 1, 2147483647},
                    ConversionCase{"Above32Bits", Width::Bits32, kTwo31, std::nullopt},
                    ConversionCase{"RoundsOutOf32Bits", Width::Bits32, kTwo31 - 0.5, std::nullopt},
                    ConversionCase{"Lowest32", Width::Bits32, -kTwo31 - 0.5, -2147483648},
                    ConversionCase{"Below32Bits", Width::Bits32, -kTwo31 - 1, std::nullopt},
                    ConversionCase{"FiveTerabytes", Width::Bits64, 5e12, 5'000'000'000'000},
                    ConversionCase{"Lowest64", Width::Bits64, -kTwo63,
                                   std::numeric_limits<std::int64_t>::min()},
                    ConversionCase{"Above64Bits", Width::Bits64, kTwo63, std::nullopt},
                    ConversionCase{"Infinity", Width::Bits32, kInfinity, std::nullopt},
                    ConversionCase{"NotANumber", Width::Bits64, std::nan(""), std::nullopt}),
    test::CaseName{});

TEST(ToSingle, GivesTheNearestFloatAndRejectsWhatNoFloatHolds) {
    EXPECT_EQ(toSingle(0.1), 0.1f);
    EXPECT_EQ(toSingle(-6045.0), -6045.0f);
    // The largest float is itself in range, and the text written for it reads back.
    constexpr float kLargest = std::numeric_limits<float>::max();
    EXPECT_EQ(toSingle(static_cast<double>(kLargest)), kLargest);
    EXPECT_EQ(toSingle(-static_cast<double>(kLargest)), -kLargest);
    // Seven digits cut the largest float down to 3.402823E+38, slightly below it, so the text
    // reads back in range but as a smaller float. Rounded up, it would be refused on loading.
    EXPECT_EQ(toSingle(numberValue(numberTextSingle(kLargest))), 3.402823e38f);
    // One double step above the largest float would still round to that float in a plain cast. It
    // must throw, so the range is checked on the double before narrowing.
    EXPECT_THROW(toSingle(std::nextafter(static_cast<double>(kLargest), kInfinity)), SettingsError);
    EXPECT_THROW(toSingle(1e39), SettingsError);
    EXPECT_THROW(toSingle(-kInfinity), SettingsError);
}

} // namespace
} // namespace vistrel
