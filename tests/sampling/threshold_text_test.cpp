/*
 * Checks the text that describes an alarm threshold and the two step sizes of its slider. Both
 * start from byte counts and the drive's total, and both must cope with a total of 0.
 */
#include "sampling/threshold_text.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

struct DescribeCase : test::NamedCase {
    std::int64_t threshold;
    std::int64_t total;
    std::string_view group;
    std::string_view decimal;
    std::string_view expected;
};

class DescribeThreshold : public testing::TestWithParam<DescribeCase> {};

TEST_P(DescribeThreshold, GivesBytesUnitAndShare) {
    const DescribeCase& c = GetParam();
    EXPECT_EQ(describeThreshold(c.threshold, c.total, c.group, c.decimal), c.expected);
}

// The share is rounded: 123,456,789 of 536,870,912 is 22.996 %, shown as 23. So is the unit's
// figure: 1,048,575 bytes are 1023.999 KiB, which becomes 1.00 MiB and not 1024 KiB. A threshold
// above the total is not capped and gives 200 %. A total of 0 leaves the share out, as there is
// nothing to divide by.
INSTANTIATE_TEST_SUITE_P(
    , DescribeThreshold,
    testing::Values(
        DescribeCase{"Mebibytes", 123'456'789, 536'870'912, ",", ".",
                     "Alarm above 123,456,789 bytes (117.7 MiB, 23 % of the drive)"},
        DescribeCase{"BelowAKibibyte", 512, 2048, ",", ".",
                     "Alarm above 512 bytes (512 B, 25 % of the drive)"},
        DescribeCase{"RoundsUpIntoTheNextUnit", 1'048'575, 1'048'576, ",", ".",
                     "Alarm above 1,048,575 bytes (1.00 MiB, 100 % of the drive)"},
        DescribeCase{"SeveralTerabytesInAGermanLocale", 3'000'000'000'000, 4'000'000'000'000, ".",
                     ",", "Alarm above 3.000.000.000.000 bytes (2,73 TiB, 75 % of the drive)"},
        DescribeCase{"AboveARangeThatShrank", 2'147'483'648, 1'073'741'824, ",", ".",
                     "Alarm above 2,147,483,648 bytes (2.00 GiB, 200 % of the drive)"},
        DescribeCase{"TotalNotKnownYet", 0, 0, ",", ".", "Alarm above 0 bytes (0 B)"}),
    test::CaseName{});

struct StepCase : test::NamedCase {
    std::int64_t total;
    std::int64_t small;
    std::int64_t large;
};

class SliderSteps : public testing::TestWithParam<StepCase> {};

TEST_P(SliderSteps, AreOneAndFivePercentOfTheDriveAndNeverZero) {
    EXPECT_EQ(smallStep(GetParam().total), GetParam().small);
    EXPECT_EQ(largeStep(GetParam().total), GetParam().large);
}

// Fractions are cut, not rounded: 5 % of 536,870,912 is 26,843,545.6 and gives 26,843,545. For 50
// bytes the small step is raised from 0 to 1 while the large one is 2, so the large step comes
// from the total and is not five times the small one.
INSTANTIATE_TEST_SUITE_P(
    , SliderSteps,
    testing::Values(StepCase{"NoDrive", 0, 1, 1}, StepCase{"TinyDrive", 50, 1, 2},
                    StepCase{"HalfAGibibyte", 536'870'912, 5'368'709, 26'843'545},
                    StepCase{"FourTerabytes", 4'000'787'030'016, 40'007'870'300, 200'039'351'500}),
    test::CaseName{});

} // namespace
} // namespace vistrel
