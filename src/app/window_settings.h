#pragma once

#include "settings/settings_store.h"

#include <cstdint>
#include <string>

namespace vistrel {

class DriveCatalog;
class MainWindow;
class UserMessages;

// The main window's settings as the load and the save see them. They live in its controls (the
// four rows' drive lists, threshold sliders and beep boxes, the window's outer frame and its two
// sampling timers): the load applies each record to a control, the save takes each value from
// one. Nothing is kept beside the controls but the rates that ran when the unload stopped the
// timers.
class WindowSettings final : public SettingsTarget {
public:
    // `catalog` gives a drive a name short enough for a record; `messages` tells the user when
    // none does.
    WindowSettings(MainWindow& window, DriveCatalog& catalog, UserMessages& messages);

    // The load of the file at `path`, each record applied to its control, the window centred at
    // its design size first. A file that cannot be used is reset to the defaults, its bytes
    // kept; stderr and the user are told (naming `directory`). Throws where the reset failed.
    void load(const std::string& path, const std::string& directory);

    // What the load applies.
    void selectDrive(int row, const std::string& text) override;
    void setThreshold(int row, std::int64_t bytes) override;
    void setWindowHeight(float twips) override;
    void setWindowWidth(float twips) override;
    void setBeepBox(int row, std::int16_t value) override;
    void setMemoryInterval(std::int32_t ms) override;
    void setDiskInterval(std::int32_t ms) override;

    // What the save takes.
    std::string driveText(int row) const override;
    std::int64_t threshold(int row) const override;
    float windowHeight() const override;
    float windowWidth() const override;
    std::int16_t beepBox(int row) const override;
    std::int32_t memoryInterval() const override;
    std::int32_t diskInterval() const override;

    // The unload, before it stops the timers: the rates that ran are the ones the save takes
    // from now on, and a drive stored as the system drive is no longer told on screen.
    void keepRatesAtEnd();

private:
    MainWindow& m_window;
    DriveCatalog& m_catalog;
    UserMessages& m_messages;
    bool m_ended = false;
    std::int32_t m_memoryRateAtEnd = 0;
    std::int32_t m_diskRateAtEnd = 0;
};

} // namespace vistrel
