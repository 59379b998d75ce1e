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
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace vistrel {

namespace {
// The window whose settings the exit hook saves; set while it is loaded. An end request that
// the window's thread does not take saves them on another thread: the lock keeps the end's
// saves one at a time, and the snapshot whole while one reads it.
std::mutex g_endSave;
MainWindow* g_savedAtExit = nullptr;
// What the close's own save came to, once it ran: for an end that the window's thread took and
// then did not finish (held in a call to a frozen display on the way out).
std::optional<bool> g_closeSaved;
} // namespace

void MainWindow::snapshotDrives() {
    std::array<std::string, kRows + 1> drives{};
    for (int number = 1; number <= kRows; ++number) {
        drives.at(static_cast<std::size_t>(number)) = driveText(number);
    }
    const std::lock_guard lock(g_endSave);
    for (int number = 1; number <= kRows; ++number) {
        const auto at = static_cast<std::size_t>(number);
        m_snapshot.drives.at(at) = std::move(drives.at(at));
    }
}

void MainWindow::snapshotSettings() {
    if (!m_loaded || m_unloaded) {
        return;
    }
    // Read from the controls first: the lock is never held across a call into the toolkit.
    std::array<std::int64_t, kRows + 1> thresholds{};
    std::array<std::int16_t, kRows + 1> beepBoxes{};
    for (int number = 1; number <= kRows; ++number) {
        const auto at = static_cast<std::size_t>(number);
        thresholds.at(at) = threshold(number);
        beepBoxes.at(at) = beepBox(number);
    }
    const float height = windowHeight();
    const float width = windowWidth();
    const std::int32_t memoryMs = memoryInterval();
    const std::int32_t diskMs = diskInterval();
    const std::lock_guard lock(g_endSave);
    for (int number = 1; number <= kRows; ++number) {
        const auto at = static_cast<std::size_t>(number);
        m_snapshot.thresholds.at(at) = thresholds.at(at);
        m_snapshot.beepBoxes.at(at) = beepBoxes.at(at);
    }
    m_snapshot.height = height;
    m_snapshot.width = width;
    m_snapshot.memoryMs = memoryMs;
    m_snapshot.diskMs = diskMs;
}

void MainWindow::saveOnExit() {
    static const bool registered = std::atexit(&MainWindow::saveAtExitHook) == 0;
    if (registered) {
        const std::lock_guard lock(g_endSave);
        g_savedAtExit = this;
    }
}

void MainWindow::forgetAtExit() {
    const std::lock_guard lock(g_endSave);
    if (g_savedAtExit == this) {
        g_savedAtExit = nullptr;
    }
    g_closeSaved.reset();
}

void MainWindow::saveAtExitHook() {
    const std::lock_guard lock(g_endSave);
    if (g_savedAtExit != nullptr) {
        std::exchange(g_savedAtExit, nullptr)->saveAtExit();
    }
}

void MainWindow::saveAtExit() {
    // Runs inside exit(): plain values and the file only, no widget, no event.
    if (!m_loaded || m_unloaded) {
        return;
    }
    m_memoryWatch->halt(); // its thread would post ticks to a toolkit being torn down
    m_unloaded = true;
    saveSnapshot();
}

EndSave MainWindow::saveUnanswered() {
    // The window's thread is held where it is; the memory watch's posts wait for it harmlessly.
    const std::lock_guard lock(g_endSave);
    if (MainWindow* window = std::exchange(g_savedAtExit, nullptr)) {
        return window->saveSnapshot() ? EndSave::Saved : EndSave::Failed;
    }
    if (!g_closeSaved) {
        return EndSave::NotLoaded;
    }
    return *g_closeSaved ? EndSave::Saved : EndSave::Failed; // the close's own save ran
}

bool MainWindow::saveSnapshot() {
    m_savedFromSnapshot = true;
    try {
        saveSettings(m_settingsPath, m_systemDrive, m_snapshot);
        if (m_sampleRatesOpen) {
            // The Sample Rates window would have stored them as it closed.
            saveSampleRates(m_settingsPath, m_snapshot.memoryMs, m_snapshot.diskMs);
        }
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vistrel: %s\n", e.what());
        return false;
    }
}

void MainWindow::saveAtTheClose() {
    const std::lock_guard lock(g_endSave);
    if (g_savedAtExit == this) {
        g_savedAtExit = nullptr;
    }
    // Saved already on another thread, while this one did not answer an end request.
    if (m_savedFromSnapshot) {
        return;
    }
    g_closeSaved = false;
    saveSettings(m_settingsPath, host::systemDrive(), *this);
    g_closeSaved = true;
}

DriveRow& MainWindow::row(int number) const {
    if (number < 1 || number > kRows) {
        throw std::out_of_range("no drive row " + std::to_string(number));
    }
    return *m_rows[static_cast<std::size_t>(number - 1)];
}

void MainWindow::selectDrive(int row, const std::string& text) {
    DriveList* list = this->row(row).driveList();
    const std::string part(drivePart(text));
    // A drive stored under its stable name is selected where it is mounted now.
    if (m_services.catalog.isStableName(part)) {
        if (const std::string at = m_services.catalog.resolve(part); !at.empty()) {
            list->setDrive(at);
            return;
        }
        if (!m_services.catalog.mayComeBack(part)) {
            const std::string system = host::systemDrive();
            std::fprintf(stderr,
                         "vistrel: the drive of row %d, stored as %s, is not mounted; %s is "
                         "watched in its place\n",
                         row, quotedText(part).c_str(), quotedText(system).c_str());
            list->setDrive(system);
            return;
        }
    } else if (!host::hasDriveForm(part) && !hasDriveFormOfEitherSystem(part)) {
        list->setDrive(text); // names no drive of either system: throws
    }
    // A drive that is not there now is watched anyway, and comes back with the drive. One of
    // the other system (the file was brought from there) is kept the same way: its row shows
    // it unavailable, the save writes it back, and the rest of the settings hold.
    list->setDriveOrKeep(text);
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
    std::fprintf(stderr,
                 "vistrel: the drive %s of row %d has no name short enough for the settings "
                 "file; %s is stored in its place\n",
                 quotedText(part).c_str(), row, quotedText(system).c_str());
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
