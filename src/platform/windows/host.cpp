#include "platform/host.h"

#include "platform/windows/wide_text.h"

#include <windows.h>
#include <mmsystem.h>

#include <stdexcept>
#include <string>

namespace vistrel::host {

// Windows already keeps the separator on a root ("C:\") and leaves it off any other directory.
std::string currentDirectory() {
    for (;;) {
        const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
        std::wstring buffer(needed, L'\0');
        const DWORD got = needed == 0 ? 0 : ::GetCurrentDirectoryW(needed, buffer.data());
        if (got == 0) {
            throw std::runtime_error("cannot read the current directory: Windows error " +
                                     std::to_string(::GetLastError()));
        }
        if (got < needed) { // otherwise it changed to a longer one between the two calls
            buffer.resize(got);
            return windows::toUtf8(buffer);
        }
    }
}

char pathSeparator() {
    return '\\';
}

// %SystemDrive% as Windows sets it for every process; should it be missing, the drive that
// holds Windows, and "C:" as the last resort.
std::string systemDrive() {
    wchar_t drive[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"SystemDrive", drive, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        return windows::toUtf8(std::wstring_view(drive, length));
    }
    wchar_t windowsDir[MAX_PATH] = {};
    const UINT dirLength = ::GetSystemWindowsDirectoryW(windowsDir, MAX_PATH);
    if (dirLength >= 2 && dirLength < MAX_PATH && windowsDir[1] == L':') {
        return windows::toUtf8(std::wstring_view(windowsDir, 2));
    }
    return "C:";
}

// Drive letters and paths are compared without case on Windows; only ASCII letters fold,
// which covers the drive letters and the colon form the catalog gives.
bool sameDrive(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string driveDisplayText(std::string_view driveText) {
    return std::string(driveText);
}

std::string drivePath(std::string_view driveText) {
    std::string path(driveText.substr(0, driveText.find(' ')));
    if (!path.ends_with('\\')) {
        path.push_back('\\');
    }
    return path;
}

bool hasDriveForm(std::string_view drivePart) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return (drivePart.size() >= 2 && letter(drivePart[0]) && drivePart[1] == ':') ||
           drivePart.starts_with("\\\\");
}

// As Qt's precise timers do, by their multimedia timers: the system's timer resolution raised
// to 1 ms, for this process alone since Windows 10 2004.
void holdFineWaits() {
    timeBeginPeriod(1);
}

void releaseFineWaits() {
    timeEndPeriod(1);
}

} // namespace vistrel::host
