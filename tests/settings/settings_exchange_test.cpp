#include "settings/settings_store.h"
#include "support/held_settings.h"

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
using Held = test::HeldSettings;

Held expected() {
    Held h;
    h.drives = {"", "c: [SYSTEM]", "d: [My Disk \xc3\xa9t\xc3\xa9]", "/home", "e:"};
    h.thresholds = {0, 5000000000000, 2147483648, 2147483647, 0};
    h.height = 6052.5f;
    h.width = 7005;
    h.beepBoxes = {0, 0, 1, 2, 1};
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
    loadSettings(path, "C:", got);
    const Held want = expected();
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(got.drives[row], want.drives[row]) << row;
        EXPECT_EQ(got.thresholds[row], want.thresholds[row]) << row;
        EXPECT_EQ(got.beepBoxes[row], want.beepBoxes[row]) << row;
    }
    EXPECT_FLOAT_EQ(got.height, want.height);
    EXPECT_FLOAT_EQ(got.width, want.width);
    EXPECT_EQ(got.memoryMs, 500);
    EXPECT_EQ(got.diskMs, 3000);
}

} // namespace
} // namespace vistrel
