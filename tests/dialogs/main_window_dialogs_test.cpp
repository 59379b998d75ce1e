/*
 * Drives a real main window over fake figures, opens its Sample Rates and About dialogs through
 * the menu actions, and checks when each is reused, closed, destroyed and stored. The fixture
 * writes a settings file, lets the window load it, and collects reported errors in messages. The
 * accessors ask the window afresh for its dialogs, because a closed one is deleted later and the
 * next choice makes another. A close is therefore followed by settle() before a test expects a
 * null pointer or a new dialog. Checks on the file find record n at byte (n - 1) * 30.
 */
#include "app/main_window.h"

#include "dialogs/about_dialog.h"
#include "dialogs/sample_rates_dialog.h"
#include "support/fake_host.h"
#include "support/settings_dir.h"
#include "widgets/error_guard.h"
#include "widgets/sample_timer.h"
#include "widgets/twips.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vistrel {
namespace {

using test::SettingsDir;
using test::settingsFile;

// The dialogs as the main window's menu opens them, over a settings file made here.
class MainWindowDialogs : public ::testing::Test {
protected:
    // The reporter is set before load(), so an error in loading lands in messages too. The path
    // check makes sure that the file the tests edit is the one the window uses.
    void SetUp() override {
        errors::setReporterForTest([this](const QString& what) { messages.push_back(what); });
        window.load();
        ASSERT_EQ(window.settingsFilePath(), dir.path());
    }
    // The reporter captures this fixture, so it has to be taken out before the fixture is
    // destroyed.
    void TearDown() override { errors::setReporterForTest({}); }

    // A failed ASSERT here leaves only this helper, not the test that called it, so callers check
    // the dialog pointer themselves.
    void choose(const char* item) {
        QAction* action = window.findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }
    // Null when no such dialog is open, since qobject_cast passes a null pointer through.
    SampleRatesDialog* samples() const {
        return qobject_cast<SampleRatesDialog*>(window.sampleRatesDialog());
    }
    AboutDialog* about() const { return qobject_cast<AboutDialog*>(window.aboutDialog()); }
    // Lets closed dialogs delete themselves.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Where the About window belongs: its design size as its client area, centred on the
    // screen for the size it has when it is centred, before the window manager frames it.
    static bool centredAtDesignSize(const QWidget& about) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect want = twipsRect((pixelsToTwips(screen.width()) - AboutDialog::kWidth) / 2,
                                     (pixelsToTwips(screen.height()) - AboutDialog::kHeight) / 2,
                                     AboutDialog::kWidth, AboutDialog::kHeight);
        // The size compared is the client area's, while the corner is the frame's, so a title bar
        // does not count towards the size.
        return about.size() == want.size() && about.frameGeometry().topLeft() == want.topLeft();
    }

    // The order of these members matters: dir is made before window, so the file is there when the
    // window starts, and window is destroyed before dir, host and messages.
    std::vector<QString> messages;
    SettingsDir dir{settingsFile(" 500", " 3")};
    test::FakeHost host;
    MainWindow window{{host.memory, host.queries, host.catalog, host.beeper, host.notifier}};
};

TEST_F(MainWindowDialogs, SampleRatesChosenTwiceIsOneWindowNotReadAgain) {
    choose("SampleRates");
    SampleRatesDialog* first = samples();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->memoryRateSlider()->value(), 500);

    // The file changes behind the open dialog: a second read would move the sliders from 500 and 3
    // to 7 and 1.
    test::writeBytes(dir.path(), settingsFile(" 7", " 1"));
    first->move(0, 0);
    choose("SampleRates");
    EXPECT_EQ(samples(), first);
    EXPECT_EQ(first->memoryRateSlider()->value(), 500) << "the open window does not read the file";
    EXPECT_EQ(first->diskRateSlider()->value(), 3);
    EXPECT_EQ(first->pos(), QPoint(0, 0)) << "only brought to the front";
    EXPECT_EQ(QApplication::topLevelWidgets().count(first), 1);
    EXPECT_TRUE(messages.empty());

    // Its sliders drive the main window's own timers.
    first->memoryRateSlider()->setValue(25);
    first->diskRateSlider()->setValue(10);
    EXPECT_EQ(window.memoryTimer().interval(), 25);
    // The memory slider counts milliseconds and the disk slider seconds, so 25 stays 25 while 10
    // becomes 10000.
    EXPECT_EQ(window.diskTimer().interval(), 10000);
}

TEST_F(MainWindowDialogs, SampleRatesReopensAtItsPlaceFromTheLastClose) {
    choose("SampleRates");
    samples()->memoryRateSlider()->setValue(1500);
    samples()->move(0, 0);
    samples()->close();
    settle();
    EXPECT_EQ(samples(), nullptr);

    choose("SampleRates");
    ASSERT_NE(samples(), nullptr);
    EXPECT_EQ(samples()->memoryRateSlider()->value(), 1500);
    // The rate of 1500 outlives the close but the move to (0, 0) does not: the new dialog is back
    // at its design corner.
    EXPECT_EQ(samples()->frameGeometry().topLeft(), twipsRect(2715, 4140, 0, 0).topLeft());
}

TEST_F(MainWindowDialogs, FailedSampleRatesLoadShowsNoWindowAndNamesTheFile) {
    std::string bytes = dir.bytes();
    // Byte 480 is the low byte of record 17's length. Two of the 30 bytes hold the length, which
    // leaves 28 for text, so 29 cannot fit.
    bytes[16 * 30] = 29; // record 17 holds more than a record can
    test::writeBytes(dir.path(), bytes);
    // Record 6 holds \" 1\" in the file, so finding 4242 there later proves that a save took
    // place.
    window.settings().setThreshold(1, 4242); // as if the user had moved the slider
    choose("SampleRates");
    EXPECT_EQ(samples(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_NE(w->objectName(), "Samples") << "no half-loaded window is left";
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(QString::fromStdString(dir.path())))
        << messages[0].toStdString();
    // The error ends the program, but not before the main window's save.
    const std::string after = dir.bytes();
    EXPECT_EQ(after.substr(15 * 30), bytes.substr(15 * 30)) << "records 16 and 17 as they were";
    // Record 6 starts at byte 150 with its length, low byte first, and then its five characters.
    // The explicit 7 is needed because the zero byte would otherwise end the string after one
    // character.
    EXPECT_EQ(after.substr(5 * 30, 7), std::string("\x05\x00 4242", 7)) << "record 6 saved";
}

TEST_F(MainWindowDialogs, AboutIsANormalWindowAsDesigned) {
    choose("AboutMenu");
    AboutDialog* a = about();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->objectName(), "About");
    EXPECT_EQ(a->windowTitle(), "About Vistrel");
    EXPECT_EQ(a->windowType(), Qt::Window) << "a taskbar button";
    EXPECT_FALSE(a->windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_TRUE(a->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(a->windowIcon().isNull());
    EXPECT_NE(a->windowIcon().cacheKey(), window.windowIcon().cacheKey());
    EXPECT_TRUE(centredAtDesignSize(*a)) << a->frameGeometry().x() << "," << a->frameGeometry().y();

    EXPECT_EQ(a->titleLabel()->text(), "Vistrel v1.04");
    EXPECT_DOUBLE_EQ(a->titleLabel()->font().pointSizeF(), 11.25);
    EXPECT_TRUE(a->titleLabel()->font().bold());
    EXPECT_EQ(a->exitButton()->text(), "EXIT");
    EXPECT_DOUBLE_EQ(a->exitButton()->font().pointSizeF(), 8.25);
    EXPECT_EQ(a->focusWidget(), a->exitButton());
    EXPECT_FALSE(a->exitButton()->isDefault());

    // Resizing moves nothing inside.
    const QRect label = a->titleLabel()->geometry();
    const QRect button = a->exitButton()->geometry();
    EXPECT_EQ(label, twipsRect(240, 120, 3135, 255));
    EXPECT_EQ(button, twipsRect(2160, 3840, 1935, 315));
    a->resize(600, 450);
    EXPECT_EQ(a->size(), QSize(600, 450)) << "the user can resize it";
    EXPECT_EQ(a->titleLabel()->geometry(), label);
    EXPECT_EQ(a->exitButton()->geometry(), button);
}

TEST_F(MainWindowDialogs, AboutComesToTheFrontWhereMovedAndReopensCentred) {
    choose("AboutMenu");
    AboutDialog* first = about();
    ASSERT_NE(first, nullptr);
    // Both place and size differ from the design, so recentring or resetting the size on the
    // second choice would show.
    first->setGeometry(10, 20, 600, 450);
    choose("AboutMenu");
    EXPECT_EQ(about(), first);
    EXPECT_EQ(first->geometry(), QRect(10, 20, 600, 450)) << "left where the user put it";

    QTest::mouseClick(first->exitButton(), Qt::LeftButton);
    EXPECT_FALSE(first->isVisible());
    settle();
    EXPECT_EQ(about(), nullptr) << "EXIT destroys the window";

    choose("AboutMenu");
    ASSERT_NE(about(), nullptr);
    EXPECT_TRUE(centredAtDesignSize(*about()));
}

enum class Way { Exit, CloseBox };

const char* wayName(Way way) {
    switch (way) {
    case Way::Exit:
        return "Exit";
    case Way::CloseBox:
        return "CloseBox";
    }
    // Reached only by a value outside the enumeration; both named ways return above.
    return "?";
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Way;
// failures then print the name instead of raw bytes.
void PrintTo(Way way, std::ostream* os) {
    *os << wayName(way);
}

TEST_F(MainWindowDialogs, AboutOpensAboveAnAlwaysOnTopWindowAndFollowsIt) {
    window.show();
    window.onTopItem()->trigger();
    choose("AboutMenu");
    ASSERT_NE(about(), nullptr);
    EXPECT_TRUE(about()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(about()->isVisible());
    // Qt hides a widget when its window flags are changed through setWindowFlags, so visibility is
    // checked again after the flag has gone.
    window.onTopItem()->trigger();
    EXPECT_FALSE(about()->windowFlags() & Qt::WindowStaysOnTopHint) << "stacked like one again";
    EXPECT_TRUE(about()->isVisible()) << "not recreated hidden";

    about()->close();
    settle();
    choose("AboutMenu");
    EXPECT_FALSE(about()->windowFlags() & Qt::WindowStaysOnTopHint) << "an ordinary window";
}

class AboutClose : public MainWindowDialogs, public ::testing::WithParamInterface<Way> {};

TEST_P(AboutClose, ByCloseBoxOrExitDestroysItAndLeavesTheMainWindow) {
    window.show();
    choose("AboutMenu");
    switch (GetParam()) {
    case Way::Exit:
        QTest::mouseClick(about()->exitButton(), Qt::LeftButton);
        break;
    case Way::CloseBox:
        about()->close(); // what the close box does
        break;
    }
    settle();
    EXPECT_EQ(about(), nullptr);
    EXPECT_TRUE(window.isVisible());
    // 500 is the rate loaded from record 16, so closing About has left the timer alone.
    EXPECT_EQ(window.memoryTimer().interval(), 500) << "the main window samples on";
    EXPECT_TRUE(messages.empty());
}

// The names come from wayName and become part of the test names, so they may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(, AboutClose, ::testing::Values(Way::Exit, Way::CloseBox),
                         [](const auto& info) { return std::string(wayName(info.param)); });

// Neither Esc nor Ctrl+Q closes anything, in any of the program's windows: the menu bar's
// access keys are the only keys that act, and no item has a shortcut key.
TEST_F(MainWindowDialogs, EscAndCtrlQCloseNoWindow) {
    window.show();
    choose("SampleRates");
    choose("AboutMenu");
    // Taken once both dialogs are open, so that only writes caused by the keys would count.
    const std::string before = dir.bytes();
    for (QWidget* target : {static_cast<QWidget*>(&window), static_cast<QWidget*>(samples()),
                            static_cast<QWidget*>(about())}) {
        target->activateWindow();
        // A window's shortcuts act only while it is active, so keys sent earlier would prove
        // nothing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(target));
        QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_Escape);
        // Runs any deletion a key brought about, so that a destroyed dialog is null in the checks
        // below.
        settle();
    }
    EXPECT_TRUE(window.isVisible());
    ASSERT_NE(samples(), nullptr);
    EXPECT_TRUE(samples()->isVisible());
    ASSERT_NE(about(), nullptr);
    EXPECT_TRUE(about()->isVisible());
    EXPECT_EQ(dir.bytes(), before) << "nothing saved";
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowDialogs, ClosingTheMainWindowClosesBothAndStoresTheRates) {
    window.show();
    choose("SampleRates");
    choose("AboutMenu");
    ASSERT_NE(samples(), nullptr);
    ASSERT_NE(about(), nullptr);
    samples()->memoryRateSlider()->setValue(25);
    samples()->diskRateSlider()->setValue(10);

    window.close();
    EXPECT_FALSE(window.isVisible());
    // The closed dialogs are hidden but still exist here, as their deletion waits for settle();
    // that is why they can still be asked.
    EXPECT_FALSE(samples()->isVisible());
    EXPECT_FALSE(about()->isVisible());
    const std::string bytes = dir.bytes();
    // Bytes 450 to 509 are records 16 and 17. The sliders were moved away from the file's 500 and
    // 3, so the new texts can only come from this run.
    EXPECT_EQ(bytes.substr(15 * 30, 60), test::record(" 25") + test::record(" 10"));
    EXPECT_EQ(bytes.substr(17 * 30), test::record("later", 'z')) << "record 18 untouched";
    EXPECT_TRUE(messages.empty());
    settle();
    EXPECT_EQ(samples(), nullptr);
    EXPECT_EQ(about(), nullptr);
}

} // namespace
} // namespace vistrel
