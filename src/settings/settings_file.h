#pragma once

#include "settings/settings_error.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace vistrel {

class StoredFile;

// The settings file: 30-byte records numbered from 1, record n at byte (n - 1) * 30. A record
// holds a little-endian 16-bit length and up to 28 text bytes; the rest is not part of the
// text. Texts are bytes as stored, without any code-page conversion.
//
// Every user opens the file, reads or writes whole records and closes it within one event, so
// the file is never open between events. The writes of one opening reach the file together
// when it closes: all of them or, when the close fails, none, and never mixed with another
// program's save of the same file. Every failure is a SettingsError whose message names the
// path (byte for byte, see quotedText), the record (where there is one) and the cause.
class SettingsFile final {
public:
    static constexpr std::size_t kRecordSize = 30;
    static constexpr std::size_t kMaxTextSize = kRecordSize - 2;

    SettingsFile();
    ~SettingsFile(); // drops unsaved writes without reporting; call close() to save them
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // Opens the file, creating a missing file empty (removed again where the close saves
    // nothing into it, or fails); an existing file is never truncated or otherwise changed by
    // opening it. Refuses anything but a regular file, and a symbolic link
    // that is neither the user's nor the administrator's (see StoredFile). A file that can be
    // read but not written (a read-only file or file system) is opened for reading alone: its
    // reads work and every write fails, naming why the file could not be opened for writing. A
    // file already open here is closed first.
    void open(const std::string& path);

    bool isOpen() const { return m_file != nullptr; }
    bool isReadOnly() const;
    const std::string& path() const { return m_path; }

    // Whether the file holds record n's length field in full; a record it does not hold lies
    // past the end of the file.
    bool holdsRecord(int n);

    // The text of record n (n from 1), as written by this opening where it wrote it. A record
    // past the end reads as the empty text. A length above 28, or a text that the end of the
    // file cuts short, is an error.
    std::string readRecord(int n);

    // Writes the whole record n at the close: its length, the text and zero bytes for the rest,
    // so the record never spills into the next one and a file written to its last record ends
    // on a record boundary. A gap between the end of the file and the record is filled with
    // zero bytes (which read as empty records). A text longer than 28 bytes, or a file that can
    // only be read, is an error at once and writes nothing.
    void writeRecord(int n, std::string_view text);

    // Saves the writes of this opening as one change and closes the file, reporting any error;
    // after an error the file is as it was. Closing a file that is not open does nothing and is
    // no error.
    void close();

    // Keeps a copy of the file's present bytes beside it before they are replaced, and gives
    // its path ("" for an empty file, which holds nothing to keep).
    std::string keepCopy();

private:
    std::size_t recordOffset(int n, const char* action) const;
    [[noreturn]] void fail(const char* action, int n, const std::string& cause,
                           SettingsProblem problem = SettingsProblem::Other) const;

    std::unique_ptr<StoredFile> m_file;
    std::string m_path;
    std::map<int, std::string> m_pending; // record number -> its 30 bytes
};

} // namespace vistrel
