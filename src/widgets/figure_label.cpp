/*
 * A text label that offers each event to showDescriptionTip first; QLabel gets it only when that
 * returns false.
 */
#include "widgets/figure_label.h"

#include "widgets/accessibility.h"

namespace vistrel {

FigureLabel::FigureLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    installAccessibility();
}

bool FigureLabel::event(QEvent* event) {
    return showDescriptionTip(*this, *event, m_describe) || QLabel::event(event);
}

} // namespace vistrel
