/*
 * Checks the wording for how soon something will be full, from a count of seconds to a text such
 * as "full in about 40 minutes". A table of cases drives timeLeftText, and two single tests cover
 * its decimal separator and withTimeLeft, which joins that text to a line of figures. The tests
 * share no state and need no order.
 */
#include "sampling/time_left_text.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

struct TimeCase : test::NamedCase {
    long long seconds;
    const char* text;
};

class TimeLeftText : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeLeftText, SaysItInTheUnitPeopleRead) {
    EXPECT_EQ(timeLeftText(std::chrono::seconds(GetParam().seconds)), GetParam().text);
}

// The unit is chosen after rounding, so the cases sit on both sides of each step: 2429 seconds are
// 40.48 minutes and give 40, one second more is 40.5 and gives 41. Likewise 23 hours 40 minutes
// round to 24 hours and are said as 1 day.
INSTANTIATE_TEST_SUITE_P(
    , TimeLeftText,
    testing::Values(TimeCase{"Now", 0, "full in less than a minute"},
                    TimeCase{"JustBelowAMinute", 59, "full in less than a minute"},
                    TimeCase{"OneMinute", 60, "full in about 1 minute"},
                    TimeCase{"MinutesRounded", 40 * 60 + 29, "full in about 40 minutes"},
                    TimeCase{"MinutesRoundedUp", 40 * 60 + 30, "full in about 41 minutes"},
                    // Rounded to 60 minutes, it is an hour.
                    TimeCase{"AlmostAnHour", 59 * 60 + 40, "full in about 1 hour"},
                    TimeCase{"HoursWithADecimal", 3 * 3600 + 30 * 60, "full in about 3.5 hours"},
                    TimeCase{"HoursWithoutAZeroDecimal", 2 * 3600 + 60, "full in about 2 hours"},
                    // Two significant digits: 9.96 hours is 10, not 10.0.
                    TimeCase{"TenHours", 9 * 3600 + 58 * 60, "full in about 10 hours"},
                    TimeCase{"HoursAboveTen", 13 * 3600 + 40 * 60, "full in about 14 hours"},
                    TimeCase{"AlmostADay", 23 * 3600 + 40 * 60, "full in about 1 day"},
                    TimeCase{"DaysWithADecimal", 36 * 3600, "full in about 1.5 days"},
                    TimeCase{"AWeek", 7 * 86400, "full in about 7 days"}),
    test::CaseName{});

TEST(TimeLeftTextSeparator, TakesTheLocalesDecimalSeparator) {
    EXPECT_EQ(timeLeftText(std::chrono::seconds(3 * 3600 + 30 * 60), ","),
              "full in about 3,5 hours");
}

// Without an estimate the figures come back unchanged, with no semicolon left hanging.
TEST(WithTimeLeft, FollowsTheFiguresWhereThereIsOne) {
    EXPECT_EQ(withTimeLeft("1.00 MiB in use", std::chrono::seconds(40 * 60)),
              "1.00 MiB in use; full in about 40 minutes");
    EXPECT_EQ(withTimeLeft("1.00 MiB in use", std::nullopt), "1.00 MiB in use");
}

} // namespace
} // namespace vistrel
