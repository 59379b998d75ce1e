#include "settings/stored_file.h"

#include "settings/file_errors.h"
#include "settings/message_text.h"
#include "settings/settings_error.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <utility>

namespace vistrel {

namespace {

constexpr std::size_t kChunk = std::size_t{64} * 1024;
// A wait for another program's save this long is worth a word to the user.
constexpr ULONGLONG kWaitNoticeAfterMs = 500;
// Asked to end, a save still waits this long for another program's.
constexpr ULONGLONG kWaitAfterEndMs = 200;

std::atomic<bool> g_giveUpWaiting{false};
std::function<void(const std::string&)> g_waitNotice;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The causes of the C library where Windows has the same, so that messages read alike on
// either system; the system's own text for the rest.
std::string causeOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
        return std::strerror(EACCES);
    case ERROR_WRITE_PROTECT:
        return std::strerror(EROFS);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return std::strerror(ENOSPC);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return "another program has the file open and does not share it";
    default:
        break;
    }
    char* text = nullptr;
    const DWORD size = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string cause = size > 0 && text != nullptr ? std::string(text, size) : std::string();
    ::LocalFree(text);
    while (!cause.empty() && (cause.back() == '\n' || cause.back() == '\r' || cause.back() == ' ' ||
                              cause.back() == '.')) {
        cause.pop_back();
    }
    return cause.empty() ? "error " + std::to_string(error) : cause;
}

std::string causeOfErrno(int error) {
    return std::strerror(error);
}

SettingsProblem problemOf(DWORD error) {
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return SettingsProblem::Access;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return SettingsProblem::NoSpace;
    default:
        return SettingsProblem::Other;
    }
}

std::filesystem::path nativePath(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

class Win32Handle final {
public:
    explicit Win32Handle(HANDLE h = INVALID_HANDLE_VALUE) : m_h(h) {}
    ~Win32Handle() { reset(); }
    Win32Handle(const Win32Handle&) = delete;
    Win32Handle& operator=(const Win32Handle&) = delete;
    Win32Handle(Win32Handle&& other) noexcept
        : m_h(std::exchange(other.m_h, INVALID_HANDLE_VALUE)) {}
    Win32Handle& operator=(Win32Handle&& other) noexcept {
        if (this != &other) {
            reset();
            m_h = std::exchange(other.m_h, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    HANDLE get() const { return m_h; }
    explicit operator bool() const { return m_h != INVALID_HANDLE_VALUE; }
    void reset() {
        if (m_h != INVALID_HANDLE_VALUE) {
            ::CloseHandle(m_h);
            m_h = INVALID_HANDLE_VALUE;
        }
    }

private:
    HANDLE m_h;
};

// Every open shares reading, writing and deleting, so that another program's save can put a
// new file in place while this one has the old one open.
Win32Handle openShared(const std::wstring& name, DWORD access, DWORD disposition) {
    return Win32Handle(::CreateFileW(name.c_str(), access, kShareAll, nullptr, disposition,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Reads up to size bytes at offset; false with the error on a read error.
bool readAt(HANDLE h, std::uint64_t offset, char* out, std::size_t size, std::size_t& got) {
    got = 0;
    while (got < size) {
        OVERLAPPED at{};
        const std::uint64_t where = offset + got;
        at.Offset = static_cast<DWORD>(where);
        at.OffsetHigh = static_cast<DWORD>(where >> 32);
        const auto want = static_cast<DWORD>(std::min<std::size_t>(size - got, kChunk));
        DWORD n = 0;
        if (!::ReadFile(h, out + got, want, &n, &at)) {
            if (::GetLastError() == ERROR_HANDLE_EOF) {
                break;
            }
            return false;
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    return true;
}

// Writes all of bytes at offset; false with the error.
bool writeAt(HANDLE h, std::uint64_t offset, std::string_view bytes) {
    std::size_t put = 0;
    while (put < bytes.size()) {
        OVERLAPPED at{};
        const std::uint64_t where = offset + put;
        at.Offset = static_cast<DWORD>(where);
        at.OffsetHigh = static_cast<DWORD>(where >> 32);
        const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - put, kChunk));
        DWORD n = 0;
        if (!::WriteFile(h, bytes.data() + put, want, &n, &at)) {
            return false;
        }
        if (n == 0) {
            ::SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        put += n;
    }
    return true;
}

// Copies bytes [from, to) of one file to the same place in another; false with the error.
bool copyRange(HANDLE in, HANDLE out, std::uint64_t from, std::uint64_t to) {
    std::string buffer(kChunk, '\0');
    while (from < to) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, to - from));
        std::size_t got = 0;
        if (!readAt(in, from, buffer.data(), want, got)) {
            return false;
        }
        if (got == 0) {
            return true; // the file is shorter than it was: nothing more to copy
        }
        if (!writeAt(out, from, std::string_view(buffer.data(), got))) {
            return false;
        }
        from += got;
    }
    return true;
}

bool sizeOf(HANDLE h, std::uint64_t& size) {
    LARGE_INTEGER value{};
    if (!::GetFileSizeEx(h, &value)) {
        return false;
    }
    size = static_cast<std::uint64_t>(value.QuadPart);
    return true;
}

// The handle is open on the file that the name gives now (not one that a save has replaced).
bool namesTheFile(HANDLE h, const std::wstring& name) {
    const Win32Handle now = openShared(name, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    return now && ::GetFileInformationByHandle(h, &a) &&
           ::GetFileInformationByHandle(now.get(), &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

// Keeps two programs' saves of the file apart: a lock on a small hidden file beside it, made
// once and kept. Not on the file itself: a save replaces it, and while it does the name may
// stand empty for a moment (ReplaceFileW moves the old file away first), so a program that
// finds no file there waits here before it makes one.
class SaveLock final {
public:
    explicit SaveLock(const std::wstring& name) {
        m_file = Win32Handle(::CreateFileW((name + L".lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                                           kShareAll, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN,
                                           nullptr));
        if (!m_file) {
            return; // a directory where no file can be made: nothing to lock with
        }
        // The lock goes with the program that holds it, so the wait lasts as long as that
        // program runs, unless this one is asked to end.
        const ULONGLONG start = ::GetTickCount64();
        std::optional<ULONGLONG> endAsked;
        bool told = false;
        for (;;) {
            OVERLAPPED at{};
            if (::LockFileEx(m_file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                             1, 0, &at)) {
                m_locked = true;
                return;
            }
            const DWORD error = ::GetLastError();
            if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
                return; // no locks here (some network shares): go on without one
            }
            const ULONGLONG now = ::GetTickCount64();
            if (g_giveUpWaiting.load() && !endAsked) {
                endAsked = now;
            }
            if (endAsked && now - *endAsked >= kWaitAfterEndMs) {
                m_timedOut = true;
                return;
            }
            if (!told && g_waitNotice && now - start >= kWaitNoticeAfterMs) {
                told = true;
                g_waitNotice(utf8Of(std::filesystem::path(name)));
            }
            ::Sleep(20);
        }
    }
    ~SaveLock() {
        if (m_locked) {
            OVERLAPPED at{};
            ::UnlockFileEx(m_file.get(), 0, 1, 0, &at);
        }
    }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // The program was asked to end while another program's save held the lock.
    bool timedOut() const { return m_timedOut; }
    static std::string timeoutCause() {
        return "the program was asked to end while another program was saving it; the file is "
               "as that program leaves it";
    }

private:
    Win32Handle m_file;
    bool m_locked = false;
    bool m_timedOut = false;
};

// A name beside the file for a new file of this save, not taken by any other.
std::wstring besideName(const std::filesystem::path& file, const wchar_t* suffix, int n) {
    static std::atomic<unsigned> counter{0};
    const std::wstring unique = std::to_wstring(::GetCurrentProcessId()) + L"." +
                                std::to_wstring(::GetTickCount64()) + L"." +
                                std::to_wstring(++counter + static_cast<unsigned>(n));
    return (file.parent_path() / (L"." + file.filename().wstring() + L"." + unique + suffix))
        .wstring();
}

// Deletes the new files that saves of this file left beside it when they were killed. A save
// holds its new file open without sharing it, so one that can be deleted has no live save.
void removeStaleTemps(const std::filesystem::path& file) {
    const std::wstring prefix = L"." + file.filename().wstring() + L".";
    const std::wstring suffix = L".new";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec)) {
        const std::wstring entryName = entry.path().filename().wstring();
        if (entryName.size() > prefix.size() + suffix.size() && entryName.starts_with(prefix) &&
            entryName.ends_with(suffix)) {
            ::DeleteFileW(entry.path().wstring().c_str());
        }
    }
}

} // namespace

// Paths are UTF-8 here; the file is opened through its wide name, made absolute so that a
// change of the current directory does not change which file a save replaces.
struct StoredFile::Handle {
    std::wstring name;
    Win32Handle file; // for reading only: a save opens the file as it is then
    // Set while the file is the empty one that the open made and no save has written: it is
    // removed again where none does, so that a failed first save leaves no file.
    bool created = false;

    // Removes the file the open made where it is still in its place, and empty unless `written`
    // (a save that failed wrote part of it); true where it is gone.
    bool removeCreated(bool written) {
        std::uint64_t size = 0;
        const bool removed = created && namesTheFile(file.get(), name) &&
                             (written || (sizeOf(file.get(), size) && size == 0)) &&
                             ::DeleteFileW(name.c_str());
        created = false;
        return removed;
    }
};

StoredFile::StoredFile(const std::string& path)
    : m_path(path), m_handle(std::make_unique<Handle>()) {
    if (path.empty()) {
        cannotOpen(path, "the path is empty");
    }
    std::error_code ec;
    std::filesystem::path native = nativePath(path);
    if (auto absolute = std::filesystem::absolute(native, ec); !ec) {
        native = std::move(absolute);
    }
    const auto status = std::filesystem::status(native, ec);
    if (std::filesystem::is_directory(status)) {
        cannotOpen(path, "it is a directory", SettingsProblem::NotAFile);
    }
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        cannotOpen(path, "it is not a regular file", SettingsProblem::NotAFile);
    }
    m_handle->name = native.wstring();
    const std::wstring& name = m_handle->name;
    // Where it cannot be written, it is read all the same. The handle kept reads only: a handle
    // that writes would keep a save from replacing the file.
    for (int attempt = 0;; ++attempt) {
        DWORD cause = ERROR_SUCCESS;
        if (!openShared(name, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING)) {
            cause = ::GetLastError();
        }
        if (cause == ERROR_FILE_NOT_FOUND) {
            // Missing, or a save is putting its new file in place: made empty once no save
            // runs.
            const SaveLock lock(name);
            if (lock.timedOut()) {
                cannotOpen(path, SaveLock::timeoutCause());
            }
            const Win32Handle made = openShared(name, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
            // OPEN_ALWAYS tells a file that was there already by ERROR_ALREADY_EXISTS.
            cause = ::GetLastError();
            m_handle->created = made && cause == ERROR_SUCCESS;
            if (made) {
                cause = ERROR_SUCCESS;
            }
        }
        m_handle->file = openShared(name, GENERIC_READ, OPEN_EXISTING);
        if (!m_handle->file) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_NOT_FOUND && attempt < 3) {
                continue; // replaced between the two opens: open again
            }
            const DWORD failure = cause != ERROR_SUCCESS ? cause : error;
            cannotOpen(path, causeOf(failure), problemOf(failure));
        }
        if (cause != ERROR_SUCCESS) {
            m_notWritable = causeOf(cause);
        }
        return;
    }
}

StoredFile::~StoredFile() {
    // Opened and never saved (a load that wrote nothing, a save given up before its commit):
    // the empty file the open made goes again.
    m_handle->removeCreated(false);
}

std::size_t StoredFile::read(std::uint64_t offset, char* out, std::size_t size) {
    std::size_t got = 0;
    if (!readAt(m_handle->file.get(), offset, out, size, got)) {
        throw SettingsError("Cannot read the settings file " + quotedText(m_path) + ": " +
                            causeOf(::GetLastError()));
    }
    return got;
}

void StoredFile::commit(const std::vector<Patch>& patches) {
    if (patches.empty()) {
        return;
    }
    if (readOnly()) {
        cannotSave(m_path, "the file can only be read (" + m_notWritable + ")",
                   SettingsProblem::Access);
    }
    const std::wstring& name = m_handle->name;
    const SaveLock lock(name);
    if (lock.timedOut()) {
        cannotSave(m_path, SaveLock::timeoutCause());
    }
    removeStaleTemps(std::filesystem::path(name));

    // The file as it is now: another program may have replaced it since the open, or the user
    // deleted it.
    const Win32Handle opened = openShared(name, GENERIC_READ, OPEN_EXISTING);
    const HANDLE current = opened.get();
    std::uint64_t oldSize = 0;
    BY_HANDLE_FILE_INFORMATION info{};
    if (opened) {
        if (!sizeOf(current, oldSize) || !::GetFileInformationByHandle(current, &info)) {
            cannotSave(m_path, causeOf(::GetLastError()));
        }
    } else if (const DWORD error = ::GetLastError(); error == ERROR_ACCESS_DENIED) {
        cannotSave(m_path, "the file can only be read (" + causeOf(error) + ")",
                   SettingsProblem::Access);
    } else if (error != ERROR_FILE_NOT_FOUND) {
        cannotSave(m_path, causeOf(error));
    }

    // The patched span [first, last) with the bytes between the patches as they are now.
    std::uint64_t first = UINT64_MAX;
    std::uint64_t last = 0;
    for (const Patch& p : patches) {
        first = std::min(first, p.offset);
        last = std::max(last, p.offset + p.bytes.size());
    }
    first = std::min(first, oldSize); // a gap after the old end is written as zero bytes
    std::string span(static_cast<std::size_t>(last - first), '\0');
    std::size_t got = 0;
    if (opened && oldSize > first &&
        !readAt(current, first, span.data(),
                static_cast<std::size_t>(std::min(oldSize, last) - first), got)) {
        cannotSave(m_path, causeOf(::GetLastError()));
    }
    for (const Patch& p : patches) {
        std::copy(p.bytes.begin(), p.bytes.end(),
                  span.begin() + static_cast<std::ptrdiff_t>(p.offset - first));
    }

    // A new file beside the old one, with the old one's bytes outside the patches, takes its
    // place whole: ReplaceFileW gives it the old one's attributes and access rights. The
    // patches are written in place, in one write, only where no new file can stand for the old
    // one: where the directory does not let a file be made in it, where the old file has other
    // names (hard links) that would go on naming the old bytes, and where another program holds
    // the old file open without letting it be replaced.
    // Whether the old file can be replaced at all: ReplaceFileW needs to delete it.
    const bool replaceable =
        !opened || (info.nNumberOfLinks <= 1 && openShared(name, DELETE, OPEN_EXISTING));
    // The empty file that this save's open made was no file of the user's: a save that fails
    // removes it rather than leave it empty or partly written.
    const bool madeByOpen =
        opened && oldSize == 0 && m_handle->created && namesTheFile(m_handle->file.get(), name);
    const auto failNoFile = [&](DWORD error) {
        m_handle->created = false;
        cannotSave(m_path, causeOf(error) + "; no file was made", problemOf(error));
    };
    const std::filesystem::path file(name);
    if (replaceable) {
        Win32Handle fresh;
        std::wstring temp;
        for (int n = 0; n < 10 && !fresh; ++n) {
            temp = besideName(file, L".new", n);
            fresh = Win32Handle(::CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!fresh && ::GetLastError() != ERROR_FILE_EXISTS) {
                break;
            }
        }
        if (!fresh && !opened) {
            failNoFile(::GetLastError());
        }
        if (fresh) {
            const bool written =
                (!opened || copyRange(current, fresh.get(), 0, first)) &&
                writeAt(fresh.get(), first, span) &&
                (!opened || oldSize <= last || copyRange(current, fresh.get(), last, oldSize)) &&
                ::FlushFileBuffers(fresh.get());
            const DWORD writeError = written ? ERROR_SUCCESS : ::GetLastError();
            fresh.reset();
            if (!written) {
                // A full disk has no room for a new file, but the old one holds the span: it
                // is written in place below.
                ::DeleteFileW(temp.c_str());
                if (!opened) {
                    failNoFile(writeError);
                }
            } else if (!opened) {
                if (::MoveFileExW(temp.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH)) {
                    m_handle->created = false;
                    return;
                }
                const DWORD error = ::GetLastError();
                ::DeleteFileW(temp.c_str());
                failNoFile(error);
            } else {
                // ReplaceFileW gives the new file the old one's attributes and access rights;
                // the attributes are given here as well, where an implementation of it does not.
                const DWORD kept = info.dwFileAttributes &
                                   (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
                ::SetFileAttributesW(temp.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL);
                if (::ReplaceFileW(name.c_str(), temp.c_str(), nullptr,
                                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
                    m_handle->created = false;
                    return;
                }
                const DWORD error = ::GetLastError();
                if (!namesTheFile(current, name)) {
                    // The old file is gone from its place (moved away by a replace that did not
                    // finish, or deleted meanwhile): the new one, whole, takes it.
                    if (::MoveFileExW(temp.c_str(), name.c_str(),
                                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                        m_handle->created = false;
                        return;
                    }
                    cannotSave(m_path, causeOf(error) + "; the new settings are in " +
                                           quotedText(utf8Of(temp)));
                }
                ::DeleteFileW(temp.c_str()); // the old file is in its place, as it was
            }
        }
    }
    Win32Handle inPlace = openShared(name, GENERIC_WRITE, OPEN_EXISTING);
    if (!inPlace) {
        const DWORD error = ::GetLastError();
        if (madeByOpen && m_handle->removeCreated(false)) {
            failNoFile(error);
        }
        cannotSave(m_path, causeOf(error) + "; the file is as it was", problemOf(error));
    }
    if (!writeAt(inPlace.get(), first, span) || !::FlushFileBuffers(inPlace.get())) {
        const DWORD error = ::GetLastError();
        if (madeByOpen) {
            inPlace.reset();
            if (m_handle->removeCreated(true)) {
                failNoFile(error);
            }
            cannotSave(m_path, causeOf(error) + "; a partly written file is left in its place",
                       problemOf(error));
        }
        cannotSave(m_path, causeOf(error), problemOf(error));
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
    std::uint64_t size = 0;
    if (!sizeOf(m_handle->file.get(), size)) {
        throw SettingsError("Cannot keep a copy of the settings file " + quotedText(m_path) + ": " +
                            causeOf(::GetLastError()));
    }
    if (size == 0) {
        return {};
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    bytes.resize(read(0, bytes.data(), bytes.size()));
    for (int n = 1; n < 100; ++n) {
        std::string copy = m_path + ".bad" + (n == 1 ? "" : "." + std::to_string(n));
        const std::filesystem::path native = nativePath(copy);
        // Never over an existing file; a copy of these very bytes from an earlier start is
        // enough.
        const int fd = ::_wopen(native.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                                _S_IREAD | _S_IWRITE);
        if (fd < 0) {
            if (errno != EEXIST) {
                throw SettingsError("Cannot keep a copy of the settings file " +
                                    quotedText(m_path) + " in " + quotedText(copy) + ": " +
                                    causeOfErrno(errno));
            }
            if (std::FILE* earlier = ::_wfopen(native.c_str(), L"rb")) {
                std::string theirs(bytes.size() + 1, '\0');
                const std::size_t got = std::fread(theirs.data(), 1, theirs.size(), earlier);
                std::fclose(earlier);
                if (got == bytes.size() && theirs.compare(0, got, bytes) == 0) {
                    return copy;
                }
            }
            continue;
        }
        std::FILE* out = ::_fdopen(fd, "wb");
        const bool written =
            out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        const bool closed = out != nullptr ? std::fclose(out) == 0 : ::_close(fd) == 0;
        if (!written || !closed) {
            throw SettingsError("Cannot keep a copy of the settings file " + quotedText(m_path) +
                                " in " + quotedText(copy) + ": " + causeOfErrno(errno));
        }
        return copy;
    }
    throw SettingsError("Cannot keep a copy of the settings file " + quotedText(m_path) +
                        ": 99 copies are there already");
}

} // namespace vistrel
