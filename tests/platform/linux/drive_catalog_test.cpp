/*
 * Checks how a mount table becomes the list of drives a user can pick from. The first tests are
 * pure: a fixture table goes through parseMountinfo into driveEntries, with sizes and labels
 * answered from maps instead of the disks. The later ones drive LinuxDriveCatalog, either on a
 * temporary directory that stands in for /proc, with FakeLooks answering for the mounts, or on the
 * running machine. They also pin the bond between its two calls: changed() keeps reporting a
 * change until entries() reads the table again.
 */
#include "platform/linux/drive_catalog.h"

#include "support/case_name.h"
#include "support/fake_looks.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

namespace vistrel {
namespace {

// A desktop: system filesystems, a snap, portals, a bind mount of /home, a labelled stick,
// a disk with a blank in its mount point, a network share, an empty filesystem, /tmp and a
// RAM disk in memory, and a ramfs (no size).
constexpr std::string_view kDesktop =
    "22 29 0:21 / /proc rw - proc proc rw\n"
    "23 29 0:22 / /sys rw - sysfs sysfs rw\n"
    "24 29 0:5 / /dev rw - devtmpfs udev rw\n"
    "25 24 0:23 / /dev/pts rw - devpts devpts rw\n"
    "26 24 0:24 / /dev/shm rw - tmpfs tmpfs rw\n"
    "27 29 0:25 / /run rw - tmpfs tmpfs rw\n"
    "29 1 259:2 / / rw shared:1 - ext4 /dev/nvme0n1p2 rw\n"
    "30 23 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
    "31 23 0:27 / /sys/fs/bpf rw - bpf bpf rw\n"
    "32 29 0:28 / /proc/sys/fs/binfmt_misc rw - autofs systemd-1 rw\n"
    "33 29 259:1 / /boot rw - ext4 /dev/nvme0n1p1 rw\n"
    "34 33 259:0 / /boot/efi rw - vfat /dev/nvme0n1p0 rw\n"
    "35 29 259:3 / /home rw - ext4 /dev/nvme0n1p3 rw\n"
    "36 29 7:1 / /snap/core22/1380 ro - squashfs /dev/loop1 ro\n"
    "37 29 0:30 / /tmp rw - tmpfs tmpfs rw\n"
    "38 27 0:31 / /run/user/1000 rw - tmpfs tmpfs rw\n"
    "39 38 0:32 / /run/user/1000/doc rw - fuse.portal portal rw\n"
    "40 38 0:33 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
    "41 29 259:3 /srv /srv/home rw - ext4 /dev/nvme0n1p3 rw\n"
    "42 27 8:17 / /run/media/kim/USB\\040STICK rw - vfat /dev/sdb1 rw\n"
    "43 29 8:33 / /media/my\\040disk rw - ext4 /dev/sdc1 rw\n"
    "44 29 0:40 / /mnt/nfs rw - nfs4 server:/export rw\n"
    "45 29 8:49 / /mnt/empty rw - ext4 /dev/sdd1 rw\n"
    "46 29 0:41 / /home/kim/.cache/mnt rw - fuse.sshfs me@box:/ rw\n"
    "47 29 0:42 / /net rw - autofs /etc/auto.net rw\n"
    "48 29 0:43 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n"
    "49 29 0:44 / /mnt/ram\\040disk rw - tmpfs tmpfs rw,size=1g\n"
    "50 29 0:45 / /mnt/ramfs rw - ramfs ramfs rw\n";

// A container: the root is an overlay, the host's disk appears only through files bound in.
constexpr std::string_view kContainer =
    "500 400 0:60 / / rw - overlay overlay rw,lowerdir=/l,upperdir=/u\n"
    "501 500 0:61 / /proc rw - proc proc rw\n"
    "502 500 0:62 / /dev rw - tmpfs tmpfs rw\n"
    "503 500 254:0 /docker/containers/c/hosts /etc/hosts rw - ext4 /dev/vda rw\n"
    "504 500 254:0 /docker/containers/c/hostname /etc/hostname rw - ext4 /dev/vda rw\n"
    "505 500 254:0 /srv/cache /cache rw - ext4 /dev/vda rw\n";

// The root is bind-mounted elsewhere, and /mnt/a was mounted over: only the top one is seen.
constexpr std::string_view kBindsAndOvermount = "29 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                                "30 29 8:1 / /mnt/rootbind rw - ext4 /dev/sda1 rw\n"
                                                "31 29 8:2 / /mnt/a rw - ext4 /dev/sda2 rw\n"
                                                "32 31 8:3 / /mnt/a rw - ext4 /dev/sda3 rw\n";

// A chroot whose root is no mount point of its own.
constexpr std::string_view kNoRootEntry = "60 1 8:5 / /data rw - xfs /dev/sde1 rw\n";

struct CatalogCase : test::NamedCase {
    std::string_view mountinfo;
    // Compared whole, so order counts: the root, then the others sorted by mount point. Blanks in
    // a mount point stay written as \040, and a label follows after a blank in brackets, as in
    // "/home [Home]".
    std::vector<std::string> expected;
};

class DriveEntries : public testing::TestWithParam<CatalogCase> {};

TEST_P(DriveEntries, OfferOnlyWhatAUserCallsDrives) {
    // Everything is 1 GiB but the empty filesystem and the files bound into the container.
    const std::map<std::string, std::int64_t> sizes = {
        {"/mnt/empty", 0}, {"/etc/hosts", 0}, {"/etc/hostname", 0}, {"/mnt/ramfs", 0}};
    // Keyed by device, so /home and /srv/home, both on 259:3, would each get "Home". The desktop
    // case expects just /home, since a device bound a second time is not a second drive.
    const std::map<dev_t, std::string> labels = {{makedev(8, 17), "USB STICK"},
                                                 {makedev(259, 3), "Home"}};
    DriveProbe probe;
    // The lookup uses the mount point as parseMountinfo leaves it, with escapes undone. Both
    // callbacks hold the maps by reference, so the maps must live until driveEntries returns.
    probe.totalBytes = [&](const MountEntry& mount) {
        auto found = sizes.find(mount.mountPoint);
        return found != sizes.end() ? found->second : std::int64_t{1} << 30;
    };
    // An empty string stands for no label, and the entry then has no brackets: "/boot", not "/boot
    // []".
    probe.label = [&](const MountEntry& mount) {
        auto found = labels.find(mount.device);
        return found != labels.end() ? found->second : std::string();
    };
    EXPECT_EQ(driveEntries(parseMountinfo(GetParam().mountinfo), probe), GetParam().expected);
}

// In the container, /etc/hosts and /etc/hostname come before /cache in the table and share its
// device 254:0, yet their size of 0 drops them without using up the device, so /cache is still
// offered. In the third case /mnt/rootbind goes because it repeats the root's 8:1, and /mnt/a
// appears once although two rows name it. The last case gets "/" although no row mounts it.
INSTANTIATE_TEST_SUITE_P(
    , DriveEntries,
    testing::Values(CatalogCase{"Desktop",
                                kDesktop,
                                {"/", "/boot", "/boot/efi", "/home [Home]", "/media/my\\040disk",
                                 "/mnt/nfs", "/mnt/ram\\040disk",
                                 "/run/media/kim/USB\\040STICK [USB STICK]", "/tmp"}},
                    CatalogCase{"ContainerRootIsOverlay", kContainer, {"/", "/cache"}},
                    CatalogCase{"BindsAndOvermount", kBindsAndOvermount, {"/", "/mnt/a"}},
                    CatalogCase{"NoRootEntry", kNoRootEntry, {"/", "/data"}}),
    test::CaseName{});

// Every mount reports 0 bytes here, which drops /mnt/a, but the root must survive so that the list
// is not empty.
TEST(DriveEntriesRoot, IsOfferedWhateverItsSize) {
    DriveProbe probe;
    probe.totalBytes = [](const MountEntry&) { return std::int64_t{0}; };
    EXPECT_EQ(driveEntries(parseMountinfo(kBindsAndOvermount), probe),
              std::vector<std::string>{"/"});
}

// An escape is \x and two hex digits. Anything else stays as it stands, backslash included, so a
// label that merely looks escaped loses no characters.
TEST(DecodeLabelName, UndoesUdevHexEscapes) {
    EXPECT_EQ(decodeLabelName("USB\\x20STICK"), "USB STICK");
    EXPECT_EQ(decodeLabelName("a\\x2fb\\x5"), "a/b\\x5"); // the last escape is cut short
    EXPECT_EQ(decodeLabelName("no\\xzzescape"), "no\\xzzescape");
}

TEST(LinuxDriveCatalog, OffersTheRootFirstOnThisMachine) {
    LinuxDriveCatalog catalog;
    std::vector<std::string> entries = catalog.entries();
    ASSERT_FALSE(entries.empty());
    // Cuts off a label, which depends on the machine: "/ [System]" gives "/". With no blank, find
    // returns npos and substr keeps the whole entry.
    EXPECT_EQ(entries.front().substr(0, entries.front().find(' ')), "/");
}

// With no table to open, the root is still offered and changed() stays false, so a caller that
// polls it is not sent into endless rereads.
TEST(LinuxDriveCatalog, WithoutAMountTableOffersTheRoot) {
    LinuxDriveCatalog catalog("/nonexistent-proc");
    EXPECT_EQ(catalog.entries(), std::vector<std::string>{"/"});
    EXPECT_FALSE(catalog.changed());
}

// Looks that answer 1 GiB for every path (0 for the empty filesystems) but those in their
// `late`, which did not answer in time.
test::FakeLooks gibLooks() {
    // The paths compared here end in a slash, because the catalog asks for a mount by its root
    // path. 1 << 30 still fits an int; a larger power would need a 64-bit operand.
    test::FakeLooks looks;
    looks.answer = [](const std::string& path) {
        return DriveLook{path == "/mnt/empty/" || path == "/mnt/ramfs/" ? 0 : 1 << 30, "",
                         std::nullopt};
    };
    return looks;
}

TEST(LinuxDriveCatalog, ListsAMountThatDidNotAnswerInTimeByItsMountPoint) {
    test::TempDir proc;
    std::filesystem::create_directory(proc.path() / "self");
    test::writeBytes(proc.file("self/mountinfo"), kDesktop);
    // "no-labels" is never created, so /home and the USB stick are expected without the labels
    // they have in the first test.
    LinuxDriveCatalog catalog(proc.path().string(), (proc.path() / "no-labels").string());
    test::FakeLooks looks = gibLooks();
    // One late mount would be dropped if its size were known, the other repeats a device. Not
    // knowing the size must keep the first and must not bring back the second, while /mnt/ramfs,
    // which did answer 0, is left out.
    looks.late = {"/mnt/empty/", "/srv/home/"};

    const std::vector<std::string> entries = catalog.entries(looks);
    EXPECT_EQ(entries,
              (std::vector<std::string>{"/", "/boot", "/boot/efi", "/home", "/media/my\\040disk",
                                        "/mnt/empty", "/mnt/nfs", "/mnt/ram\\040disk",
                                        "/run/media/kim/USB\\040STICK", "/tmp"}))
        << "the empty filesystem is offered while its size is unknown; /srv/home is still "
           "the same device as /home";
    // Each candidate once, under the root path its row would query; the root and the system's
    // own mounts are never looked at.
    EXPECT_EQ(looks.asked, (std::vector<std::string>{
                               "/boot/", "/boot/efi/", "/home/", "/tmp/", "/srv/home/",
                               "/run/media/kim/USB\\040STICK/", "/media/my\\040disk/", "/mnt/nfs/",
                               "/mnt/empty/", "/mnt/ram\\040disk/", "/mnt/ramfs/"}));
}

TEST(LinuxDriveCatalog, ARereadForALateAnswerLooksOnlyAtTheMountsStillUnknown) {
    test::TempDir proc;
    std::filesystem::create_directory(proc.path() / "self");
    test::writeBytes(proc.file("self/mountinfo"), kDesktop);
    LinuxDriveCatalog catalog(proc.path().string(), (proc.path() / "no-labels").string());
    test::FakeLooks looks = gibLooks();
    looks.late = {"/mnt/empty/"};
    const std::vector<std::string> first = catalog.entries(looks);

    // The table is unchanged (a file never flags a change); the late mount has answered.
    looks.late.clear();
    // Passing the same looks object matters: its `asked` is compared after this call and must hold
    // the paths of this read alone.
    const std::vector<std::string> second = catalog.entries(looks);
    EXPECT_EQ(looks.asked, std::vector<std::string>{"/mnt/empty/"})
        << "the mounts that answered are not asked again";
    // The expected list is the first one less /mnt/empty, which is in there because a late mount
    // is listed by its mount point.
    std::vector<std::string> expected = first;
    expected.erase(std::find(expected.begin(), expected.end(), "/mnt/empty"));
    EXPECT_EQ(second, expected) << "now known to be empty, it is left out";
}

TEST(LinuxDriveCatalog, LooksAtAMountWithStatfsAndReadsItsFreeSpaceToo) {
    // One object serves all three looks, so a failed look must also clear what "/" left in it,
    // both the size and the figures.
    DriveLook look;
    lookAtMount("/", look);
    EXPECT_GT(look.totalBytes, 0);
    ASSERT_TRUE(look.figures.has_value()) << "the row's query on it needs none of its own";
    EXPECT_EQ(look.figures->totalBytes, look.totalBytes);
    // Free space can include blocks reserved for root, which are not available to ordinary users;
    // hence less or equal.
    EXPECT_LE(look.figures->availableBytes, look.figures->freeBytes);
    // The trailing slash makes the kernel resolve the path as a directory, so a regular file fails
    // with ENOTDIR instead of reporting the size of /proc.
    lookAtMount("/proc/self/status/", look);
    EXPECT_EQ(look.totalBytes, 0) << "no directory";
    EXPECT_FALSE(look.figures.has_value());
    lookAtMount("/nonexistent-vistrel/", look);
    EXPECT_EQ(look.totalBytes, 0);
    EXPECT_FALSE(look.figures.has_value());
}

// MS_PRIVATE is needed besides unshare: a copied namespace keeps shared propagation, and the tmpfs
// would otherwise appear on the host too. Both calls need privileges, so an ordinary user's run
// skips the test.
TEST(LinuxDriveCatalog, ChangedReportsAMountUntilTheNextRead) {
    // A mount namespace of this test's own, so that nothing shows outside it.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        GTEST_SKIP() << "cannot make a mount namespace here: " << std::strerror(errno);
    }
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/vistrel-catalog-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);

    // An open mountinfo file keeps showing the namespace it was opened in, so a catalog made
    // before unshare would miss the mount below.
    LinuxDriveCatalog catalog; // opened in the new namespace
    std::vector<std::string> before = catalog.entries();
    EXPECT_FALSE(catalog.changed());

    // The size option gives the tmpfs a total above 0, without which it would be left out as
    // empty.
    ASSERT_EQ(::mount("tmpfs", dir, "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
    EXPECT_TRUE(catalog.changed());
    EXPECT_TRUE(catalog.changed()) << "the change is kept until entries() reads it";
    std::vector<std::string> after = catalog.entries();
    EXPECT_NE(std::find(after.begin(), after.end(), dir), after.end())
        << "a tmpfs a user mounts is a drive";
    EXPECT_FALSE(catalog.changed());

    // Unmounting comes before rmdir, which fails with EBUSY on a mount point. It counts as a
    // change just as mounting does.
    ASSERT_EQ(::umount(dir), 0);
    EXPECT_TRUE(catalog.changed());
    ::rmdir(dir);
}

} // namespace
} // namespace vistrel
