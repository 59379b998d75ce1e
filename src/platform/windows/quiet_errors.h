#pragma once

#include <windows.h>

namespace vistrel::windows {

// While it lives, a drive without a medium makes a call fail instead of asking the user to
// insert a disk. Per thread, so the process's own error mode stays as it was.
class QuietCriticalErrors final {
public:
    QuietCriticalErrors() { ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &m_previous); }
    ~QuietCriticalErrors() { ::SetThreadErrorMode(m_previous, nullptr); }
    QuietCriticalErrors(const QuietCriticalErrors&) = delete;
    QuietCriticalErrors& operator=(const QuietCriticalErrors&) = delete;

private:
    DWORD m_previous = 0;
};

} // namespace vistrel::windows
