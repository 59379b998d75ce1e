#include "settings/stored_file.h"

#include "settings/message_text.h"
#include "settings/settings_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <io.h>
#include <sys/stat.h>
#include <system_error>

namespace vistrel {

namespace {

std::string causeOf(int error) {
    return std::strerror(error);
}

[[noreturn]] void cannotOpen(const std::string& path, const std::string& cause) {
    throw SettingsError("Cannot open the settings file " + quotedText(path) + ": " + cause);
}

[[noreturn]] void cannotSave(const std::string& path, const std::string& cause) {
    throw SettingsError("Cannot save the settings file " + quotedText(path) + ": " + cause);
}

std::filesystem::path nativePath(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

} // namespace

// Paths are UTF-8 here; the file is opened through its wide name.
struct StoredFile::Handle {
    std::FILE* file = nullptr;
    ~Handle() {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
};

StoredFile::StoredFile(const std::string& path)
    : m_path(path), m_handle(std::make_unique<Handle>()) {
    if (path.empty()) {
        cannotOpen(path, "the path is empty");
    }
    const std::filesystem::path native = nativePath(path);
    std::error_code ec;
    const auto status = std::filesystem::status(native, ec);
    if (std::filesystem::is_directory(status)) {
        cannotOpen(path, "it is a directory");
    }
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        cannotOpen(path, "it is not a regular file");
    }
    const wchar_t* name = native.c_str();
    m_handle->file = ::_wfopen(name, L"r+b");
    if (m_handle->file != nullptr) {
        return;
    }
    int cause = errno;
    if (!std::filesystem::exists(status)) {
        if (std::FILE* created = ::_wfopen(name, L"ab")) {
            std::fclose(created);
            m_handle->file = ::_wfopen(name, L"r+b");
            if (m_handle->file != nullptr) {
                return;
            }
        }
        cause = errno;
    }
    m_handle->file = ::_wfopen(name, L"rb");
    if (m_handle->file == nullptr) {
        cannotOpen(path, causeOf(cause));
    }
    m_notWritable = causeOf(cause);
}

StoredFile::~StoredFile() = default;

std::size_t StoredFile::read(std::uint64_t offset, char* out, std::size_t size) {
    std::FILE* f = m_handle->file;
    if (::_fseeki64(f, static_cast<long long>(offset), SEEK_SET) != 0) {
        throw SettingsError("Cannot read the settings file " + quotedText(m_path) + ": " +
                            causeOf(errno));
    }
    const std::size_t got = std::fread(out, 1, size, f);
    if (got < size && std::ferror(f)) {
        const int error = errno;
        std::clearerr(f);
        throw SettingsError("Cannot read the settings file " + quotedText(m_path) + ": " +
                            causeOf(error));
    }
    std::clearerr(f);
    return got;
}

// Written in place, as one contiguous write of the patched span.
void StoredFile::commit(const std::vector<Patch>& patches) {
    if (patches.empty()) {
        return;
    }
    if (readOnly()) {
        cannotSave(m_path, "the file can only be read (" + m_notWritable + ")");
    }
    std::FILE* f = m_handle->file;
    if (::_fseeki64(f, 0, SEEK_END) != 0) {
        cannotSave(m_path, causeOf(errno));
    }
    const auto oldSize = static_cast<std::uint64_t>(::_ftelli64(f));
    std::uint64_t first = UINT64_MAX;
    std::uint64_t last = 0;
    for (const Patch& p : patches) {
        first = std::min(first, p.offset);
        last = std::max(last, p.offset + p.bytes.size());
    }
    first = std::min(first, oldSize);
    std::string span(static_cast<std::size_t>(last - first), '\0');
    if (oldSize > first) {
        read(first, span.data(), static_cast<std::size_t>(std::min(oldSize, last) - first));
    }
    for (const Patch& p : patches) {
        std::copy(p.bytes.begin(), p.bytes.end(),
                  span.begin() + static_cast<std::ptrdiff_t>(p.offset - first));
    }
    if (::_fseeki64(f, static_cast<long long>(first), SEEK_SET) != 0 ||
        std::fwrite(span.data(), 1, span.size(), f) != span.size() || std::fflush(f) != 0) {
        const int error = errno;
        std::clearerr(f);
        cannotSave(m_path, causeOf(error));
    }
}

std::string StoredFile::keepCopy() {
    std::FILE* f = m_handle->file;
    if (::_fseeki64(f, 0, SEEK_END) != 0) {
        throw SettingsError("Cannot keep a copy of the settings file " + quotedText(m_path) + ": " +
                            causeOf(errno));
    }
    const auto size = static_cast<std::uint64_t>(::_ftelli64(f));
    if (size == 0) {
        return {};
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    bytes.resize(read(0, bytes.data(), bytes.size()));
    for (int n = 1; n < 100; ++n) {
        const std::string copy = m_path + ".bad" + (n == 1 ? "" : "." + std::to_string(n));
        const std::filesystem::path native = nativePath(copy);
        // Never over an existing file; a copy of these very bytes from an earlier start is
        // enough.
        const int fd = ::_wopen(native.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                                _S_IREAD | _S_IWRITE);
        if (fd < 0) {
            if (errno != EEXIST) {
                throw SettingsError("Cannot keep a copy of the settings file " +
                                    quotedText(m_path) + " in " + quotedText(copy) + ": " +
                                    causeOf(errno));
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
                                " in " + quotedText(copy) + ": " + causeOf(errno));
        }
        return copy;
    }
    throw SettingsError("Cannot keep a copy of the settings file " + quotedText(m_path) +
                        ": 99 copies are there already");
}

} // namespace vistrel
