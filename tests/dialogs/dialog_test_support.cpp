/*
 * Builds an 18-record settings file for the dialog tests, with the two rates in records 16 and 17,
 * and a temporary current directory to hold it.
 */
#include "dialogs/dialog_test_support.h"

namespace vistrel::dialogs_test {

std::string settingsFile(std::string_view memoryRate, std::string_view diskRate) {
    std::string bytes = record("reserved", 'r');
    for (int row = 1; row <= 4; ++row) {
        bytes += record("/");
    }
    for (int row = 1; row <= 4; ++row) {
        bytes += record(" 1");
    }
    bytes += record(" 6045") + record(" 5790");
    for (int row = 1; row <= 4; ++row) {
        bytes += record(" 0");
    }
    return bytes + record(memoryRate) + record(diskRate) + record("later", 'z');
}

// Record n starts at (n - 1) * 30, so 16 replaces bytes 450 to 479 and moves nothing after them.
std::string withRecord(std::string bytes, int n, std::string_view text) {
    return bytes.replace(static_cast<std::size_t>(n - 1) * 30, 30, record(text));
}

SettingsDir::SettingsDir(std::string_view bytes) : m_path(m_dir.file()), m_current(m_dir.path()) {
    writeBytes(m_path, bytes);
}

} // namespace vistrel::dialogs_test
