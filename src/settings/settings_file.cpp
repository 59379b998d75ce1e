/*
 * Gives numbered access to fixed-size records, each a two-byte length followed by its text. Writes
 * only collect complete records in m_pending, and reads look there before going to the file, so
 * they see what has not been committed yet. Nothing is handed to StoredFile for writing until
 * close() passes it all pending records in one commit. open() has to come first: reading or
 * writing a record without it throws.
 */
#include "settings/settings_file.h"

#include "settings/message_text.h"
#include "settings/settings_error.h"
#include "settings/stored_file.h"

#include <array>
#include <climits>
#include <cstring>
#include <vector>

namespace vistrel {

namespace {

// Record numbers are ints; their offsets are 64-bit.
constexpr int kLastRecord = INT_MAX;

} // namespace

SettingsFile::SettingsFile() = default;
// Does not call close(), so records still pending at this point are dropped.
SettingsFile::~SettingsFile() = default;

// If the StoredFile constructor throws, m_file stays null and the old pending records are gone,
// but m_path already holds the new path for later messages.
void SettingsFile::open(const std::string& path) {
    m_file.reset();
    m_pending.clear();
    m_path = path;
    m_file = std::make_unique<StoredFile>(path);
}

bool SettingsFile::isReadOnly() const {
    return m_file != nullptr && m_file->readOnly();
}

// Record 1 starts at offset 0. Also serves as the common check that the file is open and the
// number valid; writeRecord calls it for that alone.
std::size_t SettingsFile::recordOffset(int n, const char* action) const {
    if (m_file == nullptr) {
        throw SettingsError(std::string("Cannot ") + action + " record " + std::to_string(n) +
                            " of the settings file " + quotedText(m_path) +
                            ": the file is not open");
    }
    if (n < 1 || n > kLastRecord) {
        fail(action, n, "there is no record with that number");
    }
    return static_cast<std::size_t>(n - 1) * kRecordSize;
}

// Always throws; holdsRecord depends on this, having no return after its catch block.
void SettingsFile::fail(const char* action, int n, const std::string& cause,
                        SettingsProblem problem) const {
    throw SettingsError(std::string("Cannot ") + action + " record " + std::to_string(n) +
                            " of the settings file " + quotedText(m_path) + ": " + cause,
                        problem);
}

// Only looks for a complete length field, so readRecord can still throw for a record reported as
// held.
bool SettingsFile::holdsRecord(int n) {
    const std::size_t offset = recordOffset(n, "read");
    if (m_pending.contains(n)) {
        return true;
    }
    std::array<char, 2> field{};
    try {
        return m_file->read(offset, field.data(), field.size()) == field.size();
    } catch (const SettingsError& error) {
        fail("read", n, error.what(), error.problem());
    }
}

std::string SettingsFile::readRecord(int n) {
    const std::size_t offset = recordOffset(n, "read");
    std::array<char, kRecordSize> bytes{};
    std::size_t got = 0;
    if (const auto pending = m_pending.find(n); pending != m_pending.end()) {
        got = kRecordSize;
        std::memcpy(bytes.data(), pending->second.data(), kRecordSize);
    } else {
        try {
            got = m_file->read(offset, bytes.data(), bytes.size());
        } catch (const SettingsError& error) {
            fail("read", n, error.what(), error.problem());
        }
    }
    // An absent record and a stored empty text both give an empty string; holdsRecord tells them
    // apart.
    if (got < 2) {
        return {}; // past the end of the file
    }
    // Low byte first: 2C 01 means 0x2C + 0x100 = 300. The unsigned char casts keep bytes from 0x80
    // up from turning negative where char is signed.
    const std::size_t length =
        static_cast<unsigned char>(bytes[0]) |
        (static_cast<std::size_t>(static_cast<unsigned char>(bytes[1])) << 8);
    if (length > kMaxTextSize) {
        fail("read", n,
             "its length field says " + std::to_string(length) + " bytes, more than the " +
                 std::to_string(kMaxTextSize) + " a record holds");
    }
    // The last record may be shorter than kRecordSize as long as its text is complete. The
    // subtraction cannot wrap, since got is at least 2 here.
    if (got - 2 < length) {
        fail("read", n,
             "the end of the file cuts its text short (" + std::to_string(got - 2) + " of " +
                 std::to_string(length) + " bytes)");
    }
    return std::string(bytes.data() + 2, length);
}

void SettingsFile::writeRecord(int n, std::string_view text) {
    recordOffset(n, "write");
    if (text.size() > kMaxTextSize) {
        fail("write", n,
             "a text of " + std::to_string(text.size()) + " bytes is longer than the " +
                 std::to_string(kMaxTextSize) + " a record holds");
    }
    if (m_file->readOnly()) {
        fail("write", n, "the file can only be read (" + m_file->notWritable() + ")",
             SettingsProblem::Access);
    }
    // The zero fill gives every pending record its full size, which readRecord relies on when it
    // copies kRecordSize bytes.
    std::string record(kRecordSize, '\0');
    record[0] = static_cast<char>(text.size() & 0xFF);
    record[1] = static_cast<char>(text.size() >> 8);
    std::memcpy(record.data() + 2, text.data(), text.size());
    // A second write to the same record replaces the first.
    m_pending[n] = std::move(record);
}

// Without an open file this does nothing, so a repeated call is harmless.
void SettingsFile::close() {
    if (m_file == nullptr) {
        return;
    }
    std::vector<StoredFile::Patch> patches;
    patches.reserve(m_pending.size());
    for (auto& [n, bytes] : m_pending) {
        patches.push_back({static_cast<std::uint64_t>(n - 1) * kRecordSize, std::move(bytes)});
    }
    m_pending.clear();
    // Taking ownership locally leaves this object closed even if commit throws; the pending
    // records are then gone too, and calling close() again does not retry them.
    const std::unique_ptr<StoredFile> file = std::move(m_file);
    file->commit(patches);
}

// Pending records are not passed on to StoredFile here.
std::string SettingsFile::keepCopy() {
    if (m_file == nullptr) {
        throw SettingsError("Cannot keep a copy of the settings file " + quotedText(m_path) +
                            ": the file is not open");
    }
    return m_file->keepCopy();
}

} // namespace vistrel
