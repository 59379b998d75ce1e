#pragma once

#include <cstdint>
#include <string_view>

namespace vistrel {

// How a drive row in alarm shows it: its figures in a red that reads on the window's
// background, a warning mark beside them (for those who cannot tell the red), and words in
// the row's accessible description.

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const Rgb&) const = default;
};

// Relative luminance of an sRGB colour, 0 (black) to 1 (white), as the WCAG define it.
double relativeLuminance(Rgb colour);
// Contrast ratio of two colours, 1 (the same) to 21 (black on white), in either order.
double contrastRatio(Rgb a, Rgb b);

// Small text needs this contrast with its background to be readable; large text, and a cue
// that the eye finds by its colour, this one.
inline constexpr double kMinimumTextContrast = 4.5;
inline constexpr double kMinimumCueContrast = 3.0;

// A red that still reads as red at a glance, not as black, grey or pink: in HSV, a hue within
// kClearRedHue degrees of red, a saturation of kClearRedSaturation or more and a value of
// kClearRedValue or more (#660000 is the darkest pure red, #ff7f7f the palest).
inline constexpr double kClearRedHue = 10.0;
inline constexpr double kClearRedSaturation = 0.5;
inline constexpr double kClearRedValue = 0.4;
bool clearlyRed(Rgb colour);

// The red for the figures of a row in alarm on `background`: pure red where it reaches the
// minimum contrast, else the nearest clear red that does, darkened towards black on a light
// background or lightened towards white on a dark one. Where no clear red reaches it (a mid
// grey, a red background), the clear red with the most contrast: on #7f7f7f that is #660000
// at 3.35:1, above the 3:1 asked of large text and of other cues, where a red dark enough for
// 4.5:1 would pass for black.
Rgb alarmRed(Rgb background);

// How far apart two colours look: the CIE 1976 colour difference (Delta E*ab) in CIELAB, with
// D65 white. About 2 is just noticeable; black and a dark red, told apart only by a squint,
// are 30 apart.
double colourDifference(Rgb a, Rgb b);

// The alarm's figures must also stand apart from the normal ones: a contrast of this much
// between the two, or colours at least kClearlyDifferent apart.
inline constexpr double kMinimumAlarmContrast = 3.0;
inline constexpr double kClearlyDifferent = 40.0;
bool clearlyDiffers(Rgb a, Rgb b);

// The colour of the figures of a row in alarm on `background`, where the normal figures are in
// `text`: the alarm red where it differs clearly from `text` and reaches at least the cue
// contrast; else (normal figures in a red themselves, or a grey on which no clear red reaches
// 3:1), of the colours that reach the text contrast on the background, the one that differs
// most from `text`; where none reaches it, the alarm red.
Rgb alarmColour(Rgb background, Rgb text);

// What a row in alarm says of itself besides its figures.
inline constexpr std::string_view kAlarmWording = "Alarm: space in use above the threshold";

} // namespace vistrel
