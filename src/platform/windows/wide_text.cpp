/*
 * Converts text between UTF-8 and the UTF-16 of the Win32 calls. Each direction calls the system
 * converter twice: first without a buffer to learn the length, then to fill a string of exactly
 * that length.
 */
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <climits>

namespace vistrel::windows {

std::optional<std::wstring> toWide(std::string_view utf8) {
    // The converter reports failure for a length of 0, so empty text is answered before it and
    // stays distinct from nullopt.
    if (utf8.empty()) {
        return std::wstring();
    }
    if (utf8.find('\0') != std::string_view::npos || utf8.size() > INT_MAX) {
        return std::nullopt;
    }
    const int inLength = static_cast<int>(utf8.size());
    const int length =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), inLength, nullptr, 0);
    if (length <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), inLength, wide.data(),
                          length);
    return wide;
}

std::string toUtf8(std::wstring_view utf16) {
    // Empty, over-long and unconvertible input all give an empty string, so a caller cannot tell
    // them apart by the result.
    if (utf16.empty() || utf16.size() > INT_MAX) {
        return std::string();
    }
    const int inLength = static_cast<int>(utf16.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), inLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return std::string();
    }
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), inLength, utf8.data(), length, nullptr,
                          nullptr);
    return utf8;
}

} // namespace vistrel::windows
