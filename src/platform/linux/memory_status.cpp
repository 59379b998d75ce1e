/*
 * Reads the meminfo text into a fixed buffer and turns its memory and swap lines into totals,
 * available amounts and a load percentage. The source opens the file at the first query and keeps
 * the descriptor, rereading from offset 0 each time; a read error closes it so that the next query
 * reopens. parseMeminfo() does the rest without touching the file, and writes its result only once
 * a positive MemTotal is known.
 */
#include "platform/linux/memory_status.h"

#include "platform/backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <limits>

namespace vistrel {
namespace {

struct Field {
    std::int64_t bytes = 0;
    bool present = false;
};

// "MemTotal:       16318464 kB": the number after the colon, times 1024 when it says kB.
bool parseValue(std::string_view rest, std::int64_t& bytes) {
    std::size_t i = 0;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) {
        ++i;
    }
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(rest.data() + i, rest.data() + rest.size(), value);
    // A missing number, a minus sign or a value too large for 64 bits ends here, with `bytes`
    // unchanged.
    if (ec != std::errc() || end == rest.data() + i) {
        return false;
    }
    std::string_view unit(end, static_cast<std::size_t>(rest.data() + rest.size() - end));
    while (!unit.empty() && unit.front() == ' ') {
        unit.remove_prefix(1);
    }
    std::uint64_t factor = 1;
    if (unit.starts_with("kB")) {
        factor = 1024;
    } else if (!unit.empty()) {
        return false;
    }
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // Checked by division, before the product could overflow: with kB the largest value accepted
    // is 9007199254740991.
    if (value > kMax / factor) {
        return false;
    }
    bytes = static_cast<std::int64_t>(value * factor);
    return true;
}

} // namespace

bool parseMeminfo(std::string_view text, MemoryStatus& out) {
    Field memTotal, memFree, memAvailable, swapTotal, swapFree;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        // Without a newline, eol is npos and substr takes all that is left, so an unterminated
        // last line is still parsed.
        const std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);

        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string_view key = line.substr(0, colon);
        Field* field = key == "MemTotal"       ? &memTotal
                       : key == "MemFree"      ? &memFree
                       : key == "MemAvailable" ? &memAvailable
                       : key == "SwapTotal"    ? &swapTotal
                       : key == "SwapFree"     ? &swapFree
                                               : nullptr;
        // A line whose value fails to parse leaves the field absent, so a later line with the same
        // key can still fill it.
        if (field != nullptr && !field->present) {
            field->present = parseValue(line.substr(colon + 1), field->bytes);
            // The first good line of each wins, so the rest of the text cannot change them.
            if (memTotal.present && memFree.present && memAvailable.present && swapTotal.present &&
                swapFree.present) {
                break;
            }
        }
    }
    if (!memTotal.present || memTotal.bytes <= 0) {
        return false;
    }
    const std::int64_t total = memTotal.bytes;
    // MemAvailable is used only if it does not exceed the total; otherwise MemFree stands in,
    // which is 0 when absent and is capped below.
    std::int64_t avail =
        memAvailable.present && memAvailable.bytes <= total ? memAvailable.bytes : memFree.bytes;
    if (avail > total) {
        avail = total;
    }
    const std::int64_t swapT = swapTotal.present ? swapTotal.bytes : 0;
    // Capping free swap at its total keeps availPageFile from exceeding totalPageFile.
    const std::int64_t swapF = swapFree.present ? std::min(swapFree.bytes, swapT) : 0;

    out.totalPhys = total;
    out.availPhys = avail;
    // (total - avail) * 100 can pass 2^63 only above 92 PB of memory; divide first there.
    const std::int64_t inUse = total - avail;
    // With a total of 1000 and 250 available, 750 * 100 / 1000 gives 75. In the other branch total
    // is at least inUse, so total / 100 cannot be 0.
    out.memoryLoad = inUse <= std::numeric_limits<std::int64_t>::max() / 100
                         ? inUse * 100 / total
                         : inUse / (total / 100);
    out.totalPageFile = total + swapT;
    out.availPageFile = avail + swapF;
    return true;
}

LinuxMemorySource::LinuxMemorySource(std::string path) : m_path(std::move(path)) {}

LinuxMemorySource::~LinuxMemorySource() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool LinuxMemorySource::query(MemoryStatus& out) {
    if (m_fd < 0) {
        m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) {
            return false;
        }
    }
    std::size_t used = 0;
    for (;;) {
        // pread takes an explicit offset and leaves the descriptor's own position alone, so the
        // next query starts at the beginning without a seek.
        const ssize_t n =
            ::pread(m_fd, m_buffer.data() + used, m_buffer.size() - used, static_cast<off_t>(used));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // The file may have been replaced or made unreadable: open it afresh next time.
            ::close(m_fd);
            // The reset also keeps the destructor from closing the same descriptor number again.
            m_fd = -1;
            return false;
        }
        // Taken before `used` grows, since the short-read test needs the size that was requested.
        const std::size_t asked = m_buffer.size() - used;
        used += static_cast<std::size_t>(n);
        // A read that gives less than was asked has reached the end (/proc hands over its
        // whole text at once), so no further read is needed to confirm it.
        if (n == 0 || static_cast<std::size_t>(n) < asked || used == m_buffer.size()) {
            break;
        }
    }
    return parseMeminfo(std::string_view(m_buffer.data(), used), out);
}

std::unique_ptr<MemorySource> makeMemorySource() {
    return std::make_unique<LinuxMemorySource>();
}

} // namespace vistrel
