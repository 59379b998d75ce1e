#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace vistrel::test {

// A directory of its own for one test, with a name outside ASCII so that every path through it
// tests the UTF-8 to UTF-16 conversions; removed with everything in it at the end.
class ScratchDir final {
public:
    ScratchDir() {
        const auto base = std::filesystem::temp_directory_path();
        const std::wstring name = L"vistrel-\u00e9\u20ac\U0001F4BE-" +
                                  std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(++s_count);
        m_path = base / name;
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The path in UTF-8, converted by the standard library rather than the code under test.
    std::string utf8() const {
        const auto text = m_path.u8string();
        return std::string(text.begin(), text.end());
    }

private:
    inline static int s_count = 0;
    std::filesystem::path m_path;
};

// A drive letter that names no drive now, as "Q:", searched from `first` towards `last`; empty
// if every one of them is taken. Tests that define a drive search from the other end than
// tests that need a missing one, so that the two never pick the same letter while both run.
inline std::string unusedDriveLetter(char first = 'Z', char last = 'D') {
    const DWORD drives = ::GetLogicalDrives();
    const int step = first <= last ? 1 : -1;
    for (char letter = first;; letter = static_cast<char>(letter + step)) {
        if ((drives & (1u << (letter - 'A'))) == 0) {
            return std::string{letter, ':'};
        }
        if (letter == last) {
            return std::string();
        }
    }
}

} // namespace vistrel::test
