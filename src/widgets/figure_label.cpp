/*
 * Fits a figure into its label at paint time by shrinking the drawn font alone, and offers each
 * event to the description tip before QLabel.
 */
#include "widgets/figure_label.h"

#include "widgets/accessibility.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace vistrel {

FigureLabel::FigureLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    installAccessibility();
}

bool FigureLabel::event(QEvent* event) {
    return showDescriptionTip(*this, *event, m_describe) || QLabel::event(event);
}

QFont FigureLabel::shownFont() const {
    QFont shown = font();
    const double room = contentsRect().width();
    const double wide = QFontMetricsF(shown).horizontalAdvance(text());
    // A font sized in pixels has a pointSizeF() of -1, so it comes back unshrunk.
    if (room <= 0 || wide <= room || shown.pointSizeF() <= 0) {
        return shown;
    }
    // Down in steps of a quarter point until it fits; no smaller than half the size.
    const double least = shown.pointSizeF() / 2;
    double size = shown.pointSizeF();
    while (size > least && QFontMetricsF(shown).horizontalAdvance(text()) > room) {
        // From 9.1 points the floor is 4.55: at 4.6 a full step would give 4.35, so max() stops at
        // 4.55 and the loop ends, even if the text is still too wide.
        size = std::max(least, size - 0.25);
        shown.setPointSizeF(size);
    }
    return shown;
}

void FigureLabel::paintEvent(QPaintEvent* event) {
    const QFont shown = shownFont();
    if (shown == font()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // Set on the painter only, since shownFont() measures from the label's own font().
    painter.setFont(shown);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(),
                          isEnabled(), text(), foregroundRole());
}

} // namespace vistrel
