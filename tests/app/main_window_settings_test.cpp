#include "app/window_fixture.h"
#include "widgets/beep_box.h"
#include "widgets/drive_list.h"
#include "widgets/drive_row.h"
#include "widgets/outer_frame.h"
#include "widgets/range_slider.h"
#include "widgets/sample_timer.h"

#include <QLabel>

namespace vistrel {
namespace {

using Settings = testing::WindowInTempDir;

TEST_F(Settings, FirstStartWritesAndAppliesTheDefaults) {
    ::testing::internal::CaptureStderr();
    window.load();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "a first start is quiet";
    EXPECT_EQ(readFile(), file(defaults()));
    EXPECT_EQ(window.settingsFilePath(), settingsFile());
    for (int i = 1; i <= MainWindow::kRows; ++i) {
        EXPECT_EQ(window.row(i).driveList()->drive(), "/");
        EXPECT_EQ(window.row(i).thresholdSlider()->threshold(), 1);
        EXPECT_EQ(window.row(i).beepBox()->boxValue(), 0);
    }
    EXPECT_FLOAT_EQ(window.windowWidth(), 5790);
    EXPECT_FLOAT_EQ(window.windowHeight(), 6045);
    EXPECT_EQ(window.memoryTimer().interval(), 500);
    EXPECT_EQ(window.diskTimer().interval(), 3000);
}

TEST_F(Settings, StoredSettingsApplyAndSurviveAClose) {
    auto texts = defaults();
    texts[1] = "/home";      // record 3
    texts[4] = " 123456789"; // record 6: above the slider's design range of 0..10
    texts[8] = " 6600";      // record 10, height
    texts[9] = " 7005";      // record 11, width
    texts[10] = " 1";        // record 12 ticks Check1(1)
    texts[11] = " 0.5";      // record 13: halves to even, clear
    texts[14] = " 25";       // record 16
    texts[15] = " 0.5";      // record 17: half a second
    const std::string extra = record("kept as it is");
    writeFile(file(texts) + extra);
    window.load();

    EXPECT_EQ(window.row(2).driveList()->drive(), "/home");
    EXPECT_EQ(window.row(1).thresholdSlider()->threshold(), 123456789)
        << "survives the design range";
    EXPECT_FLOAT_EQ(window.windowHeight(), 6600);
    EXPECT_FLOAT_EQ(window.windowWidth(), 7005);
    EXPECT_EQ(window.row(1).beepBox()->boxValue(), 1);
    EXPECT_EQ(window.row(2).beepBox()->boxValue(), 0);
    EXPECT_EQ(window.memoryTimer().interval(), 25);
    EXPECT_EQ(window.diskTimer().interval(), 500);

    // The save rewrites 2 to 15 from the controls and leaves 1, 16, 17 and 18 alone.
    const std::string before = readFile();
    window.close();
    const std::string after = readFile();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, 30), before.substr(0, 30));
    EXPECT_EQ(after.substr(15 * 30), before.substr(15 * 30)) << "records 16, 17 and 18";
    EXPECT_EQ(recordText(6), " 123456789");
    EXPECT_EQ(recordText(13), " 0");
    EXPECT_EQ(recordText(11), " 7005");
}

// A stored drive that is not there now is watched anyway: no reset, the row shows it as
// unavailable, comes back with the drive, and the close stores its text unchanged.
TEST_F(Settings, AStoredDriveThatIsNotThereNowIsKept) {
    auto texts = defaults();
    texts[0] = "/media/gone [OLD]";
    texts[1] = "/mnt/also\xfcgone";
    texts[9] = " 7005";
    texts[14] = " 25";
    writeFile(file(texts));
    window.load();
    EXPECT_EQ(readFile(), file(texts)) << "nothing reset";
    EXPECT_EQ(window.row(1).driveList()->drive(), "/media/gone [OLD]");
    EXPECT_EQ(window.row(1).usedFigure()->text(), "n/a");
    EXPECT_FLOAT_EQ(window.windowWidth(), 7005);
    EXPECT_EQ(window.memoryTimer().interval(), 25);

    host.catalog.list.push_back("/media/gone [NEW]");
    host.disk.drives["/media/gone/"] = DiskFigures{819200, 409600, 409600};
    host.catalog.dirty = true;
    window.updateDriveLists();
    EXPECT_EQ(window.row(1).driveList()->drive(), "/media/gone [NEW]") << "back with the drive";
    EXPECT_NE(window.row(1).usedFigure()->text(), "n/a");
    window.close();
    EXPECT_EQ(recordText(2), "/media/gone [NEW]");
    EXPECT_EQ(recordText(3), "/mnt/also\xfcgone") << "stored back unchanged";
}

TEST_F(Settings, ALongMountPointIsStoredUnderItsStableName) {
    const std::string longMount = "/media/kim/5f1c2d6e-8a1b-4c3d-9e0f-123456789abc";
    host.catalog.list.push_back(longMount);
    host.catalog.list.push_back("/media/" + std::string(30, 'x'));
    host.catalog.stable["UUID=5f1c2d6e-8a1b-4c3d-9e0f"] = longMount;
    host.disk.drives[longMount + "/"] = DiskFigures{819200, 409600, 409600};
    window.load();
    window.selectDrive(2, longMount);
    window.selectDrive(3, "/media/" + std::string(30, 'x'));
    window.close();
    EXPECT_EQ(recordText(3), "UUID=5f1c2d6e-8a1b-4c3d-9e0f");
    EXPECT_EQ(recordText(4), "/") << "no stable name: the system drive";

    // Not mounted at the next start: kept under its name; mounted again: back.
    host.catalog.list.erase(host.catalog.list.end() - 2);
    MainWindow next({host.memory, host.disk, host.catalog, host.beeper});
    next.load();
    EXPECT_EQ(next.row(2).driveList()->drive(), "UUID=5f1c2d6e-8a1b-4c3d-9e0f");
    EXPECT_EQ(next.row(2).usedFigure()->text(), "n/a");
    host.catalog.list.push_back(longMount);
    host.catalog.dirty = true;
    next.updateDriveLists();
    EXPECT_EQ(next.row(2).driveList()->drive(), longMount);
    next.close();
    EXPECT_EQ(recordText(3), "UUID=5f1c2d6e-8a1b-4c3d-9e0f");
}

TEST_F(Settings, ValuesTheControlsRefuseResetToo) {
    for (const auto& [record, text] : std::vector<std::pair<int, std::string>>{{2, "C:"},
                                                                               {3, ""},
                                                                               {6, "-1"},
                                                                               {10, " 1E+30"},
                                                                               {12, " 3"},
                                                                               {16, "-500"},
                                                                               {17, " 99999999"}}) {
        auto texts = defaults();
        texts[static_cast<std::size_t>(record - 2)] = text;
        texts[9] = " 7005";
        writeFile(file(texts));
        MainWindow fresh({host.memory, host.disk, host.catalog, host.beeper});
        ::testing::internal::CaptureStderr();
        fresh.load();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("settings reset to their defaults"), std::string::npos)
            << "a bad file keeps its message: " << said;
        EXPECT_EQ(readFile(), file(defaults())) << "record " << record << " \"" << text << '"';
        fresh.close();
    }
}

TEST_F(Settings, ClosingTwiceSavesOnce) {
    window.load();
    window.close();
    auto texts = defaults();
    texts[0] = "/boot";
    writeFile(file(texts));
    window.close();
    EXPECT_EQ(recordText(2), "/boot") << "the second close wrote nothing";
}

} // namespace
} // namespace vistrel
