#include "platform/backend.h"
#include "platform/host.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace vistrel {
namespace {

struct SystemFigures {
    std::int64_t total = 0;
    std::int64_t freeToCaller = 0;
    std::int64_t freeOnVolume = 0;
    bool operator==(const SystemFigures&) const = default;
};

SystemFigures systemFigures(const std::wstring& root) {
    ULARGE_INTEGER freeToCaller{}, total{}, freeOnVolume{};
    EXPECT_TRUE(::GetDiskFreeSpaceExW(root.c_str(), &freeToCaller, &total, &freeOnVolume));
    return {static_cast<std::int64_t>(total.QuadPart),
            static_cast<std::int64_t>(freeToCaller.QuadPart),
            static_cast<std::int64_t>(freeOnVolume.QuadPart)};
}

bool between(std::int64_t value, std::int64_t a, std::int64_t b) {
    return value >= std::min(a, b) && value <= std::max(a, b);
}

// Other processes write to the same disk, and on a loaded machine (a build beside the tests)
// the free space moves between any two readings, even away and back again. A query is taken
// as right when it gives exactly the figures of two equal readings around it; where no attempt
// of many shows that, the query's free figures must at least have lain between the readings
// around it once.
void expectFiguresOf(const std::string& path, const std::wstring& rootForSystem) {
    const auto source = makeDiskSpaceSource();
    bool bracketed = false;
    for (int attempt = 0; attempt < 500; ++attempt) {
        const SystemFigures before = systemFigures(rootForSystem);
        DiskFigures got;
        ASSERT_TRUE(source->query(path, got)) << path;
        const SystemFigures after = systemFigures(rootForSystem);

        EXPECT_EQ(got.totalBytes, before.total) << path;
        EXPECT_GE(got.availableBytes, 0);
        EXPECT_LE(got.availableBytes, got.totalBytes);
        EXPECT_LE(got.availableBytes, got.freeBytes);
        EXPECT_EQ(got.usedBytes(), got.totalBytes - got.freeBytes);
        // The user's share throughout: under a quota the total is the share, and the
        // volume's free space would make the used figure read 0.
        EXPECT_EQ(got.freeBytes, got.availableBytes) << path;
        if (before == after && got.availableBytes == before.freeToCaller) {
            return;
        }
        bracketed =
            bracketed || between(got.availableBytes, before.freeToCaller, after.freeToCaller);
    }
    EXPECT_TRUE(bracketed) << path
                           << ": the free space never held still, and no query's "
                              "figures lay between the readings around it";
}

std::wstring systemRoot() {
    const std::string drive = host::systemDrive();
    return std::wstring(drive.begin(), drive.end()) + L"\\";
}

TEST(WindowsDiskSpace, SystemDriveGivesTheFiguresWindowsReports) {
    const std::string drive = host::systemDrive();
    expectFiguresOf(drive + "\\", systemRoot());
}

TEST(WindowsDiskSpace, LowerCaseRootAndDirectoriesOutsideAsciiAreAnswered) {
    std::string lower = host::systemDrive() + "\\";
    lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
    expectFiguresOf(lower, systemRoot());

    test::ScratchDir dir;
    expectFiguresOf(dir.utf8() + "\\", dir.path().root_path().wstring());
}

TEST(WindowsDiskSpace, FailsAndLeavesTheFiguresAsTheyWere) {
    const std::string missing = test::unusedDriveLetter();
    ASSERT_FALSE(missing.empty());
    test::ScratchDir dir;
    const std::string inside = dir.utf8() + "\\";
    using namespace std::string_literals;
    const std::string cases[] = {
        missing + "\\",                      // no such drive
        inside + "no such directory\\",      // a path that does not exist
        inside + "\xff\\",                   // not UTF-8
        host::systemDrive() + "\\\0"s + "x", // would be cut to the root at the NUL
        "",
        "/\\",
        "/tmp\\", // Linux drives, which Windows would take on the current drive
    };
    const auto source = makeDiskSpaceSource();
    for (const std::string& path : cases) {
        DiskFigures figures{17, 13, 11};
        EXPECT_FALSE(source->query(path, figures)) << path;
        EXPECT_EQ(figures.totalBytes, 17);
        EXPECT_EQ(figures.freeBytes, 13);
        EXPECT_EQ(figures.availableBytes, 11);
    }
}

} // namespace
} // namespace vistrel
