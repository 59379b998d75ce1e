#include "sampling/digit_grouping.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <limits>

namespace vistrel {
namespace {

struct GroupingCase : test::NamedCase {
    std::int64_t value;
    std::string_view separator;
    std::string_view expected;
};

class GroupDigits : public testing::TestWithParam<GroupingCase> {};

// Groups are counted from the right, so the first may be shorter: 1234567 gives 1, 234 and 567.
TEST_P(GroupDigits, GroupsInThreesFromTheRight) {
    const GroupingCase& c = GetParam();
    EXPECT_EQ(groupDigits(c.value, c.separator), c.expected);
}

// NegativeWithoutAGroup would give "-,123" if the sign were counted as a digit. Smallest has a
// magnitude of 2^63, one more than the largest std::int64_t, so it cannot simply be negated in
// that type. A separator of several bytes must go in whole and in order, and an empty one leaves
// the digits joined.
INSTANTIATE_TEST_SUITE_P(
    , GroupDigits,
    testing::Values(GroupingCase{"Zero", 0, ",", "0"}, GroupingCase{"ThreeDigits", 999, ",", "999"},
                    GroupingCase{"FourDigits", 1000, ",", "1,000"},
                    GroupingCase{"DriveTotal", 536'870'912, ",", "536,870,912"},
                    GroupingCase{"Negative", -1234, ",", "-1,234"},
                    GroupingCase{"NegativeWithoutAGroup", -123, ",", "-123"},
                    GroupingCase{"SeveralTerabytes", 4'000'787'030'016, ",", "4,000,787,030,016"},
                    GroupingCase{"Largest", std::numeric_limits<std::int64_t>::max(), ",",
                                 "9,223,372,036,854,775,807"},
                    GroupingCase{"Smallest", std::numeric_limits<std::int64_t>::min(), ",",
                                 "-9,223,372,036,854,775,808"},
                    GroupingCase{"GermanDot", 1'234'567, ".", "1.234.567"},
                    // U+202F, the French locale's separator, is three bytes in UTF-8.
                    GroupingCase{"MultiByteSeparator", 1'234'567, "\u202f", "1\u202f234\u202f567"},
                    GroupingCase{"NoSeparator", 1'234'567, "", "1234567"}),
    test::CaseName{});

} // namespace
} // namespace vistrel
