/*
 * Tests the main window against fake host services, without loading a settings file. Each test
 * starts with its own host and window from the fixture, finds controls by object name and compares
 * places written in twips with the widgets' pixel geometry. The memory tests change figures or the
 * failure flag in the fake host, then ask for a reading or let the timer take one, and look at the
 * bars, captions and accessible descriptions. Showing the totals sets ranges and captions; showing
 * a sample sets the values, and takes over a total that has changed.
 */
#include "app/main_window.h"

#include "support/case_name.h"
#include "support/fake_host.h"
#include "widgets/beep_box.h"
#include "widgets/drive_list.h"
#include "widgets/gauge_bar.h"
#include "widgets/memory_area.h"
#include "widgets/outer_frame.h"
#include "widgets/range_slider.h"
#include "widgets/sample_timer.h"
#include "widgets/twips.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <functional>

namespace vistrel {
namespace {

// No event loop runs by itself here, so timers do nothing until a test pumps events, and a test
// that calls the show methods directly controls the number of readings exactly.
class MainWindowControls : public ::testing::Test {
protected:
    // Declared before the window because members are built in order and destroyed in reverse: the
    // fakes exist before the window gets them and outlive it. The window goes on using these same
    // objects, so a test can change a figure here between two readings.
    test::FakeHost host;
    MainWindow window{{host.memory, host.queries, host.catalog, host.beeper, host.notifier}};

    // The lookup matches both object name and type. A missing child is recorded as a failure but
    // the test goes on with a null pointer, so a caller that must stop asserts on the result
    // itself, as the label loop does.
    template <typename T = QWidget> T* child(const char* name) {
        T* w = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QRect twips(double l, double t, double w, double h) { return twipsRect(l, t, w, h); }
    // Runs the event loop for a while, so timers can fire.
    static void spin(int ms) {
        QElapsedTimer clock;
        clock.start();
        // The 5 ms limit bounds one pass over pending events. The call does not wait when none are
        // pending, so the clock is looked at again soon and the loop ends close to the requested
        // time.
        while (clock.elapsed() < ms) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
};

// The window is neither loaded nor shown here, so these are the values its construction leaves.
// Rows repeat every 960 twips: the label at 1560 in row 1 is at 3480 in row 3, two steps lower.
TEST_F(MainWindowControls, DesignCaptionsNamesAndPlaces) {
    EXPECT_EQ(window.windowTitle(), "Vistrel");
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);

    // The rectangle is already in pixels, converted from twips when the table is built, so it
    // compares directly with a widget's geometry.
    struct Expect {
        const char* name;
        const char* text;
        QRect rect;
        bool bold;
    };
    for (const Expect& e : {
             Expect{"Label3", "Percent Total Memory Load", twips(120, 0, 2415, 255), true},
             Expect{"Label1", "Percent Physical Memory Used", twips(120, 480, 2655, 195), true},
             Expect{"Label4", "of", twips(2760, 480, 255, 255), false},
             Expect{"Label2", "Percent Virtual Memory Used", twips(120, 960, 2535, 255), true},
             Expect{"Label5", "of", twips(2760, 960, 255, 255), false},
             Expect{"TotalDiskSpace(1)", "0", twips(3000, 1560, 1455, 255), true},
             Expect{"TotalDiskSpace(3)", "0", twips(2640, 3480, 1815, 255), true},
             Expect{"AvailDiskSpace(4)", "0", twips(1440, 4440, 1335, 255), true},
             Expect{"Label8(1)", "of", twips(2880, 2520, 255, 255), true},
         }) {
        auto* l = child<QLabel>(e.name);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->text(), e.text) << e.name;
        EXPECT_EQ(l->geometry(), e.rect) << e.name;
        EXPECT_EQ(l->font().bold(), e.bold) << e.name;
        EXPECT_DOUBLE_EQ(l->font().pointSizeF(), 8.25) << e.name;
    }
    EXPECT_EQ(child("Drive(2)")->geometry(), twips(120, 2520, 1215, 315));
    EXPECT_EQ(child("Check1(4)")->geometry(), twips(4920, 4440, 255, 255));
    // Pictures are numbered from 0 while the other row controls are numbered from 1: Picture1(0)
    // stands in row 1, and Picture1(3), tested below, in row 4.
    EXPECT_EQ(child("Picture1(0)")->geometry(), twips(5160, 1440, 375, 495));
    // Sliders and gauges stretch with the window, so just the corner is compared and the zero
    // width and height are placeholders. ResizeRule tests the widths.
    EXPECT_EQ(child("Slider(1)")->geometry().topLeft(), twips(120, 1920, 0, 0).topLeft());
    EXPECT_EQ(child("BarDisk(4)")->geometry().topLeft(), twips(120, 5040, 0, 0).topLeft());
    EXPECT_EQ(child("mLoad")->geometry().topLeft(), twips(120, 240, 0, 0).topLeft());
    EXPECT_FALSE(child<QLabel>("Picture1(3)")->pixmap().isNull()) << "the loudspeaker is drawn";
    EXPECT_FALSE(window.windowIcon().isNull());

    EXPECT_EQ(child<GaugeBar>("pmemory")->accessibleName(), "Percent Physical Memory Used");
    EXPECT_EQ(child<RangeSlider>("Slider(2)")->max(), 10) << "design range until a drive is read";
    EXPECT_EQ(child<GaugeBar>("BarDisk(2)")->max(), 100);
}

TEST_F(MainWindowControls, MenuBarOrderCaptionsAndAccessKeys) {
    const QList<QAction*> bar = window.menuBar()->actions();
    ASSERT_EQ(bar.size(), 3);
    EXPECT_EQ(bar[0]->objectName(), "ExitMenu");
    EXPECT_EQ(bar[0]->text(), "E&xit");
    EXPECT_EQ(bar[0]->menu(), nullptr) << "Exit is a command on the bar itself";
    EXPECT_EQ(bar[1]->text(), "&Setup");
    EXPECT_EQ(bar[2]->objectName(), "AboutMenu");
    EXPECT_EQ(bar[2]->text(), "&About");
    EXPECT_EQ(bar[2]->menu(), nullptr);

    ASSERT_NE(bar[1]->menu(), nullptr);
    const QList<QAction*> setup = bar[1]->menu()->actions();
    ASSERT_EQ(setup.size(), 3);
    EXPECT_EQ(setup[0]->objectName(), "OnTop");
    EXPECT_EQ(setup[0]->text(), "Always on top");
    EXPECT_TRUE(setup[0]->isCheckable());
    EXPECT_FALSE(setup[0]->isChecked());
    EXPECT_TRUE(setup[1]->isSeparator());
    EXPECT_EQ(setup[1]->objectName(), "Nul1");
    EXPECT_EQ(setup[2]->objectName(), "SampleRates");
    EXPECT_EQ(setup[2]->text(), "Sample Rates");
    // The & in a caption gives an access key, which Qt keeps apart from shortcut(). This holds the
    // items to access keys alone, with no key sequence of their own.
    for (QAction* a : bar + setup) {
        EXPECT_TRUE(a->shortcut().isEmpty()) << a->objectName().toStdString();
    }
}

// Twelve steps cover three groups of four controls. The order runs through the groups, not through
// the rows: the four drive lists come first, then the sliders, then the boxes.
TEST_F(MainWindowControls, FocusOrderDrivesThenSlidersThenBoxes) {
    std::vector<std::string> order;
    QWidget* w = child("Drive(1)");
    for (int i = 0; i < 12 && w != nullptr; ++i) {
        order.push_back(w->objectName().toStdString());
        w = w->nextInFocusChain();
        // Qt's focus chain also holds widgets that take no focus, such as labels, so they are
        // skipped to leave the stops that count.
        while (w != nullptr && w->focusPolicy() == Qt::NoFocus) {
            w = w->nextInFocusChain();
        }
    }
    const std::vector<std::string> expected{"Drive(1)",  "Drive(2)",  "Drive(3)",  "Drive(4)",
                                            "Slider(1)", "Slider(2)", "Slider(3)", "Slider(4)",
                                            "Check1(1)", "Check1(2)", "Check1(3)", "Check1(4)"};
    EXPECT_EQ(order, expected);
}

TEST_F(MainWindowControls, TotalsThenTicksDriveTheMemoryBars) {
    window.showMemoryTotals();
    EXPECT_EQ(host.memory.queries.load(), 1) << "both totals from one reading";
    EXPECT_EQ(window.memoryArea().physicalBar()->max(), 16318464);
    EXPECT_EQ(window.memoryArea().virtualBar()->max(), 40000000);
    EXPECT_EQ(window.memoryArea().loadBar()->max(), 100);
    // Captions are in units of 1024 bytes: 16318464 / 1024 is exactly 15936, while 40000000 / 1024
    // is 39062.5 and shows as 39062.
    EXPECT_EQ(window.memoryArea().physicalTotalLabel()->text(), " 15936 k");
    EXPECT_EQ(window.memoryArea().virtualTotalLabel()->text(), " 39062 k");

    window.showMemorySample();
    EXPECT_EQ(host.memory.queries.load(), 2) << "one reading feeds all three bars";
    // The bars show what is in use, total minus available: 16318464 - 4000000 = 12318464. The load
    // is a figure of its own in the reading, which is why it can be 37 while the physical bar
    // stands at 75.5 %.
    EXPECT_EQ(window.memoryArea().physicalBar()->gaugeValue(), 12318464);
    EXPECT_EQ(window.memoryArea().virtualBar()->gaugeValue(), 10000000);
    EXPECT_EQ(window.memoryArea().loadBar()->gaugeValue(), 37);

    // A tick whose query fails leaves the bars as they were.
    host.memory.fail = true;
    window.showMemorySample();
    EXPECT_EQ(window.memoryArea().physicalBar()->gaugeValue(), 12318464);
    EXPECT_EQ(window.memoryArea().virtualBar()->gaugeValue(), 10000000);
    EXPECT_EQ(window.memoryArea().loadBar()->gaugeValue(), 37);

    // Swap added while running: the virtual bar takes the new total, range and caption,
    // before the value that counts against it.
    host.memory.fail = false;
    // Both page file figures change together, so the expected use is 80000000 - 50000000 =
    // 30000000 and the caption 80000000 / 1024 = 78125. The physical figures stay, and so must
    // their caption.
    host.memory.status.totalPageFile = 80000000;
    host.memory.status.availPageFile = 50000000;
    window.showMemorySample();
    EXPECT_EQ(window.memoryArea().virtualBar()->max(), 80000000);
    EXPECT_EQ(window.memoryArea().virtualTotalLabel()->text(), " 78125 k");
    EXPECT_EQ(window.memoryArea().virtualBar()->gaugeValue(), 30000000);
    EXPECT_EQ(window.memoryArea().physicalTotalLabel()->text(), " 15936 k") << "unchanged";

    // Asked, each gauge says its figures (while its timer runs).
    window.memoryTimer().setInterval(60000);
    const auto description = [](QWidget* bar) {
        return QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Description);
    };
    EXPECT_EQ(description(window.memoryArea().loadBar()), QStringLiteral("37 %"));
    // MiB are 1048576 bytes, rounded to one decimal: 12318464 gives 11.7 and 16318464 gives 15.6.
    // The percentage comes from the bytes, 75.49 rounded to 75.5; the rounded MiB figures would
    // give 75.0.
    EXPECT_EQ(description(window.memoryArea().physicalBar()),
              QStringLiteral("11.7 MiB of 15.6 MiB in use (75.5 %)"));
    EXPECT_EQ(description(window.memoryArea().virtualBar()),
              QStringLiteral("28.6 MiB of 76.3 MiB of RAM and swap together in use (37.5 %)"));
}

TEST_F(MainWindowControls, APausedMemoryRateIsSaidAndAGaugeNeverSampledNamesNoFigure) {
    const auto description = [](QWidget* bar) {
        return QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Description);
    };
    const QString paused = QStringLiteral("Sampling is paused (Setup \u2192 Sample Rates)");
    window.showMemoryTotals(); // the totals are known, the values never sampled
    // An interval of 0 means paused, and it is the state of a window that has loaded no settings.
    // The expected texts below depend on it.
    ASSERT_EQ(window.memoryTimer().interval(), 0);
    for (GaugeBar* bar : {window.memoryArea().loadBar(), window.memoryArea().physicalBar(),
                          window.memoryArea().virtualBar()}) {
        EXPECT_EQ(description(bar), paused + QStringLiteral("; not sampled yet"));
    }

    // A sample asked for directly works while the timer is paused. Its description then carries
    // the time of the reading, which varies from run to run, so the checks look at the start and
    // the end of the text.
    window.showMemorySample();
    const QString figures = QStringLiteral("11.7 MiB of 15.6 MiB in use (75.5 %)");
    const QString said = description(window.memoryArea().physicalBar());
    EXPECT_TRUE(said.startsWith(paused + QStringLiteral("; last sampled at ")))
        << said.toStdString();
    EXPECT_TRUE(said.endsWith(QStringLiteral(": ") + figures)) << said.toStdString();
    EXPECT_TRUE(description(window.memoryArea().loadBar()).endsWith(QStringLiteral(": 37 %")));

    window.memoryTimer().setInterval(1000);
    EXPECT_EQ(description(window.memoryArea().physicalBar()), figures)
        << "sampled: the figures alone";
}

// Readings and ticks are counted apart: the host counts each query, while tick comes just for a
// reading whose figures differ from those shown. Eight queries with equal figures therefore give
// one tick.
TEST_F(MainWindowControls, Timer1PacesTheReadingsAndTheGaugesTakeEachChange) {
    int ticks = 0;
    QObject::connect(&window.memoryTimer(), &SampleTimer::tick, [&ticks] { ++ticks; });
    // Waits for a condition instead of a fixed time, so a slow machine does not fail the test; ten
    // seconds is the limit. The condition is asked once more at the end, and that answer is the
    // result.
    const auto spinUntil = [](const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return done();
    };
    window.memoryTimer().setInterval(5);
    EXPECT_TRUE(window.memoryTimer().isRunning());
    ASSERT_TRUE(spinUntil([&] { return host.memory.queries >= 8; }));
    EXPECT_EQ(ticks, 1) << "the first reading shows; the same figures again wake nothing";
    EXPECT_EQ(window.memoryArea().physicalBar()->gaugeValue(), 12318464);

    // The argument is the available memory: 16318464 - 6318464 leaves 10000000 in use, the value
    // awaited below.
    host.memory.set(6318464);
    EXPECT_TRUE(spinUntil([&] {
        return window.memoryArea().physicalBar()->gaugeValue() == 10000000;
    })) << "a change shows at the next reading";
    EXPECT_EQ(ticks, 2);

    window.memoryTimer().setInterval(0);
    EXPECT_FALSE(window.memoryTimer().isRunning());
    const int before = host.memory.queries;
    // These figures would move the bar to 16318464 - 2318464 = 14000000. It must stay at 10000000
    // while paused, and 14000000 is then what shows that sampling has resumed.
    host.memory.set(2318464);
    // Forty milliseconds is eight of the former 5 ms intervals, long enough for a timer that had
    // not stopped to go past the one extra reading allowed.
    spin(40);
    EXPECT_LE(host.memory.queries, before + 1) << "a reading under way ends, and is dropped";
    EXPECT_EQ(window.memoryArea().physicalBar()->gaugeValue(), 10000000);

    window.memoryTimer().setInterval(5);
    EXPECT_TRUE(spinUntil([&] {
        return window.memoryArea().physicalBar()->gaugeValue() == 14000000;
    })) << "sampling resumes";
}

// The inherited name comes first in each initialiser and names the test case. Both widths are in
// twips.
struct ResizeCase : test::NamedCase {
    double windowWidth;
    // Expected width of a gauge or slider: the outer window width less 350 twips, so 6000 gives
    // 5650 and 1800 gives 1450.
    double stretched;
};

class ResizeRule : public MainWindowControls, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeRule, StretchesGaugesAndSlidersOnly) {
    const ResizeCase& c = GetParam();
    // Qt holds back the resize event of a hidden widget until it is shown, so the window is shown
    // first and the new size reaches the controls at once.
    window.show();
    window.frame().setOuterSize(c.windowWidth, 6045);
    // The widths are not whole multiples of a pixel (8 pixels are 120 twips), so the expected
    // value goes through the same conversion and rounding.
    const int expected = twipsToPixels(c.stretched);
    for (const char* name :
         {"vmemory", "pmemory", "mLoad", "BarDisk(1)", "BarDisk(4)", "Slider(1)", "Slider(4)"}) {
        EXPECT_EQ(child(name)->width(), expected) << name;
        EXPECT_EQ(child(name)->x(), 8) << name << " keeps its left edge";
    }
    // The fixed controls keep their design places even in the narrow case, where a window 1800
    // twips wide ends well to the left of 4920.
    EXPECT_EQ(child("Check1(2)")->geometry(), twips(4920, 2520, 255, 255));
    EXPECT_EQ(child("Picture1(1)")->geometry(), twips(5160, 2400, 375, 495));
    EXPECT_EQ(child("Label3")->width(), twipsToPixels(2415));
}

INSTANTIATE_TEST_SUITE_P(, ResizeRule,
                         ::testing::Values(ResizeCase{"Wide", 6000, 5650},
                                           ResizeCase{"Design", 5670, 5320},
                                           ResizeCase{"Narrow", 1800, 1450}),
                         test::CaseName{});

TEST_F(MainWindowControls, CannotBeNarrowerThanItsDriveLists) {
    window.show();
    // Taken literally, 100 less 350 would give the gauges a negative width. The window stops at
    // 1440 or more, which still holds a drive list ending at 120 + 1215 = 1335.
    window.frame().setOuterSize(100, 6045);
    EXPECT_GE(window.frame().outerWidth(), 1440);
    EXPECT_GE(child("mLoad")->width(), 0);
}

// Changing a window's flags in Qt can hide it and move it, so after switching the hint on and off
// again the test also checks that the frame is where it was and the window still visible.
TEST_F(MainWindowControls, AlwaysOnTopFlipsTheHintAndTheMark) {
    window.show();
    const QRect before = window.frameGeometry();
    QAction* onTop = window.onTopItem();
    onTop->trigger();
    EXPECT_TRUE(onTop->isChecked());
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    onTop->trigger();
    EXPECT_FALSE(onTop->isChecked());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window.frameGeometry(), before);
    EXPECT_TRUE(window.isVisible()) << "the window is not recreated hidden";
}

} // namespace
} // namespace vistrel
