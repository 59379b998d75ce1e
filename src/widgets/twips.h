#pragma once

#include <QRect>
#include <QWidget>

#include <cmath>

namespace vistrel {

// Geometry is kept in twips and drawn at 15 twips per device-independent pixel.
inline constexpr double kTwipsPerPixel = 15.0;

// Nearest whole pixel, a quotient exactly halfway taken to the even one (22.5 -> 22).
inline int twipsToPixels(double twips) {
    return static_cast<int>(std::nearbyint(twips / kTwipsPerPixel));
}

inline double pixelsToTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}

inline QRect twipsRect(double left, double top, double width, double height) {
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

// Gives a control its design place and size, in twips of its parent's client area.
inline void place(QWidget* widget, double left, double top, double width, double height) {
    widget->setGeometry(twipsRect(left, top, width, height));
}

} // namespace vistrel
