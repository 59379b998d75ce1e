/*
 * Builds a real main window over fake host services and a settings file made for the test, then
 * compares what Qt's accessibility layer says with the widgets' own state. The fixture loads the
 * window, sets the alarm thresholds and takes one disk sample, so a test starts from filled rows
 * with row 2 in alarm. Some tests also go the other way: they set a value through the
 * accessibility interface and look for the change in the widget.
 */
#include "app/main_window.h"
#include "dialogs/about_dialog.h"
#include "dialogs/sample_rates_dialog.h"
#include "support/fake_host.h"
#include "support/settings_dir.h"
#include "widgets/beep_box.h"
#include "widgets/drive_list.h"
#include "widgets/drive_row.h"
#include "widgets/gauge_bar.h"
#include "widgets/memory_area.h"
#include "widgets/range_slider.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace vistrel {
namespace {

// The window and its dialogs as a screen reader sees them (through QAccessible, which the
// desktop's accessibility bridge reads).
class Accessibility : public ::testing::Test {
protected:
    void SetUp() override {
        window.load();
        for (int i = 1; i <= kDriveRowCount; ++i) {
            // The thresholds are in place before the sample is taken. An eighth of kGiB is
            // 134,217,728 bytes, below the 268,435,456 in use that row 3 reports, while kGiB
            // itself is above it.
            window.row(i).thresholdSlider()->setThreshold(i == 2 ? kGiB / 8
                                                                 : kGiB); // row 2 in alarm
        }
        window.sampleDisks();
    }
    // The interface stays with Qt's accessibility cache, so callers must not delete it. A missing
    // one is reported with EXPECT_NE because ASSERT_NE cannot be used in a function that returns a
    // value.
    static QAccessibleInterface* of(QObject* object) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
        EXPECT_NE(iface, nullptr);
        return iface;
    }
    static std::string name(QObject* object) {
        return of(object)->text(QAccessible::Name).toStdString();
    }

    static constexpr std::int64_t kGiB = 1073741824;
    test::SettingsDir dir{test::settingsFile(" 500", " 3")};
    test::FakeHost host;
    // Declared last, so the settings directory and the fakes exist before the window is built and
    // are destroyed after it.
    MainWindow window{{host.memory, host.queries, host.catalog, host.beeper, host.notifier}};
};

TEST_F(Accessibility, RowsReadLikeTheWindow) {
    window.settings().selectDrive(3, "/home");
    DriveRow& row = window.row(3);
    QAccessibleInterface* list = of(row.driveList());
    EXPECT_EQ(list->role(), QAccessible::ComboBox);
    EXPECT_EQ(name(row.driveList()), "Drive 3: /home") << "named after its row and its drive";
    EXPECT_EQ(list->text(QAccessible::Value), "/home");
    ASSERT_EQ(list->childCount(), 1) << "its list of drives";
    EXPECT_EQ(list->child(0)->object(), static_cast<QObject*>(row.driveList()->view()));

    EXPECT_EQ(name(row.usedFigure()), "Drive 3 space in use: 268,435,456");
    EXPECT_EQ(name(row.totalFigure()), "Drive 3 size: 1,073,741,824");
    EXPECT_EQ(name(row.speakerPicture()), "Drive 3 beep loudspeaker");
    EXPECT_EQ(of(row.speakerPicture())->role(), QAccessible::Graphic);
    EXPECT_EQ(name(row.beepBox()), "Drive 3 beep");
    // Reading order within the row: the bytes in use, "of", the size.
    QObjectList children = row.usedFigure()->parent()->children();
    // indexOf gives -1 for a widget that is not a child of this parent, so a missing caption fails
    // the first comparison and a missing size figure the second.
    EXPECT_LT(children.indexOf(row.usedFigure()), children.indexOf(row.ofCaption()));
    EXPECT_LT(children.indexOf(row.ofCaption()), children.indexOf(row.totalFigure()));

    // The row's description, as Where Am I on its list says it: the alarm first while it
    // lasts, then the figures in words, as the figures' own description says them. The alarm's
    // mark is named.
    const QString calm = list->text(QAccessible::Description);
    EXPECT_EQ(calm, of(row.usedFigure())->text(QAccessible::Description));
    EXPECT_TRUE(calm.contains(QStringLiteral(" in use of "))) << calm.toStdString();
    EXPECT_FALSE(calm.contains(QStringLiteral("Alarm"))) << calm.toStdString();
    DriveRow& inAlarm = window.row(2);
    EXPECT_EQ(of(inAlarm.driveList())->text(QAccessible::Description),
              QStringLiteral("Alarm: space in use above the threshold. ") +
                  of(inAlarm.usedFigure())->text(QAccessible::Description));
    EXPECT_EQ(name(window.row(2).alarmMark()), "Drive 2 alarm");
}

// The narrow box: its whole text as tooltip, its list as wide as its longest entry.
TEST_F(Accessibility, DriveListsShowTheirWholeTexts) {
    const std::string longest = "/media/someone/A Rather Long Volume Name [BACKUP 2026]";
    host.catalog.list.push_back(longest);
    host.catalog.dirty = true;
    // The catalog must hold the new entry and be marked dirty before this call, which brings it
    // into the lists; only then is it picked in row 1.
    window.updateDriveLists();
    DriveList* list = window.row(1).driveList();
    list->setDrive(longest);
    EXPECT_EQ(list->toolTip().toStdString(), longest);
    EXPECT_EQ(of(list)->text(QAccessible::Value).toStdString(), longest);

    window.show();
    list->showPopup();
    const int textWidth =
        list->view()->fontMetrics().horizontalAdvance(QString::fromStdString(longest));
    // The text is measured in the view's own font. The second check shows that the popup outgrew
    // the closed box instead of copying its width.
    EXPECT_GE(list->view()->width(), textWidth);
    EXPECT_GT(list->view()->width(), list->width());
    list->hidePopup();
}

// The note shown while a threshold slider moves sits above it, over nothing one presses, and
// lets clicks through.
TEST_F(Accessibility, ThresholdTipShowsAboveTheSliderAndTakesNoClick) {
    window.show();
    window.activateWindow();
    // A widget has keyboard focus only in an active window, and the focus is checked further down,
    // so the test cannot go on without activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    RangeSlider* slider = window.row(1).thresholdSlider();
    EXPECT_EQ(window.row(1).thresholdTip(), nullptr);
    slider->setFocus();
    // The threshold starts at the drive's full size, the top of the range, so a step down moves it
    // where a step up would change nothing.
    slider->triggerAction(QAbstractSlider::SliderPageStepSub);
    QWidget* tip = window.row(1).thresholdTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    // A top-level window's geometry is in screen coordinates, so the slider's rectangle is mapped
    // there too before the two are compared.
    const QRect sliderOnScreen(slider->mapToGlobal(QPoint(0, 0)), slider->size());
    EXPECT_LE(tip->geometry().bottom(), sliderOnScreen.top()) << "above the slider";
    // The attribute makes Qt pass over the tip when it looks for the widget under the mouse; the
    // window flag asks the same of the window system.
    EXPECT_TRUE(tip->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(tip->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(slider->hasFocus()) << "the tip takes no focus";
    EXPECT_TRUE(static_cast<QLabel*>(tip)->text().contains(QStringLiteral("Alarm above")));
}

TEST_F(Accessibility, GaugesAreValuedButTakeNoValueAndTheThresholdIsInBytes) {
    window.showMemoryTotals();
    window.showMemorySample();
    for (GaugeBar* bar :
         {window.memoryArea().loadBar(), window.memoryArea().physicalBar(), window.row(1).bar()}) {
        QAccessibleInterface* gauge = of(bar);
        EXPECT_EQ(gauge->role(), QAccessible::ProgressBar);
        QAccessibleValueInterface* value = gauge->valueInterface();
        ASSERT_NE(value, nullptr) << bar->objectName().toStdString();
        EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), bar->percent());
        EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 100);
        // The bridges offer Increase and Decrease on anything with a value: they change nothing.
        value->setCurrentValue(50.0);
        EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), bar->percent());
        // No action interface at all and one with an empty list of names are both accepted, as
        // neither offers an action.
        EXPECT_TRUE(gauge->actionInterface() == nullptr ||
                    gauge->actionInterface()->actionNames().isEmpty());
    }
    EXPECT_EQ(of(window.memoryArea().loadBar())->text(QAccessible::Value), "37 %");
    EXPECT_DOUBLE_EQ(of(window.memoryArea().loadBar())->valueInterface()->currentValue().toDouble(),
                     37);

    RangeSlider* slider = window.row(1).thresholdSlider();
    QAccessibleInterface* threshold = of(slider);
    EXPECT_EQ(threshold->role(), QAccessible::Slider);
    EXPECT_EQ(name(slider), "Drive 1 alarm threshold");
    QAccessibleValueInterface* value = threshold->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->maximumValue().toLongLong(), kGiB) << "the drive's size, not positions";
    // A hundredth of the drive in whole bytes: 1,073,741,824 / 100 is cut to 10,737,418.
    EXPECT_EQ(value->minimumStepSize().toLongLong(), kGiB / 100);
    // The variant's 64-bit type is named because byte counts outgrow an int: the 3 * kGiB set
    // further down is 3,221,225,472, above the 2,147,483,647 a signed 32-bit number can hold.
    value->setCurrentValue(QVariant::fromValue<qlonglong>(kGiB / 2));
    EXPECT_EQ(slider->threshold(), kGiB / 2);
    EXPECT_EQ(value->currentValue().toLongLong(), kGiB / 2);
    EXPECT_TRUE(slider->toolTip().contains(QStringLiteral("536,870,912")))
        << "a screen reader's move is described as the user's";
    // Three times the drive's size is pulled back to its size, not ignored: the threshold moves
    // from 536,870,912 to 1,073,741,824.
    value->setCurrentValue(QVariant::fromValue<qlonglong>(3 * kGiB));
    EXPECT_EQ(slider->threshold(), kGiB) << "within the drive";
}

TEST_F(Accessibility, DialogsAreDialogsWithNamedSliders) {
    // findChild looks the actions up by object name and gives null for an unknown one, so renaming
    // an action breaks this test. Both dialogs are opened before either is looked at, so trigger()
    // has to return while its dialog is still open.
    window.findChild<QAction*>(QStringLiteral("SampleRates"))->trigger();
    window.findChild<QAction*>(QStringLiteral("AboutMenu"))->trigger();
    auto* samples = qobject_cast<SampleRatesDialog*>(window.sampleRatesDialog());
    auto* about = qobject_cast<AboutDialog*>(window.aboutDialog());
    // qobject_cast gives null for a dialog that was not opened and for one of another type, so
    // these checks cover both.
    ASSERT_NE(samples, nullptr);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(of(samples)->role(), QAccessible::Dialog);
    EXPECT_EQ(name(samples), "Sample Rates");
    EXPECT_EQ(of(about)->role(), QAccessible::Dialog);
    EXPECT_EQ(name(about), "About Vistrel");

    EXPECT_EQ(name(samples->memoryRateSlider()), "Memory sample interval, milliseconds");
    EXPECT_EQ(name(samples->diskRateSlider()), "Disk sample interval, seconds");
    // 500 is the first value the fixture puts in the settings file.
    EXPECT_EQ(of(samples->memoryRateSlider())->valueInterface()->currentValue().toInt(), 500);
    EXPECT_EQ(of(samples->diskRateSlider())->valueInterface()->maximumValue().toInt(), 10);
}

} // namespace
} // namespace vistrel
