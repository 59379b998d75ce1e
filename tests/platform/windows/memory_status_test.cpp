/*
 * Compares the memory source with GlobalMemoryStatusEx by taking each query between two readings
 * of the system. Totals and ranges are checked on every attempt, the moving figures only when both
 * readings agree.
 */
#include "platform/backend.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

namespace vistrel {
namespace {

MEMORYSTATUSEX systemStatus() {
    MEMORYSTATUSEX status{};
    // The call fails unless the size of the structure is filled in beforehand.
    status.dwLength = sizeof status;
    EXPECT_TRUE(::GlobalMemoryStatusEx(&status));
    return status;
}

// Leaves out the totals, which the test compares on each attempt anyway.
bool sameFigures(const MEMORYSTATUSEX& a, const MEMORYSTATUSEX& b) {
    return a.dwMemoryLoad == b.dwMemoryLoad && a.ullAvailPhys == b.ullAvailPhys &&
           a.ullAvailPageFile == b.ullAvailPageFile;
}

TEST(WindowsMemorySource, GivesTheFiguresWindowsReports) {
    const auto source = makeMemorySource();
    // The available figures move with every other process; compare a query that two readings
    // around it agree on, so the comparison can be exact.
    for (int attempt = 0;; ++attempt) {
        const MEMORYSTATUSEX before = systemStatus();
        MemoryStatus got;
        ASSERT_TRUE(source->query(got));
        const MEMORYSTATUSEX after = systemStatus();

        EXPECT_EQ(got.totalPhys, static_cast<std::int64_t>(before.ullTotalPhys));
        EXPECT_EQ(got.totalPageFile, static_cast<std::int64_t>(before.ullTotalPageFile));
        EXPECT_GE(got.memoryLoad, 0);
        EXPECT_LE(got.memoryLoad, 100);
        EXPECT_GE(got.availPhys, 0);
        EXPECT_LE(got.availPhys, got.totalPhys);
        EXPECT_GE(got.availPageFile, 0);
        EXPECT_LE(got.availPageFile, got.totalPageFile);

        // The loop has no condition of its own and ends here. Attempt 20 is the twenty-first pass;
        // if its readings still differ, the fatal check stops the test before figures from
        // different moments are compared.
        if (sameFigures(before, after) || attempt == 20) {
            ASSERT_TRUE(sameFigures(before, after)) << "memory never held still for a query";
            EXPECT_EQ(got.memoryLoad, before.dwMemoryLoad);
            EXPECT_EQ(got.availPhys, static_cast<std::int64_t>(before.ullAvailPhys));
            EXPECT_EQ(got.availPageFile, static_cast<std::int64_t>(before.ullAvailPageFile));
            return;
        }
    }
}

} // namespace
} // namespace vistrel
