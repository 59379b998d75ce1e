/*
 * Tests the Sample Rates dialog without a main window: its layout, its sliders' effect on two
 * timers, and what its close writes to records 16 and 17. Three sets of values are kept apart
 * throughout: the records in the file, the slider positions, and the rates the timers run at.
 * Loading sets the sliders from the records and leaves the timers alone; moving a slider sets its
 * timer and line; closing stores the rates that run, not the slider positions. Tests therefore set
 * the timers first, then call open(), then move or close, and compare the file's bytes.
 */
#include "dialogs/sample_rates_dialog.h"

#include "support/case_name.h"
#include "support/settings_dir.h"
#include "widgets/error_guard.h"
#include "widgets/sample_timer.h"
#include "widgets/twips.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace vistrel {
namespace {

using test::record;
using test::SettingsDir;
using test::settingsFile;
using test::withRecord;

// The dialog on its own, with timers that run at rates the file does not hold, so a load that
// touched them would show.
class SampleRatesDialogAlone : public ::testing::Test {
protected:
    // 123 ms and 4567 ms match neither the file's usual 500 ms and 3 s nor any whole second, so a
    // timer or text taken from the wrong source stands out.
    void SetUp() override {
        errors::setReporterForTest([this](const QString& what) { messages.push_back(what); });
        memoryTimer.setInterval(123);
        diskTimer.setInterval(4567);
    }
    // The dialog goes first, while the reporter and messages still exist. Left to the destructors,
    // messages would go before the dialog, because it is declared last.
    void TearDown() override {
        dialog.reset();
        errors::setReporterForTest({});
    }
    // Leaves the timers as the caller set them, so a test that needs other running rates sets them
    // beforehand. A second call replaces both the directory and the dialog, so a reference from
    // the first call no longer holds.
    SampleRatesDialog& open(std::string_view memoryRate = " 500",
                            std::string_view diskRate = " 3") {
        dir = std::make_unique<SettingsDir>(settingsFile(memoryRate, diskRate));
        dialog = std::make_unique<SampleRatesDialog>(memoryTimer, diskTimer, dir->path());
        dialog->load();
        dialog->show();
        return *dialog;
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A missing
    // child therefore comes back as null, with the failure already noted.
    template <typename T = QWidget> T* child(const char* name) {
        T* w = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // The timers are declared before the dialog that drives them, so they outlive it.
    SampleTimer memoryTimer;
    SampleTimer diskTimer;
    std::unique_ptr<SettingsDir> dir;
    std::unique_ptr<SampleRatesDialog> dialog;
    std::vector<QString> messages;
};

TEST_F(SampleRatesDialogAlone, FixedToolWindowAtItsDesignPlace) {
    SampleRatesDialog& d = open();
    EXPECT_EQ(d.objectName(), "Samples");
    EXPECT_EQ(d.windowTitle(), "Sample Rates");
    EXPECT_EQ(d.windowType(), Qt::Tool) << "no taskbar button, short caption";
    EXPECT_FALSE(d.windowFlags() & (Qt::WindowMinMaxButtonsHint));
    EXPECT_TRUE(d.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(d.frameGeometry().topLeft(), twipsRect(2715, 4140, 0, 0).topLeft());
    EXPECT_EQ(d.size(), twipsRect(0, 0, 6120, 2490).size()) << "the controls' area, Exit whole";
    EXPECT_EQ(d.minimumSize(), d.maximumSize()) << "the user cannot resize it";

    struct Place {
        const char* name;
        QRect rect;
    };
    for (const Place& p : {Place{"Label10", twipsRect(0, 120, 6135, 255)},
                           Place{"Slider1", twipsRect(0, 360, 6015, 255)},
                           Place{"Label5", twipsRect(2760, 720, 495, 255)},
                           Place{"Label2", twipsRect(0, 1080, 6135, 255)},
                           Place{"Slider2", twipsRect(0, 1320, 6015, 255)},
                           Place{"Label16", twipsRect(3555, 1680, 255, 255)},
                           Place{"Label20", twipsRect(5805, 1680, 255, 255)},
                           Place{"Command1", twipsRect(2520, 2040, 1215, 375)}}) {
        QWidget* w = child(p.name);
        // child() only records the failure; this stops the test before the null pointer is used.
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), p.rect) << p.name;
    }
    EXPECT_EQ(child<QLabel>("Label20")->text(), "10");
    EXPECT_EQ(child<QLabel>("Label8")->text(), "3000");
    for (const char* name : {"Label10", "Label2", "Command1"}) {
        EXPECT_TRUE(child(name)->font().bold()) << name;
        EXPECT_DOUBLE_EQ(child(name)->font().pointSizeF(), 8.25) << name;
    }
    // The mask drops the vertical bits, so only the horizontal alignment is compared.
    EXPECT_EQ(child<QLabel>("Label10")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST_F(SampleRatesDialogAlone, SliderRangesAndSteps) {
    SampleRatesDialog& d = open();
    struct Expect {
        QSlider* slider;
        int max, tick, page;
    };
    for (const Expect& e :
         {Expect{d.memoryRateSlider(), 3000, 500, 25}, Expect{d.diskRateSlider(), 10, 1, 1}}) {
        const std::string name = e.slider->objectName().toStdString();
        EXPECT_EQ(e.slider->orientation(), Qt::Horizontal) << name;
        EXPECT_EQ(e.slider->minimum(), 0) << name;
        EXPECT_EQ(e.slider->maximum(), e.max) << name;
        EXPECT_EQ(e.slider->tickInterval(), e.tick) << name;
        EXPECT_NE(e.slider->tickPosition(), QSlider::NoTicks) << name;
        EXPECT_EQ(e.slider->singleStep(), 1) << name;
        EXPECT_EQ(e.slider->pageStep(), e.page) << name;
    }
}

TEST_F(SampleRatesDialogAlone, FocusOrderAndNoDefaultButton) {
    SampleRatesDialog& d = open();
    EXPECT_EQ(d.focusWidget(), d.memoryRateSlider());
    std::vector<QWidget*> order;
    // The focus chain is a ring that also holds widgets Tab skips, hence the filter on focus
    // policy. Three stops are collected; with only two, the walk would come round to the first
    // slider again and the comparison would fail.
    for (QWidget* w = d.memoryRateSlider(); order.size() < 3; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus) {
            order.push_back(w);
        }
    }
    EXPECT_EQ(order,
              (std::vector<QWidget*>{d.memoryRateSlider(), d.diskRateSlider(), d.exitButton()}));
    EXPECT_FALSE(d.exitButton()->isDefault());
    EXPECT_FALSE(d.exitButton()->autoDefault());
}

TEST_F(SampleRatesDialogAlone, OpensAtTheStoredRatesAndLeavesTheTimers) {
    SampleRatesDialog& d = open(" 500", " 3");
    EXPECT_EQ(d.memoryRateSlider()->value(), 500);
    EXPECT_EQ(d.diskRateSlider()->value(), 3);
    // The lines say the rates that run, which here the sliders cannot show.
    EXPECT_EQ(d.memoryRateLine()->text(), "1 memory sample every  123 milliseconds");
    // The timer's 4567 ms is shown as seconds with its fraction, although the slider stands at 3.
    EXPECT_EQ(d.diskRateLine()->text(), "1 Disk sample every  4.567 second(s)");
    EXPECT_EQ(memoryTimer.interval(), 123);
    EXPECT_EQ(diskTimer.interval(), 4567);
}

TEST_F(SampleRatesDialogAlone, AMoveSetsItsLineAndTimerAtOnceAndStoresNothing) {
    SampleRatesDialog& d = open();
    const std::string before = dir->bytes();

    // The keys build on each other: Home goes to 0, Page Up adds the page step of 25, and Right
    // adds the single step to make 26.
    QTest::keyClick(d.memoryRateSlider(), Qt::Key_Home);
    EXPECT_EQ(memoryTimer.interval(), 0);
    EXPECT_FALSE(memoryTimer.isRunning()) << "0 stops memory sampling";
    EXPECT_EQ(d.memoryRateLine()->text(), "1 memory sample every  0 milliseconds");
    QTest::keyClick(d.memoryRateSlider(), Qt::Key_PageUp);
    EXPECT_EQ(memoryTimer.interval(), 25);
    EXPECT_TRUE(memoryTimer.isRunning());
    QTest::keyClick(d.memoryRateSlider(), Qt::Key_Right);
    EXPECT_EQ(memoryTimer.interval(), 26);
    EXPECT_EQ(diskTimer.interval(), 4567) << "each slider sets only its own timer";

    // End goes to the maximum of 10 seconds, which the timer takes as 10000 ms.
    QTest::keyClick(d.diskRateSlider(), Qt::Key_End);
    EXPECT_EQ(diskTimer.interval(), 10000);
    EXPECT_EQ(d.diskRateLine()->text(), "1 Disk sample every  10 second(s)");
    QTest::keyClick(d.diskRateSlider(), Qt::Key_Home);
    EXPECT_EQ(diskTimer.interval(), 0);
    EXPECT_FALSE(diskTimer.isRunning()) << "0 stops disk sampling and the alarm";
    EXPECT_EQ(memoryTimer.interval(), 26);
    EXPECT_EQ(d.memoryRateLine()->text(), "1 memory sample every  26 milliseconds");

    EXPECT_EQ(dir->bytes(), before) << "nothing is written before the close";
}

enum class Way { Exit, CloseBox };

// memoryRate and diskRate are slider positions to set; memoryText and diskText are the records
// expected after the close, each number with a leading space.
struct CloseCase : test::NamedCase {
    Way way;
    int memoryRate;
    int diskRate;
    const char* memoryText;
    const char* diskText;
};

class SampleRatesClose : public SampleRatesDialogAlone,
                         public ::testing::WithParamInterface<CloseCase> {};

TEST_P(SampleRatesClose, WritesRecords16And17AndNothingElse) {
    const CloseCase& c = GetParam();
    SampleRatesDialog& d = open(" 500", " 3");
    // Qt emits no change signal when a slider is set to the value it already has. With 500 and 3,
    // as loaded, the timers therefore stay at 123 and 4567 ms, which is what the unmoved cases
    // expect to be stored.
    d.memoryRateSlider()->setValue(c.memoryRate);
    d.diskRateSlider()->setValue(c.diskRate);
    const std::string before = dir->bytes();

    switch (c.way) {
    case Way::Exit:
        QTest::mouseClick(d.exitButton(), Qt::LeftButton);
        break;
    case Way::CloseBox:
        d.close(); // what the close box does
        break;
    }
    EXPECT_FALSE(d.isVisible());
    // The whole file is compared with a copy in which only the two records are replaced, so a
    // change to another record or to the file's length fails too.
    EXPECT_EQ(dir->bytes(),
              withRecord(withRecord(before, 16, record(c.memoryText)), 17, record(c.diskText)));
    EXPECT_TRUE(messages.empty());
}

// In the unmoved cases 4567 ms is stored as 4.567 seconds; in the moved ones, slider positions 25
// and 10 reach the file by way of the timers.
INSTANTIATE_TEST_SUITE_P(
    , SampleRatesClose,
    ::testing::Values(CloseCase{"ExitUnmoved", Way::Exit, 500, 3, " 123", " 4.567"},
                      CloseCase{"CloseBoxUnmoved", Way::CloseBox, 500, 3, " 123", " 4.567"},
                      CloseCase{"ExitMoved", Way::Exit, 25, 10, " 25", " 10"},
                      CloseCase{"CloseBoxAtZero", Way::CloseBox, 0, 0, " 0", " 0"}),
    test::CaseName{});

TEST_F(SampleRatesDialogAlone, EscapeLeavesItOpenAndWritesNothing) {
    SampleRatesDialog& d = open(" 500", " 3");
    // Leaves a change that a close would write, so an unchanged file shows that no close took
    // place.
    d.memoryRateSlider()->setValue(25);
    const std::string before = dir->bytes();
    // The key goes to the focused slider, to the button and to the dialog itself, since each could
    // handle it differently.
    for (QWidget* w :
         {d.focusWidget(), static_cast<QWidget*>(d.exitButton()), static_cast<QWidget*>(&d)}) {
        QTest::keyClick(w, Qt::Key_Escape);
    }
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(dir->bytes(), before);
    EXPECT_EQ(d.memoryRateSlider()->value(), 25);
}

// The memory figure and the disk figure of one row.
template <typename T> struct MemoryAndDisk {
    T memory;
    T disk;
};

// One row follows a pair of records through the dialog: what the file holds, where the sliders
// land, what the close writes and what the timers run at. Wherever slider and timer disagree,
// stored follows running.
struct OddRecordCase : test::NamedCase {
    MemoryAndDisk<const char*> records; // records 16 and 17 as the file holds them
    MemoryAndDisk<int> sliders;         // the positions the dialog opens at
    MemoryAndDisk<const char*> stored;  // records 16 and 17 as the close writes them
    MemoryAndDisk<int> running; // ms, as the main window's load of the records set the timers
    const char* lines;          // the memory line, then the disk line: the rates that run
};

class OddRecords : public SampleRatesDialogAlone,
                   public ::testing::WithParamInterface<OddRecordCase> {};

TEST_P(OddRecords, StillOpenAndTheCloseStoresWhatRuns) {
    const OddRecordCase& c = GetParam();
    // No main window is here to load the records, so the case supplies the rates that its load
    // would have set.
    memoryTimer.setInterval(c.running.memory);
    diskTimer.setInterval(c.running.disk);
    SampleRatesDialog& d = open(c.records.memory, c.records.disk);
    EXPECT_EQ(d.memoryRateSlider()->value(), c.sliders.memory);
    EXPECT_EQ(d.diskRateSlider()->value(), c.sliders.disk);
    EXPECT_EQ(memoryTimer.interval(), c.running.memory);
    EXPECT_EQ(diskTimer.interval(), c.running.disk);
    // Joining the two lines with a bar lets one string in the case check both.
    EXPECT_EQ(d.memoryRateLine()->text() + "|" + d.diskRateLine()->text(), c.lines);
    d.close();
    const std::string bytes = dir->bytes();
    EXPECT_EQ(bytes.substr(15 * 30, 60),
              test::record(c.stored.memory) + test::record(c.stored.disk));
}

// The sliders show the nearest position they have: 99999 stops at 3000, 11 at 10, and 1.5 goes to
// 2. The timers keep the exact rate, so 1.5 seconds runs as 1500 ms and is stored as 1.5 again.
// Text without a leading number counts as 0, and letters after a number are dropped when the
// record is written back.
INSTANTIATE_TEST_SUITE_P(
    , OddRecords,
    ::testing::Values(
        OddRecordCase{"AboveRange",
                      {.memory = " 99999", .disk = " 11"},
                      {.memory = 3000, .disk = 10},
                      {.memory = " 99999", .disk = " 11"},
                      {.memory = 99999, .disk = 11000},
                      "1 memory sample every  99999 milliseconds|"
                      "1 Disk sample every  11 second(s)"},
        OddRecordCase{"NoNumber",
                      {.memory = "abc", .disk = ""},
                      {.memory = 0, .disk = 0},
                      {.memory = " 0", .disk = " 0"},
                      {.memory = 0, .disk = 0},
                      "1 memory sample every  0 milliseconds|1 Disk sample every  0 second(s)"},
        OddRecordCase{"NumberThenLetters",
                      {.memory = " 12 ms", .disk = " 2 s"},
                      {.memory = 12, .disk = 2},
                      {.memory = " 12", .disk = " 2"},
                      {.memory = 12, .disk = 2000},
                      "1 memory sample every  12 milliseconds|1 Disk sample every  2 second(s)"},
        // Every millisecond, though the slider's nearest position is the one that stops it.
        OddRecordCase{"FractionOfASecond",
                      {.memory = " 500", .disk = " 0.001"},
                      {.memory = 500, .disk = 0},
                      {.memory = " 500", .disk = " 0.001"},
                      {.memory = 500, .disk = 1},
                      "1 memory sample every  500 milliseconds|"
                      "1 Disk sample every  0.001 second(s)"},
        OddRecordCase{"HalfASecondOver",
                      {.memory = " 500", .disk = " 1.5"},
                      {.memory = 500, .disk = 2},
                      {.memory = " 500", .disk = " 1.5"},
                      {.memory = 500, .disk = 1500},
                      "1 memory sample every  500 milliseconds|"
                      "1 Disk sample every  1.5 second(s)"},
        // Not loadable by the main window, which then runs the defaults.
        OddRecordCase{"Beyond32Bits",
                      {.memory = " 99999999999", .disk = "-99999999999"},
                      {.memory = 3000, .disk = 0},
                      {.memory = " 500", .disk = " 3"},
                      {.memory = 500, .disk = 3000},
                      "1 memory sample every  500 milliseconds|1 Disk sample every  3 second(s)"}),
    test::CaseName{});

// The main window's end stops the timers before the dialog closes: the close stores the rates
// that ran before the end began, untouched or as last moved.
TEST_F(SampleRatesDialogAlone, TheCloseStoresTheRatesThatRanBeforeTheTimersStopped) {
    memoryTimer.setInterval(250);
    diskTimer.setInterval(5000);
    open(" 250", " 5");
    // Stands in for the main window's end. A close that read the timers only now would store 0 for
    // both rates.
    memoryTimer.setInterval(0);
    diskTimer.setInterval(0);
    dialog->close();
    EXPECT_EQ(dir->bytes().substr(15 * 30, 60), test::record(" 250") + test::record(" 5"));

    // The first half left both timers at 0, so they are set again before the dialog is opened
    // anew.
    memoryTimer.setInterval(250);
    diskTimer.setInterval(5000);
    open(" 250", " 5");
    // The move makes 7 seconds the last running disk rate, so the close stores 7 rather than the
    // loaded 5 or the 0 set afterwards. The memory slider is not moved, and its 250 is stored as
    // before.
    dialog->diskRateSlider()->setValue(7);
    diskTimer.setInterval(0);
    dialog->close();
    EXPECT_EQ(dir->bytes().substr(15 * 30, 60), test::record(" 250") + test::record(" 7"));
}

TEST_F(SampleRatesDialogAlone, RecordsPastTheEndShowTheirDefaults) {
    // 450 bytes are exactly 15 records, so the file ends just before record 16. The rates 25 and 7
    // are cut off, and the sliders show the defaults of 500 and 3 instead.
    dir = std::make_unique<SettingsDir>(settingsFile(" 25", " 7").substr(0, 450));
    dialog = std::make_unique<SampleRatesDialog>(memoryTimer, diskTimer, dir->path());
    dialog->load();
    EXPECT_EQ(dialog->memoryRateSlider()->value(), 500);
    EXPECT_EQ(dialog->diskRateSlider()->value(), 3);
}

TEST_F(SampleRatesDialogAlone, UnreadableRecordFailsTheLoadNamingTheFile) {
    dir = std::make_unique<SettingsDir>(settingsFile(" 500", " 3"));
    std::string bytes = dir->bytes();
    // Byte 450 is the low byte of record 16's length, and a 30-byte record has room for only 28
    // characters after its two length bytes.
    bytes[15 * 30] = 29; // a length no record holds
    test::writeBytes(dir->path(), bytes);
    dialog = std::make_unique<SampleRatesDialog>(memoryTimer, diskTimer, dir->path());
    try {
        dialog->load();
        // FAIL() returns from the test instead of throwing, so the handler below sees only what
        // load() throws.
        FAIL() << "the load accepted a record 16 of 29 bytes";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(dir->path()), std::string::npos) << e.what();
    }
}

TEST_F(SampleRatesDialogAlone, CloseThatCannotWriteEndsTheProgramNamingTheFile) {
    SampleRatesDialog& d = open();
    std::filesystem::remove(dir->path());
    // A directory at the file's path makes opening it for writing fail whatever the user's
    // permissions, which a read-only file would not do for root.
    std::filesystem::create_directory(dir->path()); // opens as no file can
    d.close();
    EXPECT_FALSE(d.isVisible()) << "the close is never refused";
    // The close has no caller to throw to, so the failure is looked for in the reporter: one
    // message, with the file's path in it.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(QString::fromStdString(dir->path())))
        << messages[0].toStdString();
    EXPECT_TRUE(errors::hasFailed());
}

} // namespace
} // namespace vistrel
