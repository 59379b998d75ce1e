#include "platform/memory_status.h"

#include "platform/backend.h"

#include <windows.h>

#include <cstdint>
#include <limits>

namespace vistrel {
namespace {

std::int64_t bytes(DWORDLONG figure) {
    constexpr auto kMost = static_cast<DWORDLONG>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(figure < kMost ? figure : kMost);
}

// The page file figures are the commit limit and what is left of it: the memory that
// Windows itself reports under that name, RAM plus paging files.
class WindowsMemorySource final : public MemorySource {
public:
    bool query(MemoryStatus& out) override {
        MEMORYSTATUSEX status{};
        status.dwLength = sizeof status;
        if (!::GlobalMemoryStatusEx(&status)) {
            return false;
        }
        out.memoryLoad = status.dwMemoryLoad;
        out.totalPhys = bytes(status.ullTotalPhys);
        out.availPhys = bytes(status.ullAvailPhys);
        out.totalPageFile = bytes(status.ullTotalPageFile);
        out.availPageFile = bytes(status.ullAvailPageFile);
        return true;
    }
};

} // namespace

std::unique_ptr<MemorySource> makeMemorySource() {
    return std::make_unique<WindowsMemorySource>();
}

} // namespace vistrel
