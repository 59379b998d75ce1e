#pragma once

#include "platform/linux/mountinfo.h"

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// The names udev gives block devices: the file names in /dev/disk/by-label and
// /dev/disk/by-uuid, as they are (unsafe bytes written "\xHH", so never a blank), by device.
// A label names one device there however many carry it; `fsLabels` has the label of each
// mounted device from the udev database, in the same form, so that a label two disks carry is
// known as such.
struct DeviceNames {
    std::map<dev_t, std::string> labels;
    std::map<dev_t, std::string> uuids;
    std::map<dev_t, std::string> fsLabels;
};

// A short text that names the drive mounted at a drive part: "LABEL=" and its label where that
// fits `limit` bytes, else "UUID=" and as much of its UUID as fits, which stay the same wherever
// and whenever the drive is mounted; else (a RAM disk, a network share, a subvolume, a drive
// not mounted now) "MOUNT=" and a digest of the mount point, which finds the same mount point
// again among the mounts of the next start. "" only where `limit` is too small for any.
std::string stableDriveName(const std::vector<MountEntry>& mounts, std::string_view drivePart,
                            const DeviceNames& names, std::size_t limit);

// Whether a drive part is such a name rather than a mount point; the second, whether it is a
// mount point's digest.
bool isStableDriveName(std::string_view drivePart);
bool isMountDigest(std::string_view drivePart);

// The drive part (the escaped mount point) where the drive a stable name names is mounted
// now, at its shortest mount point that is a drive (see isSystemMount; for "MOUNT=", the mount
// point of that digest); "" when it is not mounted, or a UUID prefix names more than one
// device. A label that more than one mounted disk carries takes the one its by-label link
// leads to (else the first), and gives the drive parts of the others in `others`.
std::string resolveStableDriveName(const std::vector<MountEntry>& mounts,
                                   std::string_view stableName, const DeviceNames& names,
                                   std::vector<std::string>& others);

// Reads the names of the block devices in the two directories, and the labels of the mounted
// ones in the udev database in dataDir ("b<major>:<minor>", its line "E:ID_FS_LABEL_ENC=").
DeviceNames readDeviceNames(const std::string& labelDir, const std::string& uuidDir,
                            const std::string& dataDir, const std::vector<MountEntry>& mounts);

} // namespace vistrel
