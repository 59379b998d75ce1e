#pragma once

#include "app/main_window.h"
#include "support/fake_host.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vistrel::test {

// A main window over fake figures, started in a fresh current directory of its own, so its
// monitor.dat is a real file that the test can prepare and read back.
class WindowInTempDir : public ::testing::Test {
protected:
    std::string settingsFile() const { return m_dir.file(); }

    static std::string record(std::string_view text) { return test::record(text); }
    // Records 1 to 17 (record 1 empty) from the texts of records 2 to 17.
    static std::string file(const std::vector<std::string>& texts) {
        std::string bytes = record("");
        for (const std::string& t : texts) {
            bytes += record(t);
        }
        return bytes;
    }
    static std::vector<std::string> defaults() { return test::defaultTexts(); }
    void writeFile(const std::string& bytes) const { test::writeBytes(settingsFile(), bytes); }
    std::string readFile() const { return test::readBytes(settingsFile()); }
    std::string recordText(int n) const {
        const std::string bytes = readFile();
        const std::size_t at = static_cast<std::size_t>(n - 1) * 30;
        if (bytes.size() < at + 2) {
            return {};
        }
        const std::size_t length =
            static_cast<unsigned char>(bytes[at]) |
            static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
        return bytes.substr(at + 2, length);
    }

private:
    test::TempDir m_dir;
    test::CurrentDirectory m_current{m_dir.path()};

protected:
    FakeHost host;
    MainWindow window{{host.memory, host.queries, host.catalog, host.beeper, host.notifier}};
};

} // namespace vistrel::test
