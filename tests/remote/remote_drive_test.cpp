/*
 * Pins down how a drive on another machine is written as text and read back. Host and mount point
 * go out as one escaped word, and parsing must give the same pair again. A short form carries a
 * digest in place of the mount point, so it is recognised as remote but cannot be parsed back. The
 * order in which lists show such drives is checked here too.
 */
#include "remote/remote_drive.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <vector>

namespace vistrel {
namespace {

struct DriveFormCase : test::NamedCase {
    std::string_view text;
    bool remote; // isRemoteDrivePart
    // Empty for local text and for short forms alike, so remote can be true with nothing here.
    std::optional<RemoteDrive> parsed;
};

class RemoteDriveForm : public testing::TestWithParam<DriveFormCase> {};

TEST_P(RemoteDriveForm, TellsRemoteFromLocal) {
    const DriveFormCase& c = GetParam();
    EXPECT_EQ(isRemoteDrivePart(c.text), c.remote);
    EXPECT_EQ(parseRemoteDrive(c.text), c.parsed);
}

// Ten digits after "nas:#" make a short form and eight do not, while "*:#" takes sixteen and
// refuses ten. The escapes are octal: \040 is 32, a space, and \134 is 92, a backslash.
// NameTooLong has a host of 26 + 26 + 13 = 65 letters. A trailing slash is dropped unless it is
// the whole path.
INSTANTIATE_TEST_SUITE_P(
    , RemoteDriveForm,
    testing::Values(
        DriveFormCase{"Full", "nas:/srv/media", true, RemoteDrive{"nas", "/srv/media"}},
        DriveFormCase{"RootPath", "nas:/srv/media/", true, RemoteDrive{"nas", "/srv/media"}},
        DriveFormCase{"WindowsRootPath", "nas:/srv/media\\", true,
                      RemoteDrive{"nas", "/srv/media"}},
        DriveFormCase{"TheRoot", "vps.example-1:/", true, RemoteDrive{"vps.example-1", "/"}},
        DriveFormCase{"Escaped", "nas:/srv/my\\040disk\\134x", true,
                      RemoteDrive{"nas", "/srv/my disk\\x"}},
        DriveFormCase{"Short", "nas:#0123456789", true, std::nullopt},
        DriveFormCase{"ShortWithWrongDigits", "nas:#01234567", false, std::nullopt},
        DriveFormCase{"LocalPath", "/srv/media", false, std::nullopt},
        DriveFormCase{"StableLocalName", "LABEL=nas:/x", false, std::nullopt},
        DriveFormCase{"WindowsDrive", "C:\\", false, std::nullopt},
        DriveFormCase{"WindowsShare", "\\\\server\\share", false, std::nullopt},
        DriveFormCase{"ServersMachineWithPort", "web-03:9100:/srv", true,
                      RemoteDrive{"web-03:9100", "/srv"}},
        DriveFormCase{"ServersMachineIPv6", "[::1]:9100:/", true, RemoteDrive{"[::1]:9100", "/"}},
        DriveFormCase{"ServersLongShort", "*:#0123456789abcdef", true, std::nullopt},
        DriveFormCase{"ServersLongShortWithFewDigits", "*:#0123456789", false, std::nullopt},
        DriveFormCase{"NameTooLong",
                      "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklm:/x", false,
                      std::nullopt},
        DriveFormCase{"NoMount", "nas:", false, std::nullopt}),
    test::CaseName{});

// The backslash is escaped along with the blanks, because a bare one in a mount point could be
// taken for the start of an escape on the way back.
TEST(RemoteDrivePart, EscapesWhatWouldEndTheDrivePart) {
    EXPECT_EQ(remoteDrivePart("nas", "/srv/my disk\t\\"), "nas:/srv/my\\040disk\\011\\134");
    const auto back = parseRemoteDrive(remoteDrivePart("nas", "/srv/my disk\t\\"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->mount, "/srv/my disk\t\\");
}

TEST(RemoteShortName, FitsARecordAndIsStable) {
    const std::string name = remoteShortName("abcdefghijklmnop", "/srv/a/very/long/mount/point");
    // Sixteen letters of host, the two characters ":#" and ten digits just fill the bound: 16 + 2
    // + 10 = 28.
    EXPECT_LE(name.size(), 28U);
    EXPECT_TRUE(isRemoteShortName(name));
    EXPECT_EQ(shortNameHost(name), "abcdefghijklmnop");
    EXPECT_EQ(name, remoteShortName("abcdefghijklmnop", "/srv/a/very/long/mount/point"));
    EXPECT_NE(name, remoteShortName("abcdefghijklmnop", "/srv/a/very/long/mount/point2"));
    // The digest is fixed: a record written by one build is found by another.
    EXPECT_EQ(remoteShortName("nas", "/"), "nas:#" + remoteShortName("x", "/").substr(3));
}

// The list order: each list of drives below in the order a user looks for them, every pair
// compared both ways.
TEST(RemoteListOrder, ReadsAsAPersonDoes) {
    // Plain byte order would put "/srv-old" before "/srv/a", since '-' is 0x2d and '/' is 0x2f,
    // and so part /srv from its own mounts.
    const std::vector<std::vector<RemoteDrive>> orders{
        // Hosts before mounts; a number by its value, leading zeros aside; case aside.
        {{"db", "/srv"},
         {"web-2", "/"},
         {"Web-03", "/"},
         {"web-3", "/"},
         {"web-9", "/"},
         {"web-10", "/"},
         {"web-10a", "/"},
         {"web-100", "/"}},
        // A mount's own mounts right after it, before a sibling that only shares its start.
        {{"h", "/"},
         {"h", "/srv"},
         {"h", "/srv/a"},
         {"h", "/srv/data2"},
         {"h", "/srv/data10"},
         {"h", "/srv/data10/x"},
         {"h", "/srv-old"},
         {"h", "/srv0"},
         {"h", "/srva"}},
        // Texts that read the same still have an order, byte for byte.
        {{"WEB", "/"}, {"web", "/"}, {"web", "/01"}, {"web", "/1"}},
    };
    for (const auto& order : orders) {
        for (std::size_t i = 0; i < order.size(); ++i) {
            EXPECT_FALSE(listsBefore(order[i], order[i])) << order[i].host << order[i].mount;
            for (std::size_t j = i + 1; j < order.size(); ++j) {
                EXPECT_TRUE(listsBefore(order[i], order[j]))
                    << order[i].host << ":" << order[i].mount << " before " << order[j].host << ":"
                    << order[j].mount;
                EXPECT_FALSE(listsBefore(order[j], order[i]));
            }
        }
    }
}

TEST(RemoteShortName, OfAServersMachineWithALongNameStillFits) {
    // These 35 characters exceed the bound of 28 before any digest is added, so the short name
    // shows "*" instead.
    const std::string machine = "db-primary.eu-west.example.org:9100";
    const std::string name = remoteShortName(machine, "/var/lib/postgresql");
    EXPECT_LE(name.size(), 28U);
    EXPECT_TRUE(isRemoteShortName(name));
    EXPECT_EQ(shortNameHost(name), "*");
    EXPECT_NE(name, remoteShortName(machine, "/var/lib/postgresql2"));
    // Since "*" no longer says which machine is meant, the digest has to cover the machine as well
    // as the mount point.
    EXPECT_NE(name, remoteShortName("db-primary.eu-west.example.org:9200", "/var/lib/postgresql"));
}

} // namespace
} // namespace vistrel
