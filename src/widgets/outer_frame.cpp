#include "widgets/outer_frame.h"

#include "widgets/placement.h"
#include "widgets/twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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

void OuterFrame::apply() {
    const QSize m = margins();
    m_window.resize(std::max(1, twipsToPixels(m_width) - m.width()),
                    std::max(1, twipsToPixels(m_height) - m.height()));
}

bool OuterFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && !m_marginsKnown &&
        (event->type() == QEvent::Move || event->type() == QEvent::Show ||
         event->type() == QEvent::Resize)) {
        if (!margins().isNull()) {
            m_marginsKnown = true;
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
    frame.moveTo(place.left + pixelsToTwips(area.x()), place.top + pixelsToTwips(area.y()));
}

void keepOnScreen(QWidget& window, OuterFrame& frame) {
    const QScreen* screen =
        window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect a = screen->availableGeometry();
    const WindowPlace place =
        keptOnScreen({frame.left(), frame.top(), frame.outerWidth(), frame.outerHeight()},
                     {pixelsToTwips(a.x()), pixelsToTwips(a.y()), pixelsToTwips(a.width()),
                      pixelsToTwips(a.height())});
    if (place.left != frame.left() || place.top != frame.top()) {
        frame.moveTo(place.left, place.top);
    }
}

} // namespace vistrel
