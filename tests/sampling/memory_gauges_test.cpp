#include "sampling/memory_gauges.h"

#include <gtest/gtest.h>

#include <vector>

namespace vistrel {
namespace {

// Answers each query with the next status of a script, and counts the queries.
class ScriptedMemory final : public MemorySource {
public:
    explicit ScriptedMemory(std::vector<MemoryStatus> script) : m_script(std::move(script)) {}
    bool query(MemoryStatus& out) override {
        const std::size_t i = m_calls++;
        if (i >= m_script.size() || m_script[i].totalPhys < 0) {
            return false;
        }
        out = m_script[i];
        return true;
    }
    std::size_t calls() const { return m_calls; }

private:
    std::vector<MemoryStatus> m_script;
    std::size_t m_calls = 0;
};

constexpr MemoryStatus kFailed{0, -1, 0, 0, 0};

TEST(TakeMemoryTotals, PhysicalFromFirstQueryPageFileFromSecond) {
    ScriptedMemory source({{10, 16318464, 1, 999, 1}, {20, 777, 1, 32000000, 1}});
    const MemoryTotals totals = takeMemoryTotals(source);
    EXPECT_EQ(source.calls(), 2u);
    EXPECT_TRUE(totals.physKnown && totals.pageFileKnown);
    EXPECT_EQ(totals.physTotal, 16318464);
    EXPECT_EQ(totals.pageFileTotal, 32000000);
}

TEST(TakeMemoryTotals, FailedQueryLeavesThatTotalUnknown) {
    ScriptedMemory source({kFailed, {0, 5, 1, 64, 1}});
    const MemoryTotals totals = takeMemoryTotals(source);
    EXPECT_FALSE(totals.physKnown);
    EXPECT_TRUE(totals.pageFileKnown);
    EXPECT_EQ(totals.pageFileTotal, 64);
}

TEST(MemoryTotalCaption, KibibytesWithSuffix) {
    EXPECT_EQ(memoryTotalCaption(16318464), " 15936 k");
    EXPECT_EQ(memoryTotalCaption(25769803776), " 25165824 k") << "24 GiB does not overflow";
    EXPECT_EQ(memoryTotalCaption(0), " 0 k");
}

TEST(SampleMemory, EachFigureFromItsOwnQueryInOrder) {
    // Each status carries only the figure its position must deliver; the others would give
    // visibly wrong results if read from the wrong query.
    ScriptedMemory source(
        {{37, 1, 111, 2, 222}, {99, 16318464, 4000000, 3, 333}, {98, 4, 444, 50000000, 20000000}});
    const MemoryReading r = sampleMemory(source, 16318464, 50000000);
    EXPECT_EQ(source.calls(), 3u);
    EXPECT_EQ(r.load, 37);
    EXPECT_EQ(r.physInUse, 12318464);
    EXPECT_EQ(r.pageFileInUse, 30000000);
    EXPECT_FALSE(r.newPhysTotal.has_value());
    EXPECT_FALSE(r.newPageFileTotal.has_value());
}

TEST(SampleMemory, AChangedTotalComesWithTheReadingAndCountsAtOnce) {
    // Swap of 8,000,000 k added to 8,000,000 k of RAM: the virtual total doubles, and 10 GB
    // available of it is 37.5 % in use, not the 25 % of the old total.
    constexpr std::int64_t k8M = 8'192'000'000;
    ScriptedMemory source(
        {{0, 0, 0, 0, 0}, {0, k8M, k8M / 2, 0, 0}, {0, 0, 0, 2 * k8M, 2 * k8M - 6'144'000'000}});
    const MemoryReading r = sampleMemory(source, k8M, k8M);
    EXPECT_FALSE(r.newPhysTotal.has_value()) << "MemTotal unchanged";
    EXPECT_EQ(r.newPageFileTotal, 2 * k8M);
    EXPECT_EQ(r.pageFileInUse, 6'144'000'000);

    // Memory taken away by a balloon driver, and swap off again.
    ScriptedMemory shrunk({{0, 0, 0, 0, 0}, {0, k8M / 2, 0, 0, 0}, {0, 0, 0, k8M / 2, 0}});
    const MemoryReading s = sampleMemory(shrunk, k8M, 2 * k8M);
    EXPECT_EQ(s.newPhysTotal, k8M / 2);
    EXPECT_EQ(s.physInUse, k8M / 2) << "never above the new range";
    EXPECT_EQ(s.newPageFileTotal, k8M / 2);
}

TEST(SampleMemory, BeyondThirtyTwoBits) {
    constexpr std::int64_t GiB = 1024LL * 1024 * 1024;
    ScriptedMemory source(
        {{50, 0, 0, 0, 0}, {0, 24 * GiB, 6 * GiB, 0, 0}, {0, 0, 0, 32 * GiB, 10 * GiB}});
    const MemoryReading r = sampleMemory(source, 24 * GiB, 32 * GiB);
    EXPECT_EQ(r.physInUse, 18 * GiB);
    EXPECT_EQ(r.pageFileInUse, 22 * GiB);
}

TEST(SampleMemory, FailedQueryMarksOnlyItsFigureUnknown) {
    ScriptedMemory source({{40, 0, 0, 0, 0}, kFailed, {0, 0, 0, 100, 5}});
    const MemoryReading r = sampleMemory(source, 100, 100);
    EXPECT_EQ(source.calls(), 3u);
    EXPECT_TRUE(r.loadKnown);
    EXPECT_FALSE(r.physKnown);
    EXPECT_TRUE(r.pageFileKnown);
    EXPECT_EQ(r.pageFileInUse, 95);
}

} // namespace
} // namespace vistrel
