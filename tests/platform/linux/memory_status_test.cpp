/*
 * Checks how the text of /proc/meminfo becomes a MemoryStatus in bytes with a load in percent.
 * parseMeminfo is run on fixed texts, good and damaged, where each figure can be worked out by
 * hand. LinuxMemorySource is then queried on the real file and compared with a separate reading of
 * it, and finally on a temporary file that appears only after the source was made.
 */
#include "platform/linux/memory_status.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace vistrel {
namespace {

// `expected` counts only when `ok` is true; the failing cases leave it empty.
struct MeminfoCase : test::NamedCase {
    const char* text;
    bool ok;
    MemoryStatus expected;
};

// The file's "kB" means 1024 bytes. The 64-bit type carries over to the products: 16000000 * K is
// 16384000000, too much for 32 bits.
constexpr std::int64_t K = 1024;

class ParseMeminfo : public testing::TestWithParam<MeminfoCase> {};

TEST_P(ParseMeminfo, MapsFiguresLikeFree) {
    const MeminfoCase& c = GetParam();
    MemoryStatus got;
    // No valid load is negative, so -1 shows afterwards whether a failed parse wrote to the
    // status.
    got.memoryLoad = -1;
    ASSERT_EQ(parseMeminfo(c.text, got), c.ok);
    if (!c.ok) {
        EXPECT_EQ(got.memoryLoad, -1) << "a failed parse must leave the status alone";
        return;
    }
    // The load is the share of memory not available, rounded down. For 25165824 kB with 8388608
    // available, 16777216 are in use, which is 66.67 percent and gives 66; 1 kB in use of 1000
    // gives 0.
    EXPECT_EQ(got.memoryLoad, c.expected.memoryLoad);
    EXPECT_EQ(got.totalPhys, c.expected.totalPhys);
    EXPECT_EQ(got.availPhys, c.expected.availPhys);
    // The page file figures are memory plus swap: 16000000 + 2000000 kB in total and 4000000 +
    // 1500000 available in the normal case.
    EXPECT_EQ(got.totalPageFile, c.expected.totalPageFile);
    EXPECT_EQ(got.availPageFile, c.expected.availPageFile);
}

// MemFree steps in when MemAvailable is absent, garbled or above the total: 5000 of 1000 kB is
// rejected, and the 200 free give a load of 80. Free swap is capped at the swap total, so 900 of
// 500 counts as 500 and 400 + 500 makes 900; with no SwapTotal line the cap is 0. Only MemTotal is
// indispensable: if it is missing, garbled, zero or too large for 64 bits, the parse fails, since
// no load can be worked out without it.
INSTANTIATE_TEST_SUITE_P(
    , ParseMeminfo,
    testing::Values(
        MeminfoCase{"Normal",
                    "MemTotal:       16000000 kB\nMemFree:         1000000 kB\n"
                    "MemAvailable:    4000000 kB\nBuffers:  5 kB\nSwapTotal:       2000000 kB\n"
                    "SwapFree:        1500000 kB\n",
                    true,
                    {.memoryLoad = 75,
                     .totalPhys = 16000000 * K,
                     .availPhys = 4000000 * K,
                     .totalPageFile = 18000000 * K,
                     .availPageFile = 5500000 * K}},
        MeminfoCase{"NoMemAvailableUsesMemFree",
                    "MemTotal: 1000 kB\nMemFree: 300 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n",
                    true,
                    {.memoryLoad = 70,
                     .totalPhys = 1000 * K,
                     .availPhys = 300 * K,
                     .totalPageFile = 1000 * K,
                     .availPageFile = 300 * K}},
        MeminfoCase{"MemAvailableAboveTotalUsesMemFree",
                    "MemTotal: 1000 kB\nMemFree: 200 kB\nMemAvailable: 5000 kB\n",
                    true,
                    {.memoryLoad = 80,
                     .totalPhys = 1000 * K,
                     .availPhys = 200 * K,
                     .totalPageFile = 1000 * K,
                     .availPageFile = 200 * K}},
        MeminfoCase{"NoSwapLinesPageFileIsRam",
                    "MemTotal: 1000 kB\nMemAvailable: 999 kB\n",
                    true,
                    {.memoryLoad = 0,
                     .totalPhys = 1000 * K,
                     .availPhys = 999 * K,
                     .totalPageFile = 1000 * K,
                     .availPageFile = 999 * K}},
        // Free swap can read above its total while swap is being added or taken away.
        MeminfoCase{"SwapFreeAboveSwapTotalIsCapped",
                    "MemTotal: 1000 kB\nMemAvailable: 400 kB\nSwapTotal: 500 kB\n"
                    "SwapFree: 900 kB\n",
                    true,
                    {.memoryLoad = 60,
                     .totalPhys = 1000 * K,
                     .availPhys = 400 * K,
                     .totalPageFile = 1500 * K,
                     .availPageFile = 900 * K}},
        MeminfoCase{"SwapFreeWithoutSwapTotal",
                    "MemTotal: 1000 kB\nMemAvailable: 400 kB\nSwapFree: 900 kB\n",
                    true,
                    {.memoryLoad = 60,
                     .totalPhys = 1000 * K,
                     .availPhys = 400 * K,
                     .totalPageFile = 1000 * K,
                     .availPageFile = 400 * K}},
        MeminfoCase{"AboveFourGiB",
                    "MemTotal: 25165824 kB\nMemAvailable: 8388608 kB\n"
                    "SwapTotal: 8388608 kB\nSwapFree: 8388608 kB\n",
                    true,
                    {.memoryLoad = 66,
                     .totalPhys = 25165824 * K,
                     .availPhys = 8388608 * K,
                     .totalPageFile = 33554432 * K,
                     .availPageFile = 16777216 * K}},
        MeminfoCase{"GarbledMemAvailableFallsBack",
                    "MemTotal: 1000 kB\nMemFree: 400 kB\nMemAvailable: lots kB\n",
                    true,
                    {.memoryLoad = 60,
                     .totalPhys = 1000 * K,
                     .availPhys = 400 * K,
                     .totalPageFile = 1000 * K,
                     .availPageFile = 400 * K}},
        MeminfoCase{"TruncatedLastLine",
                    "MemTotal: 1000 kB\nMemAvailable: 500 kB\nSwapTo",
                    true,
                    {.memoryLoad = 50,
                     .totalPhys = 1000 * K,
                     .availPhys = 500 * K,
                     .totalPageFile = 1000 * K,
                     .availPageFile = 500 * K}},
        MeminfoCase{"NoMemTotal", "MemFree: 400 kB\n", false, {}},
        MeminfoCase{"GarbledMemTotal", "MemTotal: 12x34 kB\nMemFree: 1 kB\n", false, {}},
        MeminfoCase{"ZeroMemTotal", "MemTotal: 0 kB\n", false, {}},
        MeminfoCase{"OverflowingMemTotal", "MemTotal: 99999999999999999999 kB\n", false, {}},
        MeminfoCase{"Empty", "", false, {}}),
    test::CaseName{});

// An independent reading of /proc/meminfo, for comparing the real backend against.
std::map<std::string, std::int64_t> readMeminfoKb() {
    std::ifstream in("/proc/meminfo");
    std::map<std::string, std::int64_t> kb;
    std::string key;
    std::int64_t value = 0;
    std::string unit;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        // A line without a number after its key is skipped. The unit is not read, so values stay
        // in kB as printed.
        if (fields >> key >> value) {
            // Drops the colon that ends the key, so "MemTotal:" is stored as "MemTotal".
            kb[key.substr(0, key.size() - 1)] = value;
        }
    }
    return kb;
}

TEST(LinuxMemorySource, AgreesWithProcMeminfo) {
    LinuxMemorySource source;
    MemoryStatus status;
    ASSERT_TRUE(source.query(status));
    const auto kb = readMeminfoKb();
    // Stops here if the file could not be read, before at() would throw for a missing key.
    ASSERT_TRUE(kb.count("MemTotal"));
    // MemTotal and SwapTotal do not move between two reads; the available figures may.
    EXPECT_EQ(status.totalPhys, kb.at("MemTotal") * K);
    EXPECT_EQ(status.totalPageFile, (kb.at("MemTotal") + kb.at("SwapTotal")) * K);
    EXPECT_GE(status.memoryLoad, 0);
    EXPECT_LE(status.memoryLoad, 100);
    EXPECT_LE(status.availPhys, status.totalPhys);
    // Memory use moves between the two reads, so a gap of 2 percent of the total is allowed, about
    // 320000 kB on a machine with 16000000.
    EXPECT_NEAR(static_cast<double>(status.availPhys),
                static_cast<double>(kb.at("MemAvailable") * K), 0.02 * status.totalPhys);

    // The same source answers again from the start of the file.
    MemoryStatus again;
    // A second query must not find the file at its end, where the first one left off reading.
    ASSERT_TRUE(source.query(again));
    EXPECT_EQ(again.totalPhys, status.totalPhys);
}

TEST(LinuxMemorySource, FailsWhileUnreadableAndRecovers) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("vistrel-meminfo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "meminfo";
    // Made before the file exists: a failed query must not stick, and the same source has to
    // succeed once the file is there.
    LinuxMemorySource source(file.string());
    MemoryStatus status;
    EXPECT_FALSE(source.query(status)) << "no file yet";

    // The temporary stream closes at the end of this statement, so the text is on file before the
    // query.
    std::ofstream(file) << "MemTotal: 2048 kB\nMemAvailable: 1024 kB\n";
    ASSERT_TRUE(source.query(status));
    EXPECT_EQ(status.memoryLoad, 50);

    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace vistrel
