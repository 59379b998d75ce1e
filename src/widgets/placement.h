#pragma once

namespace vistrel {

// The placement rules of the main window, in twips, free of any widget.

struct WindowPlace {
    float left = 0;
    float top = 0;
};

// The middle of the screen for a window of the given outer size, in floating point, a half
// twip included, and not clamped: a window larger than the screen gets negative values.
WindowPlace centredPlace(double screenWidth, double screenHeight, double width, double height);

// A rectangle in twips, in screen coordinates.
struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// Where a window's outer frame goes so that it is on the screen's available area: moved,
// never resized, by as little as it takes. A frame that fits stays whole on the area; one
// wider or taller than the area keeps its top-left part on it, so its caption and menu bar
// are there (a window's caption and menu bar run along its top, from its left edge).
WindowPlace keptOnScreen(const TwipsRect& frame, const TwipsRect& area);

// The width the gauges and sliders are stretched to: the window's outer width less 350
// twips, so their right edges stay 230 twips inside it. Never negative.
float stretchedWidth(double windowWidth);

// The narrowest outer width the window can be given: the drive lists stay whole.
inline constexpr double kMinimumWindowWidth = 1440;

} // namespace vistrel
