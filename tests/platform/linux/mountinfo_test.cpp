/*
 * Checks the reading of /proc/self/mountinfo, first whole tables and then the octal escapes in
 * their paths. parseMountinfo must keep complete lines in table order with paths and sources
 * decoded, and escapeMountPath must restore what unescapeMountPath undoes.
 */
#include "platform/linux/mountinfo.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <sys/sysmacros.h>

namespace vistrel {
namespace {

// Lines as the kernel writes them: optional fields or none, escaped paths, a bind mount of
// a subdirectory, a FUSE subtype, and two lines that lack fields.
constexpr std::string_view kMountinfo =
    "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw,discard\n"
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "61 28 8:33 / /media/my\\040disk\\011tab\\134slash rw shared:30 master:2 - ext4 "
    "/dev/sdc1 rw\n"
    "62 28 254:0 /srv/data /data rw - ext4 /dev/vda rw\n"
    "70 28 0:55 / /mnt/remote rw,nosuid - fuse.sshfs me@host:/home\\040dir rw\n"
    "71 28 0:56 / /broken rw - \n"
    "not a mountinfo line\n"
    "72 28 0:57 / /last rw - nfs4 server:/export rw"; // no final newline

TEST(ParseMountinfo, ReadsEveryCompleteLineAndSkipsTheRest) {
    std::vector<MountEntry> entries = parseMountinfo(kMountinfo);
    // Eight lines go in; "/broken", which has nothing after the dash, and the line of plain words
    // drop out. The indexes below count the kept lines, so entries[4] is mount 70 and entries[5]
    // is mount 72.
    ASSERT_EQ(entries.size(), 6u);

    EXPECT_EQ(entries[0].mountId, 28);
    EXPECT_EQ(entries[0].parentId, 1);
    EXPECT_EQ(entries[0].device, makedev(254, 0));
    EXPECT_EQ(entries[0].root, "/");
    EXPECT_EQ(entries[0].mountPoint, "/");
    EXPECT_EQ(entries[0].fsType, "ext4");
    EXPECT_EQ(entries[0].source, "/dev/vda");

    EXPECT_EQ(entries[2].mountPoint, "/media/my disk\ttab\\slash");
    EXPECT_EQ(entries[2].device, makedev(8, 33));
    // This line has two optional fields where the first has one and others none, so the type must
    // be found from the lone dash and not by a fixed position.
    EXPECT_EQ(entries[2].fsType, "ext4");
    EXPECT_EQ(entries[2].source, "/dev/sdc1");

    EXPECT_EQ(entries[3].root, "/srv/data");
    EXPECT_EQ(entries[3].mountPoint, "/data");

    EXPECT_EQ(entries[4].fsType, "fuse.sshfs");
    // The source is escaped like the paths and must be decoded as well.
    EXPECT_EQ(entries[4].source, "me@host:/home dir");

    EXPECT_EQ(entries[5].mountPoint, "/last");
    EXPECT_EQ(entries[5].fsType, "nfs4");
}

struct EscapeCase : test::NamedCase {
    std::string_view escaped;
    std::string_view path;
};

class MountPathEscapes : public testing::TestWithParam<EscapeCase> {};

TEST_P(MountPathEscapes, UnescapeAndEscapeAreInverse) {
    const EscapeCase& c = GetParam();
    EXPECT_EQ(unescapeMountPath(c.escaped), c.path);
    EXPECT_EQ(escapeMountPath(c.path), c.escaped);
    std::string reused = "a longer text left from before";
    // This overload fills a string the caller reuses; it must replace the old, longer text and not
    // append to it or leave its tail.
    unescapeMountPath(c.escaped, reused);
    EXPECT_EQ(reused, c.path);
}

INSTANTIATE_TEST_SUITE_P(
    , MountPathEscapes,
    testing::Values(EscapeCase{"Plain", "/home", "/home"},
                    EscapeCase{"Blank", "/media/my\\040disk", "/media/my disk"},
                    EscapeCase{"TabNewlineBackslash", "/a\\011b\\012c\\134d", "/a\tb\nc\\d"},
                    EscapeCase{"EscapeAtTheEnd", "/x\\040", "/x "}, EscapeCase{"Empty", "", ""}),
    test::CaseName{});

// An escape is a backslash and three octal digits. Here the text has an x, one digit too few, an 8
// that is not octal, or nothing after the backslash, and comes back unchanged.
TEST(UnescapeMountPath, KeepsABackslashThatStartsNoEscape) {
    EXPECT_EQ(unescapeMountPath("/a\\x20b"), "/a\\x20b");
    EXPECT_EQ(unescapeMountPath("/a\\04"), "/a\\04");
    EXPECT_EQ(unescapeMountPath("/a\\089"), "/a\\089");
    EXPECT_EQ(unescapeMountPath("/a\\"), "/a\\");
}

} // namespace
} // namespace vistrel
