/*
 * Checks that twipsRect turns twips into whole pixels at 15 to the pixel.
 */
#include "widgets/twips.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

TEST(TwipsRect, TwipsToWholePixelsHalvesToEven) {
    const QRect r = twipsRect(4845, 3075, 5790, 6045);
    EXPECT_EQ(r.x(), 323);
    EXPECT_EQ(r.y(), 205);
    EXPECT_EQ(r.width(), 386);
    EXPECT_EQ(r.height(), 403);
    // Both ties are needed: rounding half up would give 23 and 24, truncation 22 and 23.
    EXPECT_EQ(twipsRect(337.5, 352.5, 0, 0).x(), 22) << "22.5 goes to 22";
    EXPECT_EQ(twipsRect(337.5, 352.5, 0, 0).y(), 24) << "23.5 goes to 24";
    EXPECT_EQ(twipsRect(3082.5, 0, 0, 0).x(), 206) << "205.5 goes to 206";
}

} // namespace
} // namespace vistrel
