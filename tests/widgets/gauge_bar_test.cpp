/*
 * Checks the gauge bar from its arithmetic up to the pixels on the screen. Part of the tests
 * compare filledWidth() with filledPixels(), the rounding rule that is itself tested with fixed
 * numbers; the fixture's tests grab or count real paints. The bar repaints just the part that
 * changed, so the tests look at both sides of that: no needless paints, and no old pixels left
 * behind. The rest covers resizing while hidden, drawings shared between bars, and descriptions
 * made on demand.
 */
#include "widgets/gauge_bar.h"

#include "support/case_name.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vistrel {
namespace {

constexpr std::int64_t TB = 1000LL * 1000 * 1000 * 1000;

TEST(GaugeBar, SixtyFourBitRangeMapsOntoTheWidget) {
    GaugeBar bar;
    bar.resize(345, 15);
    bar.setMax(8 * TB);
    bar.setGaugeValue(2 * TB);
    EXPECT_EQ(bar.max(), 8 * TB);
    EXPECT_EQ(bar.gaugeValue(), 2 * TB);
    EXPECT_DOUBLE_EQ(bar.percent(), 25);
    EXPECT_GT(bar.fillArea(), 300) << "the area of its size, shown or not";
    // 2 TB of 8 TB has to fill the same width as 1 of 4, so the size of the numbers must not cost
    // precision.
    EXPECT_EQ(bar.filledWidth(), filledPixels(1, 4, bar.fillArea()));

    // Values outside the range are accepted and limited only in the drawing and the percentage: -5
    // fills nothing, and 9 TB of 8 TB gives 100 %.
    bar.setGaugeValue(-5);
    EXPECT_EQ(bar.filledWidth(), 0) << "below the range draws empty";
    bar.setGaugeValue(9 * TB);
    EXPECT_EQ(bar.filledWidth(), bar.fillArea()) << "above the range draws full";
    EXPECT_DOUBLE_EQ(bar.percent(), 100);

    // With a maximum of 0 a plain division would be by zero; the bar counts as empty although its
    // value is still 9 TB.
    bar.setMax(0);
    EXPECT_EQ(bar.filledWidth(), 0) << "an empty range draws an empty bar";
    EXPECT_DOUBLE_EQ(bar.percent(), 0);
}

TEST(GaugeBar, FilledPixelsRoundToTheNearestPixel) {
    EXPECT_EQ(filledPixels(0, 100, 343), 0);
    EXPECT_EQ(filledPixels(1, 1000, 343), 0) << "0.343 px";
    EXPECT_EQ(filledPixels(2, 1000, 343), 1) << "0.686 px";
    EXPECT_EQ(filledPixels(100, 100, 343), 343);
    // Multiplying this value by 343 does not fit 64 bits, so a plain integer product would
    // overflow before the division.
    EXPECT_EQ(filledPixels(INT64_MAX - 1, INT64_MAX, 343), 343);
    EXPECT_EQ(filledPixels(4 * TB, 8 * TB, 343), 172) << "171.5 rounds away from zero";
}

// A bar at the design size (5175 x 225 twips) in the Fusion style, whose own progress bar
// draws nothing below a chunk's width; grabs count the columns the fill covers.
class GaugePixels : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(style, nullptr);
        bar.setStyle(style.get());
        bar.resize(345, 15);
        bar.setMax(kSteps);
        // The reference image is taken before a test sets a value, with the final style and size,
        // since a later change of either would make unfilled columns differ too.
        empty = bar.grab().toImage();
    }

    int filledColumns() {
        const QImage now = bar.grab().toImage();
        // One row through the middle is enough to measure the width of the fill and stays clear of
        // the frame's top and bottom edges.
        const int y = now.height() / 2;
        int filled = 0;
        for (int x = 0; x < now.width(); ++x) {
            filled += now.pixel(x, y) != empty.pixel(x, y) ? 1 : 0;
        }
        return filled;
    }

    // Value in 0.1 % steps.
    static constexpr std::int64_t kSteps = 1000;
    // Declared before the bar, so it is destroyed after it: setStyle does not take ownership, and
    // the bar must not outlive its style.
    std::unique_ptr<QStyle> style{QStyleFactory::create(QStringLiteral("Fusion"))};
    GaugeBar bar;
    QImage empty;
};

TEST_F(GaugePixels, EveryValueIsDrawnToThePixel) {
    for (int percent : {0, 1, 2, 3, 50, 99, 100}) {
        // The range has 1000 steps, so a percentage is multiplied by 10: 3 % is step 30.
        bar.setGaugeValue(percent * 10);
        const double expected = percent / 100.0 * bar.fillArea();
        // One column of tolerance covers the rounding of the fill's edge to whole pixels.
        EXPECT_NEAR(filledColumns(), expected, 1.0) << percent << " %";
        EXPECT_EQ(bar.filledWidth(), filledPixels(percent, 100, bar.fillArea()));
    }
}

// One step is about a third of a pixel on this bar, so neighbouring steps often draw the same
// width. A fill that moved in larger chunks would leave the tolerance somewhere on the way.
TEST_F(GaugePixels, ASlowWalkIsDrawnAtEveryStep) {
    for (std::int64_t step = 0; step <= kSteps; ++step) {
        bar.setGaugeValue(step);
        const double expected = static_cast<double>(step) / kSteps * bar.fillArea();
        const int got = filledColumns();
        ASSERT_NEAR(got, expected, 1.0) << step / 10.0 << " %";
    }
}

TEST_F(GaugePixels, RepaintsOnlyWhenTheFilledPixelChanges) {
    // Counts the paints and keeps the widest region one of them was asked to paint.
    struct PaintCounter : QObject {
        int paints = 0;
        int widest = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                ++paints;
                const QRect r = static_cast<QPaintEvent*>(event)->region().boundingRect();
                widest = std::max(widest, r.width());
            }
            // Returning false passes the event on, so the bar still paints while it is counted.
            return false;
        }
    } counter;
    bar.show();
    // The first paint of the shown window is handled before the filter goes in, so it is not
    // counted.
    QApplication::processEvents();
    bar.installEventFilter(&counter);

    int changes = 0;
    int last = bar.filledWidth();
    for (std::int64_t step = 0; step <= kSteps; ++step) {
        bar.setGaugeValue(step);
        // Qt merges pending updates into one paint, so events are processed after each step;
        // otherwise several changes would count as one.
        QApplication::processEvents();
        changes += bar.filledWidth() != last ? 1 : 0;
        last = bar.filledWidth();
    }
    // A step is smaller than a pixel, so the edge cannot skip one, and the number of changes
    // equals the number of fillable pixels.
    EXPECT_EQ(changes, bar.fillArea()) << "every pixel once on the way up";
    EXPECT_EQ(counter.paints, changes) << "one paint per changed pixel, none between";
    EXPECT_LE(counter.widest, 3) << "a one-pixel move repaints its column and its neighbours";

    const int before = counter.paints;
    for (std::int64_t step = kSteps; step >= kSteps - 2; --step) {
        bar.setGaugeValue(step); // 0.2 % less: below one pixel of this bar
        QApplication::processEvents();
    }
    // If the fill area were 343 pixels, step 998 would be 342.3 and round to 342: one pixel less
    // and so one paint. Where rounding keeps the bar full, no paint is due.
    EXPECT_EQ(counter.paints - before, bar.filledWidth() == bar.fillArea() ? 0 : 1);
}

// What the window shows is what its backing store holds after the partial repaints; a grab
// would repaint the whole bar and hide a region that leaves old pixels standing.
QImage onScreen(QWidget& widget) {
    // Both images in the comparison are converted to the same format, so that a difference means
    // different pixels and not a different layout.
    return widget.screen()
        ->grabWindow(widget.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

TEST_F(GaugePixels, PartialRepaintsShowWhatAWholePaintDraws) {
    // Right to left mirrors the fill, so the region to repaint lies on the other side and is
    // checked separately.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        bar.setLayoutDirection(direction);
        bar.show();
        // Until the window is exposed there may be nothing on the screen to grab.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        // Up a pixel at a time, then jumps both ways across most of the bar.
        std::vector<std::int64_t> values;
        // Steps 0 to 40 are the first 4 % of the range, where the edge moves by at most one pixel
        // at a time.
        for (std::int64_t v = 0; v <= 40; ++v) {
            values.push_back(v);
        }
        // The jumps cover growing and shrinking by large amounts, as from 1000 to 0 to 555, and
        // single steps in between such as 555 to 554.
        for (const std::int64_t v : {900, 310, 311, 1000, 0, 555, 554, 20, 999}) {
            values.push_back(v);
        }
        for (const std::int64_t v : values) {
            bar.setGaugeValue(v);
            QApplication::processEvents();
            // The screen is read before the grab, because the expected image must not influence
            // the one under test.
            const QImage shown = onScreen(bar);
            const QImage whole = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(shown.size(), whole.size());
            ASSERT_TRUE(shown == whole)
                << "stale pixels at " << v / 10.0 << " %, "
                << (direction == Qt::LeftToRight ? "left" : "right") << " to start";
        }
        // The bar is emptied while hidden, so the second direction starts from the same state as
        // the first.
        bar.hide();
        bar.setGaugeValue(0);
    }
}

// A bar resized before it is shown gets its resize event only when shown: a value set in
// between must still be measured against the new size, not the one it was made with.
TEST(GaugeBar, AResizeWhileHiddenMovesTheFillArea) {
    GaugeBar bar;
    bar.setMax(100);
    for (const int width : {345, 120, 500}) {
        bar.resize(width, 15);
        // Alternating between 100 and 99 makes each pass a real change of value, as setting the
        // same value again might not measure anything.
        bar.setGaugeValue(bar.gaugeValue() == 100 ? 99 : 100);
        EXPECT_LE(bar.fillArea(), width) << width;
        // The frame may take up to 10 pixels of the width; a fill area left over from the previous
        // size would fall outside these bounds.
        EXPECT_GE(bar.fillArea(), width - 10) << width;
        EXPECT_EQ(bar.filledWidth(), filledPixels(bar.gaugeValue(), 100, bar.fillArea()));
    }
    bar.setGaugeValue(100);
    // The bar shrinks from 500 to 200 while full, so a width remembered from before would show up
    // at once in the half-full value.
    bar.resize(200, 15);
    bar.setGaugeValue(50);
    EXPECT_EQ(bar.filledWidth(), filledPixels(1, 2, bar.fillArea()));
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_EQ(bar.filledWidth(), filledPixels(1, 2, bar.fillArea())) << "and so it shows";
}

TEST_F(GaugePixels, AMovingFillRepaintsTheBarAlone) {
    // As in the window: a caption above whose last row the bar covers, both on one client.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } behind, caption;
    QWidget client;
    client.resize(400, 60);
    auto* label = new QLabel(QStringLiteral("Percent Virtual Memory Used"), &client);
    // The caption covers rows 0 to 16 and the bar starts at row 16, so they overlap in exactly one
    // row.
    label->setGeometry(8, 0, 169, 17);
    bar.setParent(&client);
    bar.setGeometry(8, 16, 345, 15);
    client.show();
    // The first paints happen here, before the filters are installed, which lets the expected
    // counts be zero.
    QApplication::processEvents();
    client.installEventFilter(&behind);
    label->installEventFilter(&caption);

    for (std::int64_t step = 0; step <= 100; ++step) {
        bar.setGaugeValue(step);
        QApplication::processEvents();
    }
    // Makes sure that the fill really moved; without it the zero counts below could come from a
    // bar that never painted.
    ASSERT_GT(bar.filledWidth(), 20);
    EXPECT_EQ(behind.paints, 0) << "the window behind the bar is not repainted";
    EXPECT_EQ(caption.paints, 0) << "nor the caption whose last row the bar covers";
    // The bar belongs to the fixture, but a parent deletes its children. Without this line the
    // client's destructor would call delete on an object that was not allocated with new.
    bar.setParent(nullptr);
}

TEST_F(GaugePixels, BarsShareTheirLooksOnlyWhereTheyLookTheSame) {
    // Bars of one size, style and palette draw alike; one with another palette (as an alarm's)
    // must not take the others' drawings from the shared cache.
    GaugeBar same, other;
    QPalette red = bar.palette();
    red.setColor(QPalette::Highlight, Qt::red);
    other.setPalette(red);
    for (GaugeBar* b : {&bar, &same, &other}) {
        b->setStyle(style.get());
        b->resize(345, 15);
        b->setMax(kSteps);
        // The bars are full, so the pixel in the middle is certain to show the fill and not the
        // background.
        b->setGaugeValue(kSteps);
    }
    // This bar is drawn first and can leave its drawing in the cache; the same palette may reuse
    // it, the red one must not.
    const QImage first = bar.grab().toImage();
    EXPECT_EQ(same.grab().toImage(), first);
    const QImage apart = other.grab().toImage();
    const QPoint middle(first.width() / 2, first.height() / 2);
    EXPECT_NE(apart.pixel(middle), first.pixel(middle)) << "its own palette's fill";
    EXPECT_EQ(QColor(apart.pixel(middle)).red(), 255);
}

TEST(GaugeBar, ItsDescriptionIsMadeOnlyWhenAskedFor) {
    GaugeBar bar;
    bar.setAccessibleName(QStringLiteral("Percent Total Memory Load"));
    int made = 0;
    // Counting the calls inside the callback shows when the text is built; its content follows the
    // bar's value at that moment.
    bar.setDescriber([&] {
        ++made;
        return QStringLiteral("%1 %").arg(bar.gaugeValue());
    });
    for (int value = 0; value <= 100; ++value) {
        bar.setGaugeValue(value);
    }
    EXPECT_EQ(made, 0) << "no text per tick";

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::ProgressBar);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Percent Total Memory Load"));
    // The description reflects the last value of the loop, 100, and asking for it is the first
    // call of the describer.
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("100 %"));
    EXPECT_EQ(made, 1);
    bar.setGaugeValue(2);
    // The value text is made without the describer: made is 1 before this and reaches 2 only with
    // the tooltip below.
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("2 %"));

    bar.show();
    // The help event is sent directly, so the test does not depend on the mouse or on the hover
    // delay.
    QHelpEvent ask(QEvent::ToolTip, QPoint(5, 5), bar.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&bar, &ask);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("2 %"));
    EXPECT_EQ(made, 2);
    // The tooltip is shared by the whole application, so it is hidden here and does not stay on
    // for later tests.
    QToolTip::hideText();
}

} // namespace
} // namespace vistrel
