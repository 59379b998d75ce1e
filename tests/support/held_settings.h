#pragma once

#include "settings/settings_store.h"

#include <array>
#include <cstdint>
#include <string>

namespace vistrel::test {

// A settings target that takes every value the load gives it and hands it back to the save,
// as plain fields (rows indexed 1 to 4).
struct HeldSettings : SettingsTarget {
    std::array<std::string, 5> drives{};
    std::array<std::int64_t, 5> thresholds{};
    float height = 0;
    float width = 0;
    std::array<std::int16_t, 5> beepBoxes{};
    std::int32_t memoryMs = 0;
    std::int32_t diskMs = 0;

    void selectDrive(int row, const std::string& text) override { drives[row] = text; }
    void setThreshold(int row, std::int64_t bytes) override { thresholds[row] = bytes; }
    void setWindowHeight(float twips) override { height = twips; }
    void setWindowWidth(float twips) override { width = twips; }
    void setBeepBox(int row, std::int16_t value) override { beepBoxes[row] = value; }
    void setMemoryInterval(std::int32_t ms) override { memoryMs = ms; }
    void setDiskInterval(std::int32_t ms) override { diskMs = ms; }
    std::string driveText(int row) const override { return drives[row]; }
    std::int64_t threshold(int row) const override { return thresholds[row]; }
    float windowHeight() const override { return height; }
    float windowWidth() const override { return width; }
    std::int16_t beepBox(int row) const override { return beepBoxes[row]; }
};

} // namespace vistrel::test
