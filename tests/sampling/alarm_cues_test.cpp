#include "sampling/alarm_cues.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <ostream>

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

struct RedCase {
    const char* name;
    Rgb background;
    bool reachable; // some red reaches the minimum on this background
    bool pure;      // pure red already does
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RedCase& c, std::ostream* os) {
    *os << c.name;
}

class AlarmRed : public ::testing::TestWithParam<RedCase> {};

TEST_P(AlarmRed, ReadsOnItsBackgroundAndStaysRed) {
    const RedCase& c = GetParam();
    const Rgb red = alarmRed(c.background);
    if (c.pure) {
        EXPECT_EQ(red, (Rgb{255, 0, 0}));
    }
    if (c.reachable) {
        EXPECT_GE(contrastRatio(red, c.background), kMinimumTextContrast);
        // Still a red: its red channel leads, and nothing closer to pure red would do.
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
        // Nothing reaches it: the most legible end of the scale, never pure red.
        EXPECT_GT(contrastRatio(red, c.background), contrastRatio(Rgb{255, 0, 0}, c.background));
    }
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, AlarmRed,
                         ::testing::Values(RedCase{"LightDefault", {0xef, 0xef, 0xef}, true, false},
                                           RedCase{"White", {255, 255, 255}, true, false},
                                           RedCase{"FusionDark", {0x35, 0x35, 0x35}, true, false},
                                           RedCase{"DarkWarm", {0x22, 0x20, 0x20}, true, false},
                                           RedCase{"Black", {0, 0, 0}, true, true},
                                           RedCase{"MidGrey", {0x77, 0x77, 0x77}, true, false},
                                           RedCase{"PaleYellow", {0xff, 0xff, 0xdc}, true, false},
                                           RedCase{"Navy", {0x00, 0x00, 0x40}, true, true},
                                           RedCase{"RedBackground", {255, 0, 0}, false, false}),
                         test::CaseName{});

} // namespace
} // namespace vistrel
