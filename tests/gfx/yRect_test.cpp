/*
 * Checks the rectangle and colour helpers against results worked out by hand. Intersect and
 * ClipForBlit write through pointers, so the tests compare whole rectangles after the call, the
 * source of a blit included. Colour tests that depend on a pixel format take it from one-pixel SDL
 * surfaces, which their fixture owns and frees.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "gfx/yColor.h"
#include "gfx/yRect.h"

namespace {

std::string Str(const yRect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) + ", " +
           std::to_string(r.h) + ")";
}

TEST(yRect, NewRectangleIsZero) {
    EXPECT_EQ(yRect(), yRect(0, 0, 0, 0));
}

// In the first case the width is min(640, 700) - 600 = 40 and the height min(480, 500) - 400 = 80.
// In the last, the right edge of a is INT32_MAX + 90, past the int32 range, and the width must
// still come out as 90 + 5 = 95.
TEST(yRect, IntersectTable) {
    struct Case {
        const char* name;
        yRect a, b, expected;
    } cases[] = {
        {"overlap at the corner", {0, 0, 640, 480}, {600, 400, 100, 100}, {600, 400, 40, 80}},
        {"right of it", {0, 0, 640, 480}, {700, 10, 50, 50}, {0, 0, 0, 0}},
        {"left of it", {0, 0, 640, 480}, {-60, 10, 50, 50}, {0, 0, 0, 0}},
        {"only touching", {0, 0, 10, 10}, {10, 0, 5, 5}, {0, 0, 0, 0}},
        {"inside", {0, 0, 100, 100}, {10, 20, 5, 6}, {10, 20, 5, 6}},
        {"reaching above", {0, 0, 100, 40}, {0, -10, 100, 50}, {0, 0, 100, 40}},
        {"near the int32 limits", {INT32_MAX - 10, 0, 100, 10}, {INT32_MAX - 5, 0, 100, 10},
         {INT32_MAX - 5, 0, 95, 10}},
    };
    for (const Case& c : cases) {
        // Filled with 7 so that a miss has to be written as four zeros, not just left alone.
        yRect out(7, 7, 7, 7);
        c.a.Intersect(&out, c.b);
        EXPECT_EQ(out, c.expected) << c.name << ": expected " << Str(c.expected) << ", got " << Str(out);
    }
}

TEST(yRect, IntersectIntoItself) {
    yRect a(0, 0, 640, 480);
    // The output is also an input here, so Intersect must read what it needs before overwriting
    // it.
    a.Intersect(&a, yRect(600, 400, 100, 100));
    EXPECT_EQ(a, yRect(600, 400, 40, 80));
}

TEST(yRect, ClipForBlitCutsTheSourceWherePlacementLeavesTheDestination) {
    // placement holds the position in x and y and the destination's size in w and h, which stay
    // unchanged. Ten columns lie left of 0, so the source starts at 10, and of the remaining 40
    // only 30 fit. Starting at row 5 of 15 leaves room for 10 of the 20 rows.
    yRect source(0, 0, 50, 20), placement(-10, 5, 30, 15);
    source.ClipForBlit(&placement);
    EXPECT_EQ(source, yRect(10, 0, 30, 10)) << Str(source);
    EXPECT_EQ(placement, yRect(0, 5, 30, 15)) << Str(placement);
}

TEST(yRect, ClipForBlitAboveAndBeyondTheRight) {
    yRect source(0, 0, 20, 20), placement(25, -4, 30, 30);
    source.ClipForBlit(&placement);
    EXPECT_EQ(source, yRect(0, 4, 5, 16)) << Str(source);
    EXPECT_EQ(placement, yRect(25, 0, 30, 30)) << Str(placement);
}

TEST(yRect, ContainsIncludesRightAndBottomEdges) {
    // The edge at 10 + 5 = 15 still counts as inside, unlike in Intersect, where touching edges
    // share nothing.
    const yRect r(10, 10, 5, 5);
    struct Case {
        int16_t x, y;
        bool inside;
    } cases[] = {{15, 15, true}, {16, 15, false}, {10, 10, true}, {9, 10, false}, {12, 16, false}, {15, 10, true}};
    for (const Case& c : cases)
        EXPECT_EQ(r.Contains(yPoint{c.x, c.y}), c.inside) << "(" << c.x << ", " << c.y << ")";
}

TEST(yColor, NextPowerOfTwo) {
    // The next power above 0x80000000 is 2 to the 32nd, which doesn't fit in 32 bits, so the
    // result is 0.
    const uint32_t cases[][2] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {64, 64}, {65, 128}, {1000, 1024},
                                 {0x80000000u, 0x80000000u}, {0x80000001u, 0}};
    for (const auto& c : cases) EXPECT_EQ(NextPowerOfTwo(c[0]), c[1]) << "n = " << c[0];
}

TEST(yColor, PackFloatRGB) {
    EXPECT_EQ(PackFloatRGB(1.0f, 0.0f, 0.0f), 0xFF0000u);
    EXPECT_EQ(PackFloatRGB(0.0f, 0.5f, 1.0f), 0x007FFFu);  // trunc(127.5) = 127
    EXPECT_EQ(PackFloatRGB(-1.0f, 2.0f, 0.0f), 0x00FF00u);  // out of range: clamped
}

TEST(yColor, SameRGB) {
    const uint8_t a[3] = {1, 2, 3}, b[3] = {1, 2, 3}, c[3] = {1, 2, 4};
    EXPECT_TRUE(SameRGB(a, b));
    EXPECT_FALSE(SameRGB(a, c));
    // The first channel lands in the lowest byte, the reverse of PackFloatRGB, where red is the
    // highest of the three.
    EXPECT_EQ(yPackColor(1, 2, 3), 0x030201u);
}

// Formats from real SDL surfaces, so that masks, shifts and losses are SDL's own.
class yColorFormats : public ::testing::Test {
protected:
    SDL_Surface* Make(int bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, bits, r, g, b, a);
        // Recorded here so that the destructor frees it even when an ASSERT ends the test early.
        if (s) made.push_back(s);
        return s;
    }
    ~yColorFormats() override {
        for (SDL_Surface* s : made) SDL_FreeSurface(s);
    }
    std::vector<SDL_Surface*> made;
};

TEST_F(yColorFormats, UnpackRepeatsTheTopBitsOfNarrowChannels) {
    SDL_Surface* s565 = Make(16, 0xF800, 0x07E0, 0x001F, 0);
    SDL_Surface* s1555 = Make(16, 0x7C00, 0x03E0, 0x001F, 0x8000);
    ASSERT_TRUE(s565 && s1555);
    uint8_t r, g, b, a;
    UnpackRGBA(0xFFFF, s565->format, &r, &g, &b, &a);
    EXPECT_EQ(r, 255);  // 5-bit 31
    EXPECT_EQ(g, 255);  // 6-bit 63
    EXPECT_EQ(b, 255);
    EXPECT_EQ(a, 255) << "a format without alpha mask gives opaque alpha";
    // A single bit is not spread over the full range: 1 becomes 1 << 7 = 128, not 255.
    UnpackRGBA(0x8000, s1555->format, &r, &g, &b, &a);
    EXPECT_EQ(a, 128) << "1-bit alpha of 1";
    EXPECT_EQ(r, 0);
    UnpackRGB(uint32_t(16) << 11, s565->format, &r, &g, &b);
    EXPECT_EQ(r, (16 << 3) + (16 >> 2));
}

TEST_F(yColorFormats, EightBitChannelsRoundTrip) {
    SDL_Surface* s = Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    ASSERT_TRUE(s);
    const uint32_t v = PackRGB(s->format, 12, 34, 56) | PackAlpha(s->format, 78);
    EXPECT_EQ(v, 0x4E0C2238u);
    uint8_t r, g, b, a;
    UnpackRGBA(v, s->format, &r, &g, &b, &a);
    EXPECT_EQ(r, 12);
    EXPECT_EQ(g, 34);
    EXPECT_EQ(b, 56);
    EXPECT_EQ(a, 78);
    EXPECT_EQ(OpaqueAlpha(s->format), 0xFF000000u);
}

}  // namespace
