/*
 * Carries the settings between the settings file's code and the window's controls, in both
 * directions. A load centres the window and passes this object on as the target whose setters fill
 * the controls; where that throws, the defaults are put in place through the same object and the
 * user is told. The getters read the controls back for a save. Once keepRatesAtEnd has run, the
 * intervals come from kept copies instead of the timers, and a drive that gives way is reported on
 * stderr alone.
 */
#include "app/window_settings.h"

#include "app/main_window.h"
#include "app/user_messages.h"
#include "app/window_layout.h"
#include "platform/drive_catalog.h"
#include "platform/host.h"
#include "settings/drive_text.h"
#include "settings/message_text.h"
#include "settings/settings_file.h"
#include "settings/settings_store.h"
#include "widgets/beep_box.h"
#include "widgets/drive_list.h"
#include "widgets/drive_row.h"
#include "widgets/outer_frame.h"
#include "widgets/range_slider.h"
#include "widgets/sample_timer.h"

#include <cstdio>
#include <exception>
#include <string>

namespace vistrel {
namespace {

// A sentence of a message as stderr writes it, after "vistrel: ", without its final stop.
std::string lowerFirst(std::string sentence) {
    // Holds for a sentence that begins with a capital A to Z and ends in a stop: "The drive is
    // gone." becomes "the drive is gone". An empty text must not come here, as front() and
    // pop_back() need a character.
    sentence.front() = static_cast<char>(sentence.front() - 'A' + 'a');
    sentence.pop_back();
    return sentence;
}

} // namespace

WindowSettings::WindowSettings(MainWindow& window, DriveCatalog& catalog, UserMessages& messages)
    : m_window(window), m_catalog(catalog), m_messages(messages) {}

void WindowSettings::load(const std::string& path, const std::string& directory) {
    try {
        // The design size goes on before the load, so that a size the load passes to the setters
        // replaces it and not the other way round.
        centreWindow(m_window, m_window.frame(), WindowLayout::kDesignWidth,
                     WindowLayout::kDesignHeight);
        loadSettings(path, host::systemDrive(), *this);
    } catch (const std::exception& e) {
        const std::string cause = e.what();
        // Not caught here: an error while writing or loading the defaults ends start-up, and
        // then nothing was reset.
        const std::string kept = recoverSettings(path, host::systemDrive(), *this);
        std::fprintf(stderr, "vistrel: settings reset to their defaults: %s\n", cause.c_str());
        // An empty name means that no copy was kept; the second line is then left out, as it is in
        // the message.
        if (!kept.empty()) {
            std::fprintf(stderr, "vistrel: the settings file's former bytes are kept in %s\n",
                         quotedText(kept).c_str());
        }
        m_messages.tell(UserMessages::Topic::Reset, resetMessage(cause, kept, directory));
    }
}

void WindowSettings::selectDrive(int row, const std::string& text) {
    m_window.selectStoredDrive(row, text);
}

void WindowSettings::setThreshold(int row, std::int64_t bytes) {
    DriveRow& target = m_window.row(row);
    target.thresholdSlider()->setThreshold(bytes);
    target.updateThresholdTip(false);
}

void WindowSettings::setWindowHeight(float twips) {
    m_window.frame().setOuterHeight(twips); // the load took it within the limits of a window
}

void WindowSettings::setWindowWidth(float twips) {
    m_window.frame().setOuterWidth(twips);
}

void WindowSettings::setBeepBox(int row, std::int16_t value) {
    m_window.row(row).beepBox()->setBoxValue(value);
}

void WindowSettings::setMemoryInterval(std::int32_t ms) {
    m_window.memoryTimer().setInterval(ms);
}

void WindowSettings::setDiskInterval(std::int32_t ms) {
    m_window.diskTimer().setInterval(ms);
}

// Gives the text to store for a row, trying in turn the drive's own text, a shorter name of the
// same drive and the system drive. The control is left alone, so the row goes on showing its drive
// whatever is stored.
std::string WindowSettings::driveText(int row) const {
    const std::string& text = m_window.row(row).driveList()->drive();
    const std::string part(drivePart(text));
    // Sizes are in bytes. If the limit were 10, a text of 14 bytes whose drive part takes 8 would
    // still be returned whole, label included.
    if (text.size() <= SettingsFile::kMaxTextSize || part.size() <= SettingsFile::kMaxTextSize) {
        return text; // the save drops the label where the whole text does not fit
    }
    // A mount point longer than a record: a short name of the same drive, else the system
    // drive, which the user should know of.
    if (std::string name = m_catalog.stableName(part, SettingsFile::kMaxTextSize); !name.empty()) {
        return name;
    }
    std::string system = host::systemDrive();
    // Used twice: as it stands in the message, and through lowerFirst on stderr, so it has to keep
    // its leading capital and its final stop.
    const std::string sentence = "The drive " + quotedText(part) + " of row " +
                                 std::to_string(row) +
                                 " has no name short enough for the settings file; " +
                                 quotedText(system) + " is stored in its place.";
    std::fprintf(stderr, "vistrel: %s\n", lowerFirst(sentence).c_str());
    // The stderr line is written at every read that gets this far, but the notice on screen is
    // only for a window that is not yet ending.
    if (!m_ended) {
        m_messages.tell(UserMessages::Topic::Drive,
                        driveMessage("A drive is stored as the system drive", sentence));
    }
    return system;
}

std::int64_t WindowSettings::threshold(int row) const {
    return m_window.row(row).thresholdSlider()->threshold();
}

float WindowSettings::windowHeight() const {
    return static_cast<float>(
        m_window.frame().storedHeight()); // a size larger than the screen stays
}

float WindowSettings::windowWidth() const {
    return static_cast<float>(m_window.frame().storedWidth());
}

std::int16_t WindowSettings::beepBox(int row) const {
    return m_window.row(row).beepBox()->boxValue();
}

std::int32_t WindowSettings::memoryInterval() const {
    return m_ended ? m_memoryRateAtEnd : m_window.memoryTimer().interval();
}

std::int32_t WindowSettings::diskInterval() const {
    return m_ended ? m_diskRateAtEnd : m_window.diskTimer().interval();
}

// Has to run while the timers still hold the intervals to be saved: what happens to them
// afterwards no longer reaches a save. It reads the timers directly, not through the getters, so a
// second call would take fresh values.
void WindowSettings::keepRatesAtEnd() {
    m_memoryRateAtEnd = m_window.memoryTimer().interval();
    m_diskRateAtEnd = m_window.diskTimer().interval();
    m_ended = true;
}

} // namespace vistrel
