#include "settings/stored_file.h"

#include "settings/file_errors.h"
#include "settings/message_text.h"
#include "settings/settings_error.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

namespace vistrel {

namespace {

constexpr std::size_t kChunk = std::size_t{64} * 1024;
// A wait for another program's save this long is worth a word to the user.
constexpr auto kWaitNoticeAfter = std::chrono::milliseconds(500);
// Asked to end, a save still waits this long: an ordinary save of the other program is done by
// then, and the end comes within a second.
constexpr auto kWaitAfterEnd = std::chrono::milliseconds(200);
// The temporary files of a save: "." and the file's name, "." and six characters.
constexpr std::size_t kTempSuffix = 6;

std::atomic<bool> g_giveUpWaiting{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
std::function<void(const std::string&)> g_waitNotice;

std::string causeOf(int error) {
    return std::strerror(error);
}

SettingsProblem problemOf(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return SettingsProblem::Access;
    case ENOSPC:
    case EDQUOT:
        return SettingsProblem::NoSpace;
    default:
        return SettingsProblem::Other;
    }
}

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "it is a directory";
    }
    if (S_ISFIFO(mode)) {
        return "it is a named pipe, not a regular file";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "it is a device, not a regular file";
    }
    if (S_ISSOCK(mode)) {
        return "it is a socket, not a regular file";
    }
    return "it is not a regular file";
}

class Fd final {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    void reset() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

private:
    int m_fd;
};

std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads up to size bytes at offset; -1 with errno on an error.
long long readAt(int fd, std::uint64_t offset, char* out, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, out + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(got);
}

// Writes all of bytes at offset; false with errno on an error, having written the first `put`.
bool writeAt(int fd, std::uint64_t offset, std::string_view bytes, std::size_t& put) {
    put = 0;
    while (put < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + put, bytes.size() - put, static_cast<off_t>(offset + put));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        put += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeAt(int fd, std::uint64_t offset, std::string_view bytes) {
    std::size_t put = 0;
    return writeAt(fd, offset, bytes, put);
}

// Copies bytes [from, to) of one file to the same place in another; false with errno.
bool copyRange(int in, int out, std::uint64_t from, std::uint64_t to) {
    std::string buffer(kChunk, '\0');
    while (from < to) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, to - from));
        const long long got = readAt(in, from, buffer.data(), want);
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true; // the file is shorter than it was: nothing more to copy
        }
        if (!writeAt(out, from, std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
            return false;
        }
        from += static_cast<std::uint64_t>(got);
    }
    return true;
}

// An advisory lock on the directory that holds the file: a save replaces the file itself, so a
// lock on it would not be seen by a program that opens the new one. The lock goes with the
// program that holds it, so waiting for it is safe: a save waits as long as the holder runs,
// and 200 ms more once this program is asked to end.
class DirectoryLock final {
public:
    DirectoryLock(int dirFd, const std::string& path) {
        const auto start = std::chrono::steady_clock::now();
        std::optional<std::chrono::steady_clock::time_point> endAsked;
        bool told = false;
        for (;;) {
            if (::flock(dirFd, LOCK_EX | LOCK_NB) == 0) {
                m_fd = dirFd;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                return; // no locks here (some network file systems): save without one
            }
            const auto now = std::chrono::steady_clock::now();
            if (g_giveUpWaiting.load() && !endAsked) {
                endAsked = now;
            }
            if (endAsked && now - *endAsked >= kWaitAfterEnd) {
                cannotSave(path, "the program was asked to end while another program was "
                                 "saving it; the file is as that program leaves it");
            }
            if (!told && g_waitNotice && now - start >= kWaitNoticeAfter) {
                told = true;
                g_waitNotice(path);
            }
            ::usleep(20 * 1000);
        }
    }
    ~DirectoryLock() {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
        }
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

private:
    int m_fd = -1;
};

// Removes the temporary files that saves of this file left behind when they were killed: each
// is locked by its save while it exists, so one that can be locked has no live save. Runs under
// the directory lock; a file of another user, or anything but a regular file, stays.
void removeStaleTemps(int dirFd, const std::string& name) {
    const int listFd = ::dup(dirFd);
    if (listFd < 0) {
        return;
    }
    DIR* dir = ::fdopendir(listFd);
    if (dir == nullptr) {
        ::close(listFd);
        return;
    }
    ::rewinddir(dir);
    const std::string prefix = "." + name + ".";
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName(entry->d_name);
        if (entryName.size() != prefix.size() + kTempSuffix || !entryName.starts_with(prefix)) {
            continue;
        }
        Fd temp(::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (temp && ::fstat(temp.get(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && ::flock(temp.get(), LOCK_EX | LOCK_NB) == 0) {
            stale.emplace_back(entryName);
        }
    }
    ::closedir(dir);
    for (const std::string& temp : stale) {
        ::unlinkat(dirFd, temp.c_str(), 0);
    }
}

// Gives the new file the extended attributes of the old one, its access control list among
// them; false with errno where one cannot be kept.
bool copyAttributes(int from, int to) {
    ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size < 0) {
        return errno == ENOTSUP; // none on this file system
    }
    std::string names(static_cast<std::size_t>(size), '\0');
    size = ::flistxattr(from, names.data(), names.size());
    if (size < 0) {
        return false;
    }
    names.resize(static_cast<std::size_t>(size));
    for (std::size_t at = 0; at < names.size();) {
        const char* attribute = names.c_str() + at;
        at += std::strlen(attribute) + 1;
        const ssize_t length = ::fgetxattr(from, attribute, nullptr, 0);
        if (length < 0) {
            return false;
        }
        std::string value(static_cast<std::size_t>(length), '\0');
        const ssize_t got = ::fgetxattr(from, attribute, value.data(), value.size());
        if (got < 0 ||
            ::fsetxattr(to, attribute, value.data(), static_cast<std::size_t>(got), 0) != 0) {
            return false;
        }
    }
    return true;
}

mode_t creationMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

struct StoredFile::Handle {
    std::string target; // the file itself: the path, or where the user's symlink leads
    Fd fd;
    // Set while the file is the empty one that the open made and no save has written: it is
    // removed again where none does, so that a failed first save leaves no file.
    bool created = false;
    dev_t createdDevice = 0;
    ino_t createdInode = 0;

    // The file the open made is still there, empty and in its place.
    bool stillAsCreated(int dirFd, const std::string& name) const {
        struct stat st {};
        return created && ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISREG(st.st_mode) && st.st_dev == createdDevice && st.st_ino == createdInode &&
               st.st_size == 0;
    }

    // Removes the file the open made where it is still as made; true where it is gone.
    bool removeCreated(int dirFd, const std::string& name) {
        const bool removed = stillAsCreated(dirFd, name) && ::unlinkat(dirFd, name.c_str(), 0) == 0;
        created = false;
        return removed;
    }
};

StoredFile::StoredFile(const std::string& path)
    : m_path(path), m_handle(std::make_unique<Handle>()) {
    if (path.empty()) {
        cannotOpen(path, "the path is empty");
    }
    for (int attempt = 0;; ++attempt) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0) {
            if (errno != ENOENT) {
                cannotOpen(path, causeOf(errno));
            }
            // A missing file is created empty, never through a link planted meanwhile.
            Fd created(
                ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
            if (!created) {
                if (errno == EEXIST && attempt < 3) {
                    continue;
                }
                const int error = errno;
                cannotOpen(path, causeOf(error), problemOf(error));
            }
            struct stat made {};
            if (::fstat(created.get(), &made) == 0) {
                m_handle->created = true;
                m_handle->createdDevice = made.st_dev;
                m_handle->createdInode = made.st_ino;
            }
            m_handle->target = path;
            m_handle->fd = std::move(created);
            return;
        }
        std::string target = path;
        struct stat file = link;
        if (S_ISLNK(link.st_mode)) {
            if (link.st_uid != ::geteuid() && link.st_uid != 0) {
                cannotOpen(path,
                           "it is a symbolic link that belongs to another user (uid " +
                               std::to_string(link.st_uid) + "), not followed",
                           SettingsProblem::NotAFile);
            }
            char* real = ::realpath(path.c_str(), nullptr);
            if (real == nullptr) {
                cannotOpen(path,
                           errno == ENOENT
                               ? std::string("it is a symbolic link to a file that does not "
                                             "exist")
                               : "it is a symbolic link that cannot be followed (" +
                                     causeOf(errno) + ")",
                           SettingsProblem::NotAFile);
            }
            target = real;
            std::free(real);
            if (::stat(target.c_str(), &file) != 0) {
                cannotOpen(path, causeOf(errno));
            }
        }
        if (!S_ISREG(file.st_mode)) {
            cannotOpen(path, kindOf(file.st_mode), SettingsProblem::NotAFile);
        }
        // O_NONBLOCK: should a pipe take the file's place after the check, the open does not
        // hang on it, and the check below refuses it.
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        Fd fd(::open(target.c_str(), O_RDWR | flags));
        if (!fd && (errno == EACCES || errno == EROFS || errno == EPERM || errno == ETXTBSY)) {
            m_notWritable = causeOf(errno);
            fd = Fd(::open(target.c_str(), O_RDONLY | flags));
        }
        if (!fd) {
            if ((errno == ELOOP || errno == ENOENT) && attempt < 3) {
                m_notWritable.clear();
                continue; // replaced between the check and the open: check again
            }
            const int error = errno;
            cannotOpen(path, causeOf(error), problemOf(error));
        }
        struct stat opened {};
        if (::fstat(fd.get(), &opened) != 0) {
            cannotOpen(path, causeOf(errno));
        }
        if (!S_ISREG(opened.st_mode)) {
            cannotOpen(path, kindOf(opened.st_mode), SettingsProblem::NotAFile);
        }
        m_handle->target = target;
        m_handle->fd = std::move(fd);
        return;
    }
}

StoredFile::~StoredFile() {
    // Opened and never saved (a load that wrote nothing, a save given up before its commit):
    // the empty file the open made goes again.
    if (m_handle->created) {
        const Fd dirFd(
            ::open(directoryOf(m_handle->target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dirFd) {
            m_handle->removeCreated(dirFd.get(), nameOf(m_handle->target));
        }
    }
}

std::size_t StoredFile::read(std::uint64_t offset, char* out, std::size_t size) {
    const long long got = readAt(m_handle->fd.get(), offset, out, size);
    if (got < 0) {
        throw SettingsError("Cannot read the settings file " + quotedText(m_path) + ": " +
                            causeOf(errno));
    }
    return static_cast<std::size_t>(got);
}

namespace {

// The save's ways of putting the new bytes in place; each gives false with errno where it
// could not, and leaves the file as it was then.
struct Replacement {
    int dirFd;
    const std::string& dir;
    const std::string& name;
    const std::string& target;
    const Fd& current;      // closed where the file is missing
    const struct stat& now; // the current file's status
    std::uint64_t oldSize;
    std::uint64_t first; // the span of bytes that changes: [first, first + span.size())
    const std::string& span;
    std::uint64_t last() const { return first + span.size(); }

    // A new file beside the old one, with the old one's other bytes, mode, owner and extended
    // attributes, renamed into its place.
    bool byNewFile() const {
        std::string temp = dir + "/." + name + ".XXXXXX";
        Fd fresh(::mkostemp(temp.data(), O_CLOEXEC));
        if (!fresh) {
            return false;
        }
        // Held until the new file is complete: a later save that finds the file unlocked knows
        // that its save was killed, and removes it.
        ::flock(fresh.get(), LOCK_EX | LOCK_NB);
        const bool sameOwner = !current || (now.st_uid == ::geteuid() && now.st_gid == ::getegid());
        const bool made =
            (sameOwner || ::fchown(fresh.get(), now.st_uid, now.st_gid) == 0) &&
            ::fchmod(fresh.get(), current ? (now.st_mode & 07777) : creationMode()) == 0 &&
            (!current || copyAttributes(current.get(), fresh.get())) &&
            (!current || copyRange(current.get(), fresh.get(), 0, first)) &&
            writeAt(fresh.get(), first, span) &&
            (!current || oldSize <= last() ||
             copyRange(current.get(), fresh.get(), last(), oldSize)) &&
            ::fsync(fresh.get()) == 0;
        fresh.reset();
        if (!made || ::rename(temp.c_str(), target.c_str()) != 0) {
            const int error = errno;
            ::unlink(temp.c_str());
            errno = error;
            return false;
        }
        ::fsync(dirFd); // the rename itself on disk; a failure here loses nothing
        return true;
    }

    // The span written over the file in one write. Where that fails, the old bytes go back.
    bool inPlace(const std::string& oldSpan, bool& restored) const {
        std::size_t put = 0;
        if (writeAt(current.get(), first, span, put) && ::fdatasync(current.get()) == 0) {
            return true;
        }
        const int error = errno;
        // Only what the write reached has changed.
        restored = writeAt(current.get(), first, std::string_view(oldSpan).substr(0, put)) &&
                   ::ftruncate(current.get(), static_cast<off_t>(oldSize)) == 0 &&
                   ::fdatasync(current.get()) == 0;
        errno = error;
        return false;
    }
};

} // namespace

void StoredFile::commit(const std::vector<Patch>& patches) {
    if (patches.empty()) {
        return;
    }
    if (readOnly()) {
        cannotSave(m_path, "the file can only be read (" + m_notWritable + ")",
                   SettingsProblem::Access);
    }
    const std::string& target = m_handle->target;
    const std::string dir = directoryOf(target);
    const std::string name = nameOf(target);
    Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd) {
        const int error = errno;
        cannotSave(m_path, "its directory cannot be opened (" + causeOf(error) + ")",
                   problemOf(error));
    }
    const DirectoryLock lock(dirFd.get(), m_path);
    removeStaleTemps(dirFd.get(), name);

    // The file as it is now: another program may have replaced it since the open, or the user
    // deleted it.
    Fd current(::openat(dirFd.get(), name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat now {};
    if (current) {
        if (::fstat(current.get(), &now) != 0) {
            cannotSave(m_path, causeOf(errno));
        }
        if (!S_ISREG(now.st_mode)) {
            cannotSave(m_path, kindOf(now.st_mode), SettingsProblem::NotAFile);
        }
    } else if (errno == EACCES || errno == EROFS || errno == EPERM) {
        const int error = errno;
        cannotSave(m_path, "the file can only be read (" + causeOf(error) + ")",
                   SettingsProblem::Access);
    } else if (errno == ELOOP) {
        cannotSave(m_path, "a symbolic link has taken its place", SettingsProblem::NotAFile);
    } else if (errno != ENOENT) {
        cannotSave(m_path, causeOf(errno));
    }
    const std::uint64_t oldSize = current ? static_cast<std::uint64_t>(now.st_size) : 0;

    // The patched span [first, last) with the bytes between the patches as they are now.
    std::uint64_t first = UINT64_MAX;
    std::uint64_t last = 0;
    for (const Patch& p : patches) {
        first = std::min(first, p.offset);
        last = std::max(last, p.offset + p.bytes.size());
    }
    first = std::min(first, oldSize); // a gap after the old end is written as zero bytes
    std::string span(static_cast<std::size_t>(last - first), '\0');
    if (current && oldSize > first &&
        readAt(current.get(), first, span.data(),
               static_cast<std::size_t>(std::min(oldSize, last) - first)) < 0) {
        cannotSave(m_path, causeOf(errno));
    }
    const std::string oldSpan =
        span.substr(0, static_cast<std::size_t>(std::min(oldSize, last) - first));
    for (const Patch& p : patches) {
        std::copy(p.bytes.begin(), p.bytes.end(),
                  span.begin() + static_cast<std::ptrdiff_t>(p.offset - first));
    }

    const Replacement replace{dirFd.get(), dir, name, target, current, now, oldSize, first, span};
    // A new file only where the old one has no other names that would go on naming the old
    // bytes. Where no new file can be made, kept like the old one or put in its place (a full
    // file system, a directory that cannot be written, a file that is a mount point of its
    // own, attributes that cannot be set), the span goes over the old file in one write.
    if (!current || now.st_nlink <= 1) {
        if (replace.byNewFile()) {
            m_handle->created = false;
            return;
        }
        if (!current) {
            const int error = errno;
            m_handle->created = false;
            cannotSave(m_path, causeOf(error) + "; no file was made", problemOf(error));
        }
    }
    // The empty file that this save's open made was no file of the user's: a save that fails
    // removes it rather than leave it empty or partly written.
    const bool madeByOpen = m_handle->stillAsCreated(dirFd.get(), name);
    if (bool restored = false; !replace.inPlace(oldSpan, restored)) {
        const int error = errno;
        if (madeByOpen) {
            if (restored && m_handle->removeCreated(dirFd.get(), name)) {
                cannotSave(m_path, causeOf(error) + "; no file was made", problemOf(error));
            }
            m_handle->created = false;
            cannotSave(m_path,
                       causeOf(error) + (restored ? "; an empty file is left in its place"
                                                  : "; a partly written file is left in its "
                                                    "place"),
                       problemOf(error));
        }
        cannotSave(m_path, causeOf(error) + (restored ? "; the file is as it was" : ""),
                   problemOf(error));
    }
    m_handle->created = false;
}

void giveUpWaitingForSaves() noexcept {
    g_giveUpWaiting.store(true);
}

void setSaveWaitNotice(std::function<void(const std::string& path)> notice) {
    g_waitNotice = std::move(notice);
}

std::string StoredFile::keepCopy() {
    struct stat now {};
    if (::fstat(m_handle->fd.get(), &now) != 0) {
        const int error = errno;
        throw SettingsError("Cannot keep a copy of the settings file " + quotedText(m_path) + ": " +
                                causeOf(error),
                            problemOf(error));
    }
    if (now.st_size == 0) {
        return {};
    }
    const auto size = static_cast<std::uint64_t>(now.st_size);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (read(0, bytes.data(), bytes.size()) != bytes.size()) {
        throw SettingsError("Cannot keep a copy of the settings file " + quotedText(m_path) +
                            ": it changed while being read");
    }
    for (int n = 1; n < 100; ++n) {
        std::string copy = m_handle->target + ".bad" + (n == 1 ? "" : "." + std::to_string(n));
        Fd fd(::open(copy.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     now.st_mode & 0666));
        if (!fd) {
            if (errno != EEXIST) {
                const int error = errno;
                throw SettingsError("Cannot keep a copy of the settings file " +
                                        quotedText(m_path) + " in " + quotedText(copy) + ": " +
                                        causeOf(error),
                                    problemOf(error));
            }
            // A copy of these very bytes from an earlier start is enough.
            Fd earlier(::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            struct stat st {};
            if (earlier && ::fstat(earlier.get(), &st) == 0 && S_ISREG(st.st_mode) &&
                static_cast<std::uint64_t>(st.st_size) == size) {
                std::string theirs(bytes.size(), '\0');
                if (readAt(earlier.get(), 0, theirs.data(), theirs.size()) ==
                        static_cast<long long>(theirs.size()) &&
                    theirs == bytes) {
                    return copy;
                }
            }
            continue;
        }
        if (!writeAt(fd.get(), 0, bytes) || ::fsync(fd.get()) != 0) {
            const int error = errno;
            ::unlink(copy.c_str());
            throw SettingsError("Cannot keep a copy of the settings file " + quotedText(m_path) +
                                    " in " + quotedText(copy) + ": " + causeOf(error),
                                problemOf(error));
        }
        return copy;
    }
    throw SettingsError("Cannot keep a copy of the settings file " + quotedText(m_path) +
                        ": 99 copies are there already");
}

} // namespace vistrel
