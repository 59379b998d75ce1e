#include "support/case_name.h"
#include "widgets/placement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vistrel {
namespace {

struct CentreCase {
    const char* name;
    double screenW, screenH, width, height;
    float left, top;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CentreCase& c, std::ostream* os) {
    *os << c.name;
}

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

TEST(StretchedWidth, WindowWidthLess350NeverNegative) {
    EXPECT_FLOAT_EQ(stretchedWidth(6000), 5650);
    EXPECT_FLOAT_EQ(stretchedWidth(5670), 5320);
    EXPECT_FLOAT_EQ(stretchedWidth(350), 0);
    EXPECT_FLOAT_EQ(stretchedWidth(200), 0);
}
} // namespace
} // namespace vistrel
