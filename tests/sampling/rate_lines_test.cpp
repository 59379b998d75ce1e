/*
 * Checks the texts and the parsing for sample rates held in milliseconds. Two functions turn a
 * rate into a line of text, one in milliseconds and one in seconds, and take the value as it is,
 * even beyond the slider's range. A third reads a rate from stored text, rounds it and brings it
 * into a given range. Each is fed from a table of named cases, one test per case.
 */
#include "sampling/rate_lines.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

// One shape serves both line tests; `value` is in milliseconds for the disk line too.
struct LineCase : test::NamedCase {
    std::int32_t value;
    const char* line;
};

class MemoryLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(MemoryLine, TwoBlanksBeforeTheMilliseconds) {
    EXPECT_EQ(memoryLine(GetParam().value), GetParam().line);
}

// The empty first argument leaves the test names without a prefix, so a second instantiation of
// the same suite would need one.
INSTANTIATE_TEST_SUITE_P(
    , MemoryLine,
    ::testing::Values(LineCase{"Zero", 0, "1 memory sample every  0 milliseconds"},
                      LineCase{"One", 1, "1 memory sample every  1 milliseconds"},
                      LineCase{"TwentyFive", 25, "1 memory sample every  25 milliseconds"},
                      LineCase{"FiveHundred", 500, "1 memory sample every  500 milliseconds"},
                      LineCase{"ThreeThousand", 3000, "1 memory sample every  3000 milliseconds"},
                      LineCase{"BeyondTheSlider", 5000,
                               "1 memory sample every  5000 milliseconds"}),
    test::CaseName{});

// The disk line of a rate in milliseconds: the seconds that run, whole or not.
class DiskLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(DiskLine, TwoBlanksBeforeTheSecondsThatRun) {
    EXPECT_EQ(diskLine(GetParam().value), GetParam().line);
}

// The value is divided by 1000 and zeros at the end of the fraction are dropped: 1050 gives 1.05,
// 400 gives 0.4 and 1000 just 1. The largest 32-bit value keeps all its digits as 2147483.647.
INSTANTIATE_TEST_SUITE_P(
    , DiskLine,
    ::testing::Values(LineCase{"Zero", 0, "1 Disk sample every  0 second(s)"},
                      LineCase{"One", 1000, "1 Disk sample every  1 second(s)"},
                      LineCase{"Three", 3000, "1 Disk sample every  3 second(s)"},
                      LineCase{"Ten", 10000, "1 Disk sample every  10 second(s)"},
                      LineCase{"BeyondTheSlider", 20000, "1 Disk sample every  20 second(s)"},
                      LineCase{"AMillisecond", 1, "1 Disk sample every  0.001 second(s)"},
                      LineCase{"BelowASecond", 400, "1 Disk sample every  0.4 second(s)"},
                      LineCase{"AHalf", 1500, "1 Disk sample every  1.5 second(s)"},
                      LineCase{"ZeroInTheFraction", 1050, "1 Disk sample every  1.05 second(s)"},
                      LineCase{"Largest", 2147483647,
                               "1 Disk sample every  2147483.647 second(s)"}),
    test::CaseName{});

struct RateCase : test::NamedCase {
    const char* text;
    std::int32_t expected;
};

class StoredRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(StoredRate, NearestPositionWithinTheSlider) {
    EXPECT_EQ(storedRate(GetParam().text, 0, 3000), GetParam().expected);
}

// The leading number counts and what follows it is ignored, so " 12 ms" gives 12; text without a
// number gives 0. A half goes to the even neighbour, 2.5 to 2. Values out of range end at 0 or
// 3000, even 1E+300, which fits no 32-bit integer, and 1E+999, which is beyond a double.
INSTANTIATE_TEST_SUITE_P(
    , StoredRate,
    ::testing::Values(RateCase{"Stored", " 500", 500}, RateCase{"Top", " 3000", 3000},
                      RateCase{"NumberThenLetters", " 12 ms", 12}, RateCase{"NoNumber", "abc", 0},
                      RateCase{"Empty", "", 0}, RateCase{"HalfToEven", " 2.5", 2},
                      RateCase{"RoundsToTop", " 2999.6", 3000},
                      RateCase{"JustAboveTop", " 3000.4", 3000},
                      RateCase{"AboveRange", " 99999", 3000}, RateCase{"Negative", "-5", 0},
                      RateCase{"Beyond32Bits", " 1E+300", 3000},
                      RateCase{"BeyondDouble", " 1E+999", 3000},
                      RateCase{"FarNegative", "-1E+999", 0}),
    test::CaseName{});

} // namespace
} // namespace vistrel
