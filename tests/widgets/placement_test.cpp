/*
 * Checks the arithmetic that places and sizes windows, in twips, 15 of which make a pixel here
 * (15360 for 1024). Centring halves the space left over and may give a negative place; keeping on
 * screen moves a frame into the available area; stretching takes 350 off a window's width. The
 * first two run over tables of named cases, the last over a few plain values.
 */
#include "widgets/placement.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

// An outer size in twips.
struct TwipsSize {
    double width;
    double height;
};

struct CentreCase : test::NamedCase {
    TwipsSize screen;
    TwipsSize window;
    WindowPlace place;
};

class Centring : public ::testing::TestWithParam<CentreCase> {};

TEST_P(Centring, HalvesTheDifferenceUnclamped) {
    const CentreCase& c = GetParam();
    const WindowPlace p =
        centredPlace(c.screen.width, c.screen.height, c.window.width, c.window.height);
    EXPECT_FLOAT_EQ(p.left, c.place.left);
    EXPECT_FLOAT_EQ(p.top, c.place.top);
}

// Worked through: (15360 - 5670) / 2 = 4845 and (11520 - 5355) / 2 = 3082.5, so the half twip is
// kept. A window wider than its screen gives (4000 - 5670) / 2 = -835, which is not raised to 0.
INSTANTIATE_TEST_SUITE_P(, Centring,
                         ::testing::Values(CentreCase{"DesignSizeKeepsHalfTwip",
                                                      {.width = 15360, .height = 11520},
                                                      {.width = 5670, .height = 5355},
                                                      {.left = 4845, .top = 3082.5f}},
                                           CentreCase{"AboutBox",
                                                      {.width = 15360, .height = 11520},
                                                      {.width = 6105, .height = 4290},
                                                      {.left = 4627.5f, .top = 3615}},
                                           CentreCase{"LargerThanScreen",
                                                      {.width = 4000, .height = 3000},
                                                      {.width = 5670, .height = 5355},
                                                      {.left = -835, .top = -1177.5f}}),
                         test::CaseName{});

struct ScreenCase : test::NamedCase {
    TwipsRect frame;
    WindowPlace place;
};

class KeptOnScreen : public ::testing::TestWithParam<ScreenCase> {};

// On a 1024 x 768 pixel screen whose available area starts below a 30 pixel panel.
TEST_P(KeptOnScreen, MovesTheFrameOnlyAsFarAsItMust) {
    const ScreenCase& c = GetParam();
    // 768 pixels are 11520 twips; the panel's 30 take 450 off the top and leave 11070. The area
    // thus ends at 15360 on the right and 11520 at the bottom.
    const TwipsRect area{.left = 0, .top = 450, .width = 15360, .height = 11070};
    const WindowPlace p = keptOnScreen(c.frame, area);
    EXPECT_FLOAT_EQ(p.left, c.place.left);
    EXPECT_FLOAT_EQ(p.top, c.place.top);
}

// A frame that sticks out on the right or at the bottom moves until the edges meet: 15360 - 5790 =
// 9570 and 11520 - 6045 = 5475. Where that would pass the left or top edge, the left or top wins:
// a width of 18000 would give -2640, so left becomes 0.
INSTANTIATE_TEST_SUITE_P(
    , KeptOnScreen,
    ::testing::Values(
        ScreenCase{"InsideStays",
                   {.left = 4845, .top = 3082.5, .width = 5790, .height = 6045},
                   {.left = 4845, .top = 3082.5f}},
        // A stored size larger than the design, placed for the design size.
        ScreenCase{"LargeStoredSizeMovesLeftAndUp",
                   {.left = 4845, .top = 3082.5, .width = 18000, .height = 15000},
                   {.left = 0, .top = 450}},
        ScreenCase{"RightPartOffMovesLeft",
                   {.left = 12000, .top = 3000, .width = 5790, .height = 6045},
                   {.left = 9570, .top = 3000}},
        ScreenCase{"BottomOffMovesUp",
                   {.left = 4000, .top = 9000, .width = 5790, .height = 6045},
                   {.left = 4000, .top = 5475}},
        ScreenCase{"UnderThePanelMovesDown",
                   {.left = 4000, .top = 100, .width = 5790, .height = 6045},
                   {.left = 4000, .top = 450}},
        ScreenCase{"LeftOfTheScreenMovesRight",
                   {.left = -300, .top = 3000, .width = 5790, .height = 6045},
                   {.left = 0, .top = 3000}},
        ScreenCase{"ExactFitStays",
                   {.left = 0, .top = 450, .width = 15360, .height = 11070},
                   {.left = 0, .top = 450}},
        // Taller and wider than the area: the caption and menu bar at its top-left corner.
        ScreenCase{"LargerThanTheAreaKeepsItsCaption",
                   {.left = -835, .top = -1177.5, .width = 16000, .height = 12000},
                   {.left = 0, .top = 450}}),
    test::CaseName{});

TEST(StretchedWidth, WindowWidthLess350NeverNegative) {
    EXPECT_FLOAT_EQ(stretchedWidth(6000), 5650);
    EXPECT_FLOAT_EQ(stretchedWidth(5670), 5320);
    // 350 - 350 is exactly 0; 200 - 350 would be -150 and is held at 0.
    EXPECT_FLOAT_EQ(stretchedWidth(350), 0);
    EXPECT_FLOAT_EQ(stretchedWidth(200), 0);
}
} // namespace
} // namespace vistrel
