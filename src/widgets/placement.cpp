/*
 * Stateless arithmetic in twips, worked out in double and narrowed to float on return, with each
 * axis handled alone.
 */
#include "widgets/placement.h"

#include <algorithm>

namespace vistrel {

WindowPlace centredPlace(double screenWidth, double screenHeight, double width, double height) {
    return {static_cast<float>((screenWidth - width) / 2),
            static_cast<float>((screenHeight - height) / 2)};
}

namespace {

double keptOnAxis(double start, double length, double areaStart, double areaLength) {
    // Also keeps the clamp's upper bound from falling below its lower one. On an area of 0 to
    // 1000, a start of 900 with length 300 becomes 700.
    if (length >= areaLength) {
        return areaStart; // its start on the area, the rest beyond the far edge
    }
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

} // namespace

WindowPlace keptOnScreen(const TwipsRect& frame, const TwipsRect& area) {
    return {static_cast<float>(keptOnAxis(frame.left, frame.width, area.left, area.width)),
            static_cast<float>(keptOnAxis(frame.top, frame.height, area.top, area.height))};
}

float stretchedWidth(double windowWidth) {
    return static_cast<float>(std::max(0.0, windowWidth - 350));
}

} // namespace vistrel
