/*
 * Drives the main window against a fake host and checks what its four drive rows show, say and
 * sound. A test usually edits the lines of a settings file, writes it, calls load() for the first
 * refresh, then changes the host's figures or the settings and calls sampleDisks() by hand, as a
 * timer tick would. Results are read from the row's widgets, their accessible descriptions and
 * tool tips, and the host's records of queries, beeps and notices. DiskFigures takes total, free
 * and available bytes in that order, and used is total less free.
 */
#include "app/window_fixture.h"
#include "sampling/alarm_cues.h"
#include "support/case_name.h"
#include "widgets/beep_box.h"
#include "widgets/drive_list.h"
#include "widgets/drive_row.h"
#include "widgets/figure_label.h"
#include "widgets/gauge_bar.h"
#include "widgets/range_slider.h"
#include "widgets/sample_timer.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QToolTip>

#include <chrono>

namespace vistrel {
namespace {

// Adds the colours the rows are compared with. They are worked out from the window's present
// palette, so the tests hold under whatever style or theme they run.
class DriveRows : public test::WindowInTempDir {
protected:
    QColor colour(const QLabel* label) const {
        return label->palette().color(QPalette::WindowText);
    }
    std::string text(const QLabel* label) const { return label->text().toStdString(); }
    // The figures' "black" and "red" on the window's palette.
    QColor black() const { return window.centralWidget()->palette().color(QPalette::WindowText); }
    // The alarm's red depends on the background, so it is asked of alarmRed each time instead of
    // being written down as a constant.
    QColor red() const {
        const QColor bg = window.centralWidget()->palette().color(QPalette::Window);
        const Rgb r =
            alarmRed(Rgb{static_cast<std::uint8_t>(bg.red()), static_cast<std::uint8_t>(bg.green()),
                         static_cast<std::uint8_t>(bg.blue())});
        return {r.red, r.green, r.blue};
    }
};

constexpr std::int64_t kGiB = 1073741824;

TEST_F(DriveRows, TheFirstFrameShowsUsedBytesAndColoursThenTicksBeep) {
    // The settings are edited by line: index row - 1 holds a drive, row + 3 a threshold and row +
    // 9 a beep box. So 1 and 5 belong to row 2, 10 to row 1 and 12 to row 3.
    auto texts = defaults();
    texts[1] = "/home";
    texts[5] = "268435456"; // row 2: threshold equal to the used bytes, no alarm
    texts[10] = " 1";       // row 1 beeps
    texts[12] = " 2";       // row 3 greyed: red without a beep
    writeFile(file(texts));
    window.load();

    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(text(window.row(i).totalFigure()), "1,073,741,824") << i;
        EXPECT_EQ(text(window.row(i).usedFigure()), "268,435,456") << "before the first tick";
        EXPECT_EQ(window.row(i).bar()->max(), kGiB);
        EXPECT_EQ(window.row(i).bar()->gaugeValue(), kGiB / 4) << "used bytes from the start";
        EXPECT_EQ(window.row(i).thresholdSlider()->max(), kGiB);
    }
    EXPECT_EQ(colour(window.row(1).usedFigure()), red());
    // Row 2's threshold is exactly the used 268,435,456 bytes. The alarm needs more than the
    // threshold, so the figure stays black.
    EXPECT_EQ(colour(window.row(2).usedFigure()), black());
    EXPECT_EQ(host.beeper.beeps, 0) << "the refresh never beeps";

    window.row(4).thresholdSlider()->setThreshold(kGiB / 4 - 1); // one below: alarm
    // Drops the queries made by load(), so that the list below holds those of one tick alone.
    host.disk.queried.clear();
    window.sampleDisks();

    // One query per drive and tick, whatever the number of rows on it.
    EXPECT_EQ(host.disk.queried, (std::vector<std::string>{"/", "/home/"}));
    EXPECT_EQ(text(window.row(1).usedFigure()), "268,435,456");
    EXPECT_EQ(window.row(1).bar()->gaugeValue(), kGiB / 4) << "used bytes after a tick";
    EXPECT_EQ(colour(window.row(1).usedFigure()), red());
    EXPECT_EQ(colour(window.row(1).totalFigure()), red());
    EXPECT_EQ(colour(window.row(2).usedFigure()), black());
    EXPECT_EQ(colour(window.row(3).usedFigure()), red());
    EXPECT_EQ(colour(window.row(4).totalFigure()), red());
    // Rows 1, 3 and 4 are in alarm by now, but only row 1's box is ticked: row 3's is greyed and
    // row 4's is not set yet.
    EXPECT_EQ(host.beeper.beeps, 1) << "only the ticked row in alarm beeps";

    window.row(4).beepBox()->setBoxValue(1);
    window.sampleDisks();
    // One beep from the tick before, plus one each for rows 1 and 4, makes 3.
    EXPECT_EQ(host.beeper.beeps, 3) << "every tick, every ticked row in alarm";
    // One notice, for the ticked row whose alarm started; none for the greyed row, nor for
    // the row whose box was ticked while its alarm went on.
    EXPECT_EQ(host.notifier.calls, (std::vector<std::string>{"show 0"}));
    EXPECT_EQ(host.notifier.notices[0].summary, "Disk space: / above its threshold");
    EXPECT_EQ(host.notifier.notices[0].body,
              "256.0 MiB in use of 1.00 GiB (25.0 %); 768.0 MiB available to you, "
              "768.0 MiB free");
    EXPECT_EQ(host.notifier.notices[0].openPath, "/");

    // Equal to the used bytes, so row 1's alarm ends at the next sample while row 4's goes on.
    window.row(1).thresholdSlider()->setThreshold(kGiB / 4);
    window.sampleDisks();
    window.sampleDisks();
    EXPECT_EQ(host.notifier.calls.back(), "withdraw 0") << "withdrawn once its alarm ended";
    // The second sample adds no further call: the withdrawal is made once, when the alarm ends.
    EXPECT_EQ(host.notifier.calls.size(), 2u);
    // The 3 beeps so far plus row 4 in each of two samples; row 1 is silent now although its box
    // is still ticked.
    EXPECT_EQ(host.beeper.beeps, 5) << "the beep on every sample stays";
}

TEST_F(DriveRows, ChoosingADriveShowsItsOwnFiguresInEveryRowAtOnce) {
    // Nothing is available to the user while all but 1,048,576 bytes are free, so the used figure
    // comes out right only if it is total less free, not total less available.
    host.disk.drives["/boot/"] = DiskFigures{88'566'784, 88'566'784 - 1'048'576, 0};
    auto texts = defaults();
    texts[15] = " 0"; // no disk samples: the refresh alone must be right
    writeFile(file(texts));
    window.load();
    window.settings().selectDrive(3, "/boot");
    EXPECT_EQ(text(window.row(3).usedFigure()), "1,048,576");
    EXPECT_EQ(text(window.row(3).totalFigure()), "88,566,784");
    EXPECT_EQ(window.row(3).bar()->max(), 88'566'784);
    EXPECT_EQ(window.row(3).bar()->gaugeValue(), 1'048'576);
    // The other rows are still on "/", and their bars must not pick up the drive chosen in row 3.
    for (int i : {1, 2, 4}) {
        EXPECT_EQ(window.row(i).bar()->gaugeValue(), kGiB / 4) << "row " << i;
    }
    EXPECT_EQ(host.beeper.beeps, 0);
}

// A disk of terabytes (a NAS's, through its exporter) has figures of 13 digits, wider than their
// fields at the design's font: every digit shows, in a smaller font, and short figures keep the
// design's.
TEST_F(DriveRows, FiguresOfThirteenDigitsShowWhole) {
    host.disk.drives["/boot/"] = DiskFigures{4'000'000'000'000, 1'000'000'000'000, 999'000'000'000};
    auto texts = defaults();
    texts[15] = " 0";
    writeFile(file(texts));
    window.load();
    // The fields need their real sizes before the width of a figure can be compared with them.
    window.show();
    window.settings().selectDrive(1, "/boot");
    window.settings().selectDrive(2, "/boot");
    for (int i : {1, 2}) {
        for (const QLabel* label : {window.row(i).usedFigure(), window.row(i).totalFigure()}) {
            const auto* figure = qobject_cast<const FigureLabel*>(label);
            ASSERT_NE(figure, nullptr);
            // Thirteen digits and four separators: 3,000,000,000,000 used and 4,000,000,000,000 in
            // total.
            EXPECT_EQ(figure->text().size(), 17) << text(figure);
            // The label keeps its design font in font() and reports the one that fits through
            // shownFont(), so the two can be compared below.
            const QFont shown = figure->shownFont();
            EXPECT_LE(QFontMetricsF(shown).horizontalAdvance(figure->text()),
                      figure->contentsRect().width())
                << "row " << i << ": " << text(figure) << " cut off";
            // Shrinking has a floor of half the design's size, so a figure cannot be made to fit
            // by becoming unreadable.
            EXPECT_GE(shown.pointSizeF(), figure->font().pointSizeF() / 2);
        }
    }
    const auto* shortOne = qobject_cast<const FigureLabel*>(window.row(3).totalFigure());
    EXPECT_EQ(shortOne->shownFont(), shortOne->font()) << text(shortOne);
}

TEST_F(DriveRows, FiguresSayUsedTotalAvailableAndFreeWhenAsked) {
    // Used is 25,400,000,000 bytes, which reads as 23.7 GiB and as 9.4 % of the total. Free and
    // available differ here, 228.3 against 72.0 GiB, so a mix-up of the two would show in the
    // text.
    host.disk.drives["/home/"] = DiskFigures{270'553'174'016, 245'153'174'016, 77'300'000'000};
    auto texts = defaults();
    texts[1] = "/home";
    writeFile(file(texts));
    window.load();
    const QString home = QStringLiteral(
        "23.7 GiB in use of 252.0 GiB (9.4 %); 72.0 GiB available to you, 228.3 GiB free");
    for (QLabel* figure : {window.row(2).usedFigure(), window.row(2).totalFigure()}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(figure);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Description), home);
        EXPECT_EQ(accessible->role(), QAccessible::StaticText);
        EXPECT_TRUE(accessible->text(QAccessible::Name).endsWith(figure->text()))
            << "named by its figure";
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window.row(1).usedFigure())
                  ->text(QAccessible::Description),
              QStringLiteral("256.0 MiB in use of 1.00 GiB (25.0 %); 768.0 MiB available to you, "
                             "768.0 MiB free"));

    window.show();
    QLabel* used = window.row(2).usedFigure();
    // The tool tip is asked for by an event sent straight to the label, so the test does not
    // depend on the pointer or on a hover delay.
    QHelpEvent ask(QEvent::ToolTip, QPoint(2, 2), used->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(used, &ask);
    EXPECT_EQ(QToolTip::text(), home);
    QToolTip::hideText();

    // While the drive fills steadily, the time left follows the figures.
    RowUpdate filling;
    filling.figures = host.disk.drives["/home/"];
    filling.timeLeft = std::chrono::minutes(40);
    // Goes to the row directly, without a sample, because a steady filling rate would take several
    // samples over time to build up.
    window.row(2).apply(filling);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(used)->text(QAccessible::Description),
              home + QStringLiteral("; full in about 40 minutes"));

    // Without its entry the fake disk's query fails, and the description must then give the reason
    // in place of the old figures.
    host.disk.drives.erase("/home/");
    window.sampleDisks();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(used)->text(QAccessible::Description),
              QStringLiteral("The drive cannot be read now"));
}

TEST_F(DriveRows, APausedDiskRateSaysSoAndWhenTheRowsWereLastSampled) {
    auto texts = defaults();
    texts[15] = " 0"; // the disk timer does not run
    writeFile(file(texts));
    window.load();
    const QString figures = QStringLiteral(
        "256.0 MiB in use of 1.00 GiB (25.0 %); 768.0 MiB available to you, 768.0 MiB free");
    const QString paused =
        QStringLiteral("Sampling is paused (Setup \u2192 Sample Rates); last sampled at ");
    DriveRow& row = window.row(3);
    for (QWidget* control :
         std::initializer_list<QWidget*>{row.usedFigure(), row.totalFigure(), row.bar()}) {
        const QString said =
            QAccessible::queryAccessibleInterface(control)->text(QAccessible::Description);
        // The text is checked at its two ends only; the time of the last sample stands between
        // them and differs on every run.
        EXPECT_TRUE(said.startsWith(paused)) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral(": ") + figures)) << said.toStdString();
    }
    window.show();
    QHelpEvent ask(QEvent::ToolTip, QPoint(2, 2), row.bar()->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(row.bar(), &ask);
    EXPECT_TRUE(QToolTip::text().startsWith(paused)) << QToolTip::text().toStdString();
    QToolTip::hideText();

    // The time left of the last sample is no rate measured now: not said while paused.
    RowUpdate filling;
    filling.figures = host.disk.drives["/"];
    filling.timeLeft = std::chrono::minutes(40);
    row.apply(filling);
    EXPECT_TRUE(row.figuresDescription().endsWith(QStringLiteral(": ") + figures))
        << row.figuresDescription().toStdString();

    // Starting the timer is enough. No update is applied in between, so the row must have kept the
    // 40 minutes while it was paused and only left them unsaid.
    window.diskTimer().setInterval(1000);
    EXPECT_EQ(row.figuresDescription(), figures + QStringLiteral("; full in about 40 minutes"))
        << "sampled: the figures alone, with the time left";
}

TEST_F(DriveRows, AnyListChangeRefreshesAllFourRows) {
    window.load();
    host.disk.queried.clear();
    host.disk.drives["/"].totalBytes = 2 * kGiB; // seen only by a refresh of rows 1, 2 and 4
    window.settings().selectDrive(3, "/boot");
    // Rows 1, 2 and 4 share "/", so four rows make two queries, in the order in which the rows
    // first name a drive.
    EXPECT_EQ(host.disk.queried, (std::vector<std::string>{"/", "/boot/"}))
        << "each drive once, for all the rows on it";
    for (int i : {1, 2, 4}) {
        EXPECT_EQ(text(window.row(i).totalFigure()), "2,147,483,648") << i;
    }
    EXPECT_EQ(text(window.row(3).totalFigure()), "1,073,741,824");
}

TEST_F(DriveRows, AFailedQueryShowsThatRowUnavailableOnly) {
    auto texts = defaults();
    texts[1] = "/home";
    writeFile(file(texts));
    window.load();
    window.sampleDisks();

    host.disk.drives.erase("/home/"); // unmounted under row 2
    window.sampleDisks();
    EXPECT_EQ(text(window.row(2).usedFigure()), "n/a");
    EXPECT_EQ(text(window.row(2).totalFigure()), "n/a");
    // A row without figures is not in alarm, so it must not keep or gain the red.
    EXPECT_EQ(colour(window.row(2).usedFigure()), black());
    EXPECT_EQ(window.row(2).bar()->gaugeValue(), 0);
    EXPECT_EQ(text(window.row(1).usedFigure()), "268,435,456");
    EXPECT_EQ(text(window.row(3).usedFigure()), "268,435,456") << "not the failed row's";

    // A full drive: with nothing free, used equals the total, which differs from the quarter shown
    // before and so proves that new figures arrived.
    host.disk.drives["/home/"] = DiskFigures{1'073'741'824, 0, 0};
    window.sampleDisks();
    EXPECT_EQ(text(window.row(2).usedFigure()), "1,073,741,824");
    EXPECT_EQ(text(window.row(2).totalFigure()), "1,073,741,824") << "the total is back too";
}

TEST_F(DriveRows, ADriveThatStopsAnsweringReadsNotRespondingUntilItAnswers) {
    auto texts = defaults();
    texts[1] = "/home";
    writeFile(file(texts));
    window.load();
    window.sampleDisks();
    const QLabel* used = window.row(2).usedFigure();

    // Counts the queries started for this drive, which tells a query still waiting from one begun
    // again.
    const auto homeQueries = [&] { return host.disk.started("/home/"); };
    const auto before = homeQueries();
    host.disk.block("/home/");
    // This tick starts the query that gets stuck. The row keeps its old figures until the time
    // allowed for an answer has passed.
    window.sampleDisks();
    EXPECT_EQ(text(used), "268,435,456") << "the last answer stands within the bound";
    EXPECT_TRUE(used->toolTip().isEmpty());

    host.advance(std::chrono::seconds(6)); // twice the disk interval of 3 s
    // Halves the free space of the other rows' drive, so their used figure must move from
    // 268,435,456 to 536,870,912. Unchanged figures could not tell a fresh sample from a frozen
    // row.
    host.disk.drives["/"].freeBytes = kGiB / 2;
    window.sampleDisks();
    EXPECT_EQ(text(used), "n/a");
    EXPECT_EQ(text(window.row(2).totalFigure()), "n/a");
    EXPECT_EQ(used->toolTip().toStdString(), "/home is not responding");
    EXPECT_EQ(window.row(2).totalFigure()->accessibleDescription(), used->toolTip());
    EXPECT_EQ(window.row(2).bar()->gaugeValue(), 0);
    for (int i : {1, 3, 4}) {
        EXPECT_EQ(text(window.row(i).usedFigure()), "536,870,912") << "row " << i << " goes on";
        EXPECT_TRUE(window.row(i).usedFigure()->toolTip().isEmpty());
    }
    // Two ticks have passed since the drive was blocked but only one query was started; repeating
    // it would pile up calls that cannot end.
    EXPECT_EQ(homeQueries(), before + 1) << "the stuck query is not started again";

    host.disk.releaseAll();
    // The released query ends in its own time, so the test ticks until the figure is back, for
    // about two seconds at most, instead of counting on the first tick.
    for (int tick = 0; tick < 200 && text(used) == "n/a"; ++tick) {
        QTest::qWait(10);
        window.sampleDisks();
    }
    EXPECT_EQ(text(used), "268,435,456");
    EXPECT_EQ(text(window.row(2).totalFigure()), "1,073,741,824");
    EXPECT_TRUE(used->toolTip().isEmpty());
    EXPECT_TRUE(window.row(2).totalFigure()->accessibleDescription().isEmpty());
}

TEST_F(DriveRows, DrivesComingAndGoingUpdateTheListsKeepingTheSelection) {
    host.catalog.list.push_back("/media/usb [STICK]");
    auto texts = defaults();
    texts[3] = "/media/usb [STICK]";
    writeFile(file(texts));
    // The key is the root path alone: the label in brackets belongs to the list's entry, not to
    // the path that is queried.
    host.disk.drives["/media/usb/"] = DiskFigures{51'200, 5'120, 5'120};
    window.load();
    ASSERT_EQ(window.row(4).driveList()->drive(), "/media/usb [STICK]");

    host.catalog.list.pop_back();
    // The lists are read again only when the catalog reports a change, so removing the entry would
    // go unnoticed without this.
    host.catalog.dirty = true;
    window.updateDriveLists();
    // Row 4 keeps showing its chosen drive although the catalog has dropped it, so a stick taken
    // out does not lose the user's selection. Row 1, which had not chosen it, is left with "/",
    // "/home" and "/boot".
    EXPECT_EQ(window.row(4).driveList()->drive(), "/media/usb [STICK]");
    EXPECT_EQ(window.row(1).driveList()->count(), 3) << "other lists no longer offer it";

    const int reads = host.catalog.reads;
    window.updateDriveLists();
    EXPECT_EQ(host.catalog.reads, reads) << "the catalog is read only when it changed";
}

TEST_F(DriveRows, ThresholdIsDescribedInBytesAndShare) {
    window.load();
    window.row(1).thresholdSlider()->setThreshold(kGiB / 2);
    window.settings().setThreshold(1, kGiB / 2);
    const std::string tip = window.row(1).thresholdSlider()->toolTip().toStdString();
    EXPECT_NE(tip.find("536,870,912"), std::string::npos) << tip;
    // The digits "50" do not occur in 536,870,912, so this finds the share of the drive and not a
    // piece of the byte count.
    EXPECT_NE(tip.find("50"), std::string::npos) << tip;
}

// Turns Qt's colours into the plain triples that contrastRatio takes; an alpha value would be
// dropped.
double contrast(const QColor& a, const QColor& b) {
    const auto rgb = [](const QColor& c) {
        return Rgb{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                   static_cast<std::uint8_t>(c.blue())};
    };
    return contrastRatio(rgb(a), rgb(b));
}

// A background and the text colour on it. The test also uses the pair swapped, so both have to
// work as a background.
struct PaletteCase : test::NamedCase {
    QColor window;
    QColor text;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base beside the one that DriveRows already has.
class AlarmOnPalette : public DriveRows, public ::testing::WithParamInterface<PaletteCase> {};

// The figures read on light and dark desktops alike, and the alarm shows without its colour.
TEST_P(AlarmOnPalette, FiguresReadAndTheAlarmShowsThreeWays) {
    const PaletteCase& c = GetParam();
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, c.window);
    palette.setColor(QPalette::WindowText, c.text);
    window.setPalette(palette);
    window.load();
    window.row(1).thresholdSlider()->setThreshold(kGiB);     // above the used quarter
    // An eighth of the drive, 134,217,728 bytes, lies below the used 268,435,456, so row 2 is in
    // alarm while row 1, with the whole drive as its threshold, stays calm.
    window.row(2).thresholdSlider()->setThreshold(kGiB / 8); // below it
    window.sampleDisks();

    const QWidget* client = window.centralWidget();
    const QColor background = client->palette().color(QPalette::Window);
    const QLabel* calm = window.row(1).usedFigure();
    EXPECT_EQ(calm->palette().color(QPalette::WindowText), c.text);
    // The window is never shown here, so isVisible() would be false for both marks; isVisibleTo()
    // tells whether the mark would appear if the window did.
    EXPECT_FALSE(window.row(1).alarmMark()->isVisibleTo(&window));
    // The row as a screen reader reads it with its drive list: the alarm first, when it is on.
    const auto described = [this](int row) {
        return QAccessible::queryAccessibleInterface(window.row(row).driveList())
            ->text(QAccessible::Description);
    };
    const QString alarm = QString::fromUtf8(kAlarmWording.data(), kAlarmWording.size());
    EXPECT_FALSE(described(1).contains(alarm)) << described(1).toStdString();

    for (const QLabel* figure : {window.row(2).usedFigure(), window.row(2).totalFigure()}) {
        const QColor red = figure->palette().color(QPalette::WindowText);
        EXPECT_GE(contrast(red, background), kMinimumTextContrast) << red.name().toStdString();
        // Enough contrast alone could be met by black or white, so the colour must also keep more
        // red than green.
        EXPECT_GT(red.red(), red.green()) << "still a red";
    }
    EXPECT_TRUE(window.row(2).alarmMark()->isVisibleTo(&window));
    EXPECT_FALSE(window.row(2).alarmMark()->pixmap().isNull());
    EXPECT_TRUE(described(2).startsWith(alarm + QStringLiteral(". ")))
        << described(2).toStdString();

    // Another palette while in alarm: the red is chosen again for the new background.
    palette.setColor(QPalette::Window, c.text);
    palette.setColor(QPalette::WindowText, c.window);
    // No sample follows the change, so the row has to choose its red again from the palette change
    // itself. With the colours swapped, the dark case now has a light background and the light
    // case a black one.
    window.setPalette(palette);
    const QColor red = window.row(2).usedFigure()->palette().color(QPalette::WindowText);
    EXPECT_GE(contrast(red, c.text), kMinimumTextContrast) << red.name().toStdString();

    window.row(2).thresholdSlider()->setThreshold(kGiB);
    window.sampleDisks();
    // Back to the plain text colour of the swapped palette, which is the case's window colour.
    // Mark and wording go as well, so the three signs of an alarm end together.
    EXPECT_EQ(window.row(2).usedFigure()->palette().color(QPalette::WindowText), c.window);
    EXPECT_FALSE(window.row(2).alarmMark()->isVisibleTo(&window));
    EXPECT_FALSE(described(2).contains(alarm)) << described(2).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    , AlarmOnPalette,
    ::testing::Values(PaletteCase{"Light", QColor(0xef, 0xef, 0xef), Qt::black},
                      PaletteCase{"Dark", QColor(0x22, 0x20, 0x20), QColor(0xee, 0xee, 0xee)}),
    test::CaseName{});

} // namespace
} // namespace vistrel
