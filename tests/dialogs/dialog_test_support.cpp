#include "dialogs/dialog_test_support.h"

#include <QDir>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vistrel::dialogs_test {

std::string record(std::string_view text, char rest) {
    std::string bytes(30, rest);
    bytes[0] = static_cast<char>(text.size());
    bytes[1] = '\0';
    bytes.replace(2, text.size(), text);
    return bytes;
}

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

std::string withRecord(std::string bytes, int n, std::string_view text) {
    return bytes.replace(static_cast<std::size_t>(n - 1) * 30, 30, record(text));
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
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

SettingsDir::SettingsDir(std::string_view bytes)
    : m_previous(QDir::currentPath()),
      m_path(QDir(m_dir.path()).filePath(QStringLiteral("monitor.dat")).toStdString()) {
    if (!m_dir.isValid()) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    writeBytes(m_path, bytes);
    QDir::setCurrent(m_dir.path());
}

SettingsDir::~SettingsDir() {
    QDir::setCurrent(m_previous);
}

} // namespace vistrel::dialogs_test
