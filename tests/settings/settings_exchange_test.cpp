#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vistrel {
namespace {

// The settings as both builds hold them, with values that test the layout's limits: a label
// with blanks and non-ASCII bytes, thresholds beyond 32 bits, a fractional size, every beep
// box value.
struct Held final : SettingsTarget {
    std::array<std::string, 5> drives{};
    std::array<std::int64_t, 5> thresholds{};
    float height = 0;
    float width = 0;
    std::array<std::int16_t, 5> boxes{};
    std::int32_t memoryMs = 0;
    std::int32_t diskMs = 0;

    void selectDrive(int row, const std::string& text) override { drives[row] = text; }
    void setThreshold(int row, std::int64_t bytes) override { thresholds[row] = bytes; }
    void setWindowHeight(float twips) override { height = twips; }
    void setWindowWidth(float twips) override { width = twips; }
    void setBeepBox(int row, std::int16_t value) override { boxes[row] = value; }
    void setMemoryInterval(std::int32_t ms) override { memoryMs = ms; }
    void setDiskInterval(std::int32_t ms) override { diskMs = ms; }
    std::string driveText(int row) const override { return drives[row]; }
    std::int64_t threshold(int row) const override { return thresholds[row]; }
    float windowHeight() const override { return height; }
    float windowWidth() const override { return width; }
    std::int16_t beepBox(int row) const override { return boxes[row]; }
};

Held expected() {
    Held h;
    h.drives = {"", "c: [SYSTEM]", "d: [My Disk \xc3\xa9t\xc3\xa9]", "/home", "e:"};
    h.thresholds = {0, 5000000000000, 2147483648, 2147483647, 0};
    h.height = 6052.5f;
    h.width = 7005;
    h.boxes = {0, 0, 1, 2, 1};
    return h;
}

// The directory comes from the cross-build check, which runs this case once on each build:
// the first writes the file, the other reads it; in an ordinary run it does nothing.
TEST(SettingsExchange, AFileWrittenByEitherBuildReadsTheSame) {
    const char* dir = std::getenv("VISTREL_SETTINGS_EXCHANGE");
    if (dir == nullptr || *dir == '\0') {
        GTEST_SKIP() << "run by scripts/test.d/windows.sh between the Linux and Windows builds";
    }
    const std::string path = (std::filesystem::path(dir) / "monitor.dat").string();
    if (!std::filesystem::exists(path)) {
        Held defaults;
        recoverSettings(path, "C:", defaults); // records 16 and 17 get their defaults
        saveSettings(path, "C:", expected());
    }
    Held got;
    loadSettings(path, got);
    const Held want = expected();
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(got.drives[row], want.drives[row]) << row;
        EXPECT_EQ(got.thresholds[row], want.thresholds[row]) << row;
        EXPECT_EQ(got.boxes[row], want.boxes[row]) << row;
    }
    EXPECT_FLOAT_EQ(got.height, want.height);
    EXPECT_FLOAT_EQ(got.width, want.width);
    EXPECT_EQ(got.memoryMs, 500);
    EXPECT_EQ(got.diskMs, 3000);
}

} // namespace
} // namespace vistrel
