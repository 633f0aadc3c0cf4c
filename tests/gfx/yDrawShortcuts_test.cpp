// The display back-end's draw shortcuts against the plain draw, on a real X server with
// Mesa's OpenGL: each scene is drawn with a shortcut and without any, and the two
// pictures read back must be the same pixel for pixel. The device's draw counts show
// that the shortcut was taken.

// GoogleTest before X11: X11's macros (None, Bool) collide with its names.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gfx/yGLDevice.h"
#include "gfx/ySurfaceManager.h"
#include "yDisplayFixture.h"

namespace {

// Transparent everywhere except: single opaque texels at cell corners and edges and at
// the last texel, a line of alpha 128, a texel of alpha 1, a 3 x 3 block across a cell
// corner, and an opaque band of whole cells.
yTestColor Sparse(int x, int y, int w, int h) {
    // The pair (15, 15) and (16, 16) touches a cell corner from both sides, so learning that is
    // off by one texel would lose one of them. For a 256 x 200 surface the last two points are
    // (255, 199) and (128, 160).
    auto on = [&](int px, int py) { return x == px && y == py; };
    if (on(0, 0) || on(15, 15) || on(16, 16) || on(31, 0) || on(w - 1, h - 1) || on(w / 2, h - 40))
        return {static_cast<uint8_t>(x * 3), 200, static_cast<uint8_t>(y * 5), 255};
    // The line runs from x = 20 to x = 235 when w is 256. It is translucent, so the cells it
    // crosses hold content but can't be drawn without blending.
    if (y == 50 && x >= 20 && x < w - 20) return {255, 255, 0, 128};
    // Alpha 1 is the least that still counts as content. The remainders keep the texel inside
    // smaller surfaces: at 150 x 100 it lands on (50, 30).
    if (on(200 % w, 30 % h)) return {255, 255, 255, 1};
    if (x >= 47 && x <= 49 && y >= 47 && y <= 49) return {0, 0, 255, 255};
    // On a surface 100 texels high only rows 96 to 99 of this band exist. The last texel is
    // decided by the first test above, so it keeps its own colour even where the band reaches it.
    if (y >= 96 && y < 128 && x >= 64 && x < 160) return Pattern(x, y);
    return {0, 0, 0, 0};
}

// A picture in which every texel is opaque.
yTestColor Opaque(int x, int y) { return {static_cast<uint8_t>(x * 5 + y), static_cast<uint8_t>(y * 3), static_cast<uint8_t>(x ^ y), 255}; }

}  // namespace

// Each test gets a running 800 x 600 display and a background that covers it. Cases set modifiers
// such as tint or alpha right before the draw they are meant for, because a draw uses them up.
class DrawShortcuts : public yDisplayTest {
protected:
    // The base class has to run first, as it brings up what StartGfx builds on. A fatal assertion
    // here makes GoogleTest skip the test body, so the tests use gfx and background without
    // checking them again.
    void SetUp() override {
        yDisplayTest::SetUp();
        ASSERT_TRUE(StartGfx());
        background = MakeSurface(800, 600, Pattern);
        ASSERT_NE(background, nullptr);
    }

    // The scene over the patterned background at half alpha, so that every pixel it
    // draws blends over something that varies; with `shortcuts` and plainly.
    std::string SameAsPlain(uint32_t shortcuts, const std::function<void()>& scene, yGLDrawCounts* counts = nullptr) {
        auto underlay = [&] {
            // Set inside the lambda because the underlay is drawn once for each of the two
            // pictures and the draw resets the alpha. Set only once outside, it would leave the
            // second background opaque and the pictures would differ.
            gfx->SetAlpha(0.5f);
            EXPECT_TRUE(gfx->DrawSurface(background, 0, 0));
        };
        // The class name is needed: this method hides the four-argument one of the base class, so
        // an unqualified call would not find it.
        return yDisplayTest::SameAsPlain(shortcuts, underlay, scene, counts);
    }

    ySurface_DirectX* background = nullptr;
};

// Surfaces of 256 x 200 have one tile (a 256 x 256 texture), so that the counts below
// are those of one tile: the draws of its opaque cells and of its other cells.
constexpr int kOneTileW = 256, kOneTileH = 200;

// Only the content-cell shortcut is on, so the counts show its effect alone: cells without content
// are left out and the rest go to the device as one list per tile.
TEST_F(DrawShortcuts, ContentCellsDrawTheSamePicture) {
    const int w = kOneTileW, h = kOneTileH;
    ySurface_DirectX* s = MakeSurface(w, h, [&](int x, int y) { return Sparse(x, y, w, h); });
    ASSERT_NE(s, nullptr);
    // The expected draw counts hold for a single tile only, so a different tiling stops the test
    // here instead of failing in every case below.
    ASSERT_EQ(s->tiles.size(), 1u);
    // White at alpha 0, so that a draw which ignored alpha would show up in the picture. The
    // expected result is no draw call at all, not a draw that changes nothing.
    ySurface_DirectX* empty = MakeSurface(100, 100, [](int, int) { return yTestColor{255, 255, 255, 0}; });
    ySurface_DirectX* faint = MakeSurface(100, 100, [](int x, int y) {
        return x == 40 && y == 70 ? yTestColor{255, 255, 255, 1} : yTestColor{255, 255, 255, 0};
    });
    ASSERT_TRUE(empty && faint);
    struct Case {
        const char* name;
        std::function<void()> scene;
        uint64_t draws;  // one a drawn surface that holds content: its cells in one list
        bool cells;      // the lists hold more than one rectangle
    };
    const Case cases[] = {
        {"untransformed", [&] { gfx->DrawSurface(s, 37, 61); }, 1, true},
        {"partly off the screen", [&] { gfx->DrawSurface(s, -5, -7); gfx->DrawSurface(s, 700, 500); }, 2, true},
        {"tinted", [&] { gfx->SetTintColor(1.0f, 0.5f, 0.25f); gfx->DrawSurface(s, 100, 100); }, 1, true},
        {"at half alpha", [&] { gfx->SetAlpha(0.5f); gfx->DrawSurface(s, 100, 100); }, 1, true},
        {"added", [&] { gfx->SetAdditiveBlend(true); gfx->DrawSurface(s, 100, 100); }, 1, true},
        {"by id, twice over itself", [&] { gfx->DrawSurface(s, 10, 10); gfx->DrawSurface(s, 18, 12); }, 2, true},
        {"a surface of alpha 0 draws nothing", [&] { gfx->DrawSurface(empty, 300, 300); }, 0, false},
        {"one texel of alpha 1 is content: one cell", [&] { gfx->DrawSurface(faint, 300, 300); }, 1, false},
    };
    for (const Case& c : cases) {
        yGLDrawCounts counts;
        EXPECT_EQ(SameAsPlain(YDRAW_CONTENT_CELLS, c.scene, &counts), "") << c.name;
        EXPECT_EQ(counts.draws, c.draws) << c.name << ": " << ToString(counts);
        if (c.cells) {
            // A rectangle takes two triangles, so more than two per draw proves that the list
            // holds several rectangles. A surface sent as one whole quad would give exactly two.
            EXPECT_GT(counts.triangles, 2 * counts.draws) << c.name << ": " << ToString(counts);
        } else {
            // This covers both small cases: the empty surface gives 0 triangles for 0 draws, the
            // faint one 2 triangles for 1 draw.
            EXPECT_EQ(counts.triangles, 2 * counts.draws) << c.name << ": " << ToString(counts);
        }
        EXPECT_EQ(counts.unblended, 0u) << c.name;
    }
}

// All shortcuts are allowed here, yet each scene must fall back to a single whole quad. The sparse
// surface is used because an untransformed draw of it would be split, so a missed fallback shows
// in the counts.
TEST_F(DrawShortcuts, DrawsThatCellsCannotCarryStayWhole) {
    const int w = kOneTileW, h = kOneTileH;
    ySurface_DirectX* s = MakeSurface(w, h, [&](int x, int y) { return Sparse(x, y, w, h); });
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->tiles.size(), 1u);
    struct Case {
        const char* name;
        std::function<void()> scene;
    };
    const Case cases[] = {
        {"stretched", [&] { gfx->SetTargetRect(0, 0, 800, 600); gfx->DrawSurface(s, 0, 0); }},
        {"scaled", [&] { gfx->SetScale(1.5f, 0.75f); gfx->DrawSurface(s, 100, 100); }},
        {"rotated", [&] { gfx->SetRotation(30.0f); gfx->DrawSurface(s, 200, 150); }},
        {"smooth", [&] { gfx->DrawSurfaceSmooth(s, 100.25f, 50.5f); }},
        {"repeated", [&] { gfx->SetRepeat(2, 1); gfx->DrawSurface(s, 0, 0); }},
        {"corners of different colours", [&] {
             // These colours are set on the surface, not on gfx, and the same surface is drawn
             // again for the plain picture and by the later cases. The scene therefore ends by
             // setting opaque white again.
             s->SetCornerColor(1, 0, 0, 1, 0);
             s->SetCornerColor(0, 1, 0, 0.5f, 3);
             gfx->DrawSurface(s, 100, 100);
             s->SetCornerColor(1, 1, 1, 1, 4);
         }},
        {"clipped", [&] { yRect clip(10, 10, 200, 150); gfx->DrawSurfaceClipped(s, &clip, 50, 60); }},
        {"through another viewport", [&] {
             // The viewport is state of gfx that outlasts the draw, so the scene puts the full
             // window back. Otherwise the next underlay would be drawn through the small one.
             gfx->SetViewport(10, 5, 400, 300);
             gfx->DrawSurface(s, 100, 100);
             gfx->SetViewport(0, 0, 800, 600);
         }},
    };
    for (const Case& c : cases) {
        yGLDrawCounts counts;
        EXPECT_EQ(SameAsPlain(YDRAW_ALL, c.scene, &counts), "") << c.name;
        EXPECT_EQ(counts.draws, 1u) << c.name << ": the whole quad, " << ToString(counts);
        EXPECT_EQ(counts.unblended + counts.scissored, 0u) << c.name;
    }
}

// Blending can be skipped only where the result doesn't depend on what lies below. The cases vary
// first the texels, then the modifiers: half alpha, additive blending or a translucent vertex
// makes even opaque texels need blending.
TEST_F(DrawShortcuts, OpaqueCellsDrawUnblendedWithTheSamePicture) {
    // An opaque picture with one texel of alpha 254, a keyed one and the sparse surface.
    const int w = kOneTileW, h = kOneTileH;
    ySurface_DirectX* sparse = MakeSurface(w, h, [&](int x, int y) { return Sparse(x, y, w, h); });
    // One texel of alpha 254 must keep its own cell blended while the other cells still go
    // unblended, which is why one unblended draw is expected and not none.
    ySurface_DirectX* nearly = MakeSurface(w, h, [](int x, int y) {
        yTestColor c = Opaque(x, y);
        if (x == 150 && y == 100) c.a = 254;
        return c;
    });
    // Keyed blocks of 20 x 30 texels, by integer division: (40, 30) gives 2 + 1 = 3 and is keyed,
    // (25, 0) gives 1 and is not. Opaque never yields the key colour itself: green 0 needs y = 0,
    // blue 255 then needs x = 255, and there red is 1275 mod 256 = 251.
    ySurface_DirectX* keyed = MakeSurface(w, h, [](int x, int y) {
        return (x / 20 + y / 30) % 3 == 0 ? yTestColor{255, 0, 255, 255} : Opaque(x, y);
    });
    ASSERT_TRUE(sparse && nearly && keyed);
    ASSERT_EQ(nearly->tiles.size(), 1u);
    keyed->SetColorKey(0xFF00FF);
    struct Case {
        const char* name;
        std::function<void()> scene;
        uint64_t unblended;  // draws without blending
    };
    const Case cases[] = {
        {"sparse", [&] { gfx->DrawSurface(sparse, 37, 61); }, 1},
        {"opaque but one texel", [&] { gfx->DrawSurface(nearly, 400, 300); }, 1},
        {"colour key", [&] { gfx->DrawSurface(keyed, 100, 250); }, 1},
        {"tinted opaque", [&] { gfx->SetTintColor(0.5f, 1.0f, 0.5f); gfx->DrawSurface(nearly, 10, 10); }, 1},
        {"at half alpha: blended", [&] { gfx->SetAlpha(0.5f); gfx->DrawSurface(nearly, 10, 10); }, 0},
        {"added: blended", [&] { gfx->SetAdditiveBlend(true); gfx->DrawSurface(nearly, 10, 10); }, 0},
        {"transparent corner: blended", [&] {
             nearly->SetVertexAlpha(0.75f);
             gfx->DrawSurface(nearly, 10, 10);
             nearly->SetVertexAlpha(1.0f);
         }, 0},
    };
    for (const Case& c : cases) {
        yGLDrawCounts counts;
        EXPECT_EQ(SameAsPlain(YDRAW_ALL, c.scene, &counts), "") << c.name;
        EXPECT_EQ(counts.unblended, c.unblended) << c.name << ": " << ToString(counts);
    }
}

// Filtering mixes neighbouring texels, so pixels near a tile's edge may be partly transparent even
// in an opaque picture. Only the inside can be drawn unblended, and the border has to stay
// blended.
TEST_F(DrawShortcuts, ScaledOpaquePicturesDrawTheirInsideUnblended) {
    struct Size {
        int w, h;
    };
    struct Case {
        const char* name;
        Size size;
        yRect target;       // width 0: SetScale(scale) instead
        float scaleX, scaleY;
        bool inside;        // some pixels are made from opaque texels only
    };
    const Case cases[] = {
        {"640 x 480 stretched to the window", {640, 480}, {0, 0, 800, 600}, 0, 0, true},
        {"1920 x 1080 shrunk to the window", {1920, 1080}, {0, 0, 800, 600}, 0, 0, true},
        {"one tile filled to its edges, stretched", {256, 256}, {0, 0, 800, 600}, 0, 0, true},
        {"one tile, stretched", {kOneTileW, kOneTileH}, {0, 0, 800, 600}, 0, 0, true},
        {"its own size, filtered", {300, 200}, {50, 40, 300, 200}, 0, 0, true},
        {"partly off the screen, odd scale", {300, 200}, {-37, 25, 877, 533}, 0, 0, true},
        {"scaled about its centre", {200, 150}, {0, 0, 0, 0}, 2.5f, 1.25f, true},
        {"shrunk to three pixels", {kOneTileW, kOneTileH}, {100, 100, 3, 3}, 0, 0, false},
    };
    // Each case makes its own surface and releases it at the end of the pass, after the last use
    // of s->tiles.
    for (const Case& c : cases) {
        int id = -1;
        ySurface_DirectX* s = MakeSurface(c.size.w, c.size.h, Opaque, &id);
        ASSERT_NE(s, nullptr) << c.name;
        auto scene = [&] {
            if (c.target.w != 0)
                gfx->SetTargetRect(c.target.x, c.target.y, c.target.w, c.target.h);
            else
                gfx->SetScale(c.scaleX, c.scaleY);
            gfx->DrawSurface(s, 120, 90);
        };
        yGLDrawCounts counts;
        EXPECT_EQ(SameAsPlain(YDRAW_UNBLENDED, scene, &counts), "") << c.name;
        // Each tile's quad, in parts each kept by the scissor: its inside unblended.
        EXPECT_EQ(counts.scissored, counts.draws) << c.name << ": " << ToString(counts);
        EXPECT_GE(counts.draws, s->tiles.size()) << c.name << ": " << ToString(counts);
        if (c.inside) {
            EXPECT_GE(counts.unblended, 1u) << c.name << ": " << ToString(counts);
            // At most one unblended part per tile: the inside is a single rectangle, and the
            // remaining draws are its blended border.
            EXPECT_LE(counts.unblended, s->tiles.size()) << c.name << ": " << ToString(counts);
        } else {
            // Shrinking 256 x 200 to 3 x 3 makes each pixel span about 85 x 67 texels, so no pixel
            // is left that is clear of the edges.
            EXPECT_EQ(counts.unblended, 0u) << c.name << ": " << ToString(counts);
        }
        gfx->GetSurfaceManager()->Release(id);
    }
}

// What a surface's content allows is decided once for each content: a picture that
// changes between draws is decided again, so that one drawn unblended while all its
// texels were opaque is blended once it holds transparent ones, and the other way round.
TEST_F(DrawShortcuts, AChangedPictureIsDecidedAgain) {
    int id = -1;
    ySurface_DirectX* s = MakeSurface(320, 240, Opaque, &id);
    ASSERT_NE(s, nullptr);
    auto holed = [](int x, int y) {
        yTestColor c = Opaque(x, y);
        if (x >= 100 && x < 200 && y >= 80 && y < 160) c.a = 0;
        return c;
    };
    auto scene = [&] {
        gfx->SetScale(1.5f, 1.5f);
        gfx->DrawSurface(s, 200, 150);
    };
    struct Step {
        const char* name;
        std::function<yTestColor(int, int)> paint;
        bool unblended;  // the inside is drawn without blending
    };
    const Step steps[] = {
        {"all opaque", Opaque, true},
        {"the same pixels again", Opaque, true},
        {"a transparent hole", holed, false},
        {"all opaque again", Opaque, true},
    };
    for (const Step& step : steps) {
        Paint(s, step.paint);
        yGLDrawCounts counts;
        EXPECT_EQ(SameAsPlain(YDRAW_UNBLENDED, scene, &counts), "") << step.name;
        if (step.unblended) {
            EXPECT_GE(counts.unblended, 1u) << step.name << ": " << ToString(counts);
        } else {
            EXPECT_EQ(counts.unblended, 0u) << step.name << ": " << ToString(counts);
        }
    }
    gfx->GetSurfaceManager()->Release(id);
}

// Unlike the untransformed draw, a scaled one isn't split by cells, so a single texel that is not
// opaque keeps the whole picture blended.
TEST_F(DrawShortcuts, ScaledPicturesThatAreNotAllOpaqueStayBlended) {
    const int w = 320, h = 240;
    ySurface_DirectX* nearly = MakeSurface(w, h, [](int x, int y) {
        yTestColor c = Opaque(x, y);
        if (x == 200 && y == 120) c.a = 254;
        return c;
    });
    ySurface_DirectX* keyed = MakeSurface(w, h, [](int x, int y) {
        return x == 10 && y == 10 ? yTestColor{255, 0, 255, 255} : Opaque(x, y);
    });
    ySurface_DirectX* opaque = MakeSurface(w, h, Opaque);
    ASSERT_TRUE(nearly && keyed && opaque);
    keyed->SetColorKey(0xFF00FF);
    struct Case {
        const char* name;
        std::function<void()> scene;
    };
    const Case cases[] = {
        {"one texel of alpha 254", [&] { gfx->SetTargetRect(0, 0, 800, 600); gfx->DrawSurface(nearly, 0, 0); }},
        {"one keyed texel", [&] { gfx->SetTargetRect(0, 0, 800, 600); gfx->DrawSurface(keyed, 0, 0); }},
        {"rotated", [&] { gfx->SetTargetRect(0, 0, 800, 600); gfx->SetRotation(10); gfx->DrawSurface(opaque, 0, 0); }},
        {"at half alpha", [&] { gfx->SetTargetRect(0, 0, 800, 600); gfx->SetAlpha(0.5f); gfx->DrawSurface(opaque, 0, 0); }},
        {"added", [&] { gfx->SetTargetRect(0, 0, 800, 600); gfx->SetAdditiveBlend(true); gfx->DrawSurface(opaque, 0, 0); }},
    };
    for (const Case& c : cases) {
        yGLDrawCounts counts;
        EXPECT_EQ(SameAsPlain(YDRAW_ALL, c.scene, &counts), "") << c.name;
        // The three surfaces have the same size and so the same number of tiles, which lets the
        // count of one stand for all.
        EXPECT_EQ(counts.draws, opaque->tiles.size()) << c.name << ": whole quads, " << ToString(counts);
        EXPECT_EQ(counts.unblended + counts.scissored, 0u) << c.name;
    }
}

// Guards against stale content: cells learnt from an earlier picture would leave out new texels or
// draw translucent ones unblended.
TEST_F(DrawShortcuts, ASurfaceChangedAfterADrawIsLearntAgain) {
    const int w = kOneTileW, h = kOneTileH;
    int step = 0;
    // Each step moves the content: another cell, then opaque everywhere, then empty,
    // then a single texel.
    auto paint = [&](int x, int y) -> yTestColor {
        // The lambda captures step by reference, so changing step changes what the next Paint
        // produces.
        switch (step) {
            case 0: return Sparse(x, y, w, h);
            case 1: return x >= 200 && y < 40 ? Opaque(x, y) : yTestColor{0, 0, 0, 0};
            case 2: return Opaque(x, y);
            case 3: return {0, 0, 0, 0};
            default: return x == 123 && y == 45 ? yTestColor{255, 0, 0, 255} : yTestColor{0, 0, 0, 0};
        }
    };
    ySurface_DirectX* s = MakeSurface(w, h, paint);
    ASSERT_NE(s, nullptr);
    // Opaque and other cells, both; one opaque rectangle; nothing; one cell.
    const uint64_t drawsWithContent[] = {2, 2, 1, 0, 1};
    // The loop runs on the outer step, not on a variable of its own, because paint reads that one.
    // Step 0 was already painted by MakeSurface.
    for (step = 0; step < 5; ++step) {
        if (step > 0) Paint(s, paint);
        // The second pass draws the unchanged surface stretched, so it relies on what was learnt
        // for the first.
        for (bool stretched : {false, true}) {
            auto scene = [&] {
                if (stretched) gfx->SetTargetRect(0, 0, 800, 600);
                gfx->DrawSurface(s, 250, 200);
            };
            yGLDrawCounts counts;
            EXPECT_EQ(SameAsPlain(YDRAW_ALL, scene, &counts), "") << "step " << step << (stretched ? ", stretched" : "");
            // The table holds counts for draws split by cells. A stretched draw is divided
            // differently, so only its picture is compared.
            if (!stretched) {
                EXPECT_EQ(counts.draws, drawsWithContent[step]) << "step " << step << ": " << ToString(counts);
            }
        }
    }
}

TEST_F(DrawShortcuts, SurfacesOfSeveralTilesUseTheCellsOfEachTile) {
    // The limit must be set before the surfaces are made, since it decides their tiling. With at
    // most 64 texels a side, 150 x 100 needs at least 3 x 2 tiles.
    gfx->LimitMaxTextureSize(64);
    const int w = 150, h = 100;
    ySurface_DirectX* s = MakeSurface(w, h, [&](int x, int y) { return Sparse(x, y, w, h); });
    ySurface_DirectX* o = MakeSurface(w, h, Opaque);
    ASSERT_TRUE(s && o);
    ASSERT_GT(s->tiles.size(), 1u);
    yGLDrawCounts counts;
    EXPECT_EQ(SameAsPlain(YDRAW_ALL, [&] { gfx->DrawSurface(s, 100, 100); }, &counts), "");
    EXPECT_GT(counts.triangles, 0u);
    EXPECT_EQ(SameAsPlain(YDRAW_ALL, [&] { gfx->DrawSurface(o, 400, 100); }, &counts), "");
    // Every tile of the opaque surface is opaque throughout, so each gives exactly one unblended
    // draw.
    EXPECT_EQ(counts.unblended, o->tiles.size()) << ToString(counts);
    // Stretched: each tile's inset quad, its inside unblended.
    EXPECT_EQ(SameAsPlain(YDRAW_ALL, [&] { gfx->SetTargetRect(0, 0, 800, 600); gfx->DrawSurface(o, 0, 0); }, &counts), "");
    EXPECT_EQ(counts.unblended, o->tiles.size()) << ToString(counts);
    EXPECT_EQ(counts.scissored, counts.draws) << ToString(counts);
}

// Content is learnt during an upload, so turning the shortcuts on later has no effect on a surface
// until its texels are uploaded again.
TEST_F(DrawShortcuts, SurfacesUploadedWithoutShortcutsDrawPlainlyUntilTheirNextUpload) {
    gfx->SetDrawShortcuts(0);
    ySurface_DirectX* s = MakeSurface(200, 100, Opaque);
    ASSERT_NE(s, nullptr);
    s->Prepare();  // uploaded now, with no shortcut on
    gfx->SetDrawShortcuts(YDRAW_ALL);
    yGLDrawCounts counts;
    EXPECT_EQ(SameAsPlain(YDRAW_ALL, [&] { gfx->DrawSurface(s, 10, 10); }, &counts), "");
    EXPECT_EQ(counts.unblended, 0u) << "nothing learnt: " << ToString(counts);
    // The colours are the same as before. What counts is the write lock, which brings on a new
    // upload, this time with the shortcuts on.
    Paint(s, Opaque);
    EXPECT_EQ(SameAsPlain(YDRAW_ALL, [&] { gfx->DrawSurface(s, 10, 10); }, &counts), "");
    EXPECT_EQ(counts.unblended, 1u) << "learnt at the upload: " << ToString(counts);
}
