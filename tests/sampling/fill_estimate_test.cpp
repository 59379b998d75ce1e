#include "sampling/fill_estimate.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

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

struct SeriesCase {
    const char* name;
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

class FillEstimateTest : public testing::Test {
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

TEST_F(FillEstimateTest, ANewDriveStartsAfreshFromItsOwnSamples) {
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

TEST_F(FillEstimateTest, AChangedTotalStartsAfresh) {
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

TEST_F(FillEstimateTest, ATimeBeforeTheLastSampleStartsAfresh) {
    fill(0, 300, kMiB);
    estimate.add(start, figuresWith(kStart));
    EXPECT_EQ(estimate.sampleCount(), 1u);
    EXPECT_FALSE(estimate.timeToFull().has_value());
}

} // namespace
} // namespace vistrel
