#pragma once

#include "platform/drive_catalog.h"
#include "platform/linux/mount_table.h"
#include "platform/linux/mountinfo.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// What the catalog asks the host about a mounted filesystem.
struct DriveProbe {
    // Size in bytes; 0 for an empty filesystem and for a mount point that is no directory
    // (a file bind-mounted into a container); kUnknownSize where the filesystem did not
    // answer in time, which keeps the mount in the list.
    std::function<std::int64_t(const MountEntry&)> totalBytes;
    // The volume label, empty where there is none. May be left unset.
    std::function<std::string(const MountEntry&)> label;
};

inline constexpr std::int64_t kUnknownSize = -1;

// Whether a mount is the system's own business rather than a drive: a pseudo filesystem, a
// container layer, a snap or portal, or anything under /proc, /sys, /dev, /run (but
// /run/media, where removable media appear), /snap, or a hidden directory. An in-memory
// filesystem elsewhere (a tmpfs at /tmp, a RAM disk under /mnt or /media) is a drive.
bool isSystemMount(const MountEntry& mount);

// The drive list's entries for a mount table: the mounts a user calls drives, each device
// once (at its shortest mount point), none of size 0, sorted by mount point. The root is
// always offered, first, whatever its type (in a container it is an overlay), and never
// looked at. An entry is the escaped mount point, then " [label]" where the volume has a label.
std::vector<std::string> driveEntries(const std::vector<MountEntry>& mounts,
                                      const DriveProbe& probe);

// A name in /dev/disk/by-label, where udev writes unsafe bytes as "\xHH", read back.
std::string decodeLabelName(std::string_view name);

// The look at one mount: its size and free space, from statfs of its root opened as a
// directory (a file bind-mounted into a container has size 0). `rootPath` is the drive part
// of its entry text and a separator, as a row's query is given it.
void lookAtMount(const std::string& rootPath, DriveLook& out);

// The drives of this machine, from <procRoot>/self/mountinfo, with the labels found in
// labelDir (and, for a label two disks carry, in the udev database). changed() is one poll of the
// mount table, kept open for that. The mount table and the labels are the kernel's own and answer
// at once; only the look at each mount's own filesystem can block, so that goes through the looks.
class LinuxDriveCatalog final : public DriveCatalog {
public:
    explicit LinuxDriveCatalog(const std::string& procRoot = "/proc",
                               std::string labelDir = "/dev/disk/by-label",
                               std::string uuidDir = "/dev/disk/by-uuid",
                               std::string udevDataDir = "/run/udev/data");

    using DriveCatalog::entries;
    std::vector<std::string> entries(DriveLooks& looks) override;
    bool changed() override;
    // "LABEL=<label>" or "UUID=<prefix>" (see stableDriveName).
    std::string stableName(std::string_view drivePart, std::size_t limit) override;
    bool isStableName(std::string_view drivePart) override;
    using DriveCatalog::resolve;
    std::string resolve(std::string_view stableName, std::vector<std::string>& others) override;

private:
    MountTable m_table;
    MountTable m_lookup; // for the names: reading it leaves changed() to the lists
    std::string m_labelDir;
    std::string m_uuidDir;
    std::string m_udevDataDir;
    // The size each mount's look found since the table last changed (kUnknownSize where the
    // look did not answer in time), by root path.
    std::map<std::string, std::int64_t, std::less<>> m_sizes;
};

} // namespace vistrel
