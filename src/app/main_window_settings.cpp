// The main window as the target of the settings load and the source of the save: its
// settings live in its controls.
#include "app/main_window.h"

#include "widgets/beep_box.h"
#include "widgets/drive_list.h"
#include "widgets/drive_row.h"
#include "widgets/outer_frame.h"
#include "widgets/range_slider.h"
#include "widgets/sample_timer.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace vistrel {
namespace {

// A stored size the window can take: no window is wider than a million twips (694 inches).
float checkedSize(float twips, const char* what) {
    if (!std::isfinite(twips) || twips < 0 || twips > 1.0e6f) {
        throw std::invalid_argument(std::string("invalid window ") + what + " of " +
                                    std::to_string(twips) + " twips");
    }
    return twips;
}

} // namespace

DriveRow& MainWindow::row(int number) const {
    if (number < 1 || number > kRows) {
        throw std::out_of_range("no drive row " + std::to_string(number));
    }
    return *m_rows[static_cast<std::size_t>(number - 1)];
}

void MainWindow::selectDrive(int row, const std::string& text) {
    this->row(row).driveList()->setDrive(text);
}

void MainWindow::setThreshold(int row, std::int64_t bytes) {
    DriveRow& target = this->row(row);
    target.thresholdSlider()->setThreshold(bytes);
    target.updateThresholdTip(false);
}

void MainWindow::setWindowHeight(float twips) {
    m_frame->setOuterHeight(checkedSize(twips, "height"));
}

void MainWindow::setWindowWidth(float twips) {
    m_frame->setOuterWidth(checkedSize(twips, "width"));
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
    return this->row(row).driveList()->drive();
}

std::int64_t MainWindow::threshold(int row) const {
    return this->row(row).thresholdSlider()->threshold();
}

float MainWindow::windowHeight() const {
    return static_cast<float>(m_frame->outerHeight());
}

float MainWindow::windowWidth() const {
    return static_cast<float>(m_frame->outerWidth());
}

std::int16_t MainWindow::beepBox(int row) const {
    return this->row(row).beepBox()->boxValue();
}

} // namespace vistrel
