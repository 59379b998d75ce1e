/*
 * Checks the small input widgets one at a time, without a window around them: unit rounding, the
 * threshold slider, the sampling timer, the drive list, the beep box and the command button.
 * Values go in through the setters or as key events sent straight to the widget, and the results
 * are read back from its getters and from signal spies. A theme common to several tests is that a
 * stored value outlives a range or a list that cannot show it at the moment, and that invalid
 * input throws std::invalid_argument.
 */
#include "widgets/beep_box.h"
#include "widgets/command_button.h"
#include "widgets/drive_list.h"
#include "widgets/gauge_bar.h"
#include "widgets/range_slider.h"
#include "widgets/sample_timer.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vistrel {
namespace {

constexpr std::int64_t TB = 1000LL * 1000 * 1000 * 1000;

TEST(Twips, FifteenPerPixelHalvesToEven) {
    // At 15 twips per pixel, 337.5 is 22.5 and goes down to the even 22, while 352.5 is 23.5 and
    // goes up to the even 24. Plain rounding up would give 23 for the first.
    EXPECT_EQ(twipsToPixels(337.5), 22);
    EXPECT_EQ(twipsToPixels(352.5), 24);
    EXPECT_EQ(twipsToPixels(5175), 345);
    // This is -0.5 pixels, and the even neighbour is 0, not -1.
    EXPECT_EQ(twipsToPixels(-7.5), 0);
}

TEST(RangeSlider, StoredThresholdSurvivesTheDesignRange) {
    RangeSlider slider;
    ASSERT_EQ(slider.max(), 10);
    slider.setThreshold(123456789);
    EXPECT_EQ(slider.threshold(), 123456789) << "kept although above 0..10";
    slider.setMax(500000000);
    EXPECT_EQ(slider.threshold(), 123456789) << "every digit kept on a large range";
    // The range now ends below the threshold, so the thumb stops at its maximum while threshold()
    // still reports the stored bytes. Reading the threshold back from the thumb would lose the
    // setting here.
    slider.setMax(100000000);
    EXPECT_EQ(slider.threshold(), 123456789) << "a smaller drive only moves the thumb";
    EXPECT_EQ(slider.value(), slider.maximum());
    slider.setMax(500000000);
    EXPECT_EQ(slider.threshold(), 123456789) << "and the drive back leaves it as it was";
    EXPECT_THROW(slider.setThreshold(-1), std::invalid_argument);
}

TEST(RangeSlider, UserMovesGiveBytesAndStepsArePercentsOfTheDrive) {
    RangeSlider slider;
    // 4 * 10^12 does not fit the int positions of a Qt slider, so bytes and thumb positions have
    // to be scaled into each other.
    slider.setMax(4 * TB);
    // The small step is 1 % of the range, 40 * 10^9 bytes, and the page step 5 %, 200 * 10^9
    // bytes.
    slider.setSteps(4 * TB / 100, 4 * TB / 20);
    slider.setThreshold(0);
    // The spy is made after the setup calls, so it counts from the first key press.
    QSignalSpy moved(&slider, &RangeSlider::thresholdMoved);

    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&slider, &right);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(slider.threshold(), 4 * TB / 100);

    QKeyEvent pageUp(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QApplication::sendEvent(&slider, &pageUp);
    // Page Up adds 5 % to the 1 % already there: 240 * 10^9 bytes.
    EXPECT_EQ(slider.threshold(), 4 * TB * 6 / 100);

    // The count stays at the two key presses. A setter that raised the signal would make a loaded
    // setting look like the user's choice.
    slider.setThreshold(1234567);
    EXPECT_EQ(moved.count(), 2) << "setting the threshold is not a move of the user";
}

TEST(RangeSlider, SmallRangeIsOneValuePerPosition) {
    RangeSlider slider; // design: 0..10, steps 1 and 5
    QKeyEvent pageUp(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    // One page step from the initial 0 gives exactly 5, with no scaling between position and
    // value.
    QApplication::sendEvent(&slider, &pageUp);
    EXPECT_EQ(slider.threshold(), 5);
    EXPECT_EQ(slider.tickInterval(), 1);
}

TEST(SampleTimer, ZeroMeansStoppedNegativeIsRefused) {
    SampleTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &SampleTimer::tick, [&ticks] { ++ticks; });
    timer.setInterval(0);
    QElapsedTimer clock;
    clock.start();
    // Timer events arrive only while events are processed, so the loop keeps pumping for 30 ms to
    // give a wrongly started timer the chance to tick.
    while (clock.elapsed() < 30) {
        QApplication::processEvents();
    }
    EXPECT_EQ(ticks, 0) << "a QTimer at 0 would fire on every pass";
    EXPECT_FALSE(timer.isRunning());
    timer.setInterval(2);
    EXPECT_TRUE(timer.isRunning());
    EXPECT_EQ(timer.interval(), 2);
    EXPECT_THROW(timer.setInterval(-1), std::invalid_argument);
    // The refused -1 must leave the earlier interval of 2 in place.
    EXPECT_EQ(timer.interval(), 2);
}

TEST(DriveList, DriveSelectsByDrivePartAndRejectsUnknown) {
    DriveList list;
    // An entry is a drive part, optionally followed by a label in brackets. The doubled backslash
    // puts the four characters \040 into the text, the octal escape for a blank in mount tables.
    list.setEntries({"/", "/home [HOME]", "/media/my\\040stick [STICK]"});
    QSignalSpy changed(&list, &DriveList::driveChanged);

    list.setDrive("/home");
    EXPECT_EQ(list.drive(), "/home [HOME]");
    EXPECT_EQ(changed.count(), 1) << "selecting raises the change before returning";
    // Only the part before the label is compared, so an outdated label still finds the entry that
    // is already selected.
    list.setDrive("/home [OLD LABEL]");
    EXPECT_EQ(changed.count(), 1) << "the same drive is no change";

    EXPECT_THROW(list.setDrive(""), std::invalid_argument);
    EXPECT_THROW(list.setDrive("C:"), std::invalid_argument);
    // This is the start of a listed drive but not the whole drive part, so a prefix match would
    // wrongly accept it.
    EXPECT_THROW(list.setDrive("/media/my"), std::invalid_argument);
    list.setDrive("/media/my\\040stick");
    EXPECT_EQ(list.drive(), "/media/my\\040stick [STICK]") << "the stored form";
    EXPECT_EQ(list.currentText().toStdString(), "/media/my stick [STICK]") << "blanks shown";

    // The selected drive leaves the list here; both its stored form and its shown form have to
    // survive that.
    list.setEntries({"/"});
    EXPECT_EQ(list.drive(), "/media/my\\040stick [STICK]") << "kept while away";
    EXPECT_EQ(list.currentText().toStdString(), "/media/my stick [STICK]");
}

TEST(DriveList, VanishedDriveKeepsItsTextAndComesBack) {
    DriveList list;
    list.setEntries({"/", "/media/usb [USB]"});
    list.setDrive("/media/usb");
    // The spy starts after the selection, so a signal raised by the drive leaving or returning
    // would be counted.
    QSignalSpy changed(&list, &DriveList::driveChanged);

    list.setEntries({"/"});
    EXPECT_EQ(list.drive(), "/media/usb [USB]") << "selection kept while the drive is away";
    list.setEntries({"/", "/media/usb [USB]"});
    EXPECT_EQ(list.drive(), "/media/usb [USB]");
    // While the drive is away the box keeps an entry for it; once the real one is back that entry
    // must go, or the list would have three.
    EXPECT_EQ(list.count(), 2) << "no leftover entry once it is back";
    EXPECT_EQ(changed.count(), 0) << "coming and going is not a change of selection";
}

// A stored drive that is not there at start is kept like one that went away, and its text is
// the stored bytes, whatever they decode to.
TEST(DriveList, AStoredDriveNotThereNowIsKeptByteForByte) {
    DriveList list;
    // The byte fc alone is not valid UTF-8, so a trip through QString would replace it. Comparing
    // with the original bytes shows that the selection does not come from the displayed text.
    list.setEntries({"/", "/media/l\xfc [OLD]"});
    list.setDriveOrKeep("/media/l\xfc");
    EXPECT_EQ(list.drive(), "/media/l\xfc [OLD]") << "the catalog's bytes, not a decoded copy";
    EXPECT_FALSE(list.keepsMissingDrive());

    QSignalSpy changed(&list, &DriveList::driveChanged);
    // Unlike setDrive, this call accepts a drive that is not listed: it becomes the selection,
    // raises the change once, and adds a third entry to the two listed.
    list.setDriveOrKeep("/media/usb\xff");
    EXPECT_EQ(list.drive(), "/media/usb\xff");
    EXPECT_TRUE(list.keepsMissingDrive());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(list.count(), 3);
    list.setEntries({"/", "/media/usb\xff [USB]"});
    EXPECT_EQ(list.drive(), "/media/usb\xff [USB]") << "back with the drive";
    EXPECT_FALSE(list.keepsMissingDrive());
    EXPECT_EQ(list.count(), 2);
    // Keeping unknown drives has a limit: a text with nothing before the label names no drive and
    // is still refused.
    EXPECT_THROW(list.setDriveOrKeep(" [no drive part]"), std::invalid_argument);
}

// Two mounts under one parent read differently in the narrow box: its text loses its middle.
// The entries and the drive stay whole.
TEST(DriveList, ALongTextShowsItsEndInTheBox) {
    // The two paths differ only in their last characters, which a box that cut the text at its end
    // would hide.
    const std::vector<std::string> entries{"/media/someuser/DISK_ONE", "/media/someuser/DISK_TWO"};
    std::array<std::unique_ptr<DriveList>, 2> lists;
    std::array<QImage, 2> looks;
    for (std::size_t i = 0; i < 2; ++i) {
        lists[i] = std::make_unique<DriveList>();
        lists[i]->setEntries(entries);
        lists[i]->setDrive(entries[i]);
        // The design size is set before the grab, because a wider box might show the whole text
        // and prove nothing.
        lists[i]->resize(DriveList::designSize());
        looks[i] = lists[i]->grab().toImage();
        EXPECT_EQ(lists[i]->drive(), entries[i]);
        EXPECT_EQ(lists[i]->itemText(static_cast<int>(i)).toStdString(), entries[i]);
    }
    // Equal images would mean that the user cannot tell the two drives apart.
    EXPECT_NE(looks[0], looks[1]);
}

TEST(BeepBox, ValuesZeroOneTwoAndClicksTick) {
    BeepBox box;
    box.setBoxValue(2);
    EXPECT_EQ(box.boxValue(), 2);
    // From the greyed state 2 the clicks go to 1 and then to 0, so the user cannot click back into
    // 2 in this sequence.
    box.click();
    EXPECT_EQ(box.boxValue(), 1) << "a click on a greyed box ticks it";
    box.click();
    EXPECT_EQ(box.boxValue(), 0);
    EXPECT_THROW(box.setBoxValue(3), std::invalid_argument);
}

TEST(CommandButton, EnterPressesTheFocusedButtonOnly) {
    CommandButton button(QStringLiteral("Exit"));
    QSignalSpy clicked(&button, &QPushButton::clicked);
    // Return and the keypad's Enter each press the button and Escape does not, which makes two
    // clicks out of three keys.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&button, &press);
    }
    EXPECT_EQ(clicked.count(), 2);
    // A default or auto-default button in a dialog could react to Enter while another widget has
    // the focus.
    EXPECT_FALSE(button.isDefault());
    EXPECT_FALSE(button.autoDefault());
}

} // namespace
} // namespace vistrel
