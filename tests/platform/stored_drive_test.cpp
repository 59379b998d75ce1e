// Where the load puts each drive text of a settings file, on this system's own catalog: a file
// brought from the other build keeps that system's drives (n/a here) and every other setting.
#include "platform/stored_drive.h"

#include "platform/backend.h"
#include "platform/host.h"
#include "settings/drive_text.h"
#include "settings/settings_store.h"
#include "support/case_name.h"
#include "support/test_files.h"
#include "support/window_like_settings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vistrel {

void PrintTo(StoredDrive::Way way, std::ostream* os) {
    using enum StoredDrive::Way;
    *os << (way == Found ? "Found" : way == AsStored ? "AsStored" : "Damaged");
}

namespace {

using Way = StoredDrive::Way;

struct PlaceCase : test::NamedCase {
    std::string text;
    Way way;
};

class StoredDrivePlace : public ::testing::TestWithParam<PlaceCase> {};

// The short names are of disks no test machine has; the Windows build takes them as drives
// of the other system, the Linux build as its own that are not mounted now. Either way the
// row has no figures.
TEST_P(StoredDrivePlace, OfEitherSystemKeptElseDamaged) {
    const PlaceCase& c = GetParam();
    const auto catalog = makeDriveCatalog();
    const StoredDrive place = placeStoredDrive(*catalog, c.text);
    EXPECT_EQ(place.way, c.way);
    EXPECT_TRUE(place.alsoNamed.empty());
    const std::string part(drivePart(c.text));
    if (c.way == Way::AsStored && !host::hasDriveForm(part)) {
        DiskFigures figures;
        EXPECT_FALSE(makeDiskSpaceSource()->query(part + host::pathSeparator(), figures))
            << "a drive of the other system is answered for another drive of this one";
    }
}

INSTANTIATE_TEST_SUITE_P(
    , StoredDrivePlace,
    ::testing::Values(PlaceCase{"Label", "LABEL=VISTREL\\x20NO\\x20SUCH", Way::AsStored},
                      PlaceCase{"UuidPrefix", "UUID=00000000-7e57-4000-8000", Way::AsStored},
                      PlaceCase{"MountDigest", "MOUNT=0123456789abcdef", Way::AsStored},
                      PlaceCase{"LinuxPath", "/media/kim/USB [USB]", Way::AsStored},
                      PlaceCase{"DriveLetter", "q: [DATA]", Way::AsStored},
                      PlaceCase{"NetworkPath", "\\\\server\\share", Way::AsStored},
                      PlaceCase{"NoSystemsForm", "C", Way::Damaged},
                      PlaceCase{"Empty", "", Way::Damaged},
                      PlaceCase{"NulInThePath", std::string("/\0mnt", 5), Way::Damaged},
                      PlaceCase{"NulInTheLabel", std::string("LABEL=A\0B", 9), Way::Damaged},
                      PlaceCase{"NulAfterTheDrive", std::string("q: [A\0]", 7), Way::Damaged}),
    test::CaseName{});

TEST(StoredDrives, AFileOfTheOtherSystemsShortNamesKeepsEverySetting) {
    const test::TempDir dir;
    const std::string path = dir.file();
    std::string bytes = test::record("");
    for (const char* text : {"LABEL=KIMS\\x20STICK", "UUID=5f1c2d6e-8a1b-4c3d-9e0f",
                             "MOUNT=7f949116259d8364", "q: [DATA]", " 5000000000000", " 2", " 3",
                             " 4", " 6052.5", " 7005", " 1", " 2", " 0", " 1", " 250", " 1"}) {
        bytes += test::record(text);
    }
    test::writeBytes(path, bytes);
    test::WindowLikeSettings settings;
    loadSettings(path, host::systemDrive(), settings);
    EXPECT_EQ(settings.drives[1], "LABEL=KIMS\\x20STICK");
    EXPECT_EQ(settings.drives[2], "UUID=5f1c2d6e-8a1b-4c3d-9e0f");
    EXPECT_EQ(settings.drives[3], "MOUNT=7f949116259d8364");
    EXPECT_EQ(settings.thresholds[1], 5000000000000);
    EXPECT_EQ(settings.memoryMs, 250);
    saveSettings(path, host::systemDrive(), settings);
    EXPECT_EQ(test::readBytes(path), bytes);
}

} // namespace
} // namespace vistrel
