#include "platform/linux/disk_space.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

namespace vistrel {
namespace {

// ---- the stale-mount rule on fixture text

constexpr std::string_view kMounts = "29 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                     "35 29 8:3 / /home rw - ext4 /dev/sda3 rw\n"
                                     "36 29 0:40 / /media/my\\040disk rw - btrfs /dev/sdb1 rw\n";

struct MountPointCase : test::NamedCase {
    std::string_view path;
    PathMount stat;
    bool expected;
};

class IsMountPoint : public testing::TestWithParam<MountPointCase> {};

TEST_P(IsMountPoint, HoldsOnlyWhereAnEntryOfThePathsFilesystemIsMountedAtIt) {
    const MountPointCase& c = GetParam();
    EXPECT_EQ(isMountPoint(parseMountinfo(kMounts), c.path, c.stat), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    , IsMountPoint,
    testing::Values(
        MountPointCase{"Root", "/", {makedev(8, 1), -1}, true},
        MountPointCase{"TrailingSeparator", "/home/", {makedev(8, 3), -1}, true},
        MountPointCase{"BlankInMountPoint", "/media/my disk/", {makedev(0, 40), -1}, true},
        // After an unmount the directory lies on its parent's filesystem.
        MountPointCase{"UnmountedDirectory", "/home/", {makedev(8, 1), -1}, false},
        MountPointCase{"DeviceWithNoEntry", "/home/", {makedev(8, 9), -1}, false},
        MountPointCase{"SubdirectoryOfAMount", "/home/kim/", {makedev(8, 3), -1}, false},
        // A btrfs subvolume's st_dev is not the device mountinfo shows; the mount id decides.
        MountPointCase{"MountIdDecides", "/media/my disk/", {makedev(0, 77), 36}, true},
        MountPointCase{"MountIdOfTheParent", "/home/", {makedev(8, 3), 29}, false},
        MountPointCase{"MountIdWithNoEntry", "/home/", {makedev(8, 3), 99}, false},
        // In a chroot the root is a directory of a filesystem mounted elsewhere: no entry
        // has its device or mount id, and it is still the process's root.
        MountPointCase{"RootOfAChroot", "/", {makedev(8, 9), -1}, true},
        MountPointCase{"RootOfAChrootByMountId", "/", {makedev(8, 9), 99}, true}),
    test::CaseName{});

// ---- the real backend

DiskFigures statvfsFigures(const char* path) {
    struct statvfs vfs {};
    EXPECT_EQ(::statvfs(path, &vfs), 0) << path;
    DiskFigures figures;
    const auto unit = static_cast<std::int64_t>(vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize);
    figures.totalBytes = static_cast<std::int64_t>(vfs.f_blocks) * unit;
    figures.freeBytes = static_cast<std::int64_t>(vfs.f_bfree) * unit;
    figures.availableBytes = static_cast<std::int64_t>(vfs.f_bavail) * unit;
    return figures;
}

struct DfFigures {
    std::int64_t size = 0;
    std::int64_t used = 0;
};

// Size and Used of `df -B1` for a path; none where df cannot be run.
std::optional<DfFigures> dfFigures(const std::string& path) {
    std::string command = "df -B1 --output=size,used '" + path + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    char header[256] = {};
    long long size = 0;
    long long used = 0;
    bool read = std::fgets(header, sizeof header, pipe) != nullptr &&
                std::fscanf(pipe, "%lld %lld", &size, &used) == 2;
    if (::pclose(pipe) != 0 || !read) {
        return std::nullopt;
    }
    return DfFigures{size, used};
}

void expectSameFigures(const DiskFigures& got, const DiskFigures& want) {
    EXPECT_EQ(got.totalBytes, want.totalBytes);
    // Free space moves while other programs write; the total does not.
    EXPECT_NEAR(static_cast<double>(got.freeBytes), static_cast<double>(want.freeBytes),
                64.0 * 1024 * 1024);
    EXPECT_NEAR(static_cast<double>(got.availableBytes), static_cast<double>(want.availableBytes),
                64.0 * 1024 * 1024);
    EXPECT_LE(got.availableBytes, got.freeBytes) << "the root reserve is free, not available";
}

TEST(LinuxDiskSpace, RootAgreesWithStatvfsAndDf) {
    LinuxDiskSpace disk;
    DiskFigures figures;
    ASSERT_TRUE(disk.query("/", figures));
    expectSameFigures(figures, statvfsFigures("/"));
    if (std::optional<DfFigures> df = dfFigures("/")) {
        EXPECT_EQ(figures.totalBytes, df->size);
        EXPECT_NEAR(static_cast<double>(figures.usedBytes()), static_cast<double>(df->used),
                    64.0 * 1024 * 1024);
    }
}

TEST(LinuxDiskSpace, FailsForAPathThatIsNoMountPoint) {
    char dir[] = "/tmp/vistrel-plain-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    LinuxDiskSpace disk;
    DiskFigures figures;
    figures.totalBytes = 7;
    EXPECT_FALSE(disk.query(std::string(dir) + "/", figures)) << "a plain directory";
    EXPECT_FALSE(disk.query("/nonexistent-drive/", figures));
    EXPECT_FALSE(disk.query("relative/", figures));
    EXPECT_EQ(figures.totalBytes, 7) << "a failed query leaves the figures alone";
    ::rmdir(dir);
}

// The backend reads the mount table from the procRoot it is given.
class FixtureProc : public testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/vistrel-proc-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        m_root = dir;
        std::filesystem::create_directories(m_root / "self");
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    void writeMountinfo(const std::string& text) {
        std::ofstream(m_root / "self" / "mountinfo") << text;
    }

    std::filesystem::path m_root;
};

TEST_F(FixtureProc, TrustsTheRootWithoutAnEntryOfItsOwnButNotAPlainDirectory) {
    // The table of a chroot: what is mounted inside it, nothing at "/" and nothing with the
    // root's device or mount id.
    writeMountinfo("9998 1 4095:4095 / /proc rw - proc proc rw\n"
                   "9999 1 4094:4094 / /dev rw - devtmpfs udev rw\n");
    LinuxDiskSpace disk(m_root.string());
    DiskFigures figures;
    ASSERT_TRUE(disk.query("/", figures));
    expectSameFigures(figures, statvfsFigures("/"));

    char dir[] = "/tmp/vistrel-plain-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    EXPECT_FALSE(disk.query(std::string(dir) + "/", figures)) << "a plain directory";
    ::rmdir(dir);
}

TEST_F(FixtureProc, WithoutAMountTableTrustsStatvfs) {
    DiskFigures figures;
    EXPECT_TRUE(LinuxDiskSpace((m_root / "missing").string()).query("/", figures));
}

// A tmpfs mounted in a private mount namespace, at a directory with a blank in its name.
class TmpfsDrive : public testing::Test {
protected:
    void SetUp() override {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            GTEST_SKIP() << "cannot make a mount namespace here (needs root or user "
                            "namespaces): "
                         << std::strerror(errno);
        }
        char dir[] = "/tmp/vistrel-disk-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        m_parent = dir;
        m_mountPoint = m_parent + "/my disk";
        ASSERT_EQ(::mkdir(m_mountPoint.c_str(), 0700), 0);
        if (::mount("tmpfs", m_mountPoint.c_str(), "tmpfs", 0, "size=8m") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        }
        m_mounted = true;
    }
    void TearDown() override {
        if (m_mounted) {
            ::umount(m_mountPoint.c_str());
        }
        if (!m_parent.empty()) {
            std::filesystem::remove_all(m_parent);
        }
    }

    // The root path a drive row hands over: the escaped drive part and a separator.
    std::string rootPath() const { return m_parent + "/my\\040disk/"; }

    std::string m_parent;
    std::string m_mountPoint;
    bool m_mounted = false;
};

TEST_F(TmpfsDrive, AgreesWithDfWhileMountedAndFailsOnceUnmounted) {
    LinuxDiskSpace disk; // opened in this namespace, so it sees the tmpfs
    std::ofstream(m_mountPoint + "/fill") << std::string(300 * 1024, 'x');

    DiskFigures figures;
    ASSERT_TRUE(disk.query(rootPath(), figures));
    EXPECT_EQ(figures.totalBytes, 8 * 1024 * 1024);
    std::optional<DfFigures> df = dfFigures(m_mountPoint);
    ASSERT_TRUE(df.has_value()) << "df -B1 " << m_mountPoint;
    EXPECT_EQ(figures.totalBytes, df->size);
    EXPECT_EQ(figures.usedBytes(), df->used);
    EXPECT_GE(figures.usedBytes(), 300 * 1024);

    ASSERT_EQ(::umount(m_mountPoint.c_str()), 0);
    m_mounted = false;
    struct statvfs vfs {};
    ASSERT_EQ(::statvfs(m_mountPoint.c_str(), &vfs), 0) << "the directory still answers";
    EXPECT_FALSE(disk.query(rootPath(), figures));
    EXPECT_FALSE(disk.query(m_parent + "/", figures));

    ASSERT_EQ(::mount("tmpfs", m_mountPoint.c_str(), "tmpfs", 0, "size=4m"), 0);
    m_mounted = true;
    ASSERT_TRUE(disk.query(rootPath(), figures)) << "the drive is back";
    EXPECT_EQ(figures.totalBytes, 4 * 1024 * 1024);
}

} // namespace
} // namespace vistrel
