/*
 * Checks that settingsPath joins a directory, a separator and the file name monitor.dat by
 * appending alone, with a slash or a backslash.
 */
#include "settings/settings_path.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <string>

namespace vistrel {
namespace {

struct PathCase : test::NamedCase {
    const char* directory;
    char separator;
    const char* path;
};

class SettingsPath : public testing::TestWithParam<PathCase> {};

TEST_P(SettingsPath, AppendsTheSeparatorWithoutLooking) {
    const auto& c = GetParam();
    EXPECT_EQ(settingsPath(c.directory, c.separator), c.path);
}

// A directory that already ends in the separator gets a second one: "/" gives "//monitor.dat", and
// the drive root likewise keeps both backslashes.
INSTANTIATE_TEST_SUITE_P(
    , SettingsPath,
    testing::Values(PathCase{"Root", "/", '/', "//monitor.dat"},
                    PathCase{"Directory", "/home/u", '/', "/home/u/monitor.dat"},
                    PathCase{"DriveRoot", "C:\\", '\\', "C:\\\\monitor.dat"},
                    PathCase{"DriveDirectory", "C:\\Tools", '\\', "C:\\Tools\\monitor.dat"}),
    test::CaseName{});

} // namespace
} // namespace vistrel
