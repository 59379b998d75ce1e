#include "widgets/placement.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

struct CentreCase : test::NamedCase {
    double screenW, screenH, width, height;
    float left, top;
};

class Centring : public ::testing::TestWithParam<CentreCase> {};

TEST_P(Centring, HalvesTheDifferenceUnclamped) {
    const CentreCase& c = GetParam();
    const WindowPlace p = centredPlace(c.screenW, c.screenH, c.width, c.height);
    EXPECT_FLOAT_EQ(p.left, c.left);
    EXPECT_FLOAT_EQ(p.top, c.top);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, Centring,
    ::testing::Values(CentreCase{"DesignSizeKeepsHalfTwip", 15360, 11520, 5670, 5355, 4845,
                                 3082.5f},
                      CentreCase{"AboutBox", 15360, 11520, 6105, 4290, 4627.5f, 3615},
                      CentreCase{"LargerThanScreen", 4000, 3000, 5670, 5355, -835, -1177.5f}),
    test::CaseName{});

struct ScreenCase : test::NamedCase {
    TwipsRect frame;
    float left, top;
};

class KeptOnScreen : public ::testing::TestWithParam<ScreenCase> {};

// On a 1024 x 768 pixel screen whose available area starts below a 30 pixel panel.
TEST_P(KeptOnScreen, MovesTheFrameOnlyAsFarAsItMust) {
    const ScreenCase& c = GetParam();
    const TwipsRect area{0, 450, 15360, 11070};
    const WindowPlace p = keptOnScreen(c.frame, area);
    EXPECT_FLOAT_EQ(p.left, c.left);
    EXPECT_FLOAT_EQ(p.top, c.top);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, KeptOnScreen,
    ::testing::Values(
        ScreenCase{"InsideStays", {4845, 3082.5, 5790, 6045}, 4845, 3082.5f},
        // A stored size larger than the design, placed for the design size.
        ScreenCase{"LargeStoredSizeMovesLeftAndUp", {4845, 3082.5, 18000, 15000}, 0, 450},
        ScreenCase{"RightPartOffMovesLeft", {12000, 3000, 5790, 6045}, 9570, 3000},
        ScreenCase{"BottomOffMovesUp", {4000, 9000, 5790, 6045}, 4000, 5475},
        ScreenCase{"UnderThePanelMovesDown", {4000, 100, 5790, 6045}, 4000, 450},
        ScreenCase{"LeftOfTheScreenMovesRight", {-300, 3000, 5790, 6045}, 0, 3000},
        ScreenCase{"ExactFitStays", {0, 450, 15360, 11070}, 0, 450},
        // Taller and wider than the area: the caption and menu bar at its top-left corner.
        ScreenCase{"LargerThanTheAreaKeepsItsCaption", {-835, -1177.5, 16000, 12000}, 0, 450}),
    test::CaseName{});

TEST(StretchedWidth, WindowWidthLess350NeverNegative) {
    EXPECT_FLOAT_EQ(stretchedWidth(6000), 5650);
    EXPECT_FLOAT_EQ(stretchedWidth(5670), 5320);
    EXPECT_FLOAT_EQ(stretchedWidth(350), 0);
    EXPECT_FLOAT_EQ(stretchedWidth(200), 0);
}
} // namespace
} // namespace vistrel
