#include "platform/disk_space.h"

#include "platform/backend.h"
#include "platform/host.h"
#include "platform/windows/quiet_errors.h"
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <cstdint>
#include <limits>

namespace vistrel {
namespace {

std::int64_t bytes(const ULARGE_INTEGER& figure) {
    constexpr auto kMost = static_cast<ULONGLONG>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(figure.QuadPart < kMost ? figure.QuadPart : kMost);
}

// The byte counts come whole: exact on any volume, where the cluster counts of the four-figure
// call stop at 2^32 clusters.
class WindowsDiskSpaceSource final : public DiskSpaceSource {
public:
    bool query(std::string_view rootPath, DiskFigures& out) override {
        // A path of another form, such as a Linux drive kept from a settings file written
        // there ("/"), would be taken relative to the current drive and answered for it.
        const auto root = windows::toWide(rootPath);
        if (!root || root->empty() || !host::hasDriveForm(rootPath)) {
            return false;
        }
        ULARGE_INTEGER freeToCaller{};
        ULARGE_INTEGER total{};
        ULARGE_INTEGER freeOnVolume{}; // asked for, but see below
        {
            windows::QuietCriticalErrors quiet;
            if (!::GetDiskFreeSpaceExW(root->c_str(), &freeToCaller, &total, &freeOnVolume)) {
                return false;
            }
        }
        // Under a disk quota the total is the user's share while TotalNumberOfFreeBytes is
        // the whole volume's, so total less it reads 0 or less for a user who has used much
        // of the share. Windows keeps no root reserve: what the caller may still write is
        // all the free space there is for them, and every figure stays the user's share.
        out.totalBytes = bytes(total);
        out.freeBytes = bytes(freeToCaller);
        out.availableBytes = bytes(freeToCaller);
        return true;
    }
};

} // namespace

std::unique_ptr<DiskSpaceSource> makeDiskSpaceSource() {
    return std::make_unique<WindowsDiskSpaceSource>();
}

} // namespace vistrel
