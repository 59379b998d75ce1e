/*
 * Checks the two ways a stored drive text is read back: driveDisplayText makes it readable and
 * drivePath turns it into a path to open. Both take the same stored form, a mount point with octal
 * escapes and perhaps a label in brackets.
 */
#include "platform/host.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

// Used by both suites; for DrivePath, `shown` holds the expected path.
struct DisplayCase : test::NamedCase {
    const char* stored;
    const char* shown;
};

class DriveDisplayText : public testing::TestWithParam<DisplayCase> {};

TEST_P(DriveDisplayText, ShowsTheDrivePartsBlanksAsBlanksAndALabelAsItReads) {
    EXPECT_EQ(host::driveDisplayText(GetParam().stored), GetParam().shown);
}

// Only blanks and backslashes are undone for display, as a real tab or newline would spoil the
// row. The bracketed label keeps its "\040", being literal text there. LABEL= texts use hex
// escapes instead and lose their prefix, unless nothing follows it.
INSTANTIATE_TEST_SUITE_P(
    , DriveDisplayText,
    testing::Values(
        DisplayCase{"Plain", "/home [Home]", "/home [Home]"},
        DisplayCase{"Blanks", "/mnt/my\\040big\\040disk", "/mnt/my big disk"},
        DisplayCase{"BlankAndLabel", "/media/a\\040b [A\\040B]", "/media/a b [A\\040B]"},
        DisplayCase{"Backslash", "/mnt/a\\134b", "/mnt/a\\b"},
        DisplayCase{"TabStaysEscaped", "/mnt/a\\011b", "/mnt/a\\011b"},
        DisplayCase{"CutShortEscape", "/mnt/a\\04", "/mnt/a\\04"}, DisplayCase{"Empty", "", ""},
        DisplayCase{"StableLabel", "LABEL=MY\\x20DISK\\x20\xc3\xbc", "MY DISK \xc3\xbc"},
        DisplayCase{"StableLabelKeepsWhatFollows", "LABEL=USB\\x20KEY [x]", "USB KEY [x]"},
        DisplayCase{"StableUuidAsIs", "UUID=5f1c2d6e", "UUID=5f1c2d6e"},
        DisplayCase{"BareLabelPrefix", "LABEL=", "LABEL="}),
    test::CaseName{});

class DrivePath : public testing::TestWithParam<DisplayCase> {};

TEST_P(DrivePath, IsTheDrivePartWithItsEscapesUndone) {
    EXPECT_EQ(host::drivePath(GetParam().stored), GetParam().shown);
}

// Unlike the display text, a path needs the tab and newline back too, or it would name another
// file. The first unescaped blank ends it, since blanks inside are written \040.
INSTANTIATE_TEST_SUITE_P(
    , DrivePath,
    testing::Values(DisplayCase{"WithoutLabel", "/home [Home]", "/home"},
                    DisplayCase{"Blanks", "/mnt/my\\040big\\040disk [Big]", "/mnt/my big disk"},
                    DisplayCase{"TabAndNewline", "/mnt/a\\011b\\012c", "/mnt/a\tb\nc"},
                    DisplayCase{"Backslash", "/mnt/a\\134b", "/mnt/a\\b"},
                    DisplayCase{"Root", "/", "/"}),
    test::CaseName{});

} // namespace
} // namespace vistrel
