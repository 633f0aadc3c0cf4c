// The matrix helpers against the standard formulas, through the points they move.

#include <gtest/gtest.h>

#include <cmath>

#include "gfx/yGLMatrix.h"

namespace {

// One point and where the matrix should take it. Depth is not part of a case.
struct PointCase {
    const char* name;
    yGLMatrix m;
    float x, y;      // point in
    float ex, ey;    // expected point out
};

// The tolerance absorbs float rounding, such as the cosine of a rounded quarter turn not being
// exactly 0.
void ExpectMoves(const PointCase& c) {
    float ox = 0, oy = 0, oz = 0;
    c.m.TransformPoint(c.x, c.y, 0.5f, &ox, &oy, &oz);
    EXPECT_NEAR(ox, c.ex, 1e-4f) << c.name << ": x expected " << c.ex << ", got " << ox;
    EXPECT_NEAR(oy, c.ey, 1e-4f) << c.name << ": y expected " << c.ey << ", got " << oy;
}

}  // namespace

TEST(GLMatrix, OrthographicOffCentreMapsTheScreenBoxOntoMinusOneToOne) {
    // left 0, right 800, bottom 600, top 0: y grows down the screen.
    const yGLMatrix m = yGLMatrix::OrthoOffCenterLH(0, 800, 600, 0, 0, 1);
    // x goes to 2x / 800 - 1 and y to 1 - 2y / 600, so (400, 300) lands on (0, 0).
    const PointCase cases[] = {
        {"top-left corner", m, 0, 0, -1, 1},
        {"bottom-right corner", m, 800, 600, 1, -1},
        {"centre", m, 400, 300, 0, 0},
    };
    for (const PointCase& c : cases) ExpectMoves(c);
    float z = 0;
    // Null is passed for the coordinates that aren't wanted.
    m.TransformPoint(0, 0, 0.5f, nullptr, nullptr, &z);
    EXPECT_NEAR(z, 0.5f, 1e-6f) << "near 0, far 1 keeps depth";
    // Left and right are both 5, so scaling by the width would divide by zero; the identity is
    // expected instead.
    EXPECT_EQ(yGLMatrix::OrthoOffCenterLH(5, 5, 0, 1, 0, 1), yGLMatrix::Identity())
        << "a box without width has no projection";
}

TEST(GLMatrix, RotationScalingAndTheirComposition) {
    const float quarter = 1.5707963f;
    // In the product case the other order would give (1 + 10) * 2 = 22 instead of 12. Scaling
    // about (32, 32) takes 0 to (0 - 32) * 2 + 32 = -32, and the move by 100 makes it 68. The
    // quarter turn takes (x, y) to (-y, x), so the offset (-50, -25) from the centre becomes (25,
    // -50), which is (75, -25).
    const PointCase cases[] = {
        {"rotation by 90 degrees turns x onto y (clockwise on a y-down screen)",
         yGLMatrix::RotationZ(quarter), 1, 0, 0, 1},
        {"scaling", yGLMatrix::Scaling(2, 3, 1), 1, 1, 2, 3},
        {"translation", yGLMatrix::Translation(5, -2, 0), 1, 1, 6, -1},
        {"products apply left first: scale, then move",
         yGLMatrix::Multiply(yGLMatrix::Scaling(2, 2, 1), yGLMatrix::Translation(10, 0, 0)), 1, 1, 12, 2},
        {"scale 2 about (32, 32), placed at (100, 100): corner (0, 0)",
         yGLMatrix::Transformation2D(32, 32, 2, 2, 0, 32, 32, 0, 100, 100, 0), 0, 0, 68, 68},
        {"... corner (64, 64)",
         yGLMatrix::Transformation2D(32, 32, 2, 2, 0, 32, 32, 0, 100, 100, 0), 64, 64, 196, 196},
        {"rotation 90 about (50, 25): (0, 0) goes to (75, -25)",
         yGLMatrix::Transformation2D(50, 25, 1, 1, 0, 50, 25, quarter, 0, 0, 0), 0, 0, 75, -25},
        {"... the centre stays",
         yGLMatrix::Transformation2D(50, 25, 1, 1, 0, 50, 25, quarter, 0, 0, 0), 50, 25, 50, 25},
    };
    for (const PointCase& c : cases) ExpectMoves(c);
}
