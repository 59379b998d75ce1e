#include "sampling/alarm_cues.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

TEST(ContrastRatio, KnownPairsInEitherOrder) {
    const Rgb black{0, 0, 0};
    const Rgb white{255, 255, 255};
    EXPECT_NEAR(contrastRatio(black, white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(white, black), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(white, white), 1.0, 1e-9);
    // The figures of a fixed black and red on the backgrounds of today's palettes.
    EXPECT_NEAR(contrastRatio(Rgb{255, 0, 0}, Rgb{0xef, 0xef, 0xef}), 3.48, 0.01);
    EXPECT_NEAR(contrastRatio(Rgb{255, 0, 0}, Rgb{0x22, 0x20, 0x20}), 4.05, 0.01);
    EXPECT_NEAR(contrastRatio(black, Rgb{0x22, 0x20, 0x20}), 1.30, 0.01);
}

TEST(ClearlyRed, HueSaturationAndValueBounds) {
    struct Case {
        Rgb colour;
        bool red;
    };
    const Case cases[] = {
        {{255, 0, 0}, true},     {{102, 0, 0}, true},         {{101, 0, 0}, false},  // value
        {{255, 127, 127}, true}, {{255, 128, 128}, false},                           // saturation
        {{255, 42, 0}, true},    {{255, 48, 0}, false},       {{255, 0, 48}, false}, // hue
        {{0, 0, 0}, false},      {{0x7f, 0x7f, 0x7f}, false}, {{0, 0, 0x5a}, false},
        {{255, 0, 255}, false},  {{0x37, 0, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clearlyRed(c.colour), c.red)
            << int{c.colour.red} << "," << int{c.colour.green} << "," << int{c.colour.blue};
    }
}

struct RedCase : test::NamedCase {
    Rgb background;
    bool reachable; // some clear red reaches the minimum on this background
    bool pure;      // pure red already does
    Rgb fallback;   // where none reaches it: the clear red of the most contrast
};

class AlarmRed : public ::testing::TestWithParam<RedCase> {};

TEST_P(AlarmRed, ReadsOnItsBackgroundAndStaysRed) {
    const RedCase& c = GetParam();
    const Rgb red = alarmRed(c.background);
    EXPECT_TRUE(clearlyRed(red));
    if (c.pure) {
        EXPECT_EQ(red, (Rgb{255, 0, 0}));
    }
    if (c.reachable) {
        EXPECT_GE(contrastRatio(red, c.background), kMinimumTextContrast);
        // On the scale of reds, and nothing closer to pure red would do.
        EXPECT_GT(red.red, red.green);
        EXPECT_EQ(red.green, red.blue);
        const bool darkened = red.green == 0;
        const Rgb closer = darkened ? Rgb{static_cast<std::uint8_t>(red.red + 1), 0, 0}
                                    : Rgb{255, static_cast<std::uint8_t>(red.green - 1),
                                          static_cast<std::uint8_t>(red.blue - 1)};
        if (!c.pure) {
            EXPECT_LT(contrastRatio(closer, c.background), kMinimumTextContrast);
        }
    } else {
        EXPECT_EQ(red, c.fallback);
        EXPECT_LT(contrastRatio(red, c.background), kMinimumTextContrast);
    }
}

constexpr Rgb kDarkestRed{102, 0, 0};
constexpr Rgb kPalestRed{255, 127, 127};

INSTANTIATE_TEST_SUITE_P(
    , AlarmRed,
    ::testing::Values(RedCase{"LightDefault", {0xef, 0xef, 0xef}, true, false, {}},
                      RedCase{"White", {255, 255, 255}, true, false, {}},
                      RedCase{"FusionDark", {0x35, 0x35, 0x35}, true, false, {}},
                      RedCase{"DarkWarm", {0x22, 0x20, 0x20}, true, false, {}},
                      RedCase{"Black", {0, 0, 0}, true, true, {}},
                      RedCase{"PaleYellow", {0xff, 0xff, 0xdc}, true, false, {}},
                      RedCase{"Navy", {0x00, 0x00, 0x40}, true, true, {}},
                      // Mid greys: a red dark enough for 4.5:1 would pass for black, one pale
                      // enough for it does not exist.
                      RedCase{"MidGrey", {0x77, 0x77, 0x77}, false, false, kDarkestRed},
                      RedCase{"Dusk", {0x7f, 0x7f, 0x7f}, false, false, kDarkestRed},
                      // White contrasts more than black, yet the dark red more than the pale.
                      RedCase{"GreyNearerBlack", {0x6c, 0x6c, 0x6c}, false, false, kDarkestRed},
                      RedCase{"DarkGrey", {0x50, 0x50, 0x50}, false, false, kPalestRed},
                      RedCase{"RedBackground", {255, 0, 0}, false, false, kDarkestRed}),
    test::CaseName{});

TEST(ColourDifference, KnownPairs) {
    EXPECT_NEAR(colourDifference(Rgb{0, 0, 0}, Rgb{255, 255, 255}), 100.0, 0.01);
    EXPECT_NEAR(colourDifference(Rgb{255, 0, 0}, Rgb{255, 0, 0}), 0.0, 1e-9);
    // The dark red that the red scale gives on a mid grey is hardly apart from black.
    EXPECT_NEAR(colourDifference(Rgb{0x37, 0, 0}, Rgb{0, 0, 0}), 30.2, 0.1);
    EXPECT_FALSE(clearlyDiffers(Rgb{0x37, 0, 0}, Rgb{0, 0, 0}));
    EXPECT_TRUE(clearlyDiffers(Rgb{0xee, 0, 0}, Rgb{0, 0, 0})) << "by contrast";
    EXPECT_TRUE(clearlyDiffers(Rgb{255, 0, 0}, Rgb{0xb0, 0xb0, 0xb0})) << "by colour";
}

// The window background and text of the colour schemes that qt6ct ships
// (/usr/share/qt6ct/colors/*.conf, qt6ct 0.7, BSD-2-Clause, Copyright 2020-2021 Ilya Kotov):
// the Window and WindowText entries of their active and inactive groups.
struct SchemeCase : test::NamedCase {
    Rgb window;
    Rgb text;
    bool red;       // the alarm red serves
    double legible; // the contrast the alarm has on the window at least
};

class AlarmColour : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(AlarmColour, ReadsOnTheBackgroundAndStandsApartFromTheNormalFigures) {
    const SchemeCase& c = GetParam();
    const Rgb alarm = alarmColour(c.window, c.text);
    EXPECT_GE(contrastRatio(alarm, c.window), c.legible);
    EXPECT_TRUE(contrastRatio(alarm, c.text) >= kMinimumAlarmContrast ||
                colourDifference(alarm, c.text) >= kClearlyDifferent)
        << "contrast " << contrastRatio(alarm, c.text) << ", difference "
        << colourDifference(alarm, c.text);
    EXPECT_EQ(clearlyRed(alarm), c.red);
    if (c.red) {
        EXPECT_EQ(alarm, alarmRed(c.window)) << "the red wherever it serves";
    }
    EXPECT_EQ(alarmColour(c.window, c.text), alarm) << "the same answer again";
}

// The contrast on the window asked of text, and where no clear red reaches it, of a cue.
constexpr double kText = kMinimumTextContrast;
constexpr double kCue = kMinimumCueContrast;

INSTANTIATE_TEST_SUITE_P(
    , AlarmColour,
    ::testing::Values(
        SchemeCase{"Airy", {0xff, 0xff, 0xff}, {0x00, 0x00, 0x00}, true, kText},
        SchemeCase{"AiryInactive", {0xc8, 0xc8, 0xc8}, {0x32, 0x32, 0x32}, true, kText},
        SchemeCase{"Darker", {0x22, 0x20, 0x20}, {0xff, 0xff, 0xff}, true, kText},
        SchemeCase{"Dusk", {0x7f, 0x7f, 0x7f}, {0x00, 0x00, 0x00}, true, kCue},
        SchemeCase{"IaOra", {0xef, 0xf3, 0xf7}, {0x00, 0x00, 0x00}, true, kText},
        SchemeCase{"Sand", {0xff, 0xff, 0xdc}, {0x00, 0x00, 0x00}, true, kText},
        SchemeCase{"Simple", {0xef, 0xeb, 0xe7}, {0x00, 0x00, 0x00}, true, kText},
        SchemeCase{"Waves", {0x01, 0x0b, 0x2c}, {0xb0, 0xb0, 0xb0}, true, kText},
        // Qt's own Fusion palettes, light and dark.
        SchemeCase{"FusionLight", {0xef, 0xef, 0xef}, {0x00, 0x00, 0x00}, true, kText},
        SchemeCase{"FusionDark", {0x35, 0x35, 0x35}, {0xff, 0xff, 0xff}, true, kText},
        // Normal figures in the very red the alarm would take: another hue.
        SchemeCase{"RedFiguresOnDusk", {0x7f, 0x7f, 0x7f}, kDarkestRed, false, kText},
        // A grey on which no clear red reaches 3:1 (#660000 is 2.55:1): another hue.
        SchemeCase{
            "GreyBelowTheCueContrast", {0x6c, 0x6c, 0x6c}, {0xff, 0xff, 0xff}, false, kText}),
    test::CaseName{});

} // namespace
} // namespace vistrel
