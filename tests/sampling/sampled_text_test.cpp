/*
 * Checks the sentence that goes with sampled figures, and the clock time that tells when they were
 * taken. The sentence depends on whether sampling is paused and whether there is a sample time.
 */
#include "sampling/sampled_text.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

constexpr std::string_view kFigures = "1.40 GiB of 23.5 GiB in use (5.9 %)";

struct SampledCase : test::NamedCase {
    bool paused;
    std::optional<std::string> lastSampled;
    std::string_view expected;
};

class DescribeSampled : public testing::TestWithParam<SampledCase> {};

TEST_P(DescribeSampled, SaysWhatWasMeasuredAndWhen) {
    const SampledCase& c = GetParam();
    EXPECT_EQ(describeSampled(SampleTimes{c.paused, c.lastSampled}, kFigures), c.expected);
}

// The figures are passed in each case but appear only with a sample time. The time itself is named
// only when paused.
INSTANTIATE_TEST_SUITE_P(
    , DescribeSampled,
    testing::Values(SampledCase{"SampledShowsTheFigures", false, "14:05:09", kFigures},
                    SampledCase{
                        "PausedSaysSoAndWhenBeforeTheFigures", true, "14:05:09",
                        "Sampling is paused (Setup \u2192 Sample Rates); last sampled at 14:05:09: "
                        "1.40 GiB of 23.5 GiB in use (5.9 %)"},
                    SampledCase{"PausedBeforeAnySampleNamesNoFigure", true, std::nullopt,
                                "Sampling is paused (Setup \u2192 Sample Rates); not sampled yet"},
                    SampledCase{"RunningBeforeItsFirstSampleNamesNoFigure", false, std::nullopt,
                                "Not sampled yet"}),
    test::CaseName{});

TEST(SampleClockTime, GivesTheDateOnlyForAnotherDay) {
    const ClockReading when{2026, 12, 19, 9, 5, 7};
    EXPECT_EQ(sampleClockTime(when, ClockReading{2026, 12, 19, 23, 0, 0}), "09:05:07");
    // The calendar day counts, not the time elapsed: this is under fifteen hours later, yet past
    // midnight, so the date is given.
    EXPECT_EQ(sampleClockTime(when, ClockReading{2026, 12, 20, 0, 0, 1}), "2026-12-19 09:05:07");
    // Day, month and time of day are the same a year on, so the year must take part in the
    // comparison.
    EXPECT_EQ(sampleClockTime(when, ClockReading{2027, 12, 19, 9, 5, 7}), "2026-12-19 09:05:07");
}

} // namespace
} // namespace vistrel
