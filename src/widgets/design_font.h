#pragma once

#include <QFont>

namespace vistrel {

// The controls' own size of the design font.
inline constexpr double kDesignPoints = 8.25;

// Arial at a design size (Liberation Sans stands in for it, with the same metrics). Where
// neither is installed (a stock Wine prefix), a sans-serif face, not the serif one a font
// matcher takes for a name it does not know: serif faces are wider and cut the captions.
inline QFont designFont(bool bold, double points = kDesignPoints) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace vistrel
