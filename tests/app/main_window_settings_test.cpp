#include "app/window_fixture.h"
#include "support/case_name.h"
#include "widgets/beep_box.h"
#include "widgets/drive_list.h"
#include "widgets/drive_row.h"
#include "widgets/gauge_bar.h"
#include "widgets/memory_area.h"
#include "widgets/outer_frame.h"
#include "widgets/range_slider.h"
#include "widgets/sample_timer.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <thread>

namespace vistrel {
namespace {

using MainWindowSettings = test::WindowInTempDir;

TEST_F(MainWindowSettings, FirstStartWritesAndAppliesTheDefaults) {
    ::testing::internal::CaptureStderr();
    window.load();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "a first start is quiet";
    EXPECT_EQ(readFile(), file(defaults()));
    EXPECT_EQ(window.settingsFilePath(), settingsFile());
    for (int i = 1; i <= kDriveRowCount; ++i) {
        EXPECT_EQ(window.row(i).driveList()->drive(), "/");
        EXPECT_EQ(window.row(i).thresholdSlider()->threshold(), 1);
        EXPECT_EQ(window.row(i).beepBox()->boxValue(), 0);
    }
    EXPECT_FLOAT_EQ(window.settings().windowWidth(), 5790);
    EXPECT_FLOAT_EQ(window.settings().windowHeight(), 6045);
    EXPECT_EQ(window.memoryTimer().interval(), 500);
    EXPECT_EQ(window.diskTimer().interval(), 3000);
}

// A stored size larger than the screen: for this run the window is as large as the screen's
// free area and on it, and the close stores the size as it was stored.
TEST_F(MainWindowSettings, AStoredSizeLargerThanTheScreenIsLimitedToItForThisRun) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto texts = defaults();
    const double height = pixelsToTwips(area.height() + 400);
    const double width = pixelsToTwips(area.width() + 176);
    texts[8] = " " + std::to_string(static_cast<int>(height)); // record 10
    texts[9] = " " + std::to_string(static_cast<int>(width));  // record 11
    writeFile(file(texts));
    window.load();
    EXPECT_EQ(window.frameGeometry(), area);
    EXPECT_FLOAT_EQ(window.settings().windowHeight(), static_cast<float>(height));
    EXPECT_FLOAT_EQ(window.settings().windowWidth(), static_cast<float>(width));
    window.close();
    EXPECT_EQ(readFile(), file(texts)) << "the stored size stays";

    // A stored size that fits is moved only as far as it must: whole on the area.
    texts[8] = " " + std::to_string(pixelsToTwips(area.height() - 10));
    texts[9] = " 5790";
    writeFile(file(texts));
    test::FakeHost host2;
    MainWindow second{{host2.memory, host2.queries, host2.catalog, host2.beeper, host2.notifier}};
    second.load();
    EXPECT_EQ(second.frameGeometry().top(), area.top() + 10) << "moved up just enough";
    EXPECT_EQ(second.frameGeometry().bottom(), area.bottom());
}

// The desktop's font at 14 pt, in a family of the test's choosing (empty: the desktop's own),
// for as long as the test's window lives.
struct DesktopFont14 {
    explicit DesktopFont14(const QString& family) {
        QFont big = saved;
        if (!family.isEmpty()) {
            big.setFamilies({family});
        }
        big.setPointSizeF(14);
        QApplication::setFont(big);
    }
    ~DesktopFont14() { QApplication::setFont(saved); }
    DesktopFont14(const DesktopFont14&) = delete;
    DesktopFont14& operator=(const DesktopFont14&) = delete;
    QFont saved = QApplication::font();
};

// Families whose metrics differ: the URW font (which the test set-up's image tools bring in)
// is taller than the design's drive list already at the usual size, and it is the sans-serif
// font fontconfig picks on a machine without DejaVu.
struct FontFamily : test::NamedCase {
    const char* family;
};

class LargeDesktopFont : public ::testing::WithParamInterface<FontFamily>,
                         public DesktopFont14,
                         public test::WindowInTempDir {
public:
    LargeDesktopFont() : DesktopFont14(QString::fromUtf8(GetParam().family)) {}
};

TEST_P(LargeDesktopFont, CutsOffNoFigureAndNoRow) {
    const QString family = QString::fromUtf8(GetParam().family);
    if (!family.isEmpty() && !QFontDatabase::hasFamily(family)) {
        GTEST_SKIP() << GetParam().family << " is not installed";
    }
    // 1 TiB of memory and swap: " 1073741824 k" is whole at the default font.
    host.memory.status.totalPhys = std::int64_t{1} << 40;
    host.memory.status.totalPageFile = std::int64_t{1} << 40;
    window.load();
    window.show();
    for (const QLabel* total :
         {window.memoryArea().physicalTotalLabel(), window.memoryArea().virtualTotalLabel()}) {
        EXPECT_GE(total->width(), total->sizeHint().width()) << "its \" k\" stays";
        EXPECT_EQ(total->x(), twipsToPixels(3000)) << "it widens to the right only";
    }
    // The drive lists hold their entries ("/", "/home", "/boot"), and the rows make room.
    for (int i = 1; i <= kDriveRowCount; ++i) {
        const DriveRow& row = window.row(i);
        const QRect list = row.driveList()->geometry();
        EXPECT_GT(list.height(), twipsToPixels(315)) << i;
        EXPECT_EQ(row.driveList()->roomForFont(list.size()), QSize(0, 0)) << i;
        QStyleOptionComboBox option;
        option.initFrom(row.driveList());
        option.frame = row.driveList()->hasFrame();
        const QRect text = row.driveList()->style()->subControlRect(
            QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, row.driveList());
        EXPECT_GE(text.height(), row.driveList()->fontMetrics().height())
            << i << ": the text whole";
        EXPECT_LT(list.right(), row.usedFigure()->x()) << i;
        EXPECT_LT(list.bottom(), row.thresholdSlider()->y()) << i;
        if (i > 1) {
            EXPECT_LT(window.row(i - 1).bar()->geometry().bottom(), list.top()) << i;
        }
        EXPECT_DOUBLE_EQ(row.usedFigure()->font().pointSizeF(), 8.25) << "the design's own fonts";
    }
    // The window is large enough for the last row and the pictures.
    const QWidget* client = window.centralWidget();
    EXPECT_GE(client->height(), window.row(4).bar()->geometry().bottom() + 1);
    EXPECT_GE(client->width(), window.row(1).speakerPicture()->geometry().right() + 1);
}

INSTANTIATE_TEST_SUITE_P(, LargeDesktopFont,
                         ::testing::Values(FontFamily{"DesktopDefault", ""},
                                           FontFamily{"NimbusSans", "Nimbus Sans"},
                                           FontFamily{"DejaVuSans", "DejaVu Sans"},
                                           FontFamily{"LiberationSans", "Liberation Sans"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowSettings, StoredSettingsApplyAndSurviveAClose) {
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
    EXPECT_FLOAT_EQ(window.settings().windowHeight(), 6600);
    EXPECT_FLOAT_EQ(window.settings().windowWidth(), 7005);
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
TEST_F(MainWindowSettings, AStoredDriveThatIsNotThereNowIsKept) {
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
    EXPECT_FLOAT_EQ(window.settings().windowWidth(), 7005);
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

// A file brought from Windows names its drives the Windows way. They are kept like drives that
// are not there now, so its thresholds, beep boxes, size and rates hold; the rows show the
// drives unavailable and the close writes the file back as it came.
TEST_F(MainWindowSettings, DrivesOfTheOtherSystemAreKeptWithTheRestOfTheFile) {
    auto texts = defaults();
    texts[0] = "c: [SYSTEM]";
    texts[1] = "\\\\server\\share";
    texts[2] = "D:";
    texts[4] = " 123456789";
    texts[9] = " 7005";
    texts[10] = " 1";
    texts[14] = " 250";
    writeFile(file(texts));
    ::testing::internal::CaptureStderr();
    window.load();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "no reset, nothing to say";
    EXPECT_EQ(window.row(1).driveList()->drive(), "c: [SYSTEM]");
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(window.row(row).usedFigure()->text(), "n/a") << "row " << row;
    }
    EXPECT_NE(window.row(4).usedFigure()->text(), "n/a") << "the row on this system's drive";
    EXPECT_EQ(window.row(1).thresholdSlider()->threshold(), 123456789);
    EXPECT_EQ(window.row(1).beepBox()->boxValue(), 1);
    EXPECT_EQ(window.memoryTimer().interval(), 250);
    window.close();
    EXPECT_EQ(readFile(), file(texts)) << "written back as it came";
}

TEST_F(MainWindowSettings, ALongMountPointIsStoredUnderItsStableName) {
    const std::string longMount = "/media/kim/5f1c2d6e-8a1b-4c3d-9e0f-123456789abc";
    host.catalog.list.push_back(longMount);
    host.catalog.list.push_back("/media/" + std::string(30, 'x'));
    host.catalog.stable["UUID=5f1c2d6e-8a1b-4c3d-9e0f"] = longMount;
    host.disk.drives[longMount + "/"] = DiskFigures{819200, 409600, 409600};
    window.load();
    window.settings().selectDrive(2, longMount);
    window.settings().selectDrive(3, "/media/" + std::string(30, 'x'));
    window.close();
    EXPECT_EQ(recordText(3), "UUID=5f1c2d6e-8a1b-4c3d-9e0f");
    EXPECT_EQ(recordText(4), "/") << "no stable name: the system drive";

    // Not mounted at the next start: kept under its name; mounted again: back.
    host.catalog.list.erase(host.catalog.list.end() - 2);
    MainWindow next({host.memory, host.queries, host.catalog, host.beeper, host.notifier});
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

TEST_F(MainWindowSettings, ValuesTheControlsRefuseResetToo) {
    for (const auto& [record, text] : std::vector<std::pair<int, std::string>>{{2, "C"},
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
        MainWindow fresh({host.memory, host.queries, host.catalog, host.beeper, host.notifier});
        ::testing::internal::CaptureStderr();
        fresh.load();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("settings reset to their defaults"), std::string::npos)
            << "a bad file keeps its message: " << said;
        EXPECT_EQ(readFile(), file(defaults())) << "record " << record << " \"" << text << '"';
        fresh.close();
    }
}

// An end request that the window's thread does not take is saved on another thread, from the
// snapshot, once: the window's own close after it writes nothing. Once the close has saved,
// the other thread saves nothing and is told how the close's save went; before the load there
// is nothing to save.
TEST_F(MainWindowSettings, AnUnansweredEndIsSavedOnceFromTheSnapshot) {
    EXPECT_EQ(MainWindow::saveUnanswered(), EndSave::NotLoaded) << "before the load";
    window.load();
    window.row(1).beepBox()->setBoxValue(1);
    EndSave saved = EndSave::Failed;
    std::thread([&saved] { saved = MainWindow::saveUnanswered(); }).join();
    EXPECT_EQ(saved, EndSave::Saved);
    EXPECT_EQ(recordText(12), " 1");
    window.row(1).beepBox()->setBoxValue(0);
    window.close();
    EXPECT_EQ(recordText(12), " 1") << "the close after it wrote nothing";

    MainWindow other{{host.memory, host.queries, host.catalog, host.beeper, host.notifier}};
    other.load();
    other.row(1).beepBox()->setBoxValue(0);
    other.close();
    EXPECT_EQ(recordText(12), " 0") << "another window's close saves as ever";
    writeFile("");
    EXPECT_EQ(MainWindow::saveUnanswered(), EndSave::Saved) << "after its close";
    EXPECT_EQ(readFile(), "") << "nothing saved again";
}

TEST_F(MainWindowSettings, ClosingTwiceSavesOnce) {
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
