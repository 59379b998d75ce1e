/*
 * Turns the mount table into the list of drives and translates between drives and their stable
 * names. For a list, entries() reads the table, has lookAtMount measure the mounts of unknown size
 * through the looks, stores the sizes by root path and lets driveEntries filter, deduplicate and
 * format the result. The name methods work on a second table, m_lookup, because reading m_table
 * would clear the change that changed() has yet to report.
 */
#include "platform/linux/drive_catalog.h"

#include "platform/backend.h"
#include "platform/linux/stable_drive_name.h"
#include "platform/system_mounts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <optional>

namespace vistrel {

namespace {

// Serves both as the key of m_sizes and as the path given to lookAtMount, which undoes the
// escapes. Storing and finding a size must both use this form.
std::string rootPathOf(const MountEntry& mount) {
    return escapeMountPath(mount.mountPoint) + '/';
}

// Labels by block device, from the links udev keeps for them.
std::map<dev_t, std::string> readLabels(const std::string& labelDir) {
    std::map<dev_t, std::string> labels;
    std::error_code error;
    // With the error code, a label directory that cannot be opened gives an empty range and so no
    // labels, instead of an exception.
    for (const auto& link : std::filesystem::directory_iterator(labelDir, error)) {
        struct stat st {};
        // stat follows the link to the device node, whose st_rdev is the number that mountinfo
        // shows for a filesystem on it. If two links lead to one device, emplace keeps the first.
        if (::stat(link.path().c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
            labels.emplace(st.st_rdev, decodeLabelName(link.path().filename().string()));
        }
    }
    return labels;
}

} // namespace

bool isSystemMount(const MountEntry& mount) {
    return isSystemMount(mount.fsType, mount.mountPoint);
}

std::vector<std::string> driveEntries(const std::vector<MountEntry>& mounts,
                                      const DriveProbe& probe) {
    // A later mount on the same mount point hides the earlier one.
    std::vector<const MountEntry*> visible;
    for (const MountEntry& mount : mounts) {
        auto hidden = std::find_if(visible.begin(), visible.end(), [&](const MountEntry* seen) {
            return seen->mountPoint == mount.mountPoint;
        });
        if (hidden != visible.end()) {
            *hidden = &mount;
        } else {
            visible.push_back(&mount);
        }
    }

    std::vector<const MountEntry*> drives;
    const MountEntry* root = nullptr;
    for (const MountEntry* mount : visible) {
        if (mount->mountPoint == "/") {
            // The root is caught before this test, so it is never probed. kUnknownSize is -1, not
            // 0, so a mount that did not answer stays in the list.
            root = mount;
        } else if (!isSystemMount(*mount) && probe.totalBytes(*mount) != 0) {
            drives.push_back(mount);
        }
    }
    if (root != nullptr) {
        drives.push_back(root);
    }

    // Each device once, at its shortest mount point; the root wins over its bind mounts.
    std::sort(drives.begin(), drives.end(), [](const MountEntry* a, const MountEntry* b) {
        // "/" is the shortest mount point possible, so it comes first and claims its device. A
        // device mounted at both "/srv/data" and "/data" is kept as "/data"; equal lengths are
        // settled by name, which keeps the choice stable.
        if (a->mountPoint.size() != b->mountPoint.size()) {
            return a->mountPoint.size() < b->mountPoint.size();
        }
        return a->mountPoint < b->mountPoint;
    });
    std::vector<const MountEntry*> unique;
    for (const MountEntry* drive : drives) {
        bool seen = std::any_of(unique.begin(), unique.end(), [drive](const MountEntry* kept) {
            return kept->device == drive->device;
        });
        if (!seen) {
            unique.push_back(drive);
        }
    }
    // Back to name order for display. "/" still leads, being a prefix of the other mount points.
    std::sort(unique.begin(), unique.end(), [](const MountEntry* a, const MountEntry* b) {
        return a->mountPoint < b->mountPoint;
    });

    std::vector<std::string> entries;
    entries.reserve(unique.size() + 1);
    // The table may hold no root, for instance when it could not be read; the extra place reserved
    // above is for this entry.
    if (root == nullptr) {
        entries.emplace_back("/");
    }
    for (const MountEntry* drive : unique) {
        std::string text = escapeMountPath(drive->mountPoint);
        // Calling an unset std::function would throw, so a probe without a label function counts
        // as having no label.
        std::string label = probe.label ? probe.label(*drive) : std::string();
        if (!label.empty()) {
            text += " [" + label + "]";
        }
        entries.push_back(std::move(text));
    }
    return entries;
}

std::string decodeLabelName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        unsigned int byte = 0;
        // An escape takes four characters, so i + 3 must still be inside the name.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            const char* first = name.data() + i + 2;
            auto [end, ec] = std::from_chars(first, first + 2, byte, 16);
            // Both digits must be consumed: "\x20" becomes a blank, while "\x2g" stops after one
            // digit and is copied unchanged.
            if (ec == std::errc() && end == first + 2) {
                out.push_back(static_cast<char>(byte));
                i += 3;
                continue;
            }
        }
        out.push_back(name[i]);
    }
    return out;
}

LinuxDriveCatalog::LinuxDriveCatalog(const std::string& procRoot, std::string labelDir,
                                     std::string uuidDir, std::string udevDataDir)
    : m_table(procRoot), m_lookup(procRoot), m_labelDir(std::move(labelDir)),
      m_uuidDir(std::move(uuidDir)), m_udevDataDir(std::move(udevDataDir)) {}

void lookAtMount(const std::string& rootPath, DriveLook& out) {
    const std::string path = unescapeMountPath(rootPath);
    // Set before anything can fail, so each early return reports size 0 and no figures, and
    // driveEntries drops that mount.
    out.totalBytes = 0;
    out.figures.reset();
    // Opened as a path only: reaching the root of a mount and learning that it is a directory
    // asks its filesystem nothing, so a slow share is asked once (statfs), not twice.
    const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return; // gone, or a file bind-mounted into a container
    }
    struct statfs fs {};
    const bool read = ::fstatfs(fd, &fs) == 0;
    ::close(fd);
    if (!read) {
        return;
    }
    // Block counts are in this unit: 1000 blocks of 4096 give 4096000 bytes.
    const auto unit = static_cast<std::int64_t>(fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize);
    out.totalBytes = static_cast<std::int64_t>(fs.f_blocks) * unit;
    out.figures = DiskFigures{out.totalBytes, static_cast<std::int64_t>(fs.f_bfree) * unit,
                              static_cast<std::int64_t>(fs.f_bavail) * unit};
}

std::vector<std::string> LinuxDriveCatalog::entries(DriveLooks& looks) {
    // A mount is looked at again only after the table changed; a read because a late look
    // has answered looks only at the mounts whose size is still unknown.
    if (m_table.stale()) {
        m_sizes.clear();
    }
    // If the read fails, the table keeps its previous entries and the list is built from those.
    m_table.read();
    std::map<dev_t, std::string> labels = readLabels(m_labelDir);

    // One look for each mount that may be a drive, all at once, under its row's root path.
    std::vector<std::string> rootPaths;
    for (const MountEntry& mount : m_table.entries()) {
        if (mount.mountPoint == "/" || isSystemMount(mount)) {
            continue;
        }
        std::string path = rootPathOf(mount);
        auto known = m_sizes.find(path);
        if (known == m_sizes.end() || known->second == kUnknownSize) {
            rootPaths.push_back(std::move(path));
        }
    }
    std::vector<std::optional<DriveLook>> answers;
    looks.lookAll(lookAtMount, rootPaths, answers);
    for (std::size_t i = 0; i < rootPaths.size(); ++i) {
        // Answers are matched to paths by index. One that is absent is stored as kUnknownSize,
        // which makes the next call look at that mount again.
        m_sizes[rootPaths[i]] = answers[i] ? answers[i]->totalBytes : kUnknownSize;
    }
    const auto& sizes = m_sizes;

    DriveProbe probe;
    // Both functions hold references to the sizes and the local labels, so the probe must not
    // outlive this call.
    probe.totalBytes = [&sizes](const MountEntry& mount) {
        auto found = sizes.find(rootPathOf(mount));
        return found != sizes.end() ? found->second : kUnknownSize;
    };
    probe.label = [&labels](const MountEntry& mount) {
        auto found = labels.find(mount.device);
        return found != labels.end() ? found->second : std::string();
    };
    return driveEntries(m_table.entries(), probe);
}

bool LinuxDriveCatalog::changed() {
    // Stays true on repeated calls until entries() has read the table.
    return m_table.stale();
}

std::string LinuxDriveCatalog::stableName(std::string_view drivePart, std::size_t limit) {
    // Rereads the table only after a change, whereas the device names below are gathered afresh on
    // each call.
    m_lookup.refresh();
    return stableDriveName(
        m_lookup.entries(), drivePart,
        readDeviceNames(m_labelDir, m_uuidDir, m_udevDataDir, m_lookup.entries()), limit);
}

bool LinuxDriveCatalog::isStableName(std::string_view drivePart) {
    return isStableDriveName(drivePart);
}

std::string LinuxDriveCatalog::resolve(std::string_view stableName,
                                       std::vector<std::string>& others) {
    // Cleared before the form check, so a rejected name leaves no results of an earlier call
    // behind.
    others.clear();
    if (!isStableDriveName(stableName)) {
        return {};
    }
    m_lookup.refresh();
    return resolveStableDriveName(
        m_lookup.entries(), stableName,
        readDeviceNames(m_labelDir, m_uuidDir, m_udevDataDir, m_lookup.entries()), others);
}

std::unique_ptr<DriveCatalog> makeDriveCatalog() {
    return std::make_unique<LinuxDriveCatalog>();
}

} // namespace vistrel
