#include "widgets/described.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace vistrel {

bool showDescriptionTip(QWidget& widget, QEvent& event, const Describer& describe) {
    if (event.type() != QEvent::ToolTip || !describe) {
        return false;
    }
    const auto& help = static_cast<QHelpEvent&>(event);
    QToolTip::showText(help.globalPos(), describe(), &widget);
    return true;
}

} // namespace vistrel
