/*
 * Turns the drive mounted at a place into a short text that still finds it after a restart, and
 * turns such a text back into a mount point. Both ways work on the mounts and device names the
 * caller passes in; readDeviceNames gathers the names from the link directories and the udev
 * database. The device number joins the two: mounts carry it and the name maps are keyed by it. Of
 * several mounts on one point the last in the list counts, so the list has to be in mount order.
 */
#include "platform/linux/stable_drive_name.h"

#include "platform/linux/drive_catalog.h"
#include "settings/drive_text.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <system_error>

namespace vistrel {

namespace {

constexpr std::string_view kLabel = "LABEL=";
constexpr std::string_view kUuid = "UUID=";
constexpr std::string_view kMount = "MOUNT=";
constexpr std::size_t kDigestSize = 16; // hex digits

// A digest of a mount point (its bytes, unescaped): 64-bit FNV-1a in hex.
std::string mountDigest(std::string_view mountPoint) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : mountPoint) {
        // The cast keeps a byte above 0x7F, as in a UTF-8 name, from being sign-extended where
        // char is signed, which would give another digest.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string digest(kDigestSize, '0');
    // Fills from the last digit to the first, four bits at a time. All 16 places are written, so a
    // small hash keeps its leading zeros.
    for (std::size_t i = kDigestSize; i-- > 0; hash >>= 4) {
        digest[i] = kHex[hash & 0xF];
    }
    return digest;
}

// The mount that a later mount on the same point does not hide.
const MountEntry* visibleAt(const std::vector<MountEntry>& mounts, std::string_view mountPoint) {
    const MountEntry* found = nullptr;
    for (const MountEntry& mount : mounts) {
        if (mount.mountPoint == mountPoint) {
            // No break here: a later match takes over. The pointer goes into the caller's list, so
            // callers can compare it with the address of an entry.
            found = &mount;
        }
    }
    return found;
}

// Finds the one device whose name equals `name`, or starts with it where `prefix` is set. With
// UUIDs 1234-AAAA and 1234-BBBB, the prefix 1234 gives nothing and 1234-A the first.
std::optional<dev_t> deviceNamed(const std::map<dev_t, std::string>& names, std::string_view name,
                                 bool prefix) {
    std::optional<dev_t> found;
    for (const auto& [device, text] : names) {
        if (prefix ? std::string_view(text).starts_with(name) : text == name) {
            if (found && *found != device) {
                return std::nullopt; // a prefix that two devices share names neither
            }
            found = device;
        }
    }
    return found;
}

std::map<dev_t, std::string> readNames(const std::string& dir) {
    std::map<dev_t, std::string> names;
    std::error_code error;
    for (const auto& link : std::filesystem::directory_iterator(dir, error)) {
        struct stat st {};
        // stat follows the link to the device node, whose st_rdev is the number looked up by a
        // mount's device. A dangling link is passed over, and of two links to one device emplace
        // keeps the first.
        if (::stat(link.path().c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
            names.emplace(st.st_rdev, link.path().filename().string());
        }
    }
    return names;
}

// The drive part of a device where it is mounted now and a drive list offers it: its shortest
// visible mount point that is no system mount; "" where there is none.
std::string driveOfDevice(const std::vector<MountEntry>& mounts, dev_t device) {
    const MountEntry* best = nullptr;
    for (const MountEntry& mount : mounts) {
        // Comparing addresses leaves out a mount hidden under another on the same point. The root
        // counts even with a system type, such as a container's overlay.
        if (mount.device != device || visibleAt(mounts, mount.mountPoint) != &mount ||
            (mount.mountPoint != "/" && isSystemMount(mount))) {
            continue;
        }
        // Equal lengths fall back on byte order, so the order of the mounts does not matter:
        // /mnt/b and /mnt/a give /mnt/a.
        if (best == nullptr || mount.mountPoint.size() < best->mountPoint.size() ||
            (mount.mountPoint.size() == best->mountPoint.size() &&
             mount.mountPoint < best->mountPoint)) {
            best = &mount;
        }
    }
    return best != nullptr ? escapeMountPath(best->mountPoint) : std::string();
}

std::map<dev_t, std::string> readUdevLabels(const std::string& dataDir,
                                            const std::vector<MountEntry>& mounts) {
    constexpr std::string_view kKey = "E:ID_FS_LABEL_ENC=";
    std::map<dev_t, std::string> labels;
    std::set<dev_t> read;
    for (const MountEntry& mount : mounts) {
        // Major 0 is no block device: a RAM disk, a share, a subvolume.
        if (major(mount.device) == 0 || !read.insert(mount.device).second) {
            // A failed insert means the device was already read through another of its mounts.
            continue;
        }
        std::ifstream entry(dataDir + "/b" + std::to_string(major(mount.device)) + ':' +
                            std::to_string(minor(mount.device)));
        for (std::string line; std::getline(entry, line);) {
            if (line.starts_with(kKey) && line.size() > kKey.size()) {
                labels.emplace(mount.device, line.substr(kKey.size()));
                break;
            }
        }
    }
    return labels;
}

} // namespace

bool isStableDriveName(std::string_view drivePart) {
    return hasStableNameForm(drivePart);
}

bool isMountDigest(std::string_view drivePart) {
    return drivePart.starts_with(kMount);
}

std::string stableDriveName(const std::vector<MountEntry>& mounts, std::string_view drivePart,
                            const DeviceNames& names, std::size_t limit) {
    const std::string mountPoint = unescapeMountPath(drivePart);
    // Any mount point has this one; a label or UUID goes with the drive wherever it is mounted.
    std::string digest = limit >= kMount.size() + kDigestSize
                             ? std::string(kMount) + mountDigest(mountPoint)
                             : std::string();
    const MountEntry* mount = visibleAt(mounts, mountPoint);
    // With nothing mounted there, no device is known to look up a label or UUID by.
    if (mount == nullptr) {
        return digest;
    }
    // A label another mounted disk carries too could lead to that one next time.
    const auto sharedLabel = [&](const std::string& label) {
        return std::any_of(names.fsLabels.begin(), names.fsLabels.end(), [&](const auto& other) {
            return other.first != mount->device && other.second == label;
        });
    };
    // A label goes in whole or not at all: with a limit of 24, at most 18 bytes fit after the 6 of
    // the prefix, and a longer one leaves the choice to the UUID.
    if (const auto label = names.labels.find(mount->device);
        label != names.labels.end() && kLabel.size() + label->second.size() <= limit &&
        !label->second.empty() && !sharedLabel(label->second)) {
        return std::string(kLabel) + label->second;
    }
    if (const auto uuid = names.uuids.find(mount->device);
        uuid != names.uuids.end() && limit > kUuid.size() && !uuid->second.empty()) {
        // Cuts the UUID to the room left: a limit of 24 keeps 19 characters of 36. The check that
        // limit exceeds 5 keeps the subtraction from wrapping round.
        const std::string prefix = uuid->second.substr(0, limit - kUuid.size());
        // A prefix that another listed device shares is given up, since resolving it would find
        // neither.
        if (deviceNamed(names.uuids, prefix, true) == mount->device) {
            return std::string(kUuid) + prefix;
        }
    }
    return digest;
}

std::string resolveStableDriveName(const std::vector<MountEntry>& mounts,
                                   std::string_view stableName, const DeviceNames& names,
                                   std::vector<std::string>& others) {
    others.clear();
    if (stableName.starts_with(kMount)) {
        const std::string_view digest = stableName.substr(kMount.size());
        for (const MountEntry& mount : mounts) {
            if (mountDigest(mount.mountPoint) == digest &&
                visibleAt(mounts, mount.mountPoint) == &mount &&
                (mount.mountPoint == "/" || !isSystemMount(mount))) {
                return escapeMountPath(mount.mountPoint);
            }
        }
        // The root is a drive with or without an entry of its own (a chroot's has none).
        return digest == mountDigest("/") ? std::string("/") : std::string();
    }
    // The devices the name fits, the one its link leads to first.
    std::vector<dev_t> devices;
    // A bare "LABEL=" or "UUID=" names nothing; an empty UUID would be a prefix of every one.
    if (stableName.starts_with(kLabel) && stableName.size() > kLabel.size()) {
        const std::string_view label = stableName.substr(kLabel.size());
        if (const auto linked = deviceNamed(names.labels, label, false)) {
            devices.push_back(*linked);
        }
        for (const auto& [device, text] : names.fsLabels) {
            // The linked device is already at the front and must not come twice; the others follow
            // in device number order.
            if (text == label && (devices.empty() || devices.front() != device)) {
                devices.push_back(device);
            }
        }
    } else if (stableName.starts_with(kUuid) && stableName.size() > kUuid.size()) {
        if (const auto device = deviceNamed(names.uuids, stableName.substr(kUuid.size()), true)) {
            devices.push_back(*device);
        }
    }
    std::string taken;
    for (const dev_t device : devices) {
        std::string at = driveOfDevice(mounts, device);
        // A device with no drive to offer is passed over and the next moves up, so the linked one
        // leads only while it is mounted.
        if (at.empty()) {
            continue;
        }
        if (taken.empty()) {
            taken = std::move(at);
        } else {
            others.push_back(std::move(at));
        }
    }
    return taken;
}

DeviceNames readDeviceNames(const std::string& labelDir, const std::string& uuidDir,
                            const std::string& dataDir, const std::vector<MountEntry>& mounts) {
    return {readNames(labelDir), readNames(uuidDir), readUdevLabels(dataDir, mounts)};
}

} // namespace vistrel
