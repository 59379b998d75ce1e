#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vistrel {

// The settings file as the operating system holds it: the one place that knows how the file is
// opened, checked and replaced (one .cpp per OS). Every failure is a SettingsError whose
// message names the path and the cause.
class StoredFile final {
public:
    // Bytes that replace the file's bytes at an offset; the file grows where they end beyond it,
    // a gap before them filled with zero bytes.
    struct Patch {
        std::uint64_t offset = 0;
        std::string bytes;
    };

    // Opens the file for reading, creating a missing file empty; that empty file is removed
    // again where no commit writes it (none is made, or it fails: its message then says that
    // no file was made), so no empty or partial file stays where there was none. Refused, with
    // nothing written:
    // anything but a regular file (a directory, a pipe, a device), and a symbolic link that
    // belongs to neither the user nor the administrator, or that leads nowhere; a link of the
    // user's leads to the file that is used. A file that can be read but not written is opened
    // all the same; notWritable() then says why, and commit() must not be called.
    explicit StoredFile(const std::string& path);
    ~StoredFile();
    StoredFile(const StoredFile&) = delete;
    StoredFile& operator=(const StoredFile&) = delete;

    bool readOnly() const { return !m_notWritable.empty(); }
    const std::string& notWritable() const { return m_notWritable; }

    // Reads up to size bytes at offset into out; fewer where the file ends. Throws on a read
    // error.
    std::size_t read(std::uint64_t offset, char* out, std::size_t size);

    // Writes the patches as one change: another program's save never interleaves with it (a
    // lock that every save takes: on the file's directory on Linux, on a hidden "<name>.lock"
    // beside it on Windows; a save waits for it as long as its holder runs), and it either takes
    // effect whole or not at all (a new file beside the old one, put in its place, with the old
    // one's bytes outside the patches, its mode, its owner, its extended attributes and access
    // rights). Where no new file can be made, keep what the old one had or take its place (a
    // full file system, a directory that cannot be written, another owner, hard links, a file
    // that is a mount point of its own), the span of the patches is written over the old file
    // in one write, and only where that fails too is the save an error. Applies to the file as
    // it is at the moment of the commit, which another program may have replaced since the
    // open. Temporary files that killed saves left beside the file are removed.
    void commit(const std::vector<Patch>& patches);

    // Keeps a copy of the file's present bytes beside it, under its name followed by ".bad"
    // (".bad.2", ".bad.3" … where such a copy of other bytes is there already), and gives its
    // path; an empty file has nothing to keep and gives "". Throws when no copy can be made.
    std::string keepCopy();

private:
    struct Handle;
    std::string m_path;
    std::string m_notWritable;
    std::unique_ptr<Handle> m_handle;
};

// A save that waits for another program's calls this once, after a moment, with the path (the
// program says so on stderr).
void setSaveWaitNotice(std::function<void(const std::string& path)> notice);

// From now on a save that waits for another program's waits at most 200 ms more, then fails:
// the program has been asked to end. Safe to call from a signal handler.
void giveUpWaitingForSaves() noexcept;

} // namespace vistrel
