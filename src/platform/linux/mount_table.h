#pragma once

#include "platform/linux/mountinfo.h"

#include <string>
#include <vector>

namespace vistrel {

// The mount table of this process's mount namespace, read from <procRoot>/self/mountinfo.
// The file stays open: the kernel flags it (POLLPRI | POLLERR) whenever a mount is added,
// removed or changed, so finding out whether the table must be read again costs one poll,
// and the text is read and parsed only after a change.
class MountTable final {
public:
    explicit MountTable(const std::string& procRoot = "/proc");
    ~MountTable();
    MountTable(const MountTable&) = delete;
    MountTable& operator=(const MountTable&) = delete;

    // False when the file could not be opened or never read; entries() is then empty.
    bool readable() const { return m_readable; }

    // Whether the table has changed since it was last read (or was never read). Takes in
    // the kernel's flag, which each poll clears, and keeps the answer until the next read.
    bool stale();
    // Reads again if stale(); true when it did and the entries may differ.
    bool refresh();
    // Reads and parses the file now; false (keeping the old entries) when it cannot.
    bool read();

    const std::vector<MountEntry>& entries() const { return m_entries; }

private:
    void takeFlag();

    int m_fd = -1;
    bool m_stale = true;
    bool m_readable = false;
    std::string m_text; // kept so that a re-read reuses its storage
    std::vector<MountEntry> m_entries;
};

} // namespace vistrel
