#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace vistrel {

// The settings file: 30-byte records numbered from 1, record n at byte (n - 1) * 30. A record
// holds a little-endian 16-bit length and up to 28 text bytes; the rest is not part of the
// text. Texts are bytes as stored, without any code-page conversion.
//
// Every user opens the file, reads or writes whole records and closes it within one event, so
// the file is never open between events. Every failure is a SettingsError whose message names
// the path, the record (where there is one) and the cause.
class SettingsFile final {
public:
    static constexpr std::size_t kRecordSize = 30;
    static constexpr std::size_t kMaxTextSize = kRecordSize - 2;

    SettingsFile() = default;
    ~SettingsFile(); // closes without reporting; call close() to learn of write errors
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // Opens the file for reading and writing, creating a missing file empty; an existing file
    // is never truncated or otherwise changed. A file that can be read but not written (a
    // read-only file, directory or file system) is opened for reading alone: its reads work
    // and every write fails, naming why the file could not be opened for writing. A file
    // already open here is closed first.
    void open(const std::string& path);

    bool isOpen() const { return m_file != nullptr; }
    bool isReadOnly() const { return m_readOnly; }
    const std::string& path() const { return m_path; }

    // The text of record n (n from 1). A record whose length field the file does not hold in
    // full lies past the end and reads as the empty text. A length above 28, or a text that
    // the end of the file cuts short, is an error.
    std::string readRecord(int n);

    // Writes the whole record n: its length, the text and zero bytes for the rest, so the
    // record never spills into the next one and a file written to its last record ends on a
    // record boundary. A gap between the end of the file and the record is filled with zero
    // bytes (which read as empty records). A text longer than 28 bytes is an error and writes
    // nothing. Each record is flushed at once, so a write error names its record.
    void writeRecord(int n, std::string_view text);

    // Flushes and closes the file, reporting any error. Closing a file that is not open does
    // nothing and is no error.
    void close();

private:
    long recordOffset(int n, const char* action) const;
    [[noreturn]] void fail(const char* action, int n, const std::string& cause) const;

    std::FILE* m_file = nullptr;
    std::string m_path;
    bool m_readOnly = false;
    std::string m_notWritable; // why a read-only file could not be opened for writing
};

} // namespace vistrel
