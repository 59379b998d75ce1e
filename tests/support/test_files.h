#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel::test {

// A fresh directory of its own for one test, removed with everything in it afterwards.
class TempDir final {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(std::string_view name = "monitor.dat") const;

private:
    std::filesystem::path m_path;
};

// Makes a directory the current one for the life of the object, so a window's load finds its
// monitor.dat there.
class CurrentDirectory final {
public:
    explicit CurrentDirectory(const std::filesystem::path& dir);
    ~CurrentDirectory();
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    std::filesystem::path m_previous;
};

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, std::string_view bytes);

// One 30-byte record: the little-endian length, the text, then `rest` for the bytes after the
// text (zero bytes, as the file layer writes them).
std::string record(std::string_view text, char rest = '\0');

// Record n's 30 bytes within a file's bytes, and the bytes with record n replaced.
std::string recordOf(const std::string& bytes, int n);
std::string withRecord(std::string bytes, int n, const std::string& recordBytes);

// Records 1 to 18 with marker texts ("reserved", " 2" to " 17", "not ours"), so that what a
// save must keep, and what it wrote, shows.
std::string markedFile();

// The texts of records 2 to 17 as a first start writes them, `drive` in the four drive
// records; the one list of them the C++ tests share (tests/e2e/settings.sh is the shell's).
std::vector<std::string> defaultTexts(std::string_view drive = "/");
// Those texts as records 2 to 17, without record 1.
std::string defaultRecords(std::string_view drive = "/");

} // namespace vistrel::test
