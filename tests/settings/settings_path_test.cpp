/*
 * Checks that settingsPath joins directory, separator and the name monitor.dat without first
 * testing whether the directory already ends in the separator, so a root directory gives a doubled
 * one.
 */
#include "settings/settings_path.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vistrel {
namespace {

struct PathCase {
    const char* name;
    const char* directory;
    char separator;
    const char* path;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(SettingsPathTest, AppendsTheSeparatorWithoutLooking) {
    const auto& c = GetParam();
    EXPECT_EQ(settingsPath(c.directory, c.separator), c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Directories, SettingsPathTest,
    testing::Values(PathCase{"Root", "/", '/', "//monitor.dat"},
                    PathCase{"Directory", "/home/u", '/', "/home/u/monitor.dat"},
                    PathCase{"DriveRoot", "C:\\", '\\', "C:\\\\monitor.dat"},
                    PathCase{"DriveDirectory", "C:\\Tools", '\\', "C:\\Tools\\monitor.dat"}),
    test::CaseName{});

} // namespace
} // namespace vistrel
