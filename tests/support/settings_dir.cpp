/*
 * Joins 18 records into a settings file's bytes and puts such bytes in a test's own directory.
 */
#include "support/settings_dir.h"

namespace vistrel::test {

std::string settingsFile(std::string_view memoryRate, std::string_view diskRate) {
    std::vector<std::string> texts = defaultTexts();
    // The list starts at record 2, so record n is at n - 2: 16 - 2 = 14.
    texts[14] = memoryRate; // record 16
    texts[15] = diskRate;   // record 17
    std::string bytes = record("reserved", 'r');
    for (const std::string& text : texts) {
        bytes += record(text);
    }
    return bytes + record("later", 'z');
}

// Members are destroyed in reverse order, so m_current ends before m_dir removes the directory.
SettingsDir::SettingsDir(std::string_view bytes) : m_path(m_dir.file()), m_current(m_dir.path()) {
    writeBytes(m_path, bytes);
}

} // namespace vistrel::test
