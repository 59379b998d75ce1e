#include "settings/stored_file.h"

#include "settings/message_text.h"
#include "settings/settings_error.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace vistrel {

namespace {

constexpr std::size_t kChunk = std::size_t{64} * 1024;
constexpr int kLockWaitMs = 5000;

std::string causeOf(int error) {
    return std::strerror(error);
}

[[noreturn]] void cannotOpen(const std::string& path, const std::string& cause) {
    throw SettingsError("Cannot open the settings file " + quotedText(path) + ": " + cause);
}

[[noreturn]] void cannotSave(const std::string& path, const std::string& cause) {
    throw SettingsError("Cannot save the settings file " + quotedText(path) + ": " + cause);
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

// Writes all of bytes at offset; false with errno on an error.
bool writeAt(int fd, std::uint64_t offset, std::string_view bytes) {
    std::size_t put = 0;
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
// lock on it would not be seen by a program that opens the new one.
class DirectoryLock final {
public:
    DirectoryLock(int dirFd, const std::string& path) {
        const auto start = std::time(nullptr);
        for (int waited = 0;; waited += 20) {
            if (::flock(dirFd, LOCK_EX | LOCK_NB) == 0) {
                m_fd = dirFd;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                return; // no locks here (some network file systems): save without one
            }
            if (waited >= kLockWaitMs || std::time(nullptr) - start > kLockWaitMs / 1000) {
                cannotSave(path, "another program is saving it and has not finished in " +
                                     std::to_string(kLockWaitMs / 1000) + " seconds");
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

mode_t creationMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

struct StoredFile::Handle {
    std::string target; // the file itself: the path, or where the user's symlink leads
    Fd fd;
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
                cannotOpen(path, causeOf(errno));
            }
            m_handle->target = path;
            m_handle->fd = std::move(created);
            return;
        }
        std::string target = path;
        struct stat file = link;
        if (S_ISLNK(link.st_mode)) {
            if (link.st_uid != ::geteuid() && link.st_uid != 0) {
                cannotOpen(path, "it is a symbolic link that belongs to another user (uid " +
                                     std::to_string(link.st_uid) + "), not followed");
            }
            char* real = ::realpath(path.c_str(), nullptr);
            if (real == nullptr) {
                cannotOpen(path, errno == ENOENT
                                     ? std::string("it is a symbolic link to a file that does "
                                                   "not exist")
                                     : "it is a symbolic link that cannot be followed (" +
                                           causeOf(errno) + ")");
            }
            target = real;
            std::free(real);
            if (::stat(target.c_str(), &file) != 0) {
                cannotOpen(path, causeOf(errno));
            }
        }
        if (!S_ISREG(file.st_mode)) {
            cannotOpen(path, kindOf(file.st_mode));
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
            cannotOpen(path, causeOf(errno));
        }
        struct stat opened {};
        if (::fstat(fd.get(), &opened) != 0) {
            cannotOpen(path, causeOf(errno));
        }
        if (!S_ISREG(opened.st_mode)) {
            cannotOpen(path, kindOf(opened.st_mode));
        }
        m_handle->target = target;
        m_handle->fd = std::move(fd);
        return;
    }
}

StoredFile::~StoredFile() = default;

std::size_t StoredFile::read(std::uint64_t offset, char* out, std::size_t size) {
    const long long got = readAt(m_handle->fd.get(), offset, out, size);
    if (got < 0) {
        throw SettingsError("Cannot read the settings file " + quotedText(m_path) + ": " +
                            causeOf(errno));
    }
    return static_cast<std::size_t>(got);
}

void StoredFile::commit(const std::vector<Patch>& patches) {
    if (patches.empty()) {
        return;
    }
    if (readOnly()) {
        cannotSave(m_path, "the file can only be read (" + m_notWritable + ")");
    }
    const std::string& target = m_handle->target;
    const std::string dir = directoryOf(target);
    const std::string name = nameOf(target);
    Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd) {
        cannotSave(m_path, "its directory cannot be opened (" + causeOf(errno) + ")");
    }
    const DirectoryLock lock(dirFd.get(), m_path);

    // The file as it is now: another program may have replaced it since the open, or the user
    // deleted it.
    Fd current(::openat(dirFd.get(), name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat now {};
    if (current) {
        if (::fstat(current.get(), &now) != 0) {
            cannotSave(m_path, causeOf(errno));
        }
        if (!S_ISREG(now.st_mode)) {
            cannotSave(m_path, kindOf(now.st_mode));
        }
    } else if (errno == EACCES || errno == EROFS || errno == EPERM) {
        cannotSave(m_path, "the file can only be read (" + causeOf(errno) + ")");
    } else if (errno == ELOOP) {
        cannotSave(m_path, "a symbolic link has taken its place");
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
    for (const Patch& p : patches) {
        std::copy(p.bytes.begin(), p.bytes.end(),
                  span.begin() + static_cast<std::ptrdiff_t>(p.offset - first));
    }

    // A new file keeps what the old one had only where it can take its owner, and where the
    // old one has no other names that would go on naming the old bytes.
    const bool sameOwner = !current || (now.st_uid == ::geteuid() && now.st_gid == ::getegid());
    const bool replaceable = !current || now.st_nlink <= 1;
    if (replaceable) {
        std::string temp = dir + "/." + name + ".XXXXXX";
        Fd fresh(::mkostemp(temp.data(), O_CLOEXEC));
        if (fresh) {
            const auto discard = [&](int error) {
                ::unlink(temp.c_str());
                errno = error;
            };
            bool kept =
                ::fchmod(fresh.get(), current ? (now.st_mode & 07777) : creationMode()) == 0;
            if (kept && !sameOwner) {
                kept = ::fchown(fresh.get(), now.st_uid, now.st_gid) == 0;
            }
            if (kept) {
                const bool written =
                    (!current || copyRange(current.get(), fresh.get(), 0, first)) &&
                    writeAt(fresh.get(), first, span) &&
                    (!current || oldSize <= last ||
                     copyRange(current.get(), fresh.get(), last, oldSize)) &&
                    ::fsync(fresh.get()) == 0;
                if (!written) {
                    const int error = errno;
                    discard(error);
                    cannotSave(m_path, causeOf(error) + "; the file is as it was");
                }
                fresh.reset();
                if (::rename(temp.c_str(), target.c_str()) != 0) {
                    const int error = errno;
                    discard(error);
                    cannotSave(m_path, causeOf(error) + "; the file is as it was");
                }
                ::fsync(dirFd.get()); // the rename itself on disk; a failure here loses nothing
                return;
            }
            discard(errno); // cannot take the old owner: write in place below
        } else if (!current) {
            cannotSave(m_path, causeOf(errno));
        }
    }
    if (!writeAt(current.get(), first, span) || ::fdatasync(current.get()) != 0) {
        cannotSave(m_path, causeOf(errno));
    }
}

std::string StoredFile::keepCopy() {
    struct stat now {};
    if (::fstat(m_handle->fd.get(), &now) != 0) {
        throw SettingsError("Cannot keep a copy of the settings file " + quotedText(m_path) + ": " +
                            causeOf(errno));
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
                throw SettingsError("Cannot keep a copy of the settings file " +
                                    quotedText(m_path) + " in " + quotedText(copy) + ": " +
                                    causeOf(errno));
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
                                " in " + quotedText(copy) + ": " + causeOf(error));
        }
        return copy;
    }
    throw SettingsError("Cannot keep a copy of the settings file " + quotedText(m_path) +
                        ": 99 copies are there already");
}

} // namespace vistrel
