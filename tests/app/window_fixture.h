#pragma once

#include "app/fake_host.h"
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace vistrel::testing {

// A main window over fake figures, started in a fresh current directory of its own, so its
// monitor.dat is a real file that the test can prepare and read back.
class WindowInTempDir : public ::testing::Test {
protected:
    WindowInTempDir() {
        m_previous = std::filesystem::current_path();
        char pattern[] = "/tmp/vistrel-window-XXXXXX";
        m_dir = ::mkdtemp(pattern);
        std::filesystem::current_path(m_dir);
    }
    ~WindowInTempDir() override {
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_dir);
    }

    std::string settingsFile() const { return (m_dir / "monitor.dat").string(); }

    // 30-byte records: a little-endian 16-bit length and the text, zero bytes after it.
    static std::string record(std::string_view text) {
        std::string r(30, '\0');
        r[0] = static_cast<char>(text.size() & 0xff);
        r[1] = static_cast<char>(text.size() >> 8);
        r.replace(2, text.size(), text);
        return r;
    }
    // Records 1 to 17 (record 1 empty) from the texts of records 2 to 17.
    static std::string file(const std::vector<std::string>& texts) {
        std::string bytes = record("");
        for (const std::string& t : texts) {
            bytes += record(t);
        }
        return bytes;
    }
    static std::vector<std::string> defaults() {
        return {"/",     "/",     "/",  "/",  " 1", " 1", " 1",   " 1",
                " 6045", " 5790", " 0", " 0", " 0", " 0", " 500", " 3"};
    }
    void writeFile(const std::string& bytes) const {
        std::ofstream(settingsFile(), std::ios::binary) << bytes;
    }
    std::string readFile() const {
        std::ifstream in(settingsFile(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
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

    FakeHost host;
    MainWindow window{{host.memory, host.disk, host.catalog, host.beeper}};

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_dir;
};

} // namespace vistrel::testing
