/*
 * Gives tests their files: a scratch directory, a temporary change of the current directory, raw
 * file access, and builders for settings files made of 30-byte records. The two directory classes
 * undo their work in their destructors, where errors are swallowed because a destructor must not
 * throw. The record helpers work on byte strings in memory, so a test can build the expected
 * content and compare it with what readBytes returns.
 */
#include "support/test_files.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vistrel::test {

TempDir::TempDir() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("vistrel-test-" + std::to_string(random()));
        // create_directory returns false when the directory already exists, so a name in use leads
        // to another number and never to a shared directory.
        if (fs::create_directory(candidate)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have taken the write bit from the directory, and without it remove_all could not
    // delete the entries.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
}

std::string TempDir::file(std::string_view name) const {
    return (m_path / name).string();
}

// The old directory is saved before the change, so nested objects unwind correctly in reverse
// order.
CurrentDirectory::CurrentDirectory(const fs::path& dir) : m_previous(fs::current_path()) {
    fs::current_path(dir);
}

CurrentDirectory::~CurrentDirectory() {
    std::error_code ignored;
    fs::current_path(m_previous, ignored);
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here makes a late write error visible; the stream's destructor would drop it
    // silently.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

// The text may have at most 28 bytes, or the record grows beyond 30. For "/" the bytes are 1, 0,
// '/', and then 27 times rest.
std::string record(std::string_view text, char rest) {
    std::string bytes(30, rest);
    bytes[0] = static_cast<char>(text.size() & 0xff);
    bytes[1] = static_cast<char>(text.size() >> 8);
    bytes.replace(2, text.size(), text);
    return bytes;
}

std::string recordOf(const std::string& bytes, int n) {
    // Records count from 1, so record 2 starts at byte 30 and record 18 at byte 510.
    return bytes.substr(static_cast<std::size_t>(n - 1) * 30, 30);
}

std::string withRecord(std::string bytes, int n, const std::string& recordBytes) {
    return bytes.replace(static_cast<std::size_t>(n - 1) * 30, 30, recordBytes);
}

std::string markedFile() {
    std::string bytes;
    for (int n = 1; n <= 18; ++n) {
        bytes += record(n == 1 ? "reserved" : n == 18 ? "not ours" : " " + std::to_string(n));
    }
    return bytes;
}

std::vector<std::string> defaultTexts(std::string_view drive) {
    const std::string d(drive);
    return {d,       d,       d,    d,    " 1", " 1", " 1",   " 1",
            " 6045", " 5790", " 0", " 0", " 0", " 0", " 500", " 3"};
}

// Record 1 is absent, so positions shift by one: recordOf(result, 1) gives record 2.
std::string defaultRecords(std::string_view drive) {
    std::string bytes;
    for (const std::string& text : defaultTexts(drive)) {
        bytes += record(text);
    }
    return bytes;
}

} // namespace vistrel::test
