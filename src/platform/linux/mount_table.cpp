#include "platform/linux/mount_table.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace vistrel {

MountTable::MountTable(const std::string& procRoot) {
    std::string path = procRoot + "/self/mountinfo";
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

MountTable::~MountTable() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void MountTable::takeFlag() {
    pollfd watch{m_fd, POLLPRI, 0};
    // A regular file (a test's fixture) never reports POLLPRI, so it is read once.
    if (::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLPRI | POLLERR)) != 0) {
        m_stale = true;
    }
}

bool MountTable::stale() {
    if (m_fd < 0) {
        return false;
    }
    takeFlag();
    return m_stale;
}

bool MountTable::refresh() {
    return stale() && read();
}

bool MountTable::read() {
    if (m_fd < 0 || ::lseek(m_fd, 0, SEEK_SET) != 0) {
        return false;
    }
    // Clear the kernel's flag first: a change from here on is seen by the next poll.
    takeFlag();
    if (m_text.size() < 16384) {
        m_text.resize(16384);
    }
    std::size_t length = 0;
    for (;;) {
        if (length == m_text.size()) {
            m_text.resize(m_text.size() * 2);
        }
        ssize_t got = ::read(m_fd, m_text.data() + length, m_text.size() - length);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            break;
        }
        length += static_cast<std::size_t>(got);
    }
    m_entries = parseMountinfo(std::string_view(m_text.data(), length));
    m_stale = false;
    m_readable = true;
    return true;
}

} // namespace vistrel
