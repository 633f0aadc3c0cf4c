// The magnifier of the frame being drawn (yGfx::MagnifyScreen), read back on the test's
// X server with Mesa: each pixel of the part copied becomes a square of exactly its
// colour, of what was drawn before the copy and under what is drawn after it; the part
// off the screen is left out; draws after it are textured and blended as always; and a
// frame with a copy is left undrawn when it is the same as the one shown, but drawn when
// what the copy reads changed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gfx/yGLDevice.h"
#include "yDisplayFixture.h"

namespace {

const yTestColor kGrey{127, 127, 127, 255};  // the clear colour 0.5, truncated
const yTestColor kRed{255, 0, 0, 255};

class MagnifyScreen : public yDisplayTest {
protected:
    void SetUp() override {
        yDisplayTest::SetUp();
        ASSERT_TRUE(StartGfx());
        pattern = MakeSurface(256, 256, Pattern);
        red = MakeSurface(32, 32, [](int, int) { return kRed; });
        // Half transparent: drawn after a copy, it must blend as any draw does.
        half = MakeSurface(32, 32, [](int, int) { return yTestColor{0, 0, 255, 128}; });
        ASSERT_NE(pattern, nullptr);
        ASSERT_NE(red, nullptr);
        ASSERT_NE(half, nullptr);
    }
    // A frame cleared grey with the pattern at (10, 10), then more().
    void Scene(const std::function<void()>& more) {
        gfx->SetClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        ASSERT_TRUE(gfx->Frame_Begin());
        gfx->DrawSurface(pattern, 10, 10);
        more();
        ASSERT_EQ(gfx->Frame_End(), 0);
    }
    // What the screen shows at (x, y) before any copy: the pattern, or the ground.
    static yTestColor Drawn(int x, int y) {
        if (x >= 10 && y >= 10 && x < 266 && y < 266) return Pattern(x - 10, y - 10);
        return kGrey;
    }

    ySurface_DirectX* pattern = nullptr;
    ySurface_DirectX* red = nullptr;
    ySurface_DirectX* half = nullptr;
};

}  // namespace

// The copy is the drawn pixels themselves, each a zoom x zoom square, for every zoom and
// wherever the part lies: a part partly off the screen copies what is on it, to its own
// place in the copy, and leaves the rest as it was drawn.
TEST_F(MagnifyScreen, EachPixelBecomesASquareOfItsOwnColour) {
    struct Case {
        const char* name;
        yRect source;
        int x, y, zoom;
    };
    const Case cases[] = {
        {"zoom 1", {20, 30, 50, 40}, 400, 300, 1},
        {"zoom 2", {20, 30, 50, 40}, 400, 300, 2},
        {"zoom 4, 41 x 41 as the loupe copies", {100, 120, 41, 41}, 600, 400, 4},
        {"zoom 7", {200, 10, 13, 9}, 500, 100, 7},
        {"off the left and the top", {-15, -8, 41, 41}, 600, 400, 4},
        {"off the right and the bottom", {780, 585, 41, 41}, 300, 200, 4},
        {"to the screen's corner", {100, 100, 41, 41}, 636, 436, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Scene([&] { EXPECT_TRUE(gfx->MagnifyScreen(k.source, k.x, k.y, k.zoom)); });
        yScreenPicture p(*gfx);
        ASSERT_TRUE(p.Valid());
        const int w = k.source.w * k.zoom, h = k.source.h * k.zoom;
        EXPECT_EQ(CompareArea(p, k.x, k.y, w, h,
                              [&](int i, int j) {
                                  const int sx = k.source.x + i / k.zoom, sy = k.source.y + j / k.zoom;
                                  const bool on = sx >= 0 && sy >= 0 && sx < 800 && sy < 600;
                                  return on ? Drawn(sx, sy) : Drawn(k.x + i, k.y + j);
                              }),
                  "");
        // Around the copy the frame is as drawn.
        EXPECT_EQ(ToString(p.At(k.x - 1, k.y - 1)), ToString(Drawn(k.x - 1, k.y - 1)));
        if (k.x + w < 800 && k.y + h < 600) {
            EXPECT_EQ(ToString(p.At(k.x + w, k.y + h)), ToString(Drawn(k.x + w, k.y + h)));
        }
    }
}

// A draw after the copy lies over it, textured and blended as any draw: the copy changes
// no state the draws rely on.
TEST_F(MagnifyScreen, DrawsAfterTheCopyAreTexturedAndBlendedOverIt) {
    Scene([&] {
        gfx->DrawSurface(red, 40, 40);
        ASSERT_TRUE(gfx->MagnifyScreen(yRect(30, 30, 20, 20), 400, 200, 4));
        gfx->DrawSurface(half, 400, 200);
        gfx->SetScale(2.0f, 2.0f);
        gfx->DrawSurface(red, 600, 100);
    });
    yScreenPicture p(*gfx);
    ASSERT_TRUE(p.Valid());
    // The red square at (40, 40) as copied: its corner pixel of the part is (10, 10).
    EXPECT_EQ(CompareArea(p, 440, 240, 40, 40, [](int, int) { return kRed; }), "");
    EXPECT_EQ(ToString(p.At(439, 239)), ToString(Drawn(39, 39)));
    // Blue at half over the copy of the pattern.
    const yTestColor under = Drawn(30, 30);
    const yTestColor over = p.At(400, 200);
    EXPECT_NEAR(over.r, under.r / 2, 2);
    EXPECT_NEAR(over.b, (under.b + 255) / 2, 2);
    // A scaled draw after it (scaled about its centre: 64 x 64 from (584, 84)).
    EXPECT_EQ(CompareArea(p, 590, 90, 52, 52, [](int, int) { return kRed; }), "");
}

// Nothing to copy: a zoom outside 1 .. 16, a part wholly off the screen. Nothing is
// drawn for them.
TEST_F(MagnifyScreen, NothingToCopyIsRefused) {
    Scene([&] {
        EXPECT_FALSE(gfx->MagnifyScreen(yRect(20, 20, 10, 10), 400, 300, 0));
        EXPECT_FALSE(gfx->MagnifyScreen(yRect(20, 20, 10, 10), 400, 300, yGLDevice::kMaxZoom + 1));
        EXPECT_FALSE(gfx->MagnifyScreen(yRect(-50, 20, 50, 10), 400, 300, 2));
        EXPECT_FALSE(gfx->MagnifyScreen(yRect(800, 20, 10, 10), 400, 300, 2));
        EXPECT_FALSE(gfx->MagnifyScreen(yRect(20, 20, 0, 10), 400, 300, 2));
    });
    yScreenPicture p(*gfx);
    ASSERT_TRUE(p.Valid());
    EXPECT_EQ(CompareArea(p, 400, 300, 40, 40, [](int, int) { return kGrey; }), "");
}

// The same frame with its copy again is not drawn, and the window keeps the copy; a
// change of what the copy reads draws the frame, and the copy shows it.
TEST_F(MagnifyScreen, AFrameWithACopyIsSkippedOnlyWhileItIsTheSame) {
    const yRect source(40, 40, 10, 10);
    auto frame = [&] { Scene([&] { gfx->MagnifyScreen(source, 400, 300, 4); }); };
    frame();
    const yGLDrawCounts before = gfx->GetDevice()->Counts();
    frame();
    const yGLDrawCounts same = Minus(gfx->GetDevice()->Counts(), before);
    EXPECT_EQ(same.presents, 0u) << ToString(same);
    EXPECT_EQ(same.unchanged, 1u) << ToString(same);
    {
        yScreenPicture p(*gfx);
        ASSERT_TRUE(p.Valid());
        EXPECT_EQ(ToString(p.At(400, 300)), ToString(Drawn(40, 40)));
    }

    // The pattern's pixels change: the copy reads the new ones.
    Paint(pattern, [](int, int) { return kRed; });
    const yGLDrawCounts mark = gfx->GetDevice()->Counts();
    frame();
    const yGLDrawCounts changed = Minus(gfx->GetDevice()->Counts(), mark);
    EXPECT_EQ(changed.presents, 1u) << ToString(changed);
    yScreenPicture p(*gfx);
    ASSERT_TRUE(p.Valid());
    EXPECT_EQ(CompareArea(p, 400, 300, 40, 40, [](int, int) { return kRed; }), "");

    // Another part, or another place, is another frame.
    for (const yRect& other : {yRect(41, 40, 10, 10), yRect(40, 40, 10, 11)}) {
        frame();
        const yGLDrawCounts m = gfx->GetDevice()->Counts();
        Scene([&] { gfx->MagnifyScreen(other, 400, 300, 4); });
        EXPECT_EQ(Minus(gfx->GetDevice()->Counts(), m).presents, 1u);
    }
    frame();
    const yGLDrawCounts m = gfx->GetDevice()->Counts();
    Scene([&] { gfx->MagnifyScreen(source, 401, 300, 4); });
    EXPECT_EQ(Minus(gfx->GetDevice()->Counts(), m).presents, 1u);
}
