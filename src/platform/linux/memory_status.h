#pragma once

#include "platform/memory_status.h"

#include <array>
#include <string>
#include <string_view>

namespace vistrel {

// Reads the five figures from the text of /proc/meminfo (values in kB, given in bytes here).
// Gives false when MemTotal is missing, garbled or 0; other missing lines fall back as the
// `free` command does: no MemAvailable (or one above MemTotal) means MemFree, no swap means 0.
// The page file is the commit space, RAM plus swap.
bool parseMeminfo(std::string_view text, MemoryStatus& out);

// Memory status of this machine. Keeps the file open and rereads it from the start on every
// query, so a tick costs one read and no allocation.
class LinuxMemorySource final : public MemorySource {
public:
    explicit LinuxMemorySource(std::string path = "/proc/meminfo");
    ~LinuxMemorySource() override;
    LinuxMemorySource(const LinuxMemorySource&) = delete;
    LinuxMemorySource& operator=(const LinuxMemorySource&) = delete;

    bool query(MemoryStatus& out) override;

private:
    std::string m_path;
    int m_fd = -1;
    std::array<char, 8192> m_buffer{};
};

} // namespace vistrel
