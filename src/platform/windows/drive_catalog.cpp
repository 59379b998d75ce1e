#include "platform/drive_catalog.h"

#include "platform/backend.h"
#include "platform/windows/drive_entry.h"
#include "platform/windows/quiet_errors.h"
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <cwchar>
#include <optional>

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

// The look at one drive: its label, which a dead network share is slow to give or never gives.
void lookAtDrive(const std::string& rootPath, DriveLook& out) {
    out.label.clear();
    const auto root = windows::toWide(rootPath);
    if (!root) {
        return;
    }
    wchar_t label[MAX_PATH + 1] = {};
    windows::QuietCriticalErrors quiet;
    if (::GetVolumeInformationW(root->c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr,
                                nullptr, 0)) {
        out.label = windows::toUtf8(label);
    } // else no medium, or a volume that will not say
}

class WindowsDriveCatalog final : public DriveCatalog {
public:
    using DriveCatalog::entries;
    std::vector<std::string> entries(DriveLooks& looks) override {
        m_drives = ::GetLogicalDrives();
        m_read = true;
        // The roots come one after another, each ended by a NUL, the list by an empty one.
        // Each is looked at under the root path a row is given for it (c: and a backslash).
        std::vector<std::string> drives;
        std::vector<std::string> rootPaths;
        const std::wstring roots = logicalDriveStrings();
        for (const wchar_t* root = roots.c_str(); *root != L'\0'; root += ::wcslen(root) + 1) {
            drives.push_back(windows::driveEntryText(windows::toUtf8(root), ""));
            rootPaths.push_back(drives.back() + '\\');
        }
        std::vector<std::optional<DriveLook>> answers;
        looks.lookAll(lookAtDrive, rootPaths, answers);
        std::vector<std::string> result;
        for (std::size_t i = 0; i < drives.size(); ++i) {
            result.push_back(answers[i] ? windows::driveEntryText(drives[i], answers[i]->label)
                                        : drives[i]);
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
