#include "platform/drive_catalog.h"
#include "platform/backend.h"
#include "platform/windows/drive_entry.h"
#include "platform/windows/quiet_errors.h"
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <cwchar>

namespace vistrel {
namespace {

std::wstring logicalDriveStrings() {
    std::wstring buffer;
    for (;;) {
        const DWORD needed = ::GetLogicalDriveStringsW(0, nullptr);
        if (needed == 0) {
            return std::wstring();
        }
        buffer.assign(needed, L'\0');
        const DWORD got = ::GetLogicalDriveStringsW(needed, buffer.data());
        if (got < needed) { // a drive may have come between the two calls
            buffer.resize(got);
            return buffer;
        }
    }
}

std::string volumeLabel(const wchar_t* root) {
    wchar_t label[MAX_PATH + 1] = {};
    windows::QuietCriticalErrors quiet;
    if (!::GetVolumeInformationW(root, label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr,
                                 0)) {
        return std::string(); // no medium, or a volume that will not say
    }
    return windows::toUtf8(label);
}

class WindowsDriveCatalog final : public DriveCatalog {
public:
    std::vector<std::string> entries() override {
        m_drives = ::GetLogicalDrives();
        m_read = true;
        std::vector<std::string> result;
        // The roots come one after another, each ended by a NUL, the list by an empty one.
        const std::wstring roots = logicalDriveStrings();
        for (const wchar_t* root = roots.c_str(); *root != L'\0'; root += ::wcslen(root) + 1) {
            result.push_back(windows::driveEntryText(windows::toUtf8(root), volumeLabel(root)));
        }
        return result;
    }

    // The set of letters only: a new medium in the same drive keeps the catalog as it is.
    bool changed() override { return !m_read || ::GetLogicalDrives() != m_drives; }

private:
    DWORD m_drives = 0;
    bool m_read = false;
};

} // namespace

std::unique_ptr<DriveCatalog> makeDriveCatalog() {
    return std::make_unique<WindowsDriveCatalog>();
}

} // namespace vistrel
