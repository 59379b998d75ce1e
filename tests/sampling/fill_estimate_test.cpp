#include "sampling/fill_estimate.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vistrel {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kMiB = 1024 * 1024;
constexpr std::int64_t kGiB = 1024 * kMiB;
constexpr std::int64_t kTotal = 100 * kGiB;
// What the system keeps for root: the user's disk is full that much before its last byte.
constexpr std::int64_t kReserve = 5 * kGiB;

DiskFigures figuresWith(std::int64_t used, std::int64_t total = kTotal) {
    const std::int64_t free = total - used;
    return DiskFigures{total, free, std::max<std::int64_t>(0, free - kReserve)};
}

// A deterministic scatter of +-1 around 0, the same on every run.
double scatter(int i) {
    std::uint32_t x = static_cast<std::uint32_t>(i) * 2654435761u + 12345u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return static_cast<double>(x % 2001) / 1000.0 - 1.0;
}

struct SeriesCase : test::NamedCase {
    int intervalSeconds;
    int samples;
    // The bytes in use at second t of the series (sample i).
    std::int64_t (*usedAt)(int t, int i);
    // The time left after the last sample, in seconds; none: no estimate.
    std::optional<double> expected;
};

constexpr std::int64_t kStart = 10 * kGiB;

std::int64_t steady(int t, int) {
    return kStart + t * kMiB;
}

class FillSeries : public testing::TestWithParam<SeriesCase> {};

TEST_P(FillSeries, GivesATimeOnlyForASteadyFill) {
    const SeriesCase& c = GetParam();
    FillEstimate estimate;
    const FillEstimate::Clock::time_point start{1h};
    std::int64_t lastUsed = 0;
    for (int i = 0; i < c.samples; ++i) {
        const int t = i * c.intervalSeconds;
        lastUsed = c.usedAt(t, i);
        estimate.add(start + std::chrono::seconds(t), figuresWith(lastUsed));
        ASSERT_LE(estimate.sampleCount(), FillEstimate::kCapacity);
    }
    const std::optional<std::chrono::seconds> got = estimate.timeToFull();
    if (!c.expected) {
        EXPECT_FALSE(got.has_value()) << "said " << got->count() << " s";
        return;
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_NEAR(static_cast<double>(got->count()), *c.expected, *c.expected * 0.02 + 1);
}

// The available bytes after the last sample of a steady fill of 1 MiB/s, in seconds of it.
constexpr double leftAfter(int seconds) {
    return static_cast<double>(kTotal - kReserve - kStart - seconds * kMiB) / kMiB;
}

INSTANTIATE_TEST_SUITE_P(
    , FillSeries,
    testing::Values(
        // 1 MiB/s every 3 s for 5 minutes: what is available to the user, at that rate.
        SeriesCase{"SteadyFill", 3, 100, steady, leftAfter(297)},
        // Every second for 15 minutes: the ring keeps 10 minutes of them and says the same.
        SeriesCase{"SteadyFillEverySecondPastTheWindow", 1, 900, steady, leftAfter(899)},
        // Ten minutes of 1 MiB/s in whole 4 KiB blocks, each sample off the line by up to
        // a second's worth.
        SeriesCase{"SteadyFillInWholeBlocks", 3, 200,
                   [](int t, int i) {
                       const auto off = static_cast<std::int64_t>(scatter(i) * kMiB);
                       return (steady(t, i) + off) / 4096 * 4096;
                   },
                   leftAfter(597)},
        // A copy of 2 minutes, then 8 minutes of nothing.
        SeriesCase{"BurstThenFlat", 3, 200,
                   [](int t, int) { return kStart + std::min(t, 120) * 10 * kMiB; }, std::nullopt},
        // Rising for 8 of the 10 minutes: the line fits well, but the fill has stopped.
        SeriesCase{"FillThatStoppedTwoMinutesAgo", 3, 200,
                   [](int t, int) { return kStart + std::min(t, 480) * kMiB; }, std::nullopt},
        SeriesCase{"Falling", 3, 100, [](int t, int) { return kStart - t * kMiB; }, std::nullopt},
        SeriesCase{"Flat", 3, 100, [](int, int) { return kStart; }, std::nullopt},
        // 1 MiB/s under a scatter of +-200 MiB (other programs writing and deleting).
        SeriesCase{"Noisy", 3, 100,
                   [](int t, int i) {
                       return kStart + t * kMiB +
                              static_cast<std::int64_t>(scatter(i) * 200) * kMiB;
                   },
                   std::nullopt},
        // 1 KiB/s with 85 GiB available: two years away.
        SeriesCase{"SlowerThanAWeek", 3, 200,
                   [](int t, int) { return kStart + t * std::int64_t{1024}; }, std::nullopt},
        // 1 GiB/s with 4.5 GiB available: the end is near, and said.
        SeriesCase{"NearlyFull", 1, 12,
                   [](int t, int) { return kTotal - kReserve - 16 * kGiB + t * kGiB; }, 5.0},
        // Already full for the user: no time to tell.
        SeriesCase{"NothingAvailable", 3, 20, [](int t, int) { return kTotal - kReserve + t; },
                   std::nullopt},
        SeriesCase{"TooFewSamples", 5, 4, steady, std::nullopt},
        SeriesCase{"TooShortATime", 1, 8, steady, std::nullopt}),
    test::CaseName{});

// --- Fill shapes, told every disk interval --------------------------------------------------

// What the estimate must say at a sample: nothing, a time within 25 % of the true one (the
// time until full at the rate of the fill at that moment), or either (a change under way).
enum class Expect { Silent, True, Either };

struct Phase {
    double until; // seconds from the start of the shape; the phase runs from the one before
    Expect expect;
};

constexpr double kB = 1000;
constexpr double kMB = 1000 * kB;
constexpr double kMiBd = static_cast<double>(kMiB);

struct ShapeCase : test::NamedCase {
    // What is available to the user at the start.
    double available;
    // The bytes written from the start to second t (negative for a clean-up); what would
    // fill the drive past what is available is never written.
    double (*written)(double t);
    std::vector<Phase> phases;
};

std::int64_t usedAt(const ShapeCase& c, double t) {
    const double start = static_cast<double>(kTotal - kReserve) - c.available;
    return static_cast<std::int64_t>(std::min(start + c.written(t), start + c.available));
}

class FillShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(FillShapes, FollowEachShapeAtEveryDiskInterval) {
    const ShapeCase& c = GetParam();
    for (const int interval : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "a sample every " << interval << " s");
        FillEstimate estimate;
        const FillEstimate::Clock::time_point start{1h};
        std::size_t phase = 0;
        int wrong = 0;
        std::string first;
        for (int t = 0; t <= c.phases.back().until; t += interval) {
            while (t >= c.phases[phase].until && phase + 1 < c.phases.size()) {
                ++phase;
            }
            const std::int64_t used = usedAt(c, t);
            estimate.add(start + std::chrono::seconds(t), figuresWith(used));
            ASSERT_LE(estimate.sampleCount(), FillEstimate::kCapacity);
            const std::optional<std::chrono::seconds> got = estimate.timeToFull();
            const double available = static_cast<double>(kTotal - kReserve - used);
            const double rate = static_cast<double>(usedAt(c, t + 1) - used);
            bool right = true;
            std::string what = got ? std::to_string(got->count()) + " s" : "nothing";
            switch (c.phases[phase].expect) {
            case Expect::Silent:
                right = !got;
                break;
            case Expect::True: {
                const double truth = available / rate;
                right =
                    got && std::abs(static_cast<double>(got->count()) - truth) <= 0.25 * truth + 1;
                what += " for " + std::to_string(std::lround(truth)) + " s";
                break;
            }
            case Expect::Either:
                break;
            }
            if (!right && wrong++ == 0) {
                first = "at " + std::to_string(t) + " s: " + what;
            }
        }
        EXPECT_EQ(wrong, 0) << "first " << first;
    }
}

INSTANTIATE_TEST_SUITE_P(
    , FillShapes,
    testing::Values(
        // 20 kB/s for 10 minutes, then 200 kB/s with 5 minutes left: the new rate within a
        // minute, and nothing once full.
        ShapeCase{"SpeedsUpTenfold",
                  72 * kMB,
                  [](double t) {
                      return 20 * kB * std::min(t, 600.0) + 200 * kB * std::max(0.0, t - 600);
                  },
                  {{60, Expect::Either},
                   {600, Expect::True},
                   {660, Expect::Either},
                   {900, Expect::True},
                   {960, Expect::Silent}}},
        ShapeCase{"SlowsDownTenfold",
                  80 * kMB,
                  [](double t) {
                      return 200 * kB * std::min(t, 300.0) + 20 * kB * std::max(0.0, t - 300);
                  },
                  {{60, Expect::Either},
                   {300, Expect::True},
                   {360, Expect::Either},
                   {900, Expect::True}}},
        // Changes of rate that the halves of a long run alone would hardly tell apart.
        ShapeCase{"DoublesAfterTenMinutes",
                  250 * kMB,
                  [](double t) {
                      return 100 * kB * std::min(t, 600.0) + 200 * kB * std::max(0.0, t - 600);
                  },
                  {{60, Expect::Either},
                   {600, Expect::True},
                   {660, Expect::Either},
                   {900, Expect::True}}},
        // The same doubling, told from half a minute after it while the faster fill is the
        // ring's newest quarter at most: only the ring's shorter newest parts show the change,
        // and the time is at the new rate, not at the whole ring's slower one.
        ShapeCase{"DoublesForItsNewestQuarter",
                  250 * kMB,
                  [](double t) {
                      return 100 * kB * std::min(t, 600.0) + 200 * kB * std::max(0.0, t - 600);
                  },
                  {{60, Expect::Either},
                   {600, Expect::True},
                   {630, Expect::Either},
                   {750, Expect::True}}},
        ShapeCase{"HalvesAfterTenMinutes",
                  250 * kMB,
                  [](double t) {
                      return 200 * kB * std::min(t, 600.0) + 100 * kB * std::max(0.0, t - 600);
                  },
                  {{60, Expect::Either},
                   {600, Expect::True},
                   {660, Expect::Either},
                   {900, Expect::True}}},
        // 40 MB deleted after two still minutes, then 150 kB/s for 450 s until full: said
        // within half a minute of the fill's start, the deletion before it counting for nothing.
        ShapeCase{
            "CleanUpThenSteadyFill",
            27.5 * kMB,
            [](double t) { return (t >= 120 ? -40 * kMB : 0) + 150 * kB * std::max(0.0, t - 130); },
            {{130, Expect::Silent},
             {160, Expect::Either},
             {580, Expect::True},
             {640, Expect::Silent}}},
        // 11 still minutes (the ring full of them), then 70 kB/s for 960 s until full.
        ShapeCase{"StillThenSteadyFill",
                  67.2 * kMB,
                  [](double t) { return 70 * kB * std::max(0.0, t - 660); },
                  {{660, Expect::Silent},
                   {690, Expect::Either},
                   {1620, Expect::True},
                   {1680, Expect::Silent}}},
        // 1 MiB/s until a write no longer fits, 0.6 MiB short of full: nothing from the first
        // sample that shows no rise (the second after the failure, at the latest).
        ShapeCase{"WritesFailShortOfFull",
                  200.1 * kMiBd,
                  [](double t) { return std::min(t, 199.5) * kMiBd; },
                  {{30, Expect::Either},
                   {199, Expect::True},
                   {202, Expect::Either},
                   {300, Expect::Silent}}},
        // The same, the failed write's partial file deleted.
        ShapeCase{
            "WritesFailAndThePartialFileIsDeleted",
            200.1 * kMiBd,
            [](double t) { return std::min(t, 199.5) * kMiBd - (t >= 199.5 ? 0.4 * kMiBd : 0); },
            {{30, Expect::Either},
             {199, Expect::True},
             {202, Expect::Either},
             {300, Expect::Silent}}},
        // A copy of 2 minutes at 10 MiB/s, then 8 minutes of nothing: told while it runs,
        // nothing within a few samples of its end.
        ShapeCase{"BurstThenStill",
                  80.0 * kGiB,
                  [](double t) { return 10 * kMiBd * std::min(t, 120.0); },
                  {{30, Expect::Either},
                   {120, Expect::True},
                   {132, Expect::Either},
                   {600, Expect::Silent}}},
        ShapeCase{"FillThatStops",
                  80.0 * kGiB,
                  [](double t) { return kMiBd * std::min(t, 480.0); },
                  {{30, Expect::Either},
                   {480, Expect::True},
                   {492, Expect::Either},
                   {900, Expect::Silent}}},
        ShapeCase{
            "Shrinking", 10.0 * kGiB, [](double t) { return -kMiBd * t; }, {{900, Expect::Silent}}},
        ShapeCase{"Still", 10.0 * kGiB, [](double) { return 0.0; }, {{900, Expect::Silent}}},
        // 1 MiB/s under a scatter of +-200 MiB: silent at every sample, not only at the end.
        ShapeCase{"Noisy",
                  10.0 * kGiB,
                  [](double t) { return t * kMiBd + scatter(static_cast<int>(t)) * 200 * kMiBd; },
                  {{900, Expect::Silent}}},
        // 1 KiB/s with 85 GiB available: two years away.
        ShapeCase{"SlowerThanAWeek",
                  85.0 * kGiB,
                  [](double t) { return 1024 * t; },
                  {{900, Expect::Silent}}}),
    test::CaseName{});

class FillEstimates : public testing::Test {
protected:
    // `seconds` of samples every 3 s from `from`, rising by `rate` bytes per second.
    void fill(int from, int seconds, std::int64_t rate, std::int64_t total = kTotal) {
        for (int t = from; t <= from + seconds; t += 3) {
            estimate.add(start + std::chrono::seconds(t),
                         figuresWith(kStart + (t - from) * rate, total));
        }
    }

    FillEstimate estimate;
    const FillEstimate::Clock::time_point start{1h};
};

TEST_F(FillEstimates, ANewDriveStartsAfreshFromItsOwnSamples) {
    fill(0, 300, kMiB);
    ASSERT_TRUE(estimate.timeToFull().has_value());
    estimate.reset();
    EXPECT_FALSE(estimate.timeToFull().has_value()) << "nothing known of the new drive";
    fill(303, 6, 10 * kMiB);
    EXPECT_FALSE(estimate.timeToFull().has_value()) << "not yet enough of it";
    estimate.reset();
    fill(303, 30, 10 * kMiB);
    ASSERT_TRUE(estimate.timeToFull().has_value());
    // Its own rate alone: the old drive's slower samples are gone.
    EXPECT_NEAR(static_cast<double>(estimate.timeToFull()->count()),
                static_cast<double>(kTotal - kReserve - kStart - 30 * 10 * kMiB) / (10 * kMiB), 2);
}

TEST_F(FillEstimates, AChangedTotalStartsAfresh) {
    fill(0, 300, kMiB);
    ASSERT_TRUE(estimate.timeToFull().has_value());
    // Another filesystem mounted over the watched one: flat, and nothing of the old rise.
    fill(303, 300, 0, 2 * kTotal);
    EXPECT_FALSE(estimate.timeToFull().has_value());
    // A volume grown while filling: the rate is measured again from the new total on.
    fill(606, 3, kMiB, 3 * kTotal);
    EXPECT_FALSE(estimate.timeToFull().has_value());
    EXPECT_EQ(estimate.sampleCount(), 2u);
}

TEST_F(FillEstimates, ATimeBeforeTheLastSampleStartsAfresh) {
    fill(0, 300, kMiB);
    estimate.add(start, figuresWith(kStart));
    EXPECT_EQ(estimate.sampleCount(), 1u);
    EXPECT_FALSE(estimate.timeToFull().has_value());
}

} // namespace
} // namespace vistrel
