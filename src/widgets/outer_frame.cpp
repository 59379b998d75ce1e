/*
 * Turns outer-frame sizes and positions in twips into the pixels Qt wants for the window, and
 * back. A requested size is stored, and apply() takes the frame margins off it, raises it to the
 * floor and cuts it to the limit. The event filter calls apply() once more when the margins stop
 * being zero. The functions at the end measure the screen and move or limit the window through the
 * frame object.
 */
#include "widgets/outer_frame.h"

#include "widgets/placement.h"
#include "widgets/twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace vistrel {

OuterFrame::OuterFrame(QWidget& window) : QObject(&window), m_window(window) {
    m_window.installEventFilter(this);
}

QSize OuterFrame::margins() const {
    return m_window.frameGeometry().size() - m_window.geometry().size();
}

void OuterFrame::setOuterSize(double widthTwips, double heightTwips) {
    m_width = widthTwips;
    m_height = heightTwips;
    m_sizeRequested = true;
    apply();
}

void OuterFrame::setOuterWidth(double widthTwips) {
    // The height is read from the window as it is now, so this also replaces a height requested
    // earlier that a limit or the user has since changed.
    setOuterSize(widthTwips, outerHeight());
}

void OuterFrame::setOuterHeight(double heightTwips) {
    setOuterSize(outerWidth(), heightTwips);
}

double OuterFrame::outerWidth() const {
    return pixelsToTwips(m_window.frameGeometry().width());
}

double OuterFrame::outerHeight() const {
    return pixelsToTwips(m_window.frameGeometry().height());
}

void OuterFrame::moveTo(double leftTwips, double topTwips) {
    m_window.move(twipsToPixels(leftTwips), twipsToPixels(topTwips));
}

double OuterFrame::left() const {
    return pixelsToTwips(m_window.frameGeometry().x());
}

double OuterFrame::top() const {
    return pixelsToTwips(m_window.frameGeometry().y());
}

int OuterFrame::limitedPixels(double twips, double limitTwips) const {
    const int pixels = twipsToPixels(twips);
    return limitTwips > 0 ? std::min(pixels, twipsToPixels(limitTwips)) : pixels;
}

void OuterFrame::apply() {
    const QSize m = margins();
    // With 800 pixels asked, margins of 10, a floor of 850 and a limit of 820, this gives 850 and
    // the limit then cuts it to 810.
    int width = std::max(twipsToPixels(m_width) - m.width(), m_floor.width());
    int height = std::max(twipsToPixels(m_height) - m.height(), m_floor.height());
    // The screen comes before what a large font wants.
    if (m_limitWidth > 0) {
        width = std::min(width, twipsToPixels(m_limitWidth) - m.width());
    }
    if (m_limitHeight > 0) {
        height = std::min(height, twipsToPixels(m_limitHeight) - m.height());
    }
    // A limit no larger than the margins would leave nothing or less, so one pixel is the least.
    m_window.resize(std::max(1, width), std::max(1, height));
}

// Call it after a size is set: apply() works from the stored size, 0 until then, and also undoes a
// resize the user has made since.
void OuterFrame::setStartFloor(QSize window) {
    m_floor = window;
    apply();
}

void OuterFrame::limitTo(double widthTwips, double heightTwips) {
    m_limitWidth = widthTwips;
    m_limitHeight = heightTwips;
    apply();
}

namespace {
// A scaled frame's margins round to whole pixels either way.
constexpr int kRoundingPixels = 2;
} // namespace

double OuterFrame::storedWidth() const {
    const int limited = limitedPixels(m_width, m_limitWidth);
    // Asked for 1200 pixels and limited to 1000, a frame of 999 still counts as the limit's doing
    // and the 1200 is kept; dragged to 900, the 900 is.
    if (limited < twipsToPixels(m_width) &&
        std::abs(m_window.frameGeometry().width() - limited) <= kRoundingPixels) {
        return m_width;
    }
    return outerWidth();
}

double OuterFrame::storedHeight() const {
    const int limited = limitedPixels(m_height, m_limitHeight);
    if (limited < twipsToPixels(m_height) &&
        std::abs(m_window.frameGeometry().height() - limited) <= kRoundingPixels) {
        return m_height;
    }
    return outerHeight();
}

bool OuterFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && !m_marginsKnown &&
        (event->type() == QEvent::Move || event->type() == QEvent::Show ||
         event->type() == QEvent::Resize)) {
        if (!margins().isNull()) {
            // Set before apply(), whose resize can send another Resize event through this filter.
            m_marginsKnown = true;
            // Without a request the stored size is 0 and apply() would shrink the window.
            if (m_sizeRequested) {
                apply();
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void centreWindow(QWidget& window, OuterFrame& frame, double widthTwips, double heightTwips) {
    const QScreen* screen =
        window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
    const WindowPlace place = centredPlace(pixelsToTwips(area.width()),
                                           pixelsToTwips(area.height()), widthTwips, heightTwips);
    // The place is relative to the screen's corner, so a second screen starting at x = 1920 needs
    // its offset added.
    frame.moveTo(place.left + pixelsToTwips(area.x()), place.top + pixelsToTwips(area.y()));
}

namespace {

const QScreen* screenOf(const QWidget& window) {
    return window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
}

void moveOnto(OuterFrame& frame, const QRect& a) {
    const WindowPlace place =
        keptOnScreen({frame.left(), frame.top(), frame.outerWidth(), frame.outerHeight()},
                     {pixelsToTwips(a.x()), pixelsToTwips(a.y()), pixelsToTwips(a.width()),
                      pixelsToTwips(a.height())});
    if (place.left != frame.left() || place.top != frame.top()) {
        frame.moveTo(place.left, place.top);
    }
}

} // namespace

void keepOnScreen(QWidget& window, OuterFrame& frame) {
    if (const QScreen* screen = screenOf(window)) {
        moveOnto(frame, screen->availableGeometry());
    }
}

void fitOnScreen(QWidget& window, OuterFrame& frame) {
    const QScreen* screen = screenOf(window);
    if (screen == nullptr) {
        return;
    }
    QRect a = screen->availableGeometry();
    // On a scaled screen the frame's margins round to whole device pixels, either way: a pixel
    // of room on each side keeps the whole frame on the screen.
    if (screen->devicePixelRatio() != 1.0) {
        a.adjust(1, 1, -1, -1);
    }
    // The limit comes first: moveOnto() reads the frame back and must find the reduced size.
    frame.limitTo(pixelsToTwips(a.width()), pixelsToTwips(a.height()));
    moveOnto(frame, a);
}

} // namespace vistrel
