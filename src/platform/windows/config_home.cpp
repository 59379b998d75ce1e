/*
 * Finds the user's settings directory from the environment and makes it when missing, throwing a
 * runtime_error where either fails.
 */
#include "platform/config_home.h"

#include "platform/windows/wide_text.h"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace vistrel::host {

const char* userConfigPlaceText() {
    return "%APPDATA%\\Vistrel, the roaming settings of the user, made when missing.";
}

std::string userConfigDirectoryOf(const char* xdgConfigHome, const char* home) {
    (void)xdgConfigHome;
    (void)home;
    return std::string();
}

// %APPDATA%\Vistrel, the roaming application data of the user.
std::string userConfigDirectory() {
    wchar_t appData[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH);
    // The length leaves out the closing NUL when the value fits; when it does not, the call
    // returns the size needed, which is at least MAX_PATH, and the buffer must not be used.
    if (length == 0 || length >= MAX_PATH) {
        throw std::runtime_error("Cannot find the settings directory: APPDATA is not set");
    }
    const std::wstring dir = std::wstring(appData, length) + L"\\Vistrel";
    if (!::CreateDirectoryW(dir.c_str(), nullptr)) {
        const DWORD error = ::GetLastError();
        // A directory left by an earlier start is the usual case, not a failure.
        if (error != ERROR_ALREADY_EXISTS) {
            throw std::runtime_error("Cannot make the settings directory \"" +
                                     windows::toUtf8(dir) + "\": Windows error " +
                                     std::to_string(error));
        }
    }
    return windows::toUtf8(dir);
}

} // namespace vistrel::host
