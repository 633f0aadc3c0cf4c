// The draw shortcuts on the 16-bit X server of this binary (yGfx_SDL_DirectX_16bit_test
// starts it): A1R5G5B5 textures, whose one alpha bit the content is learnt from, drawn
// with and without the shortcuts into a 16-bit window.

#include <gtest/gtest.h>

#include "yDisplayFixture.h"

using SixteenBitShortcuts = yDisplayTest;

TEST_F(SixteenBitShortcuts, ShortcutsDrawTheSamePictureWithOneAlphaBit) {
    ASSERT_TRUE(StartGfx(640, 480, 16));
    ASSERT_EQ(gfx->GetAlphaBits(), 1);
    const yTestColor magenta{255, 0, 255, 255};
    // Keyed, translucent (transparent in A1R5G5B5) and opaque texels in scattered cells.
    ySurface_DirectX* sparse = MakeSurface(256, 200, [&](int x, int y) {
        if (x >= 32 && x < 96 && y >= 16 && y < 64) return Pattern(x, y);
        if (x == 150 && y == 150) return magenta;
        if (y == 100 && x > 10 && x < 240) return yTestColor{255, 255, 0, 200};
        if (x == 200 && y == 20) return yTestColor{0, 255, 0, 255};
        return magenta;
    });
    ySurface_DirectX* opaque = MakeSurface(320, 240, Pattern);
    ySurface_DirectX* under = MakeSurface(640, 480, Pattern);
    ASSERT_TRUE(sparse && opaque && under);
    sparse->SetColorKey(0xFF00FF);
    auto underlay = [&] {
        gfx->SetAlpha(0.5f);
        gfx->DrawSurface(under, 0, 0);
    };
    struct Case {
        const char* name;
        std::function<void()> scene;
    };
    const Case cases[] = {
        {"keyed, untransformed", [&] { gfx->DrawSurface(sparse, 40, 30); }},
        {"opaque, untransformed", [&] { gfx->DrawSurface(opaque, 100, 100); }},
        {"opaque, stretched", [&] { gfx->SetTargetRect(0, 0, 640, 480); gfx->DrawSurface(opaque, 0, 0); }},
    };
    for (const Case& c : cases) {
        yGLDrawCounts counts;
        EXPECT_EQ(SameAsPlain(YDRAW_ALL, underlay, c.scene, &counts), "") << c.name;
        EXPECT_GE(counts.unblended, 1u) << c.name << ": " << ToString(counts);
    }
}
