#pragma once

#include <QFont>

namespace vistrel {

// Arial at a design size (Liberation Sans stands in for it, with the same metrics).
inline QFont arialFont(double points, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace vistrel
