// The main window as the target of the settings load and the source of the save: its
// settings live in its controls.
#include "app/main_window.h"
#include "platform/host.h"
#include "settings/drive_text.h"
#include "settings/message_text.h"
#include "settings/settings_file.h"
#include "widgets/beep_box.h"
#include "widgets/drive_list.h"
#include "widgets/drive_row.h"
#include "widgets/outer_frame.h"
#include "widgets/range_slider.h"
#include "widgets/sample_timer.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace vistrel {
namespace {

// A sentence of a message as stderr writes it, after "vistrel: ", without its final stop.
std::string lowerFirst(std::string sentence) {
    sentence.front() = static_cast<char>(sentence.front() - 'A' + 'a');
    sentence.pop_back();
    return sentence;
}

} // namespace

DriveRow& MainWindow::row(int number) const {
    if (number < 1 || number > kRows) {
        throw std::out_of_range("no drive row " + std::to_string(number));
    }
    return *m_rows[static_cast<std::size_t>(number - 1)];
}

void MainWindow::selectDrive(int row, const std::string& text) {
    selectStoredDrive(row, text);
}

void MainWindow::setThreshold(int row, std::int64_t bytes) {
    DriveRow& target = this->row(row);
    target.thresholdSlider()->setThreshold(bytes);
    target.updateThresholdTip(false);
}

void MainWindow::setWindowHeight(float twips) {
    m_frame->setOuterHeight(twips); // the load took it within the limits of a window
}

void MainWindow::setWindowWidth(float twips) {
    m_frame->setOuterWidth(twips);
}

void MainWindow::setBeepBox(int row, std::int16_t value) {
    this->row(row).beepBox()->setBoxValue(value);
}

void MainWindow::setMemoryInterval(std::int32_t ms) {
    m_memoryTimer->setInterval(ms);
}

void MainWindow::setDiskInterval(std::int32_t ms) {
    m_diskTimer->setInterval(ms);
}

std::string MainWindow::driveText(int row) const {
    const std::string& text = this->row(row).driveList()->drive();
    const std::string part(drivePart(text));
    if (text.size() <= SettingsFile::kMaxTextSize || part.size() <= SettingsFile::kMaxTextSize) {
        return text; // the save drops the label where the whole text does not fit
    }
    // A mount point longer than a record: a short name of the same drive, else the system
    // drive, which the user should know of.
    if (std::string name = m_services.catalog.stableName(part, SettingsFile::kMaxTextSize);
        !name.empty()) {
        return name;
    }
    std::string system = host::systemDrive();
    const std::string sentence = "The drive " + quotedText(part) + " of row " +
                                 std::to_string(row) +
                                 " has no name short enough for the settings file; " +
                                 quotedText(system) + " is stored in its place.";
    std::fprintf(stderr, "vistrel: %s\n", lowerFirst(sentence).c_str());
    if (!m_unloaded) {
        m_messages->tell(UserMessages::Topic::Drive,
                         driveMessage("A drive is stored as the system drive", sentence));
    }
    return system;
}

std::int64_t MainWindow::threshold(int row) const {
    return this->row(row).thresholdSlider()->threshold();
}

float MainWindow::windowHeight() const {
    return static_cast<float>(m_frame->storedHeight()); // a size larger than the screen stays
}

float MainWindow::windowWidth() const {
    return static_cast<float>(m_frame->storedWidth());
}

std::int16_t MainWindow::beepBox(int row) const {
    return this->row(row).beepBox()->boxValue();
}

std::int32_t MainWindow::memoryInterval() const {
    return m_unloaded ? m_memoryRateAtEnd : m_memoryTimer->interval();
}

std::int32_t MainWindow::diskInterval() const {
    return m_unloaded ? m_diskRateAtEnd : m_diskTimer->interval();
}

} // namespace vistrel
