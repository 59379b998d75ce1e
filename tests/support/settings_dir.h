#pragma once

#include "support/test_files.h"

#include <string>
#include <string_view>

namespace vistrel::test {

// A settings file as the main window writes it, with records 16 and 17 as given, and bytes no
// one may change: a reserved record 1 and a record 18 after the last one in use, both with
// non-zero bytes after their texts.
std::string settingsFile(std::string_view memoryRate, std::string_view diskRate);

// A fresh directory for one test, holding monitor.dat; made the current directory while the
// test runs, so a main window's load finds the file there.
class SettingsDir final {
public:
    explicit SettingsDir(std::string_view bytes);
    ~SettingsDir() = default;
    SettingsDir(const SettingsDir&) = delete;
    SettingsDir& operator=(const SettingsDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string bytes() const { return readBytes(m_path); }

private:
    TempDir m_dir;
    std::string m_path;
    CurrentDirectory m_current;
};

} // namespace vistrel::test
