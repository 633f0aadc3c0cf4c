/*
 * Checks how Blit clips, blends and refuses, on surfaces small enough for the expected pixels to
 * be worked out by hand. The usual path is to fill a source through the fixture's helpers, blit it
 * and read single pixels of the destination back. A freshly made surface is expected to read {255,
 * 255, 255, 0}, which is how a test tells an untouched pixel from a drawn one. A blit to the
 * screen surface is checked differently, through the list of draws that the fake graphics object
 * records.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gfx/ySurface_SDL.h"
#include "gfx/ySurface_Software.h"
#include "yFakeGfx.h"

namespace {

using V = std::vector<uint8_t>;

// The colour of source pixel (x, y): distinct for every pixel of a 10 x 10 surface.
V SourceColour(int x, int y) { return {uint8_t(x * 20 + 1), uint8_t(y * 20 + 2), uint8_t(x + y + 3), 255}; }

class yBlit : public ::testing::Test {
protected:
    // The test framework builds a new fixture for every test, so draws and alpha set in one test
    // don't reach the next.
    yFakeGfx gfx{1024, 768, 32};

    // A failed assertion here leaves only this helper: the pixel stays unwritten and the calling
    // test goes on.
    static void Put(ySurface& s, int x, int y, const V& c) {
        ASSERT_TRUE(s.Lock(YLOCK_WRITE));
        s.SetPixel32(int16_t(x), int16_t(y), c.data());
        s.Unlock();
    }
    // Uses EXPECT because ASSERT needs a function that returns void; c starts as zeros, so it has
    // a defined value whatever happens.
    static V Get(ySurface& s, int x, int y) {
        uint8_t c[4] = {};
        EXPECT_TRUE(s.Lock(YLOCK_READ));
        s.GetPixel32(int16_t(x), int16_t(y), c);
        s.Unlock();
        return {c[0], c[1], c[2], c[3]};
    }
    static void Paint(ySurface& s) {
        ASSERT_TRUE(s.Lock(YLOCK_WRITE));
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) s.SetPixel32(int16_t(x), int16_t(y), SourceColour(x, y).data());
        s.Unlock();
    }
};

TEST_F(yBlit, NegativePositionIsClippedAndTheRectanglesChangeInPlace) {
    ySurface_SDL src, dst;
    ASSERT_TRUE(src.Init(10, 10, 0));
    ASSERT_TRUE(dst.Init(4, 4, 0));
    Paint(src);
    // Columns -2 and -1 fall off the left, so the source starts at x = 2 and its remaining 8
    // columns are cut to the 4 that fit. Starting at y = 1 leaves 3 of the 4 rows. The zero width
    // and height in pos don't limit the copy.
    yRect pos(-2, 1, 0, 0);
    yRect area(0, 0, 10, 10);
    ASSERT_TRUE(gfx.Blit(&src, &area, &dst, &pos));
    EXPECT_EQ(area, yRect(2, 0, 4, 3));
    EXPECT_EQ(pos.x, 0);
    EXPECT_EQ(pos.y, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Row 0 lies above the position and stays untouched; destination (0, 1) shows source
            // (2, 0).
            const V want = y == 0 ? V{255, 255, 255, 0} : SourceColour(x + 2, y - 1);
            EXPECT_EQ(Get(dst, x, y), want) << "destination (" << x << "," << y << ")";
        }
}

TEST_F(yBlit, WithoutRectanglesTheWholeSourceGoesToTheTopLeft) {
    ySurface_SDL src, dst;
    ASSERT_TRUE(src.Init(3, 2, 0));
    ASSERT_TRUE(dst.Init(5, 5, 0));
    Paint(src);
    ASSERT_TRUE(gfx.Blit(&src, nullptr, &dst, nullptr));
    // The source covers columns 0 to 2 and rows 0 to 1, so (2, 1) is its last pixel, and (3, 1)
    // and (0, 2) are the first ones past it.
    EXPECT_EQ(Get(dst, 2, 1), SourceColour(2, 1));
    EXPECT_EQ(Get(dst, 3, 1), V({255, 255, 255, 0}));
    EXPECT_EQ(Get(dst, 0, 2), V({255, 255, 255, 0}));
}

// With destination alpha 0 there is no blending: even the low source alpha of 33 is kept, and
// nothing of the old colour 1, 2, 3 remains.
TEST_F(yBlit, ATransparentDestinationTakesTheSourcePixelUnchanged) {
    ySurface_SDL src, dst;
    ASSERT_TRUE(src.Init(1, 1, 0));
    ASSERT_TRUE(dst.Init(1, 1, 0));
    Put(src, 0, 0, {90, 80, 70, 33});
    Put(dst, 0, 0, {1, 2, 3, 0});
    ASSERT_TRUE(gfx.Blit(&src, nullptr, &dst, nullptr));
    EXPECT_EQ(Get(dst, 0, 0), V({90, 80, 70, 33}));
}

// Here m is the source alpha and o is ((255 - m) * destination alpha) >> 8. A channel becomes (d *
// o >> 8) + (s * m >> 8), alpha included. In the first case red is (100 * 126 >> 8) + (200 * 128
// >> 8) = 49 + 100. Since the shift divides by 256 and not 255, full alpha still loses a step: 200
// * 255 >> 8 = 199.
TEST_F(yBlit, OpaqueDestinationsAreBlendedBySourceAlpha) {
    struct Case {
        const char* name;
        V s, d, expected;
    } cases[] = {
        // m = 128, o = (127 * 255) >> 8 = 126
        {"half over opaque", {200, 100, 0, 128}, {100, 50, 255, 255}, {49 + 100, 24 + 50, 125 + 0, 125 + 64}},
        // m = 255, o = 0: the source, less a rounding step
        {"opaque source", {200, 100, 10, 255}, {1, 2, 3, 255}, {199, 99, 9, 254}},
        // m = 0, o = 254
        {"invisible source", {200, 100, 10, 0}, {100, 100, 100, 255}, {99, 99, 99, 253}},
    };
    for (const Case& c : cases) {
        ySurface_SDL src, dst;
        ASSERT_TRUE(src.Init(1, 1, 0));
        ASSERT_TRUE(dst.Init(1, 1, 0));
        Put(src, 0, 0, c.s);
        Put(dst, 0, 0, c.d);
        ASSERT_TRUE(gfx.Blit(&src, nullptr, &dst, nullptr)) << c.name;
        const V got = Get(dst, 0, 0);
        EXPECT_EQ(got, c.expected) << c.name << ": expected " << int(c.expected[0]) << "," << int(c.expected[1])
                                   << "," << int(c.expected[2]) << "," << int(c.expected[3]) << " got "
                                   << int(got[0]) << "," << int(got[1]) << "," << int(got[2]) << ","
                                   << int(got[3]);
    }
}

TEST_F(yBlit, PositionBeyondTheRightAndBottomEdges) {
    ySurface_SDL src, dst;
    ASSERT_TRUE(src.Init(10, 10, 0));
    ASSERT_TRUE(dst.Init(4, 4, 0));
    Paint(src);
    // Position (3, 2) leaves 4 - 3 = 1 column and 4 - 2 = 2 rows, so the bottom right corner (3,
    // 3) shows source (0, 1).
    yRect pos(3, 2, 0, 0);
    yRect area(0, 0, 10, 10);
    ASSERT_TRUE(gfx.Blit(&src, &area, &dst, &pos));
    EXPECT_EQ(area, yRect(0, 0, 1, 2));
    EXPECT_EQ(Get(dst, 3, 3), SourceColour(0, 1));
    EXPECT_EQ(Get(dst, 2, 3), V({255, 255, 255, 0}));
}

TEST_F(yBlit, SourceRectangleReachingOutsideTheSourceIsKeptInside) {
    ySurface_SDL src, dst;
    ASSERT_TRUE(src.Init(4, 4, 0));
    ASSERT_TRUE(dst.Init(8, 8, 0));
    Paint(src);
    yRect area(-1, 2, 100, 100);  // would read 100 x 100 pixels of a 4 x 4 surface
    // Cutting the column at x = -1 moves the destination from 0 to 1, which keeps the other
    // columns where they would have landed. From row 2 only 2 of the 4 source rows are left, so
    // source (3, 3) ends up at (4, 1).
    yRect pos(0, 0, 0, 0);
    ASSERT_TRUE(gfx.Blit(&src, &area, &dst, &pos));
    EXPECT_EQ(area, yRect(0, 2, 4, 2));
    EXPECT_EQ(pos.x, 1) << "the destination moves along with the cut left edge";
    EXPECT_EQ(Get(dst, 1, 0), SourceColour(0, 2));
    EXPECT_EQ(Get(dst, 4, 1), SourceColour(3, 3));
    EXPECT_EQ(Get(dst, 5, 1), V({255, 255, 255, 0}));
    EXPECT_EQ(Get(dst, 1, 2), V({255, 255, 255, 0}));
}

TEST_F(yBlit, RefusedWithoutSurfacesOrWithEmptyOnes) {
    ySurface_SDL full, empty;
    ASSERT_TRUE(full.Init(2, 2, 0));
    ySurface_Software soft;
    ASSERT_TRUE(soft.Init(2, 2, 0));
    struct Case {
        const char* name;
        ySurface* src;
        ySurface* dst;
    } cases[] = {{"null source", nullptr, &full},
                 {"null destination", &full, nullptr},
                 {"empty source", &empty, &full},
                 {"empty destination", &full, &empty},
                 {"software source", &soft, &full}};
    for (const Case& c : cases) EXPECT_FALSE(gfx.Blit(c.src, nullptr, c.dst, nullptr)) << c.name;
    // A refusal must leave the valid surface as it was, with no pixel changed and no lock still
    // held.
    EXPECT_EQ(Get(full, 0, 0), V({255, 255, 255, 0}));
    EXPECT_FALSE(full.locked);
}

TEST_F(yBlit, BlitToTheScreenDrawsTheSourceAtThePosition) {
    ySurface_SDL src;
    ASSERT_TRUE(src.Init(5, 5, 0));
    gfx.SetAlpha(0.5f);
    // The 1 x 1 sizes would shrink the picture if they counted; on this path only the x and y of
    // pos are used.
    yRect pos(30, 40, 1, 1), area(1, 1, 1, 1);
    EXPECT_TRUE(gfx.Blit(&src, &area, gfx.GetScreenSurface(), &pos));
    ASSERT_EQ(gfx.draws.size(), 1u);
    EXPECT_EQ(gfx.draws[0].surface, &src);
    EXPECT_EQ(gfx.draws[0].x, 30);
    EXPECT_EQ(gfx.draws[0].y, 40);
    EXPECT_EQ(gfx.draws[0].modifiers.alpha, 0.5f) << "a Blit to the screen is a surface draw";
    EXPECT_EQ(area, yRect(1, 1, 1, 1)) << "the source rectangle plays no part";
    // Without a position the draw goes to (0, 0).
    EXPECT_TRUE(gfx.Blit(&src, nullptr, gfx.GetScreenSurface(), nullptr));
    EXPECT_EQ(gfx.draws[1].x, 0);
    EXPECT_FALSE(gfx.Blit(nullptr, nullptr, gfx.GetScreenSurface(), nullptr))
        << "a draw that was refused is not reported as done";
}

TEST_F(yBlit, OntoItself) {
    ySurface_SDL s;
    ASSERT_TRUE(s.Init(4, 1, 0));
    Paint(s);
    // One surface is both source and destination, so the lock has to work for both roles and be
    // released at the end. Source pixel (0, 0) is 1, 2, 3, 255 and lands on an opaque pixel, which
    // gives 0, 1, 2, 254.
    yRect area(0, 0, 1, 1), pos(3, 0, 0, 0);
    ASSERT_TRUE(gfx.Blit(&s, &area, &s, &pos));
    EXPECT_FALSE(s.locked);
    const V a = SourceColour(0, 0);
    // m = 255, o = 0
    EXPECT_EQ(Get(s, 3, 0), V({uint8_t((a[0] * 255) >> 8), uint8_t((a[1] * 255) >> 8), uint8_t((a[2] * 255) >> 8), 254}));
}

}  // namespace
