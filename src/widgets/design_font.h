#pragma once

#include <QFont>

namespace vistrel {

// The controls' own size of the design font.
inline constexpr double kDesignPoints = 8.25;

// Arial at a design size (Liberation Sans stands in for it, with the same metrics).
inline QFont designFont(bool bold, double points = kDesignPoints) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace vistrel
