/*
 * Checks how a drive's text becomes the root path to query: the part before the first blank,
 * closed by exactly one separator.
 */
#include "sampling/root_path.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

struct RootPathCase : test::NamedCase {
    std::string_view driveText;
    char separator;
    std::string_view expected;
};

class RootPathOf : public testing::TestWithParam<RootPathCase> {};

TEST_P(RootPathOf, IsTheDrivePartEndingInTheSeparator) {
    const RootPathCase& c = GetParam();
    EXPECT_EQ(rootPath(c.driveText, c.separator), c.expected);
    // The overload with a buffer must replace what is there, not append to it; this longer text
    // would otherwise show through.
    std::string reused = "a longer text left in the buffer by an earlier row";
    rootPath(c.driveText, c.separator, reused);
    EXPECT_EQ(reused, c.expected);
}

// The cut is at the first blank, so " /home" leaves an empty part and gives just "/". The escape
// \040 does not count as a blank and passes through undecoded.
INSTANTIATE_TEST_SUITE_P(
    , RootPathOf,
    testing::Values(RootPathCase{"LabelAfterBlank", "/home [Home]", '/', "/home/"},
                    RootPathCase{"BareDrivePart", "/home", '/', "/home/"},
                    RootPathCase{"Empty", "", '/', "/"},
                    RootPathCase{"AlreadyEndsInSeparator", "/media/usb/", '/', "/media/usb/"},
                    RootPathCase{"Root", "/", '/', "/"},
                    RootPathCase{"EscapedBlank", "/media/my\\040disk [X]", '/',
                                 "/media/my\\040disk/"},
                    RootPathCase{"LeadingBlank", " /home", '/', "/"},
                    RootPathCase{"DriveLetterAndLabel", "C: [SYSTEM]", '\\', "C:\\"},
                    RootPathCase{"DriveLetter", "D:", '\\', "D:\\"}),
    test::CaseName{});

} // namespace
} // namespace vistrel
