// yLine::Intersect on its own.
#include <gtest/gtest.h>

#include "app/yLine.h"

namespace {

// Runs pairs of segments through Intersect and checks the returned flag and, for a crossing, the
// point. Touching at an end counts as a crossing; parallel or collinear pairs do not, even when
// they overlap. The EXPECT checks let later rows run after one fails.
TEST(yLineIntersect, Cases) {
    struct Case {
        const char* name;
        yLine first, second;
        bool crosses;
        int16_t x, y;  // the crossing point when crosses
    };
    // Coordinates drop their fraction toward zero: at x = 0 the scale line has y = 352 - 150 * 95
    // / 856, about 335.35, so 335 is expected. In the last row y = -1.5 gives -1, where flooring
    // would give -2.
    const Case cases[] = {
        {"plain cross", yLine(0, 0, 10, 10), yLine(0, 10, 10, 0), true, 5, 5},
        {"-10 deg scale line against the left edge", yLine(-95, 352, 761, 202), yLine(0, -200, 0, 800), true, 0, 335},
        {"-10 deg line against the 640 edge", yLine(-95, 352, 761, 202), yLine(640, -200, 640, 680), true, 640, 223},
        {"scale line short of the right edge", yLine(-95, 352, 761, 202), yLine(800, -200, 800, 800), false, 0, 0},
        {"end exactly on the other line counts", yLine(0, 5, 10, 5), yLine(10, 0, 10, 10), true, 10, 5},
        {"touching at an end point", yLine(0, 0, 5, 5), yLine(5, 5, 10, 0), true, 5, 5},
        {"parallel", yLine(0, 0, 10, 0), yLine(0, 1, 10, 1), false, 0, 0},
        {"collinear overlapping", yLine(0, 0, 10, 0), yLine(5, 0, 15, 0), false, 0, 0},
        {"apart", yLine(0, 0, 1, 1), yLine(5, 0, 6, -1), false, 0, 0},
        {"crossing truncates toward zero", yLine(0, 0, 3, 1), yLine(1, -5, 1, 5), true, 1, 0},
        {"full-range diagonal against an edge", yLine(-32768, -32768, 32767, 32767), yLine(0, -200, 0, 800), true, 0, 0},
        {"left of zero: truncated toward zero, not floored (x is -4.9999999992)", yLine(-10, -3, 0, 0), yLine(-5, -10, -5, 10), true, -4, -1},
    };
    for (const Case& c : cases) {
        yPoint p;
        bool got = c.first.Intersect(c.second, &p);
        EXPECT_EQ(got, c.crosses) << c.name << ": expected " << (c.crosses ? "a crossing" : "none") << ", got "
                                  << (got ? "a crossing" : "none");
        // Rows without a crossing hold filler zeros in x and y, so the point is compared only when
        // both sides report one.
        if (got && c.crosses) {
            EXPECT_EQ(p.x, c.x) << c.name << ": crossing x";
            EXPECT_EQ(p.y, c.y) << c.name << ": crossing y";
        }
    }
}

TEST(yLineIntersect, TwoVerticalSegmentsNeverDivideByZero) {
    yPoint p{};
    // Both lie on x = 0 and share y 5 to 10, yet this overlap is no crossing.
    EXPECT_FALSE(yLine(0, 0, 0, 10).Intersect(yLine(0, 5, 0, 20), &p));
    EXPECT_FALSE(yLine(0, 0, 0, 10).Intersect(yLine(1, 0, 1, 10), &p));
}

}  // namespace
