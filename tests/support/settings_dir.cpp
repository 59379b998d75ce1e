#include "support/settings_dir.h"

namespace vistrel::dialogs_test {

std::string settingsFile(std::string_view memoryRate, std::string_view diskRate) {
    std::vector<std::string> texts = test::defaultTexts();
    texts[14] = memoryRate; // record 16
    texts[15] = diskRate;   // record 17
    std::string bytes = record("reserved", 'r');
    for (const std::string& text : texts) {
        bytes += record(text);
    }
    return bytes + record("later", 'z');
}

std::string withRecord(std::string bytes, int n, std::string_view text) {
    return bytes.replace(static_cast<std::size_t>(n - 1) * 30, 30, record(text));
}

SettingsDir::SettingsDir(std::string_view bytes) : m_path(m_dir.file()), m_current(m_dir.path()) {
    writeBytes(m_path, bytes);
}

} // namespace vistrel::dialogs_test
