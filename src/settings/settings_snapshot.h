#pragma once

#include "settings/settings_store.h"

#include <array>
#include <cstdint>
#include <string>

namespace vistrel {

// The settings as plain values (rows indexed 1 to 4): takes every value the load gives it and
// hands it back to the save. The main window keeps one up to date, so that its settings can be
// saved where its controls can no longer be asked (the display connection is gone).
struct SettingsSnapshot : SettingsTarget {
    std::array<std::string, 5> drives{};
    std::array<std::int64_t, 5> thresholds{};
    float height = 0;
    float width = 0;
    std::array<std::int16_t, 5> beepBoxes{};
    std::int32_t memoryMs = 0;
    std::int32_t diskMs = 0;

    void selectDrive(int row, const std::string& text) override { drives.at(row) = text; }
    void setThreshold(int row, std::int64_t bytes) override { thresholds.at(row) = bytes; }
    void setWindowHeight(float twips) override { height = twips; }
    void setWindowWidth(float twips) override { width = twips; }
    void setBeepBox(int row, std::int16_t value) override { beepBoxes.at(row) = value; }
    void setMemoryInterval(std::int32_t ms) override { memoryMs = ms; }
    void setDiskInterval(std::int32_t ms) override { diskMs = ms; }
    std::string driveText(int row) const override { return drives.at(row); }
    std::int64_t threshold(int row) const override { return thresholds.at(row); }
    float windowHeight() const override { return height; }
    float windowWidth() const override { return width; }
    std::int16_t beepBox(int row) const override { return beepBoxes.at(row); }
    std::int32_t memoryInterval() const override { return memoryMs; }
    std::int32_t diskInterval() const override { return diskMs; }
};

// The target's settings as plain values, for a save that runs where the target cannot be asked.
inline SettingsSnapshot snapshotOf(const SettingsTarget& target) {
    SettingsSnapshot values;
    for (int row = 1; row < static_cast<int>(values.drives.size()); ++row) {
        values.drives.at(row) = target.driveText(row);
        values.thresholds.at(row) = target.threshold(row);
        values.beepBoxes.at(row) = target.beepBox(row);
    }
    values.height = target.windowHeight();
    values.width = target.windowWidth();
    values.memoryMs = target.memoryInterval();
    values.diskMs = target.diskInterval();
    return values;
}

} // namespace vistrel
