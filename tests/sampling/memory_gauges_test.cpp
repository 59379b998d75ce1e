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

// The ranges of the physical and the virtual memory bars before the tick.
struct BarRanges {
    std::int64_t phys;
    std::int64_t pageFile;
};

// What a tick's reading must say: the three figures, and a total that changed.
struct ReadingShown {
    std::int64_t load;
    std::int64_t physInUse;
    std::int64_t pageFileInUse;
    std::optional<std::int64_t> newPhysTotal = std::nullopt;
    std::optional<std::int64_t> newPageFileTotal = std::nullopt;
};

// One tick: the snapshot the query gives, the bars' ranges, and what the reading must say.
struct TickCase : test::NamedCase {
    MemoryStatus status;
    BarRanges ranges;
    ReadingShown shown;
};

class SampleMemoryTick : public ::testing::TestWithParam<TickCase> {};

TEST_P(SampleMemoryTick, AllThreeFiguresFromOneQuery) {
    const TickCase& c = GetParam();
    // A second status that a second or third query would get: none of its figures may show.
    test::FakeMemory source({c.status, MemoryStatus{99, 1, 1, 1, 1}, MemoryStatus{98, 2, 2, 2, 2}});
    const MemoryReading r = sampleMemory(source, c.ranges.phys, c.ranges.pageFile);
    EXPECT_EQ(source.queries, 1) << "one reading per tick";
    EXPECT_TRUE(r.loadKnown && r.physKnown && r.pageFileKnown);
    EXPECT_EQ(r.load, c.shown.load);
    EXPECT_EQ(r.physInUse, c.shown.physInUse);
    EXPECT_EQ(r.pageFileInUse, c.shown.pageFileInUse);
    EXPECT_EQ(r.newPhysTotal, c.shown.newPhysTotal);
    EXPECT_EQ(r.newPageFileTotal, c.shown.newPageFileTotal);
}

INSTANTIATE_TEST_SUITE_P(
    , SampleMemoryTick,
    testing::Values(TickCase{"TotalsAsTaken",
                             {.memoryLoad = 37,
                              .totalPhys = 16318464,
                              .availPhys = 4000000,
                              .totalPageFile = 50000000,
                              .availPageFile = 20000000},
                             {.phys = 16318464, .pageFile = 50000000},
                             {.load = 37, .physInUse = 12318464, .pageFileInUse = 30000000}},
                    // Swap of 8,000,000 k added to 8,000,000 k of RAM: the virtual total doubles,
                    // and 10 GB available of it is 37.5 % in use, not the 25 % of the old total.
                    TickCase{"SwapAddedComesWithTheNewTotal",
                             {.memoryLoad = 50,
                              .totalPhys = k8M,
                              .availPhys = k8M / 2,
                              .totalPageFile = 2 * k8M,
                              .availPageFile = 2 * k8M - 6'144'000'000},
                             {.phys = k8M, .pageFile = k8M},
                             {.load = 50,
                              .physInUse = k8M / 2,
                              .pageFileInUse = 6'144'000'000,
                              .newPageFileTotal = 2 * k8M}},
                    // Memory taken away by a balloon driver, and swap off again.
                    TickCase{"BothTotalsShrunk",
                             {.memoryLoad = 100,
                              .totalPhys = k8M / 2,
                              .availPhys = 0,
                              .totalPageFile = k8M / 2,
                              .availPageFile = 0},
                             {.phys = k8M, .pageFile = 2 * k8M},
                             {.load = 100,
                              .physInUse = k8M / 2,
                              .pageFileInUse = k8M / 2,
                              .newPhysTotal = k8M / 2,
                              .newPageFileTotal = k8M / 2}},
                    TickCase{"BeyondThirtyTwoBits",
                             {.memoryLoad = 75,
                              .totalPhys = 24 * GiB,
                              .availPhys = 6 * GiB,
                              .totalPageFile = 32 * GiB,
                              .availPageFile = 10 * GiB},
                             {.phys = 24 * GiB, .pageFile = 32 * GiB},
                             {.load = 75, .physInUse = 18 * GiB, .pageFileInUse = 22 * GiB}},
                    TickCase{"NothingInUse",
                             {.memoryLoad = 0,
                              .totalPhys = 4 * GiB,
                              .availPhys = 4 * GiB,
                              .totalPageFile = 4 * GiB,
                              .availPageFile = 4 * GiB},
                             {.phys = 4 * GiB, .pageFile = 4 * GiB},
                             {.load = 0, .physInUse = 0, .pageFileInUse = 0}}),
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
