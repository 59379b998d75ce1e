#include "platform/disk_space.h"
#include "platform/backend.h"
#include "platform/windows/quiet_errors.h"
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <cstdint>
#include <limits>

namespace vistrel {
namespace {

std::int64_t bytes(const ULARGE_INTEGER& figure) {
    constexpr auto most = static_cast<ULONGLONG>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(figure.QuadPart < most ? figure.QuadPart : most);
}

// The byte counts come whole: exact on any volume, where the cluster counts of the four-figure
// call stop at 2^32 clusters.
class WindowsDiskSpaceSource final : public DiskSpaceSource {
public:
    bool query(std::string_view rootPath, DiskFigures& out) override {
        const auto root = windows::toWide(rootPath);
        if (!root || root->empty()) {
            return false;
        }
        ULARGE_INTEGER freeToCaller{};
        ULARGE_INTEGER total{};
        ULARGE_INTEGER freeOnVolume{};
        {
            windows::QuietCriticalErrors quiet;
            if (!::GetDiskFreeSpaceExW(root->c_str(), &freeToCaller, &total, &freeOnVolume)) {
                return false;
            }
        }
        out.totalBytes = bytes(total);
        out.freeBytes = bytes(freeOnVolume);
        out.availableBytes = bytes(freeToCaller);
        return true;
    }
};

} // namespace

std::unique_ptr<DiskSpaceSource> makeDiskSpaceSource() {
    return std::make_unique<WindowsDiskSpaceSource>();
}

} // namespace vistrel
