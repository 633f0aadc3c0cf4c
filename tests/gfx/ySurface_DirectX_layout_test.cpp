// Tile sizes and tile layouts of texture surfaces; pure arithmetic, no display.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/ySurface_DirectX.h"

// Checks how a surface's length is split into texture tiles and how corner colours are set,
// without opening a display. ChooseTileSize picks one edge length and says whether a single tile
// of it covers the length; LayoutTiles is then checked on whole surfaces, through Describe, which
// turns each tile into a string. A split is expected where it saves texture space: 300 with M 512
// gives 256, since 256 plus 64 for the remaining 44 is less than 512.
TEST(TextureTiles, ChooseTileSize) {
    struct Case {
        uint32_t n, m;
        uint32_t size;
        bool covers;
    };
    const Case cases[] = {
        {800, 256, 256, false}, {256, 256, 256, true}, {200, 256, 256, true},
        {100, 256, 128, true},  {32, 256, 64, true},   {32, 16, 16, false}, {10, 16, 64, true},
        {640, 16384, 512, false}, {128, 16384, 128, true}, {56, 16384, 64, true},
        {300, 512, 256, false},
    };
    for (const Case& c : cases) {
        const yTileSize t = ySurface_DirectX::ChooseTileSize(c.n, c.m);
        EXPECT_EQ(t.size, c.size) << "ChooseTileSize(" << c.n << ", " << c.m << "): size expected "
                                  << c.size << ", got " << t.size;
        EXPECT_EQ(t.covers, c.covers) << "ChooseTileSize(" << c.n << ", " << c.m << "): covers expected "
                                      << c.covers << ", got " << t.covers;
    }
}

namespace {

// "x,y tw x th used uw x uh" per tile, for readable comparisons.
std::vector<std::string> Describe(const std::vector<yTextureTile>& tiles) {
    // Keeps the order of the tiles, so the comparison fails when the right tiles come in another
    // order.
    std::vector<std::string> out;
    for (const yTextureTile& t : tiles) {
        out.push_back(std::to_string(t.x) + "," + std::to_string(t.y) + " " +
                      std::to_string(t.textureWidth) + "x" + std::to_string(t.textureHeight) + " used " +
                      std::to_string(t.usedWidth) + "x" + std::to_string(t.usedHeight));
    }
    return out;
}

}  // namespace

TEST(TextureTiles, Layouts) {
    struct Case {
        const char* name;
        uint32_t w, h, m;
        bool preferOne;
        std::vector<std::string> expected;
    };
    // Tiles run row by row, left to right, and each axis is split on its own. For 800 x 64 with M
    // 256, three tiles end at 768 and the remaining 32 columns sit in a tile 64 wide.
    const Case cases[] = {
        {"200 x 100 with M 256: one tile", 200, 100, 256, false, {"0,0 256x128 used 200x100"}},
        {"20 x 10: at least 64", 20, 10, 256, false, {"0,0 64x64 used 20x10"}},
        {"800 x 64 with M 256: 256, 256, 256 and 64 holding 32", 800, 64, 256, false,
         {"0,0 256x64 used 256x64", "256,0 256x64 used 256x64", "512,0 256x64 used 256x64",
          "768,0 64x64 used 32x64"}},
        {"64 x 600 with M 256: rows 256, 256 and 88 in 128", 64, 600, 256, false,
         {"0,0 64x256 used 64x256", "0,256 64x256 used 64x256", "0,512 64x128 used 64x88"}},
        {"300 x 100 with M 512 splits", 300, 100, 512, false,
         {"0,0 256x128 used 256x100", "256,0 64x128 used 44x100"}},
        {"300 x 100 with M 512 preferring one texture", 300, 100, 512, true, {"0,0 512x128 used 300x100"}},
        {"preferring one texture beyond M splits all the same", 300, 100, 256, true,
         {"0,0 256x128 used 256x100", "256,0 64x128 used 44x100"}},
        {"200 x 100 with M 64", 200, 100, 64, false,
         {"0,0 64x64 used 64x64", "64,0 64x64 used 64x64", "128,0 64x64 used 64x64",
          "192,0 64x64 used 8x64", "0,64 64x64 used 64x36", "64,64 64x64 used 64x36",
          "128,64 64x64 used 64x36", "192,64 64x64 used 8x36"}},
        {"empty surface: no tiles", 0, 10, 256, false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Describe(ySurface_DirectX::LayoutTiles(c.w, c.h, c.m, c.preferOne)), c.expected) << c.name;
    }
}

TEST(TextureTiles, CornerColours) {
    ySurface_DirectX s;
    for (const yFloatColor& c : s.corners) {
        // The sum is 4 only if each channel is 1, as long as no channel exceeds 1.
        EXPECT_EQ(c.r + c.g + c.b + c.a, 4.0f) << "corners start white and opaque";
    }
    // Index 4 stands for the four corners together, while index 5 must be ignored: green from the
    // next call appears nowhere in the expected table.
    s.SetCornerColor(1, 0, 0, 1, 4);
    s.SetCornerColor(0, 1, 0, 1, 5);
    s.SetCornerColorRGB(0, 0, 1, 2);
    // Overwrites the alpha of each corner and leaves the colours alone, so it comes after the
    // colour calls, the first of which set alpha to 1.
    s.SetVertexAlpha(0.25f);
    const float expected[4][4] = {{1, 0, 0, 0.25f}, {1, 0, 0, 0.25f}, {0, 0, 1, 0.25f}, {1, 0, 0, 0.25f}};
    for (int i = 0; i < 4; ++i) {
        const yFloatColor& c = s.corners[i];
        EXPECT_EQ(c.r, expected[i][0]) << "corner " << i;
        EXPECT_EQ(c.g, expected[i][1]) << "corner " << i;
        EXPECT_EQ(c.b, expected[i][2]) << "corner " << i;
        EXPECT_EQ(c.a, expected[i][3]) << "corner " << i;
    }
}
