// What every drive backend owes the rest of the program, checked against the one built (the
// platform/<os>/ folder of VISTREL_OS): the system drive answers and is listed, a stable name the
// catalog makes finds its drive again, and a settings file naming a drive that is not there now,
// by a name of this system's or of the other's, loads whole, that row reading n/a. A backend
// that leaves out DriveCatalog::isStableName or resolve fails here, not at a user's next start.
// CONTRIBUTING.md, "Adding a backend", lists every symbol a backend gives.
#include "platform/backend.h"

#include "platform/host.h"
#include "platform/stored_drive.h"
#include "settings/drive_text.h"
#include "settings/record_map.h"
#include "settings/settings_file.h"
#include "settings/settings_snapshot.h"
#include "settings/settings_store.h"
#include "support/case_name.h"
#include "support/test_files.h"
#include "support/window_like_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {
namespace {

constexpr std::size_t kLimit = SettingsFile::kMaxTextSize;

// The path a row's query is given for a drive part, as the sampler makes it.
std::string rootOf(std::string_view drivePart) {
    std::string root(drivePart);
    if (root.empty() || root.back() != host::pathSeparator()) {
        root.push_back(host::pathSeparator());
    }
    return root;
}

bool answers(std::string_view drivePart, DiskFigures& figures) {
    return makeDiskSpaceSource()->query(rootOf(drivePart), figures);
}

// The catalog's entry for the system drive; "" where it lists none.
std::string systemEntry(DriveCatalog& catalog) {
    const std::vector<std::string> entries = catalog.entries();
    const auto it = std::find_if(entries.begin(), entries.end(), [](const std::string& entry) {
        return host::sameDrive(drivePart(entry), host::systemDrive());
    });
    return it != entries.end() ? *it : std::string();
}

TEST(BackendContract, TheSystemDriveAnswersAndIsListed) {
    const std::string system = host::systemDrive();
    ASSERT_TRUE(host::hasDriveForm(system)) << system;
    DiskFigures figures;
    ASSERT_TRUE(answers(system, figures)) << "no figures for the system drive " << system;
    EXPECT_GT(figures.totalBytes, 0);
    EXPECT_GE(figures.availableBytes, 0);
    EXPECT_LE(figures.availableBytes, figures.freeBytes);
    EXPECT_LE(figures.freeBytes, figures.totalBytes) << "more free than there is";

    const auto catalog = makeDriveCatalog();
    EXPECT_NE(systemEntry(*catalog), "") << "the drive list does not offer " << system;
}

TEST(BackendContract, TheMemoryFiguresAnswer) {
    MemoryStatus status;
    ASSERT_TRUE(makeMemorySource()->query(status));
    EXPECT_GT(status.totalPhys, 0);
    EXPECT_LE(status.availPhys, status.totalPhys);
    EXPECT_LE(status.availPageFile, status.totalPageFile);
    EXPECT_GE(status.memoryLoad, 0);
    EXPECT_LE(status.memoryLoad, 100);
}

// A drive part longer than a record is stored under the catalog's stable name, which the next
// load must know as one (isStableName) and find again where the drive is mounted (resolve).
// A backend whose drive parts always fit a record may make none.
TEST(BackendContract, TheSystemDrivesStableNameFindsItAgain) {
    const auto catalog = makeDriveCatalog();
    const std::string part(drivePart(systemEntry(*catalog)));
    ASSERT_NE(part, "");
    EXPECT_FALSE(catalog->isStableName(part)) << "a drive part taken for a stable name";
    const std::string name = catalog->stableName(part, kLimit);
    if (name.empty()) {
        EXPECT_LE(part.size(), kLimit) << "a drive part that fits no record has no stable name";
        return;
    }
    EXPECT_LE(name.size(), kLimit) << name;
    EXPECT_EQ(drivePart(name), name) << "a blank in a stable name ends its drive part";
    EXPECT_TRUE(catalog->isStableName(name))
        << name << " is not known as a stable name: the load would keep it as a drive not there";
    EXPECT_LE(catalog->stableName(part, 1).size(), 1u) << "the limit is not kept";
    std::vector<std::string> others{"left from before"};
    EXPECT_TRUE(host::sameDrive(catalog->resolve(name, others), part)) << name;
    EXPECT_TRUE(others.empty());
    EXPECT_EQ(catalog->resolve(part), "") << "a drive part resolved as a stable name";
}

// A stable name this catalog makes for a path of this system's where nothing is mounted;
// "" where the backend makes none.
std::string stableNameOfNothingMounted(DriveCatalog& catalog) {
    const test::TempDir dir;
    return catalog.stableName(dir.file("nothing-mounted-here"), kLimit);
}

// A drive text a settings file may hold, made by the backend or fixed, and whether its drive is
// there.
struct StoredCase : test::NamedCase {
    std::string (*text)(DriveCatalog& catalog); // "": the backend has no such text
    bool present;
};

class BackendStoredDrive : public ::testing::TestWithParam<StoredCase> {};

TEST_P(BackendStoredDrive, LoadsWithEverySettingAndAnswersOnlyWhereThere) {
    const StoredCase& c = GetParam();
    const auto catalog = makeDriveCatalog();
    const std::string text = c.text(*catalog);
    if (text.empty()) {
        GTEST_SKIP() << "this backend makes no such name (it gives no stable names)";
    }
    const test::TempDir dir;
    const std::string path = dir.file();
    std::vector<std::string> texts = test::defaultTexts(host::systemDrive());
    texts[records::drive(2) - records::kFirst] = text;
    texts[records::threshold(2) - records::kFirst] = " 5000000000000";
    texts[records::beepBox(2) - records::kFirst] = " 1";
    std::string bytes = test::record("");
    for (const std::string& t : texts) {
        bytes += test::record(t);
    }
    test::writeBytes(path, bytes);

    test::WindowLikeSettings settings;
    ASSERT_NO_THROW(loadSettings(path, host::systemDrive(), settings))
        << text << " would reset every setting";
    EXPECT_EQ(settings.thresholds[2], 5000000000000);
    EXPECT_EQ(settings.beepBoxes[2], 1);
    const std::string selected = settings.drives[2];
    DiskFigures figures;
    if (c.present) {
        EXPECT_TRUE(answers(drivePart(selected), figures)) << text << " selected as " << selected;
        EXPECT_TRUE(host::sameDrive(drivePart(selected), drivePart(systemEntry(*catalog))))
            << selected;
    } else {
        EXPECT_EQ(selected, text) << "the save would not write the stored text back";
        EXPECT_FALSE(answers(drivePart(selected), figures))
            << text << " answered for a drive that is not there; its row must read n/a";
    }
}

INSTANTIATE_TEST_SUITE_P(
    , BackendStoredDrive,
    ::testing::Values(
        StoredCase{"TheSystemDrive", [](DriveCatalog& catalog) { return systemEntry(catalog); },
                   true},
        StoredCase{"TheSystemDrivesStableName",
                   [](DriveCatalog& catalog) {
                       return catalog.stableName(drivePart(systemEntry(catalog)), kLimit);
                   },
                   true},
        StoredCase{"ThisBackendsStableNameOfNothingMounted", stableNameOfNothingMounted, false},
        // Stable names of the Linux build, of disks no test machine has: its own on Linux, the
        // other system's on Windows.
        StoredCase{"LabelOfNoDisk",
                   [](DriveCatalog&) { return std::string("LABEL=VISTREL\\x20NO\\x20SUCH"); },
                   false},
        StoredCase{"UuidOfNoDisk",
                   [](DriveCatalog&) { return std::string("UUID=00000000-7e57-4000-8000"); },
                   false},
        StoredCase{"MountDigestOfNoMount",
                   [](DriveCatalog&) { return std::string("MOUNT=0123456789abcdef"); }, false},
        // A drive of the Windows build's that no test machine has: its own on Windows, the other
        // system's on Linux.
        StoredCase{"DriveLetterOfNoDrive",
                   [](DriveCatalog&) { return std::string("q: [VISTREL NO SUCH]"); }, false}),
    test::CaseName{});

} // namespace
} // namespace vistrel
