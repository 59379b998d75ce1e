#include "platform/linux/stable_drive_name.h"

#include "support/case_name.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <sys/sysmacros.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vistrel {
namespace {

// A stick with a label, an unlabelled disk mounted under its UUID (twice, once hidden by a
// later mount), a share without a block device.
const std::vector<MountEntry>& mounts() {
    static const std::vector<MountEntry> table = parseMountinfo(
        "29 1 259:2 / / rw - ext4 /dev/nvme0n1p2 rw\n"
        "42 29 8:17 / /media/kim/a\\040very\\040long\\040mount\\040point rw - vfat /dev/sdb1 rw\n"
        "43 29 8:33 / /media/kim/5f1c2d6e-8a1b-4c3d-9e0f-123456789abc rw - ext4 /dev/sdc1 rw\n"
        "44 29 8:33 / /mnt/second rw - ext4 /dev/sdc1 rw\n"
        "45 29 8:49 / /mnt/hidden rw - ext4 /dev/sdd1 rw\n"
        "46 29 0:50 / /mnt/hidden rw - tmpfs tmpfs rw\n"
        "47 29 0:51 / /srv/share/with/a/long/path/name rw - nfs4 server:/x rw\n"
        "48 29 8:81 / /media/kim/a\\040label\\040that\\040just\\040fits rw - vfat /dev/sdf1 rw\n");
    return table;
}

DeviceNames names() {
    DeviceNames n;
    n.labels = {{makedev(8, 17), "KIMS\\x20STICK"},
                {makedev(8, 65), "a-label-longer-than-twenty-two"},
                {makedev(8, 81), "TWENTY-TWO-BYTES-LABEL"}};
    n.uuids = {{makedev(8, 17), "1A2B-3C4D"},
               {makedev(8, 33), "5f1c2d6e-8a1b-4c3d-9e0f-123456789abc"},
               {makedev(8, 49), "77777777-0000-0000-0000-000000000000"},
               {makedev(8, 65), "5f1c2d6e-ffff-4c3d-9e0f-123456789abc"}};
    return n;
}

// 64-bit FNV-1a of the mount point, in hex, as a reference.
std::string digestOf(std::string_view mountPoint) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : mountPoint) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string resolved(const std::vector<MountEntry>& table, std::string_view name,
                     const DeviceNames& names) {
    std::vector<std::string> others;
    return resolveStableDriveName(table, name, names, others);
}

struct NameCase : test::NamedCase {
    std::string drivePart;
    std::string stable; // "" where none
    std::string resolved;
};

class StableDriveNameRoundTrip : public testing::TestWithParam<NameCase> {};

TEST_P(StableDriveNameRoundTrip, NamesTheSameDriveAndResolvesBack) {
    const auto& c = GetParam();
    const std::string stable = stableDriveName(mounts(), c.drivePart, names(), 28);
    EXPECT_EQ(stable, c.stable);
    EXPECT_LE(stable.size(), 28u);
    if (!stable.empty()) {
        EXPECT_TRUE(isStableDriveName(stable));
        EXPECT_EQ(stable.find(' '), std::string::npos);
        EXPECT_EQ(resolved(mounts(), stable, names()), c.resolved);
    }
}

INSTANTIATE_TEST_SUITE_P(
    , StableDriveNameRoundTrip,
    testing::Values(
        NameCase{"Label", "/media/kim/a\\040very\\040long\\040mount\\040point",
                 "LABEL=KIMS\\x20STICK", "/media/kim/a\\040very\\040long\\040mount\\040point"},
        // The UUID prefix that fits is shared with no other disk; the shortest mount
        // point is where it comes back.
        NameCase{"UuidPrefixAtItsShortestMount", "/media/kim/5f1c2d6e-8a1b-4c3d-9e0f-123456789abc",
                 "UUID=5f1c2d6e-8a1b-4c3d-9e0f", "/mnt/second"},
        // "LABEL=" and 22 bytes: the whole record.
        NameCase{"LabelThatExactlyFits", "/media/kim/a\\040label\\040that\\040just\\040fits",
                 "LABEL=TWENTY-TWO-BYTES-LABEL",
                 "/media/kim/a\\040label\\040that\\040just\\040fits"},
        // Without a name of the device: the mount point's digest, which finds the
        // visible mount there (not the hidden disk).
        NameCase{"HiddenMountByItsMountPoint", "/mnt/hidden", "MOUNT=" + digestOf("/mnt/hidden"),
                 "/mnt/hidden"},
        NameCase{"NoBlockDevice", "/srv/share/with/a/long/path/name",
                 "MOUNT=" + digestOf("/srv/share/with/a/long/path/name"),
                 "/srv/share/with/a/long/path/name"},
        NameCase{"NotMountedNow", "/media/gone", "MOUNT=" + digestOf("/media/gone"), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StableDriveName, ResolvesOnlyWhatNamesOneMountedDrive) {
    EXPECT_EQ(resolved(mounts(), "UUID=5f1c2d6e", names()), ""); // two disks
    EXPECT_EQ(resolved(mounts(), "LABEL=a-label-longer-than-twenty-two", names()),
              ""); // not mounted now
    EXPECT_EQ(resolved(mounts(), "UUID=", names()), "");
    EXPECT_EQ(resolved(mounts(), "/media/x", names()), "");
    EXPECT_FALSE(isStableDriveName("/media/LABEL=x"));
    EXPECT_EQ(resolved(mounts(), "MOUNT=0123456789abcdef", names()), "");
    // The root is a drive where the table has no entry for it (a chroot).
    const std::vector<MountEntry> noRoot(mounts().begin() + 1, mounts().end());
    EXPECT_EQ(resolved(noRoot, "MOUNT=" + digestOf("/"), names()), "/");
    // No room for any name.
    EXPECT_EQ(stableDriveName(mounts(), "/srv/share/with/a/long/path/name", names(), 12), "");
    // A prefix that would name two disks is no name of either: the mount point's digest is.
    DeviceNames twins = names();
    twins.uuids[makedev(8, 65)] = "5f1c2d6e-8a1b-4c3d-9e0f-ffffffffffff";
    const std::string mountPoint = "/media/kim/5f1c2d6e-8a1b-4c3d-9e0f-123456789abc";
    EXPECT_EQ(stableDriveName(mounts(), mountPoint, twins, 28), "MOUNT=" + digestOf(mountPoint));
}

// Two disks mounted now whose UUIDs begin alike: the prefix that fits names neither, whichever
// of them the device order puts first (each is stored by its mount point's digest), and reading
// such a prefix back finds no drive.
TEST(StableDriveName, APrefixTwoMountedDisksShareNamesNeither) {
    std::vector<MountEntry> both = mounts();
    const std::vector<MountEntry> twin =
        parseMountinfo("50 29 8:1 / /media/kim/5f1c2d6e-8a1b-4c3d-9e0f-ffffffffffff rw - ext4 "
                       "/dev/sda1 rw\n");
    both.insert(both.end(), twin.begin(), twin.end());
    DeviceNames twins = names();
    twins.uuids[makedev(8, 1)] = "5f1c2d6e-8a1b-4c3d-9e0f-ffffffffffff";
    for (const char* mountPoint : {"/media/kim/5f1c2d6e-8a1b-4c3d-9e0f-123456789abc",
                                   "/media/kim/5f1c2d6e-8a1b-4c3d-9e0f-ffffffffffff"}) {
        EXPECT_EQ(stableDriveName(both, mountPoint, twins, 28), "MOUNT=" + digestOf(mountPoint));
        EXPECT_TRUE(stableDriveName(both, mountPoint, twins, 41).starts_with("UUID="))
            << "the whole UUID tells them apart";
    }
    EXPECT_EQ(resolved(both, "UUID=5f1c2d6e-8a1b-4c3d-9e0f", twins), "");
    EXPECT_EQ(resolved(both, "UUID=5f1c2d6e-8a1b-4c3d-9e0f-f", twins),
              "/media/kim/5f1c2d6e-8a1b-4c3d-9e0f-ffffffffffff");
}

// Two sticks of one label, both mounted (udev links the label to one of them, its database
// holds it for both): the row takes the one the link leads to, or the other where that one is
// not mounted, and knows of the other; the save stores either by its UUID. A hidden
// mount of a device is no place to watch it, nor a digest's.
TEST(StableDriveName, ALabelTwoDisksCarryTakesTheLinkedOneAndNamesTheOther) {
    std::vector<MountEntry> table =
        parseMountinfo("29 1 259:2 / / rw - ext4 /dev/nvme0n1p2 rw\n"
                       "60 29 8:17 / /.snapshots rw - ext4 /dev/sdb1 rw\n"
                       "61 29 8:17 / /media/kim/STICK rw - vfat /dev/sdb1 rw\n"
                       "62 29 8:33 / /media/kim/STICK1 rw - vfat /dev/sdc1 rw\n"
                       "63 29 0:52 / /mnt/.hidden-share rw - nfs4 server:/x rw\n");
    DeviceNames twins;
    twins.labels = {{makedev(8, 33), "STICK"}};
    twins.uuids = {{makedev(8, 17), "1A2B-3C4D"}, {makedev(8, 33), "5E6F-7A8B"}};
    twins.fsLabels = {{makedev(8, 17), "STICK"}, {makedev(8, 33), "STICK"}};
    std::vector<std::string> others;
    EXPECT_EQ(resolveStableDriveName(table, "LABEL=STICK", twins, others), "/media/kim/STICK1");
    EXPECT_EQ(others, std::vector<std::string>{"/media/kim/STICK"});
    EXPECT_EQ(stableDriveName(table, "/media/kim/STICK1", twins, 28), "UUID=5E6F-7A8B");

    table.pop_back(); // the share
    table.pop_back(); // the linked stick taken off (the database is read for mounted disks)
    twins.fsLabels.erase(makedev(8, 33));
    EXPECT_EQ(resolveStableDriveName(table, "LABEL=STICK", twins, others), "/media/kim/STICK");
    EXPECT_TRUE(others.empty());

    EXPECT_EQ(resolved(mounts(), "MOUNT=" + digestOf("/mnt/.hidden-share"), names()), "");
}

// "LABEL=Data" names the disk labelled Data and never one whose label only begins so
// (DataBackup), whether the Data disk is plugged in beside it or not.
struct LabelCase : test::NamedCase {
    bool dataPlugged;
    std::string resolved;
};

class LabelMatch : public testing::TestWithParam<LabelCase> {};

TEST_P(LabelMatch, IsTheWholeLabel) {
    std::string table = "29 1 259:2 / / rw - ext4 /dev/nvme0n1p2 rw\n"
                        "70 29 8:33 / /media/kim/DataBackup rw - ext4 /dev/sdc1 rw\n";
    DeviceNames disks;
    disks.labels = {{makedev(8, 33), "DataBackup"}};
    disks.fsLabels = disks.labels;
    if (GetParam().dataPlugged) {
        table += "71 29 8:17 / /media/kim/Data rw - ext4 /dev/sdb1 rw\n";
        disks.labels[makedev(8, 17)] = "Data";
        disks.fsLabels[makedev(8, 17)] = "Data";
    }
    const std::vector<MountEntry> mounted = parseMountinfo(table);
    std::vector<std::string> others;
    EXPECT_EQ(resolveStableDriveName(mounted, "LABEL=Data", disks, others), GetParam().resolved);
    EXPECT_EQ(others, std::vector<std::string>{});
    EXPECT_EQ(stableDriveName(mounted, "/media/kim/DataBackup", disks, 28), "LABEL=DataBackup");
    if (GetParam().dataPlugged) {
        EXPECT_EQ(stableDriveName(mounted, "/media/kim/Data", disks, 28), "LABEL=Data");
    }
}

INSTANTIATE_TEST_SUITE_P(, LabelMatch,
                         testing::Values(LabelCase{"BothPlugged", true, "/media/kim/Data"},
                                         LabelCase{"OnlyTheLongerLabelPlugged", false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The labels of the mounted block devices come from the udev database, one file per device.
TEST(StableDriveName, ReadsTheLabelsOfMountedDisksFromTheUdevDatabase) {
    const test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "data");
    test::writeBytes((dir.path() / "data" / "b8:17").string(),
                     "S:disk/by-label/STICK\nE:ID_FS_TYPE=vfat\nE:ID_FS_LABEL=STICK\n"
                     "E:ID_FS_LABEL_ENC=STICK\\x20ONE\n");
    test::writeBytes((dir.path() / "data" / "b8:33").string(), "E:ID_FS_LABEL_ENC=\n");
    test::writeBytes((dir.path() / "data" / "b8:97").string(), "E:ID_FS_LABEL_ENC=NOT-MOUNTED\n");
    const DeviceNames read =
        readDeviceNames((dir.path() / "none").string(), (dir.path() / "none").string(),
                        (dir.path() / "data").string(), mounts());
    EXPECT_EQ(read.fsLabels, (std::map<dev_t, std::string>{{makedev(8, 17), "STICK\\x20ONE"}}));
}

} // namespace
} // namespace vistrel
