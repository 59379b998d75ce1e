#include "settings/settings_file.h"

#include "settings/settings_error.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

namespace vistrel {

namespace {

std::string causeOf(int error) {
    return std::strerror(error);
}

std::string inQuotes(const std::string& path) {
    return "\"" + path + "\"";
}

} // namespace

SettingsFile::~SettingsFile() {
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
}

void SettingsFile::open(const std::string& path) {
    close();
    m_path = path;
    m_readOnly = false;
    m_notWritable.clear();

    // "r+b" neither creates nor truncates; "ab" creates a missing file and never truncates
    // ("w" would empty an existing one).
    m_file = std::fopen(path.c_str(), "r+b");
    if (m_file != nullptr) {
        return;
    }
    int cause = errno;
    if (std::FILE* created = std::fopen(path.c_str(), "ab")) {
        std::fclose(created);
        m_file = std::fopen(path.c_str(), "r+b");
        if (m_file != nullptr) {
            return;
        }
    }
    cause = errno;
    // On Linux "rb" opens a directory too; the settings file is never one.
    std::error_code ignored;
    if (std::filesystem::is_directory(std::filesystem::path(path), ignored)) {
        throw SettingsError("Cannot open the settings file " + inQuotes(path) +
                            ": it is a directory");
    }
    m_file = std::fopen(path.c_str(), "rb");
    if (m_file == nullptr) {
        throw SettingsError("Cannot open the settings file " + inQuotes(path) + ": " +
                            causeOf(cause));
    }
    m_readOnly = true;
    m_notWritable = causeOf(cause);
}

long SettingsFile::recordOffset(int n, const char* action) const {
    if (m_file == nullptr) {
        throw SettingsError(std::string("Cannot ") + action + " record " + std::to_string(n) +
                            " of the settings file " + inQuotes(m_path) + ": the file is not open");
    }
    // The record's offset must fit a long, which has 32 bits on Windows.
    constexpr int kLastRecord =
        static_cast<int>(std::min<long long>(LONG_MAX / static_cast<long>(kRecordSize), INT_MAX));
    if (n < 1 || n > kLastRecord) {
        fail(action, n, "there is no record with that number");
    }
    return static_cast<long>(n - 1) * static_cast<long>(kRecordSize);
}

void SettingsFile::fail(const char* action, int n, const std::string& cause) const {
    throw SettingsError(std::string("Cannot ") + action + " record " + std::to_string(n) +
                        " of the settings file " + inQuotes(m_path) + ": " + cause);
}

std::string SettingsFile::readRecord(int n) {
    const long offset = recordOffset(n, "read");
    if (std::fseek(m_file, offset, SEEK_SET) != 0) {
        fail("read", n, causeOf(errno));
    }
    std::array<unsigned char, 2> field{};
    const std::size_t got = std::fread(field.data(), 1, field.size(), m_file);
    if (got < field.size()) {
        if (std::ferror(m_file)) {
            const int error = errno;
            std::clearerr(m_file);
            fail("read", n, causeOf(error));
        }
        std::clearerr(m_file);
        return {}; // past the end of the file
    }
    const std::size_t length = field[0] | (static_cast<std::size_t>(field[1]) << 8);
    if (length > kMaxTextSize) {
        fail("read", n,
             "its length field says " + std::to_string(length) + " bytes, more than the " +
                 std::to_string(kMaxTextSize) + " a record holds");
    }
    std::string text(length, '\0');
    const std::size_t read = std::fread(text.data(), 1, length, m_file);
    if (read < length) {
        const bool error = std::ferror(m_file) != 0;
        const int code = errno;
        std::clearerr(m_file);
        fail("read", n,
             error ? causeOf(code)
                   : "the end of the file cuts its text short (" + std::to_string(read) + " of " +
                         std::to_string(length) + " bytes)");
    }
    return text;
}

void SettingsFile::writeRecord(int n, std::string_view text) {
    const long offset = recordOffset(n, "write");
    if (text.size() > kMaxTextSize) {
        fail("write", n,
             "a text of " + std::to_string(text.size()) + " bytes is longer than the " +
                 std::to_string(kMaxTextSize) + " a record holds");
    }
    if (m_readOnly) {
        fail("write", n, "the file can only be read (" + m_notWritable + ")");
    }
    const auto writeFailed = [&] {
        const int error = errno;
        std::clearerr(m_file);
        fail("write", n, causeOf(error));
    };

    // Fill a gap up to the record with zero bytes: a seek past the end leaves the gap's
    // content undefined on some systems.
    if (std::fseek(m_file, 0, SEEK_END) != 0) {
        writeFailed();
    }
    long size = std::ftell(m_file);
    if (size < 0) {
        writeFailed();
    }
    const std::array<unsigned char, kRecordSize> zeros{};
    while (size < offset) {
        const auto chunk = static_cast<std::size_t>(std::min<long>(offset - size, kRecordSize));
        if (std::fwrite(zeros.data(), 1, chunk, m_file) != chunk) {
            writeFailed();
        }
        size += static_cast<long>(chunk);
    }

    std::array<unsigned char, kRecordSize> record{};
    record[0] = static_cast<unsigned char>(text.size() & 0xFF);
    record[1] = static_cast<unsigned char>(text.size() >> 8);
    if (!text.empty()) {
        std::memcpy(record.data() + 2, text.data(), text.size());
    }
    if (std::fseek(m_file, offset, SEEK_SET) != 0 ||
        std::fwrite(record.data(), 1, record.size(), m_file) != record.size() ||
        std::fflush(m_file) != 0) {
        writeFailed();
    }
}

void SettingsFile::close() {
    if (m_file == nullptr) {
        return;
    }
    std::FILE* file = m_file;
    m_file = nullptr;
    const bool flushed = std::fflush(file) == 0;
    int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (flushed && !closed) {
        error = errno;
    }
    if (!flushed || !closed) {
        throw SettingsError("Cannot close the settings file " + inQuotes(m_path) + ": " +
                            causeOf(error));
    }
}

} // namespace vistrel
