/*
 * Answers a free-space query for one root path, but only while that path is still a mount point.
 * query() unescapes the path into m_path, which stillMounted() then checks, so the order matters.
 * That check polls the mount table, looks for a remembered verdict and otherwise matches the
 * path's stat against the table. Only after it passes are statvfs figures written to the result.
 */
#include "platform/linux/linux_disk_space.h"

#include "platform/backend.h"
#include "platform/linux/mountinfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <cerrno>

namespace vistrel {

namespace {

std::string_view withoutTrailingSeparators(std::string_view path) {
    // Stopping at one character keeps the root: "/mnt/usb/" becomes "/mnt/usb", while "/" stays as
    // it is.
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

bool statPath(const char* path, PathMount& out) {
    struct statx st {};
    if (::statx(AT_FDCWD, path, 0, STATX_MNT_ID, &st) == 0) {
        out.device = makedev(st.stx_dev_major, st.stx_dev_minor);
        // statx can succeed without supplying the mount id, so the returned mask decides whether
        // the field holds one.
        out.mountId =
            (st.stx_mask & STATX_MNT_ID) != 0 ? static_cast<std::int64_t>(st.stx_mnt_id) : -1;
        return true;
    }
    // Only a kernel without statx leads to plain stat; any other error, such as a missing path, is
    // final.
    if (errno != ENOSYS) {
        return false;
    }
    struct stat plain {};
    if (::stat(path, &plain) != 0) {
        return false;
    }
    out.device = plain.st_dev;
    out.mountId = -1;
    return true;
}

} // namespace

bool isMountPoint(const std::vector<MountEntry>& mounts, std::string_view path,
                  const PathMount& stat) {
    path = withoutTrailingSeparators(path);
    for (const MountEntry& entry : mounts) {
        // After an unmount, stat of "/mnt/usb" yields the parent's mount, whose entry sits at "/",
        // so the path comparison fails.
        bool same = stat.mountId >= 0 ? entry.mountId == stat.mountId : entry.device == stat.device;
        if (same && entry.mountPoint == path) {
            return true;
        }
    }
    return false;
}

LinuxDiskSpace::LinuxDiskSpace(const std::string& procRoot) : m_table(procRoot) {
    m_path.reserve(256);
}

bool LinuxDiskSpace::query(std::string_view rootPath, DiskFigures& out) {
    unescapeMountPath(rootPath, m_path);
    if (!stillMounted()) {
        return false;
    }
    struct statvfs vfs {};
    if (::statvfs(m_path.c_str(), &vfs) != 0) {
        return false;
    }
    std::int64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
    out.bytesPerSector = unit;
    out.sectorsPerCluster = 1;
    out.totalClusters = static_cast<std::int64_t>(vfs.f_blocks);
    out.freeClusters = static_cast<std::int64_t>(vfs.f_bfree);
    return true;
}

bool LinuxDiskSpace::refreshTable() {
    if (!m_table.refresh()) {
        return false;
    }
    for (Verdict& verdict : m_verdicts) {
        verdict.known = false;
    }
    return true;
}

bool LinuxDiskSpace::stillMounted() {
    // Polling comes before the lookup, so that a verdict from an older table is dropped first.
    refreshTable();
    if (!m_table.readable()) {
        // Without a mount table (no /proc) there is nothing to check against.
        return true;
    }
    for (const Verdict& verdict : m_verdicts) {
        if (verdict.known && verdict.path == m_path) {
            return verdict.mounted;
        }
    }
    PathMount stat;
    if (!statPath(m_path.c_str(), stat)) {
        return false; // gone; not remembered, it may come back without a mount change
    }
    bool mounted = isMountPoint(m_table.entries(), m_path, stat);
    if (!mounted && refreshTable()) {
        // The stat may have set off an automount the table did not hold yet.
        mounted = isMountPoint(m_table.entries(), m_path, stat);
    }
    // The slots form a ring: a ninth path overwrites the first. Writing after the second refresh
    // keeps this verdict from being cleared by it.
    Verdict& slot = m_verdicts[m_nextVerdict];
    m_nextVerdict = (m_nextVerdict + 1) % m_verdicts.size();
    slot.path.assign(m_path);
    slot.known = true;
    slot.mounted = mounted;
    return mounted;
}

std::unique_ptr<DiskSpaceSource> makeDiskSpaceSource() {
    return std::make_unique<LinuxDiskSpace>();
}

} // namespace vistrel
