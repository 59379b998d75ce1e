/*
 * Checks the texts for memory, load and drive usage, down to the last digit and blank. Tables of
 * byte counts go through byteAmount, describeMemory and describeDrive, and the results are
 * compared whole. The amounts inside the longer sentences follow the same rules that the
 * byteAmount cases pin down, so a change to the rounding there shows up in the other tables too.
 */
#include "sampling/usage_text.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

constexpr std::int64_t KiB = 1024;
constexpr std::int64_t MiB = KiB * 1024;
constexpr std::int64_t GiB = MiB * 1024;

struct AmountCase : test::NamedCase {
    std::int64_t bytes;
    std::string_view decimal;
    std::string_view expected;
};

class ByteAmount : public testing::TestWithParam<AmountCase> {};

TEST_P(ByteAmount, ThreeSignificantDigitsInBinaryUnits) {
    EXPECT_EQ(byteAmount(GetParam().bytes, GetParam().decimal), GetParam().expected);
}

// The unit is chosen on the rounded figure: MiB - 20 is 1023.98 KiB, which one decimal would show
// as 1024.0, so it becomes 1.00 MiB, while MiB - 200 is 1023.80 KiB and stays. From 100 up one
// decimal is still kept, as in 252.0 GiB, and plain bytes have none. INT64_MAX is the top of the
// range, just under 8 EiB.
INSTANTIATE_TEST_SUITE_P(
    , ByteAmount,
    testing::Values(AmountCase{"Zero", 0, ".", "0 B"},
                    AmountCase{"BelowAKibibyte", 1023, ".", "1023 B"},
                    AmountCase{"OneKibibyte", KiB, ".", "1.00 KiB"},
                    AmountCase{"TwoDecimalsBelowTen", 1'503'238'554, ".", "1.40 GiB"},
                    AmountCase{"OneDecimalBelowAHundred", 25'232'932'864, ".", "23.5 GiB"},
                    AmountCase{"OneDecimalAboveAHundred", 270'553'174'016, ".", "252.0 GiB"},
                    AmountCase{"RoundsUpIntoTheNextUnit", MiB - 20, ".", "1.00 MiB"},
                    AmountCase{"StaysBelowTheNextUnit", MiB - 200, ".", "1023.8 KiB"},
                    AmountCase{"GermanDecimalComma", 3 * GiB / 2, ",", "1,50 GiB"},
                    AmountCase{"Tebibytes", 4'000'787'030'016, ".", "3.64 TiB"},
                    AmountCase{"LargestFigure", INT64_MAX, ".", "8.00 EiB"}),
    test::CaseName{});

struct MemoryCase : test::NamedCase {
    MemoryKind kind;
    std::int64_t inUse;
    std::int64_t total;
    std::string_view expected;
};

class DescribeMemory : public testing::TestWithParam<MemoryCase> {};

TEST_P(DescribeMemory, SaysWhatIsInUseOfWhatTotal) {
    const MemoryCase& c = GetParam();
    EXPECT_EQ(describeMemory(c.kind, c.inUse, c.total), c.expected);
}

// The share is worked out from the bytes, not from the rounded amounts: 1503238554 of 25232932864
// is 5.957 %, shown as 6.0 %. With a total of 0 there is nothing to divide by, so the bracket is
// left out.
INSTANTIATE_TEST_SUITE_P(
    , DescribeMemory,
    testing::Values(MemoryCase{"Physical", MemoryKind::Physical, 1'503'238'554, 25'232'932'864,
                               "1.40 GiB of 23.5 GiB in use (6.0 %)"},
                    MemoryCase{"VirtualCountsRamAndSwap", MemoryKind::Virtual, 3 * GiB, 32 * GiB,
                               "3.00 GiB of 32.0 GiB of RAM and swap together in use (9.4 %)"},
                    MemoryCase{"AllInUse", MemoryKind::Physical, 8 * GiB, 8 * GiB,
                               "8.00 GiB of 8.00 GiB in use (100.0 %)"},
                    MemoryCase{"NoTotalNoShare", MemoryKind::Virtual, 0, 0,
                               "0 B of 0 B of RAM and swap together in use"}),
    test::CaseName{});

TEST(DescribeLoad, IsThePercentage) {
    EXPECT_EQ(describeLoad(5), "5 %");
    EXPECT_EQ(describeLoad(100), "100 %");
}

struct DriveCase : test::NamedCase {
    DiskFigures figures;
    std::string_view decimal;
    std::string_view expected;
};

class DescribeDrive : public testing::TestWithParam<DriveCase> {};

TEST_P(DescribeDrive, GivesUsedOfTotalThenAvailableAndFree) {
    EXPECT_EQ(describeDrive(GetParam().figures, GetParam().decimal), GetParam().expected);
}

// In use is total minus free, not total minus available. For RootReserve that is 25400000000
// bytes, or 23.7 GiB, and 9.4 % of the whole size. A separator other than the point must reach the
// percentage as well as the amounts, as "0,0 %" shows.
INSTANTIATE_TEST_SUITE_P(
    , DescribeDrive,
    testing::Values(
        // Root's reserve: available is less than free.
        DriveCase{"RootReserve",
                  {.totalBytes = 270'553'174'016,
                   .freeBytes = 245'153'174'016,
                   .availableBytes = 77'300'000'000},
                  ".",
                  "23.7 GiB in use of 252.0 GiB (9.4 %); 72.0 GiB available to you, 228.3 GiB "
                  "free"},
        DriveCase{"Empty",
                  {.totalBytes = 10 * MiB, .freeBytes = 10 * MiB, .availableBytes = 10 * MiB},
                  ",",
                  "0 B in use of 10,0 MiB (0,0 %); 10,0 MiB available to you, 10,0 MiB free"},
        DriveCase{"Full",
                  {.totalBytes = GiB, .freeBytes = 0, .availableBytes = 0},
                  ".",
                  "1.00 GiB in use of 1.00 GiB (100.0 %); 0 B available to you, 0 B free"},
        DriveCase{"NoSize",
                  {.totalBytes = 0, .freeBytes = 0, .availableBytes = 0},
                  ".",
                  "0 B in use of 0 B; 0 B available to you, 0 B free"}),
    test::CaseName{});

} // namespace
} // namespace vistrel
