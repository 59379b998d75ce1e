#include "sampling/memory_gauges.h"

#include "support/case_name.h"
#include "support/fake_memory.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vistrel {
namespace {

// A query of the script that fails.
constexpr std::optional<MemoryStatus> kFailed;
constexpr std::int64_t GiB = 1024LL * 1024 * 1024;
constexpr std::int64_t k8M = 8'192'000'000; // 8,000,000 k

TEST(TakeMemoryTotals, BothTotalsFromOneQuery) {
    // A second status that a second query would get: its totals must not show.
    test::FakeMemory source(
        {MemoryStatus{10, 16318464, 1, 32000000, 1}, MemoryStatus{20, 777, 1, 888, 1}});
    const MemoryTotals totals = takeMemoryTotals(source);
    EXPECT_EQ(source.queries, 1);
    EXPECT_TRUE(totals.physKnown && totals.pageFileKnown);
    EXPECT_EQ(totals.physTotal, 16318464);
    EXPECT_EQ(totals.pageFileTotal, 32000000);
}

TEST(TakeMemoryTotals, FailedQueryLeavesBothUnknown) {
    test::FakeMemory source({kFailed, MemoryStatus{0, 5, 1, 64, 1}});
    const MemoryTotals totals = takeMemoryTotals(source);
    EXPECT_EQ(source.queries, 1);
    EXPECT_FALSE(totals.physKnown);
    EXPECT_FALSE(totals.pageFileKnown);
}

TEST(MemoryTotalCaption, KibibytesWithSuffix) {
    EXPECT_EQ(memoryTotalCaption(16318464), " 15936 k");
    EXPECT_EQ(memoryTotalCaption(25769803776), " 25165824 k") << "24 GiB does not overflow";
    EXPECT_EQ(memoryTotalCaption(0), " 0 k");
}

// One tick: the snapshot the query gives, the bars' ranges, and what the reading must say.
struct TickCase : test::NamedCase {
    MemoryStatus status;
    std::int64_t physRange;
    std::int64_t pageFileRange;
    std::int64_t load;
    std::int64_t physInUse;
    std::int64_t pageFileInUse;
    std::optional<std::int64_t> newPhysTotal;
    std::optional<std::int64_t> newPageFileTotal;
};

class SampleMemoryTick : public ::testing::TestWithParam<TickCase> {};

TEST_P(SampleMemoryTick, AllThreeFiguresFromOneQuery) {
    const TickCase& c = GetParam();
    // A second status that a second or third query would get: none of its figures may show.
    test::FakeMemory source({c.status, MemoryStatus{99, 1, 1, 1, 1}, MemoryStatus{98, 2, 2, 2, 2}});
    const MemoryReading r = sampleMemory(source, c.physRange, c.pageFileRange);
    EXPECT_EQ(source.queries, 1) << "one reading per tick";
    EXPECT_TRUE(r.loadKnown && r.physKnown && r.pageFileKnown);
    EXPECT_EQ(r.load, c.load);
    EXPECT_EQ(r.physInUse, c.physInUse);
    EXPECT_EQ(r.pageFileInUse, c.pageFileInUse);
    EXPECT_EQ(r.newPhysTotal, c.newPhysTotal);
    EXPECT_EQ(r.newPageFileTotal, c.newPageFileTotal);
}

INSTANTIATE_TEST_SUITE_P(
    , SampleMemoryTick,
    testing::Values(TickCase{"TotalsAsTaken",
                             {37, 16318464, 4000000, 50000000, 20000000},
                             16318464,
                             50000000,
                             37,
                             12318464,
                             30000000,
                             std::nullopt,
                             std::nullopt},
                    // Swap of 8,000,000 k added to 8,000,000 k of RAM: the virtual total doubles,
                    // and 10 GB available of it is 37.5 % in use, not the 25 % of the old total.
                    TickCase{"SwapAddedComesWithTheNewTotal",
                             {50, k8M, k8M / 2, 2 * k8M, 2 * k8M - 6'144'000'000},
                             k8M,
                             k8M,
                             50,
                             k8M / 2,
                             6'144'000'000,
                             std::nullopt,
                             2 * k8M},
                    // Memory taken away by a balloon driver, and swap off again.
                    TickCase{"BothTotalsShrunk",
                             {100, k8M / 2, 0, k8M / 2, 0},
                             k8M,
                             2 * k8M,
                             100,
                             k8M / 2,
                             k8M / 2,
                             k8M / 2,
                             k8M / 2},
                    TickCase{"BeyondThirtyTwoBits",
                             {75, 24 * GiB, 6 * GiB, 32 * GiB, 10 * GiB},
                             24 * GiB,
                             32 * GiB,
                             75,
                             18 * GiB,
                             22 * GiB,
                             std::nullopt,
                             std::nullopt},
                    TickCase{"NothingInUse",
                             {0, 4 * GiB, 4 * GiB, 4 * GiB, 4 * GiB},
                             4 * GiB,
                             4 * GiB,
                             0,
                             0,
                             0,
                             std::nullopt,
                             std::nullopt}),
    test::CaseName());

TEST(SampleMemory, FailedQueryLeavesAllThreeUnknown) {
    test::FakeMemory source({kFailed, MemoryStatus{40, 100, 5, 100, 5}});
    const MemoryReading r = sampleMemory(source, 100, 100);
    EXPECT_EQ(source.queries, 1) << "no second try within the tick";
    EXPECT_FALSE(r.loadKnown || r.physKnown || r.pageFileKnown);
    EXPECT_FALSE(r.newPhysTotal.has_value() || r.newPageFileTotal.has_value());

    // The next tick reads again.
    const MemoryReading next = sampleMemory(source, 100, 100);
    EXPECT_TRUE(next.loadKnown && next.physKnown && next.pageFileKnown);
    EXPECT_EQ(next.pageFileInUse, 95);
}

} // namespace
} // namespace vistrel
