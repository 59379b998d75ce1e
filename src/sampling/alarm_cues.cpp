#include "sampling/alarm_cues.h"

#include <algorithm>
#include <cmath>
#include <optional>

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

bool clearlyRed(Rgb colour) {
    const int top = colour.red;
    const int low = std::min(colour.green, colour.blue);
    if (top < std::max(colour.green, colour.blue) || top < kClearRedValue * 255 ||
        top - low < kClearRedSaturation * top) {
        return false;
    }
    const double hue = 60.0 * (colour.green - colour.blue) / (top - low); // degrees from red
    return std::abs(hue) <= kClearRedHue;
}

Rgb alarmRed(Rgb background) {
    constexpr Rgb kPure{255, 0, 0};
    if (contrastRatio(kPure, background) >= kMinimumTextContrast) {
        return kPure;
    }
    // Reds from pure red towards black (r, 0, 0) or towards white (255, g, g), one step at a
    // time while they stay clearly red; the first that reaches the minimum is the one closest
    // to pure red. Whichever way reaches it, the other cannot.
    const auto darker = [](int step) { return Rgb{static_cast<std::uint8_t>(255 - step), 0, 0}; };
    const auto paler = [](int step) {
        return Rgb{255, static_cast<std::uint8_t>(step), static_cast<std::uint8_t>(step)};
    };
    const bool darken =
        contrastRatio(Rgb{}, background) >= contrastRatio(Rgb{255, 255, 255}, background);
    const auto scale = darken ? +darker : +paler;
    for (int step = 1; clearlyRed(scale(step)); ++step) {
        if (contrastRatio(scale(step), background) >= kMinimumTextContrast) {
            return scale(step);
        }
    }
    // None does: the clear red of the most contrast, at one end of the two scales.
    constexpr Rgb kDarkest{102, 0, 0};
    constexpr Rgb kPalest{255, 127, 127};
    return contrastRatio(kDarkest, background) >= contrastRatio(kPalest, background) ? kDarkest
                                                                                     : kPalest;
}

namespace {

struct Lab {
    double l;
    double a;
    double b;
};

Lab toLab(Rgb colour) {
    const double r = linear(colour.red);
    const double g = linear(colour.green);
    const double b = linear(colour.blue);
    // sRGB to XYZ, relative to the D65 white.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const auto f = [](double t) {
        constexpr double kEpsilon = 216.0 / 24389.0;
        constexpr double kKappa = 24389.0 / 27.0;
        return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16) / 116;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

} // namespace

double colourDifference(Rgb a, Rgb b) {
    const Lab p = toLab(a);
    const Lab q = toLab(b);
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) +
                     (p.b - q.b) * (p.b - q.b));
}

bool clearlyDiffers(Rgb a, Rgb b) {
    return contrastRatio(a, b) >= kMinimumAlarmContrast ||
           colourDifference(a, b) >= kClearlyDifferent;
}

Rgb alarmColour(Rgb background, Rgb text) {
    const Rgb red = alarmRed(background);
    if (contrastRatio(red, background) >= kMinimumCueContrast && clearlyDiffers(red, text)) {
        return red;
    }
    // A palette is chosen rarely; the answer is kept for the next row and tick.
    struct Answer {
        Rgb background;
        Rgb text;
        Rgb colour;
    };
    static thread_local std::optional<Answer> last;
    if (last && last->background == background && last->text == text) {
        return last->colour;
    }
    // Every colour on a grid of 18 levels a channel: the red does not serve, so any hue that
    // reaches the text contrast may.
    constexpr int kStep = 15;
    Rgb best = red;
    double bestDifference = colourDifference(red, text);
    for (int r = 0; r <= 255; r += kStep) {
        for (int g = 0; g <= 255; g += kStep) {
            for (int b = 0; b <= 255; b += kStep) {
                const Rgb candidate{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                    static_cast<std::uint8_t>(b)};
                if (contrastRatio(candidate, background) < kMinimumTextContrast) {
                    continue;
                }
                const double difference = colourDifference(candidate, text);
                if (difference > bestDifference) {
                    best = candidate;
                    bestDifference = difference;
                }
            }
        }
    }
    last = Answer{background, text, best};
    return best;
}

} // namespace vistrel
