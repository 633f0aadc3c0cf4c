// The camera picture drawn in its place on a real display, read back: in its own shape
// it covers exactly its rectangle and the bars beside it are black even when the frame
// is cleared to another colour; stretched, or of a 4:3 shape, it covers the area as the
// gauge has always drawn it, pixel for pixel. Built twice: on a 32-bit display of
// 800 x 600, and (PG_PICTURE_DEPTH 16) on a 16-bit X server of its own, whose display
// comes up at 640 x 480 with A1R5G5B5 textures of one alpha bit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/CCameraPicture.h"
#include "capture/CGStreamer.h"
#include "capture/CCaptureRenderer.h"
#include "capture/CVideoCapture.h"
#include "gfx/yGfx.h"
#include "yDisplayFixture.h"
#include "yTestDisplay.h"

#ifndef PG_PICTURE_DEPTH
#define PG_PICTURE_DEPTH 32
#endif

namespace {

#if PG_PICTURE_DEPTH == 16
// One 16-bit server for the whole binary.
class SixteenBitServer : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(server.Start("800x600x16"));
        server.Export();
    }
    void TearDown() override { server.Stop(); }
    yTestDisplay server;
};
const ::testing::Environment* const kServer = ::testing::AddGlobalTestEnvironment(new SixteenBitServer);
constexpr uint16_t kWidth = 640, kHeight = 480;
// 5 and 6 bits a channel: a colour read back lies this far from the one drawn, summed.
constexpr int kColourError = 16;
#else
constexpr uint16_t kWidth = 800, kHeight = 600;
constexpr int kColourError = 0;
#endif

// The picture's colour, and the frame's ground, which the bars must not show.
const yTestColor kOrange{200, 100, 40, 255};
const yTestColor kBlack{0, 0, 0, 255};

int Distance(const yTestColor& a, const yTestColor& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

class PictureOnScreen : public yDisplayTest {
protected:
    void SetUp() override {
        yDisplayTest::SetUp();
        ASSERT_TRUE(StartGfx(kWidth, kHeight, PG_PICTURE_DEPTH));
        ASSERT_TRUE(CGStreamer::Init());
        picture.Init();
        ASSERT_NE(picture.BarSurfaceId(), -1);
    }
    void TearDown() override {
        renderer.reset();
        picture.Release();
        yDisplayTest::TearDown();
    }
    // A renderer whose picture is w x h of pixels num:den, every pixel c.
    void Camera(int w, int h, uint32_t num, uint32_t den, const yTestColor& c) {
        renderer = std::make_unique<CCaptureRenderer>(true);
        CCaptureMediaType t;
        t.majorType = "video/x-raw";
        t.subtype = "BGR";
        t.hasFormat = true;
        t.header.biWidth = w;
        t.header.biHeight = h;
        t.header.biBitCount = 24;
        t.pixelAspectNum = num;
        t.pixelAspectDen = den;
        ASSERT_TRUE(renderer->CheckMediaType(t));
        renderer->Update();
        const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
        std::vector<uint8_t> frame(stride * size_t(h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = frame.data() + size_t(y) * stride + size_t(x) * 3;
                p[0] = c.b;
                p[1] = c.g;
                p[2] = c.r;
            }
        ASSERT_TRUE(renderer->DoRenderSample(frame.data(), frame.size()));
    }
    // The frame cleared to blue, with the picture drawn.
    void DrawPicture(bool stretched) {
        gfx->SetClearColor(0, 0, 1, 1);
        ASSERT_TRUE(gfx->Frame_Begin());
        picture.Draw(*gfx, renderer.get(), stretched);
        ASSERT_EQ(gfx->Frame_End(), 0);
    }

    CCameraPicture picture;
    std::unique_ptr<CCaptureRenderer> renderer;
};

}  // namespace

// In its own shape: the picture's colour inside its rectangle (its first and last rows
// and columns at least partly, filtering mixing in what lies beyond its last texels),
// black beside it, on the part of the 800 x 600 area the display shows.
TEST_F(PictureOnScreen, BetweenBarsThePictureCoversItsRectangleAndTheBarsAreBlack) {
    struct Case {
        const char* name;
        int w, h;
        uint32_t num, den;
        yRect rect;
    };
    const Case cases[] = {
        {"16:9", 640, 360, 1, 1, {0, 75, 800, 450}},
        {"16:9 of 64:45 pixels", 720, 576, 64, 45, {0, 75, 800, 450}},
        {"1:1", 480, 480, 1, 1, {100, 0, 600, 600}},
        {"an odd row left over", 1024, 600, 1, 1, {0, 65, 800, 469}},
        {"an odd column left over", 800, 720, 1, 1, {66, 0, 667, 600}},
        {"its own size between bars", 800, 450, 1, 1, {0, 75, 800, 450}},
        {"enlarged by an odd number of pixels", 321, 180, 1, 1, {0, 75, 800, 449}},
    };
    for (const Case& c : cases) {
        Camera(c.w, c.h, c.num, c.den, kOrange);
        EXPECT_EQ(CCameraPicture::Place(*renderer, false), c.rect) << c.name;
        DrawPicture(false);
        yScreenPicture shot(*gfx);
        ASSERT_TRUE(shot.Valid());
        int wrong = 0, bars = 0;
        std::string first;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const yTestColor got = shot.At(x, y);
                const bool inside = x >= c.rect.x && x < c.rect.x + c.rect.w && y >= c.rect.y && y < c.rect.y + c.rect.h;
                const bool edge = x == c.rect.x || x == c.rect.x + c.rect.w - 1 || y == c.rect.y ||
                                  y == c.rect.y + c.rect.h - 1;
                bool ok = true;
                if (!inside) {
                    ++bars;
                    ok = got == kBlack;
                } else if (!edge) {
                    ok = Distance(got, kOrange) <= kColourError;
                } else {
                    // The edge: the picture, with what filtering takes from beyond its
                    // last texel (as at the window's edge of a stretched picture).
                    ok = got.r >= 64;
                }
                if (!ok && wrong++ == 0)
                    first = "(" + std::to_string(x) + "," + std::to_string(y) + ") is " + ToString(got);
            }
        EXPECT_EQ(wrong, 0) << c.name << ": first " << first;
        EXPECT_GT(bars, 1000) << c.name << ": no bar on the display";
    }
}

// Stretched, or of a 4:3 shape (within rounding): the area as the gauge has always drawn
// it, pixel for pixel: stretched by the target rectangle, unscaled at exactly 800 x 600.
TEST_F(PictureOnScreen, StretchedOrOf4By3ShapeThePictureIsDrawnAsAlways) {
    struct Case {
        const char* name;
        int w, h;
        uint32_t num, den;
        bool stretched;
    };
    const Case cases[] = {
        {"16:9 stretched", 640, 360, 1, 1, true},
        {"1:1 stretched", 480, 480, 1, 1, true},
        {"640 x 480", 640, 480, 1, 1, false},
        {"320 x 240 stretched", 320, 240, 1, 1, true},
        {"1365 x 1024, 4:3 within rounding", 1365, 1024, 1, 1, false},
        {"PAL 4:3 of 16:15 pixels", 720, 576, 16, 15, false},
        {"800 x 600", 800, 600, 1, 1, false},
        {"800 x 600 stretched", 800, 600, 1, 1, true},
    };
    for (const Case& c : cases) {
        // A picture whose every pixel differs from its neighbours shows any change of
        // scale or place.
        renderer.reset();
        Camera(c.w, c.h, c.num, c.den, kOrange);
        ySurface* s = gfx->GetSurfaceManager()->Get(renderer->pictureSurfaceId());
        ASSERT_NE(s, nullptr);
        Paint(s, Pattern);
        EXPECT_EQ(CCameraPicture::Place(*renderer, c.stretched), yRect(0, 0, 800, 600)) << c.name;

        DrawPicture(c.stretched);
        yScreenPicture got(*gfx);
        ASSERT_TRUE(got.Valid());
        gfx->SetClearColor(0, 0, 1, 1);
        ASSERT_TRUE(gfx->Frame_Begin());
        if (c.w != 800 || c.h != 600) gfx->SetTargetRect(0, 0, 800, 600);
        gfx->DrawSurfaceById(renderer->pictureSurfaceId(), 0, 0);
        ASSERT_EQ(gfx->Frame_End(), 0);
        yScreenPicture want(*gfx);
        ASSERT_TRUE(want.Valid());
        EXPECT_EQ(CompareArea(got, 0, 0, kWidth, kHeight, [&](int x, int y) { return want.At(x, y); }), "") << c.name;
    }
}

// Turned, the picture stands upside down in the very place it had: each quarter's colour
// where the opposite quarter's was, the bars black as before, and the next draw as
// always.
TEST_F(PictureOnScreen, TurnedThePictureStandsUpsideDownInItsPlace) {
    const yTestColor quarters[4] = {{220, 40, 40, 255}, {40, 220, 40, 255}, {40, 40, 220, 255}, {220, 220, 40, 255}};
    struct Case {
        const char* name;
        int w, h;
        bool stretched;
    };
    const Case cases[] = {
        {"640 x 480 over the area", 640, 480, false},
        {"800 x 600 unscaled", 800, 600, false},
        {"16:9 between bars", 640, 360, false},
        {"its own size between bars", 800, 450, false},
        {"16:9 stretched", 640, 360, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.reset();
        Camera(c.w, c.h, 1, 1, kOrange);
        ySurface* s = gfx->GetSurfaceManager()->Get(renderer->pictureSurfaceId());
        ASSERT_NE(s, nullptr);
        Paint(s, [&](int x, int y) { return quarters[(y * 2 / c.h) * 2 + x * 2 / c.w]; });
        const yRect place = CCameraPicture::Place(*renderer, c.stretched);
        gfx->SetClearColor(0, 0, 1, 1);
        ASSERT_TRUE(gfx->Frame_Begin());
        picture.Draw(*gfx, renderer.get(), c.stretched, true);
        ASSERT_EQ(gfx->Frame_End(), 0);
        yScreenPicture shot(*gfx);
        ASSERT_TRUE(shot.Valid());
        for (int q = 0; q < 4; ++q) {
            // The middle of quarter q on the screen shows the opposite quarter, 3 - q.
            const int x = place.x + place.w * (1 + 2 * (q % 2)) / 4, y = place.y + place.h * (1 + 2 * (q / 2)) / 4;
            if (x >= kWidth || y >= kHeight) continue;
            EXPECT_LE(Distance(shot.At(x, y), quarters[3 - q]), kColourError)
                << "quarter " << q << " at (" << x << "," << y << ") is " << ToString(shot.At(x, y));
        }
        if (place.y > 0) {
            EXPECT_EQ(ToString(shot.At(400, place.y - 1)), ToString(kBlack)) << "the top bar";
            EXPECT_EQ(ToString(shot.At(400, place.y + place.h)), ToString(kBlack)) << "the bottom bar";
            EXPECT_NE(ToString(shot.At(400, place.y)), ToString(kBlack)) << "the picture's first row";
        }
        // Nothing of the turn is left for the next draw: the bars' square, and a picture
        // drawn after it, stand as always.
        gfx->SetClearColor(0, 0, 1, 1);
        ASSERT_TRUE(gfx->Frame_Begin());
        picture.Draw(*gfx, renderer.get(), c.stretched, true);
        picture.Draw(*gfx, renderer.get(), c.stretched, false);
        ASSERT_EQ(gfx->Frame_End(), 0);
        yScreenPicture after(*gfx);
        ASSERT_TRUE(after.Valid());
        const int x = place.x + place.w / 4, y = place.y + place.h / 4;
        if (x < kWidth && y < kHeight) {
            EXPECT_LE(Distance(after.At(x, y), quarters[0]), kColourError);
        }
    }
}
