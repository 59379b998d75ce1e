/*
 * Answers free-space queries with statfs, but only for a mount point: on the bare directory of an
 * unmounted drive, statfs would give the figures of the filesystem beneath it. query first
 * unescapes the path into m_path, which the helpers then read, and polls the mount table. A
 * remembered verdict spares the mount check while the same filesystem answers; otherwise
 * isMountPointNow decides and the result takes a slot in m_verdicts. When refreshTable gets true
 * from the table's refresh, it drops every verdict.
 */
#include "platform/linux/disk_space.h"

#include "platform/backend.h"
#include "platform/linux/mountinfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace vistrel {

namespace {

constexpr std::int64_t kPollInterval = 100'000'000; // ns; disk samples are seconds apart

std::string_view withoutTrailingSeparators(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

bool statPath(const char* path, PathMount& out) {
    struct statx st {};
    if (::statx(AT_FDCWD, path, 0, STATX_MNT_ID, &st) == 0) {
        out.device = makedev(st.stx_dev_major, st.stx_dev_minor);
        // The mask tells whether the kernel filled in the mount id; -1 makes isMountPoint compare
        // device numbers instead.
        out.mountId =
            (st.stx_mask & STATX_MNT_ID) != 0 ? static_cast<std::int64_t>(st.stx_mnt_id) : -1;
        return true;
    }
    // Only a missing statx call leads on to plain stat; any other error is about the path itself
    // and ends the look.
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

std::int64_t unitOf(const struct statfs& fs) {
    // The block counts are in units of f_frsize; where that is 0, f_bsize serves.
    return static_cast<std::int64_t>(fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize);
}

std::int64_t coarseNow() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

bool isMountPoint(const std::vector<MountEntry>& mounts, std::string_view path,
                  const PathMount& stat) {
    path = withoutTrailingSeparators(path);
    if (path == "/") {
        // The process's own root cannot have been unmounted under it; in a chroot, and in
        // some containers, the table has no entry of its own for it.
        return true;
    }
    for (const MountEntry& entry : mounts) {
        // The mount id is preferred because several mounts can share one device number.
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
    pollTableNowAndThen();

    struct statfs fs {};
    if (Verdict* verdict = rememberedVerdict()) {
        if (::statfs(m_path.c_str(), &fs) != 0) {
            verdict->known = false;
            return false;
        }
        if (filesystemOf(fs) == verdict->filesystem) {
            fill(fs, out);
            return true;
        }
        // Another filesystem answers than the one found mounted here: check again.
        verdict->known = false;
    }
    if (!isMountPointNow() || ::statfs(m_path.c_str(), &fs) != 0) {
        return false;
    }
    // Filled only after isMountPointNow, whose refresh may clear every verdict. Slots are
    // overwritten in turn, wrapping to the first after the last.
    Verdict& slot = m_verdicts[m_nextVerdict];
    m_nextVerdict = (m_nextVerdict + 1) % m_verdicts.size();
    slot.path.assign(m_path);
    slot.known = true;
    slot.filesystem = filesystemOf(fs);
    fill(fs, out);
    return true;
}

LinuxDiskSpace::Filesystem LinuxDiskSpace::filesystemOf(const struct statfs& fs) {
    Filesystem answering;
    answering.type = static_cast<std::int64_t>(fs.f_type);
    std::memcpy(answering.fsid, &fs.f_fsid, sizeof answering.fsid);
    // Unit and block count are part of the identity, so a filesystem that was resized is checked
    // again as well.
    answering.unit = unitOf(fs);
    answering.blocks = static_cast<std::int64_t>(fs.f_blocks);
    return answering;
}

void LinuxDiskSpace::fill(const struct statfs& fs, DiskFigures& out) {
    const std::int64_t unit = unitOf(fs);
    out.totalBytes = static_cast<std::int64_t>(fs.f_blocks) * unit;
    out.freeBytes = static_cast<std::int64_t>(fs.f_bfree) * unit;
    out.availableBytes = static_cast<std::int64_t>(fs.f_bavail) * unit;
}

void LinuxDiskSpace::pollTableNowAndThen() {
    std::int64_t now = coarseNow();
    // After a poll at 0 ms, a query at 40 ms uses the table as it is and one at 120 ms refreshes
    // it.
    if (now - m_lastPoll >= kPollInterval) {
        m_lastPoll = now;
        refreshTable();
    }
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

LinuxDiskSpace::Verdict* LinuxDiskSpace::rememberedVerdict() {
    for (Verdict& verdict : m_verdicts) {
        if (verdict.known && verdict.path == m_path) {
            return &verdict;
        }
    }
    return nullptr;
}

bool LinuxDiskSpace::isMountPointNow() {
    // Does not wait for the poll interval, as the answer is about to be remembered.
    refreshTable();
    if (!m_table.readable()) {
        return true; // without a mount table (no /proc) there is nothing to check against
    }
    PathMount stat;
    if (!statPath(m_path.c_str(), stat)) {
        return false;
    }
    if (isMountPoint(m_table.entries(), m_path, stat)) {
        return true;
    }
    // The stat may have set off an automount that the table did not hold yet.
    return refreshTable() && isMountPoint(m_table.entries(), m_path, stat);
}

std::unique_ptr<DiskSpaceSource> makeDiskSpaceSource() {
    return std::make_unique<LinuxDiskSpace>();
}

} // namespace vistrel
