// What a tile learns about its texels: the rectangles of the cells that hold a texel
// that is not transparent, split into all-opaque cells and the others.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gfx/ySurface_DirectX.h"

namespace {

// The literal 16s and 32s in the expected rectangles below hold only for a cell of 16 texels. In a
// 40 x 20 tile the last cell then starts at (32, 16) and is clipped to 8 x 4, so a change of the
// cell size means working those numbers out again.
constexpr int kCell = yTileContent::kCell;

// Rectangles are compared as text, so a failed expectation prints both sides readably and yRect
// needs neither a comparison nor a printer of its own.
std::string ToString(const yRect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) + ", " +
           std::to_string(r.h) + ")";
}

// The text keeps the order of the list, so comparing two of them also checks the order in which
// the rectangles were found. No rectangles give "{}".
std::string ToString(const std::vector<yRect>& rects) {
    std::string out = "{";
    // The opening brace is the first character, so a length above 1 means a rectangle is already
    // there and a comma is due.
    for (const yRect& r : rects) out += (out.size() > 1 ? ", " : "") + ToString(r);
    return out + "}";
}

// Texels of a w x h tile of 32-bit ARGB, rows `pitch` texels apart, from alpha(x, y);
// the colour bits are set too, so that only the alpha can decide. Padding texels at
// the end of each row are opaque, so that reading them would show.
std::vector<uint32_t> Argb(int w, int h, int pitch, const std::function<uint8_t(int, int)>& alpha) {
    std::vector<uint32_t> t(static_cast<size_t>(pitch) * h, 0xFF123456u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t[static_cast<size_t>(y) * pitch + x] = (uint32_t(alpha(x, y)) << 24) | 0x00ABCDEFu;
    return t;
}

yTileContent LearnArgb(const std::vector<uint32_t>& t, int w, int h, int pitch) {
    yTileContent c;
    // Learn takes the distance between rows in bytes, while the tests count it in texels: a pitch
    // of 20 texels is passed as 80.
    c.Learn(reinterpret_cast<const uint8_t*>(t.data()), static_cast<size_t>(pitch) * 4, w, h, YGLFMT_A8R8G8B8);
    return c;
}

// Every texel is in at most one rectangle; every texel that is not transparent is in one;
// the texels of opaque rectangles are opaque; no rectangle leaves the tile.
std::string CheckCover(const yTileContent& c, int w, int h, const std::function<uint8_t(int, int)>& alpha) {
    // How many rectangles hold each texel. Both passes share the counts, so an opaque rectangle
    // that overlaps a mixed one is found as well as two of the same kind.
    std::vector<int> owner(static_cast<size_t>(w) * h, 0);
    for (int pass = 0; pass < 2; ++pass) {
        for (const yRect& r : pass == 0 ? c.opaque : c.mixed) {
            // This has to come before the loops below, which index owner with the rectangle's
            // coordinates and would otherwise run past its end.
            if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > w || r.y + r.h > h)
                return "rectangle " + ToString(r) + " leaves the tile";
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) {
                    // The old count is tested and then raised: the first rectangle over a texel
                    // reads 0 and passes, a second one reads 1 and is reported.
                    if (owner[static_cast<size_t>(y) * w + x]++)
                        return "texel (" + std::to_string(x) + ", " + std::to_string(y) + ") in two rectangles";
                    // Mixed rectangles may hold any alpha, transparent and opaque texels included,
                    // so only the opaque pass looks at it.
                    if (pass == 0 && alpha(x, y) != 255)
                        return "opaque rectangle " + ToString(r) + " holds alpha " + std::to_string(alpha(x, y));
                }
        }
    }
    // The other direction: a texel that would be visible must not be left out. Transparent texels
    // may be covered or not, since a cell is taken whole. How tightly the rectangles fit is not
    // judged here; the exact lists in the first test do that.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (alpha(x, y) != 0 && !owner[static_cast<size_t>(y) * w + x])
                return "texel (" + std::to_string(x) + ", " + std::to_string(y) + ") of alpha " +
                       std::to_string(alpha(x, y)) + " in no rectangle";
    return "";
}

}  // namespace

// Equal cells are joined across a row first, then downwards where the spans match. In the last
// case the texel at (20, 20) makes the middle cell mixed: the first row stays one strip of 40 x
// 16, the second splits into a cell on each side, and the third, of another width than those,
// starts a new strip 8 high.
TEST(TileContent, CellsOfEachClassBecomeJoinedRectangles) {
    struct Case {
        const char* name;
        int w, h;
        std::function<uint8_t(int, int)> alpha;
        bool allOpaque;
        std::vector<yRect> opaque, mixed;
    };
    const Case cases[] = {
        {"all transparent", 40, 20, [](int, int) { return uint8_t(0); }, false, {}, {}},
        {"all opaque: one rectangle", 40, 20, [](int, int) { return uint8_t(255); }, true, {{0, 0, 40, 20}}, {}},
        {"one texel of alpha 1", 40, 20, [](int x, int y) { return uint8_t(x == 17 && y == 3 ? 1 : 0); }, false,
         {}, {{kCell, 0, kCell, kCell}}},
        {"the last texel: its cell clipped to the tile", 40, 20,
         [](int x, int y) { return uint8_t(x == 39 && y == 19 ? 255 : 0); }, false, {}, {{32, 16, 8, 4}}},
        {"the last cell opaque, clipped to the tile", 40, 20,
         [](int x, int y) { return uint8_t(x >= 32 && y >= 16 ? 255 : 0); }, false, {{32, 16, 8, 4}}, {}},
        {"texels on both sides of a cell edge", 40, 20,
         [](int x, int y) { return uint8_t((x == 15 || x == 16) && y == 0 ? 255 : 0); }, false,
         {}, {{0, 0, 2 * kCell, kCell}}},
        {"an opaque block over four cells: joined across and down", 64, 48,
         [](int x, int y) { return uint8_t(x >= 16 && x < 48 && y < 32 ? 255 : 0); }, false, {{16, 0, 32, 32}}, {}},
        {"one texel of alpha 254 in an opaque tile", 40, 40,
         [](int x, int y) { return uint8_t(x == 20 && y == 20 ? 254 : 255); }, false,
         {{0, 0, 40, 16}, {0, 16, 16, 16}, {32, 16, 8, 16}, {0, 32, 40, 8}}, {{16, 16, 16, 16}}},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> t = Argb(c.w, c.h, c.w, c.alpha);
        const yTileContent got = LearnArgb(t, c.w, c.h, c.w);
        // This holds for the fully transparent tile too: known says that the texels were read, not
        // that something was found in them.
        EXPECT_TRUE(got.known) << c.name;
        EXPECT_EQ(got.allOpaque, c.allOpaque) << c.name;
        EXPECT_EQ(ToString(got.opaque), ToString(c.opaque)) << c.name << ": opaque cells";
        EXPECT_EQ(ToString(got.mixed), ToString(c.mixed)) << c.name << ": mixed cells";
        EXPECT_EQ(CheckCover(got, c.w, c.h, c.alpha), "") << c.name;
    }
}

TEST(TileContent, ScatteredTexelsAreAllCoveredAndOnlyOnce) {
    // Sparse texels of every alpha, lines and blocks, in tiles whose sizes are and are not
    // multiples of the cell, with rows padded beyond the tile.
    struct Size {
        int w, h, pitch;
    };
    // In the 100 x 37 tile the last cells are 4 wide and 5 high, in the 17 x 200 one they are 1
    // wide and 8 high. The other two sizes divide evenly.
    const Size sizes[] = {{64, 64, 64}, {100, 37, 128}, {17, 200, 20}, {800, 64, 800}};
    for (const Size& size : sizes) {
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            // The pattern is computed from position and seed alone, in unsigned arithmetic that
            // wraps, so the size and seed in a failure message are enough to get the same texels
            // again.
            auto alpha = [seed](int x, int y) -> uint8_t {
                uint32_t v = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u) ^ (seed * 83492791u);
                v ^= v >> 13;
                v *= 0x5bd1e995u;
                v ^= v >> 15;
                // Seeds 3 and 6 draw it, at y = 15, the last row of the first cells, and y = 30.
                // Both lie inside even the lowest tile, which is 37 high.
                if (seed % 3 == 0 && y == int(seed * 5)) return 255;            // a line
                // The even seeds fill x and y from 20 to 39, as far as the tile reaches. The block
                // crosses the cell edge at 32, so its texels share cells with others.
                if (seed % 2 == 0 && x / 20 == 1 && y / 20 == 1) return 255;    // a block
                return (v % 97) == 0 ? uint8_t(v >> 24) : 0;                      // sparse, any alpha
            };
            const std::vector<uint32_t> t = Argb(size.w, size.h, size.pitch, alpha);
            const yTileContent got = LearnArgb(t, size.w, size.h, size.pitch);
            EXPECT_TRUE(got.known);
            EXPECT_EQ(CheckCover(got, size.w, size.h, alpha), "")
                << size.w << "x" << size.h << " (pitch " << size.pitch << "), seed " << seed;
        }
    }
}

TEST(TileContent, SixteenBitTexelsUseTheirAlphaBit) {
    // A1R5G5B5: bit 15 is the alpha; the colour bits alone are transparent.
    const int w = 20, h = 20;
    // Each colour bit is set and the alpha bit is not, so code that took a non-zero texel for a
    // visible one would fail here.
    std::vector<uint16_t> t(static_cast<size_t>(w) * h, 0x7FFF);
    // The reverse in the first 16 columns: black, but opaque. The tile is 20 high, so a full cell
    // and one clipped to 4 rows have to join into a single rectangle of 16 x 20.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < kCell; ++x) t[static_cast<size_t>(y) * w + x] = 0x8000;
    yTileContent c;
    c.Learn(reinterpret_cast<const uint8_t*>(t.data()), w * 2, w, h, YGLFMT_A1R5G5B5);
    EXPECT_TRUE(c.known);
    EXPECT_FALSE(c.allOpaque);
    EXPECT_EQ(ToString(c.opaque), ToString(std::vector<yRect>{{0, 0, kCell, h}}));
    EXPECT_EQ(ToString(c.mixed), "{}");
}

TEST(TileContent, UnknownWithoutTexelsOrInAnotherFormatAndForgottenBeforeEachLearning) {
    const std::vector<uint32_t> opaque = Argb(8, 8, 8, [](int, int) { return uint8_t(255); });
    yTileContent c = LearnArgb(opaque, 8, 8, 8);
    ASSERT_TRUE(c.known);
    // The same bytes that were just found opaque, with the right row distance of 8 * 4 = 32, so
    // the format alone can make the result unknown.
    c.Learn(reinterpret_cast<const uint8_t*>(opaque.data()), 32, 8, 8, YGLFMT_X8R8G8B8);
    EXPECT_FALSE(c.known) << "a format without alpha";
    EXPECT_TRUE(c.opaque.empty()) << "what was learnt before is gone";
    // Learnt anew before each failing call, so that known is true beforehand and a call that
    // merely left the content alone would be noticed.
    c = LearnArgb(opaque, 8, 8, 8);
    c.Learn(nullptr, 32, 8, 8, YGLFMT_A8R8G8B8);
    EXPECT_FALSE(c.known) << "no texels";
    c = LearnArgb(opaque, 8, 8, 8);
    c.Learn(reinterpret_cast<const uint8_t*>(opaque.data()), 32, 0, 8, YGLFMT_A8R8G8B8);
    EXPECT_FALSE(c.known) << "no width";
}

TEST(TileContent, AllOpaqueWithoutReadingIsWhatLearningFindsInOpaqueTexels) {
    struct Case {
        int w, h;
    };
    for (const Case k : {Case{37, 21}, Case{kCell, kCell}, Case{1, 1}, Case{1920, 1080}}) {
        const std::string what = std::to_string(k.w) + "x" + std::to_string(k.h);
        // Three texels of padding per row make the row distance differ from the width, so the
        // learnt side cannot come out right by treating the texels as one run.
        const std::vector<uint32_t> texels = Argb(k.w, k.h, k.w + 3, [](int, int) { return uint8_t(255); });
        const yTileContent learnt = LearnArgb(texels, k.w, k.h, k.w + 3);
        // Begins with other content on purpose: half transparent and half alpha 128, which leaves
        // a mixed rectangle that SetAllOpaque has to clear away.
        yTileContent set = LearnArgb(Argb(8, 8, 8, [](int x, int) { return uint8_t(x < 4 ? 0 : 128); }), 8, 8, 8);
        set.SetAllOpaque(k.w, k.h);
        EXPECT_EQ(set.known, learnt.known) << what;
        EXPECT_EQ(set.allOpaque, learnt.allOpaque) << what;
        EXPECT_EQ(ToString(set.opaque), ToString(learnt.opaque)) << what;
        EXPECT_EQ(ToString(set.mixed), ToString(learnt.mixed)) << what << ": what was there before is gone";
    }
    yTileContent none;
    // A width of 0 leaves the content unknown, as Learn does, rather than known with an empty
    // rectangle.
    none.SetAllOpaque(0, 5);
    EXPECT_FALSE(none.known) << "an empty part";
    EXPECT_TRUE(none.opaque.empty());
}
