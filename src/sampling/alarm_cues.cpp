#include "sampling/alarm_cues.h"

#include <algorithm>
#include <cmath>

namespace vistrel {
namespace {

double linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(Rgb colour) {
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) +
           0.0722 * linear(colour.blue);
}

double contrastRatio(Rgb a, Rgb b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb alarmRed(Rgb background) {
    constexpr Rgb pure{255, 0, 0};
    if (contrastRatio(pure, background) >= kMinimumTextContrast) {
        return pure;
    }
    // Reds from pure red to black (r, 0, 0) or to white (255, g, g), one step at a time; the
    // first that reaches the minimum is the one closest to pure red.
    const bool darken =
        contrastRatio(Rgb{}, background) >= contrastRatio(Rgb{255, 255, 255}, background);
    Rgb best = pure;
    for (int step = 1; step <= 255; ++step) {
        const Rgb candidate =
            darken ? Rgb{static_cast<std::uint8_t>(255 - step), 0, 0}
                   : Rgb{255, static_cast<std::uint8_t>(step), static_cast<std::uint8_t>(step)};
        best = candidate;
        if (contrastRatio(candidate, background) >= kMinimumTextContrast) {
            break;
        }
    }
    return best;
}

} // namespace vistrel
