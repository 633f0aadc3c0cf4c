// The display back-end against a real X server and Mesa's OpenGL: placements, filtering,
// blending and modifiers read back from the presented picture.

// GoogleTest before X11: X11's macros (None, Bool) collide with its names.
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <GL/gl.h>

#include "gfx/yGLDevice.h"
#include "gfx/yGLTexture.h"
#include "gfx/yNativeWindow.h"
#include "gfx/ySurfaceManager.h"
#include "yDisplayFixture.h"
#include "yTestDir.h"
#include "yTestLog.h"

namespace {

// The fourth value is 255 in these five because captured pixels are compared with them as opaque:
// the clear test below expects 255 there even after clearing with alpha 0.
const yTestColor kBlack{0, 0, 0, 255};
const yTestColor kRed{255, 0, 0, 255};
const yTestColor kGreen{0, 255, 0, 255};
const yTestColor kBlue{0, 0, 255, 255};
const yTestColor kWhite{255, 255, 255, 255};

// Rough equality for filtered or blended pixels.
bool Near(const yTestColor& a, const yTestColor& b, int tolerance) {
    // Compares red, green and blue one by one and leaves the fourth value out. The bound is
    // inclusive: with a tolerance of 8, a channel of 247 still passes for 255 and 246 does not.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Quadrants: top-left red, top-right green, bottom-left blue, bottom-right white.
std::function<yTestColor(int, int)> Quadrants(int w, int h) {
    // The sizes are captured by value, so the returned function stays usable after Quadrants has
    // returned. The halves use integer division: 100 x 50 splits at x = 50 and y = 25, so columns
    // 0 to 49 count as left and rows 0 to 24 as top.
    return [w, h](int x, int y) {
        const bool right = x >= w / 2, bottom = y >= h / 2;
        if (!right && !bottom) return kRed;
        if (right && !bottom) return kGreen;
        // The first test has already returned for the top-left quarter, so a pixel that is not on
        // the right here must be at the bottom.
        if (!right) return kBlue;
        return kWhite;
    };
}

}  // namespace

using DisplayBackend = yDisplayTest;

// ---- start-up --------------------------------------------------------------------------

TEST_F(DisplayBackend, InitOpensTheWindowAndReportsTheDisplay) {
    // The log object has to exist before StartGfx, because the messages looked up below are
    // written during start-up.
    yTestLog log;
    ASSERT_TRUE(StartGfx());
    EXPECT_EQ(gfx->GetWidth(), 800);
    EXPECT_EQ(gfx->GetHeight(), 600);
    EXPECT_EQ(gfx->GetScreenRect(), yRect(0, 0, 800, 600));
    EXPECT_EQ(gfx->GetAlphaBits(), 8);
    ASSERT_NE(gfx->GetScreenSurface(), nullptr);
    EXPECT_EQ(gfx->GetScreenSurface()->width, 800);
    ASSERT_NE(gfx->GetSurfaceManager(), nullptr);
    EXPECT_TRUE(log.Has("yGfx_SDL:Init, Created Display Mode: 800x600 @ 32 Bit")) << log.Dump();
    EXPECT_TRUE(log.Has("yGfx_SDL_DirectX:Init, Created Display Mode: 800x600 @ 32 Bit (8,8,8, 8)"))
        << log.Dump();
    // The maximum texture size is the device's limit, a power of two.
    const int32_t m = gfx->GetMaxTextureSize();
    // A power of two has a single bit set, so m & (m - 1) leaves nothing: 2048 & 2047 is 0, while
    // 3000 & 2999 is 2992. Zero would pass that test as well, which is why the lower bound of 64
    // is checked first.
    EXPECT_GE(m, 64);
    EXPECT_EQ(m & (m - 1), 0);
    EXPECT_TRUE(log.Has("- max texture size: " + std::to_string(m))) << log.Dump();
    // The window handle SDL made is recorded, and the window is centred on the desktop.
    const yNativeWindow& native = yNativeWindow::Get();
    // An ASSERT rather than an EXPECT, since the Xlib calls below need a real window to work on.
    ASSERT_NE(native.window, 0u);
    Display* dpy = static_cast<Display*>(native.display);
    int rx = 0, ry = 0;
    Window child;
    // Translating the window's own (0, 0) to the root window gives its place on the desktop
    // whatever parent it sits in. On a 1024 x 768 desktop, for example, a centred 800 x 600 window
    // would lie at (112, 84).
    XTranslateCoordinates(dpy, native.window, DefaultRootWindow(dpy), 0, 0, &rx, &ry, &child);
    EXPECT_EQ(rx, (DisplayWidth(dpy, DefaultScreen(dpy)) - 800) / 2);
    EXPECT_EQ(ry, (DisplayHeight(dpy, DefaultScreen(dpy)) - 600) / 2);
}

// Init is called directly with a size far beyond what the display offers, and false is the outcome
// wanted. The reason is looked for in two places: the log for the maintainer's line, and stderr
// for the text shown to the user.
TEST_F(DisplayBackend, AModeThatCannotBeSetFailsInitAndSaysWhy) {
    yTestLog log;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(gfx->Init(40000, 40000, 32, false, true));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(log.Has("yGfx_SDL_DirectX:Init, no SDL surface was found!")) << log.Dump();
    // The expected text stops at the opening parenthesis. What follows inside it is left
    // unchecked, so a change of that detail does not fail the test.
    EXPECT_NE(err.find("Initialisation Error\nThe display cannot open a window of 40000 x 40000 pixels at 32 bits "
                       "per pixel ("),
              std::string::npos)
        << "the user is told why:\n" << err;
    EXPECT_NE(err.find("Choose a smaller resolution in the settings."), std::string::npos) << err;
    // After a failed Init the object must still take calls: starting a frame and drawing report
    // false instead of relying on a display that did not come up.
    EXPECT_FALSE(gfx->Frame_Begin());
    EXPECT_FALSE(gfx->DrawSurface(nullptr, 0, 0));
}

// SDL takes the library to load from the environment variable SDL_OPENGL_LIBRARY, so a path that
// does not exist stands in for a machine without OpenGL. The variable must be set before Init and
// is removed right after it, ahead of the checks, because the environment belongs to the whole
// process and later tests need the real library.
TEST_F(DisplayBackend, AMissingGLLibraryShowsTheOpenGLMessageAndFailsInit) {
    setenv("SDL_OPENGL_LIBRARY", "/nonexistent/libGL-missing.so", 1);
    yTestLog log;
    testing::internal::CaptureStderr();
    const bool ok = gfx->Init(800, 600, 32, false, true);
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("SDL_OPENGL_LIBRARY");
    EXPECT_FALSE(ok);
    // The log line speaks of d3d8.dll although the library made missing here is OpenGL. The test
    // holds the program to this exact text, so changing the message means changing it here too.
    EXPECT_TRUE(log.Has("yGfx_SDL_DirectX:Init, d3d8.dll was not found!")) << log.Dump();
    EXPECT_NE(err.find("Initialisation Error"), std::string::npos) << err;
    // The two hex escapes are the UTF-8 bytes of an o with umlaut. A hex escape swallows as many
    // hex digits as follow it, so a word going on with a letter from a to f would need the literal
    // split at that point; here t and h follow, which end the escape.
    EXPECT_NE(err.find("This Program requires OpenGL 1.3 or higher.\n"
                       "Dieses Programm ben\xC3\xB6tigt OpenGL 1.3 oder h\xC3\xB6her."),
              std::string::npos)
        << err;
    EXPECT_EQ(gfx->GetSurfaceManager(), nullptr);
}

// ---- clearing and placement --------------------------------------------------------------

TEST_F(DisplayBackend, FrameBeginClearsToTheClearColourOpaque) {
    ASSERT_TRUE(StartGfx());
    struct Case {
        const char* name;
        float r, g, b, a;
        yTestColor expected;
    };
    // Clear colours are cut, not rounded, to 8 bits: 0.5 * 255 = 127.5 gives 127 and 0.25 * 255 =
    // 63.75 gives 63, where rounding would give 128 and 64. The first case asks for alpha 0 and
    // still expects an opaque picture.
    const Case cases[] = {
        {"red with alpha 0", 1, 0, 0, 0, {255, 0, 0, 255}},
        {"truncated thirds", 0.5f, 0.25f, 1.0f / 3.0f, 1, {127, 63, 85, 255}},
        {"black", 0, 0, 0, 1, {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        gfx->SetClearColor(c.r, c.g, c.b, c.a);
        ASSERT_TRUE(gfx->Frame_Begin());
        ASSERT_EQ(gfx->Frame_End(), 0);
        yScreenPicture p(*gfx);
        ASSERT_TRUE(p.Valid());
        // The four corners and the centre: a clear confined to part of the window would miss at
        // least one corner. The first pair spells out its type so that the list has one; the
        // others take it over.
        for (const auto& xy : {std::pair<int, int>{0, 0}, {799, 0}, {0, 599}, {799, 599}, {400, 300}}) {
            EXPECT_EQ(p.At(xy.first, xy.second), c.expected)
                << c.name << " at (" << xy.first << ", " << xy.second << "): expected "
                << ToString(c.expected) << ", got " << ToString(p.At(xy.first, xy.second));
        }
    }
}

// Exact comparison is possible because nothing is filtered in a draw without modifiers. Pattern
// gives the colour expected at each texel, so a picture shifted by one pixel shows up as well as a
// wrong colour.
TEST_F(DisplayBackend, UntransformedDrawPutsEachTexelOnItsPixel) {
    ASSERT_TRUE(StartGfx());
    // 100 x 50 sits in a 128 x 64 texture: the unused texels must not show.
    ySurface_DirectX* s = MakeSurface(100, 50, Pattern);
    ASSERT_NE(s, nullptr);
    Frame([&] { EXPECT_TRUE(gfx->DrawSurface(s, 133, 71)); });
    yScreenPicture p(*gfx);
    ASSERT_TRUE(p.Valid());
    EXPECT_EQ(CompareArea(p, 133, 71, 100, 50, Pattern), "");
    // Around it, and where the unused part of the texture lies, the clear colour.
    EXPECT_EQ(CompareArea(p, 132, 71, 1, 50, [](int, int) { return kBlack; }), "");
    // The two areas cover what the 128 x 64 texture has beyond the surface: x from 133 + 100 = 233
    // for 128 - 100 = 28 columns, and y from 71 + 50 = 121 for 64 - 50 = 14 rows.
    EXPECT_EQ(CompareArea(p, 233, 71, 28, 64, [](int, int) { return kBlack; }), "");
    EXPECT_EQ(CompareArea(p, 133, 121, 128, 14, [](int, int) { return kBlack; }), "");
}

TEST_F(DisplayBackend, ScaleTwoAboutTheCentreThenPlainAgain) {
    ASSERT_TRUE(StartGfx());
    ySurface_DirectX* solid = MakeSurface(64, 64, [](int, int) { return kGreen; });
    // Alternating black and white texels: point sampling keeps them pure, bilinear
    // filtering at a scale of 2 makes greys between them.
    ySurface_DirectX* checker = MakeSurface(64, 64, [](int x, int y) { return ((x + y) & 1) ? kWhite : kBlack; });
    ASSERT_TRUE(solid && checker);

    // The modifier is set inside the frame, directly before the draw it is meant for, because the
    // next accepted draw takes it.
    Frame([&] {
        gfx->SetScale(2, 2);
        EXPECT_TRUE(gfx->DrawSurface(solid, 100, 100));
    });
    {
        yScreenPicture p(*gfx);
        // Scaling keeps the surface's centre in place. Drawn at (100, 100), the 64 x 64 surface
        // has its centre at (132, 132); doubled it reaches 64 pixels each way, so it covers 68 to
        // 195 in both directions. The four points after this lie one pixel outside those edges.
        EXPECT_EQ(CompareArea(p, 68, 68, 128, 128, [](int, int) { return kGreen; }), "");
        EXPECT_EQ(p.At(67, 100), kBlack) << ToString(p.At(67, 100));
        EXPECT_EQ(p.At(100, 67), kBlack) << ToString(p.At(100, 67));
        EXPECT_EQ(p.At(196, 195), kBlack) << ToString(p.At(196, 195));
        EXPECT_EQ(p.At(195, 196), kBlack) << ToString(p.At(195, 196));
    }
    Frame([&] {
        gfx->SetScale(2, 2);
        EXPECT_TRUE(gfx->DrawSurface(checker, 100, 100));
    });
    {
        yScreenPicture p(*gfx);
        int greys = 0;
        // The loop stays two pixels inside the edges at 68 and 195, so greys from blending with
        // the background are not counted. It visits 124 x 124 = 15376 pixels; point sampling would
        // leave the count at 0, since the texels are pure black or white.
        for (int y = 70; y < 194; ++y)
            for (int x = 70; x < 194; ++x) {
                const yTestColor c = p.At(x, y);
                if (c.r > 20 && c.r < 235) ++greys;
            }
        EXPECT_GT(greys, 1000) << "a scaled draw is filtered bilinearly";
    }
    // The modifiers lasted one draw: the next covers (100, 100)-(164, 164), point-sampled.
    Frame([&] { EXPECT_TRUE(gfx->DrawSurface(checker, 100, 100)); });
    yScreenPicture p(*gfx);
    EXPECT_EQ(CompareArea(p, 100, 100, 64, 64,
                          [](int x, int y) { return ((x + y) & 1) ? kWhite : kBlack; }), "");
    // 100 + 64 = 164 is the first column and row past the plain surface, and 99 the last column
    // before it. A scale left over from the previous draw would spread the checker over these
    // points.
    EXPECT_EQ(p.At(164, 120), kBlack);
    EXPECT_EQ(p.At(120, 164), kBlack);
    EXPECT_EQ(p.At(99, 120), kBlack);
}

// The four quarters have different colours, so a turn the wrong way, a mirrored picture or a wrong
// centre each put some colour in the wrong place.
TEST_F(DisplayBackend, RotationNinetyTurnsClockwiseAboutTheCentre) {
    ASSERT_TRUE(StartGfx());
    ySurface_DirectX* s = MakeSurface(100, 50, Quadrants(100, 50));
    ASSERT_NE(s, nullptr);
    Frame([&] {
        gfx->SetRotation(90);
        EXPECT_TRUE(gfx->DrawSurface(s, 0, 0));
    });
    yScreenPicture p(*gfx);
    // Surface pixel (i, j) lands on screen (74 - j, i - 25): the turned picture spans
    // x 25..75, y -25..75, its top-left quarter now top right.
    struct Case {
        const char* name;
        int x, y;
        yTestColor expected;
    };
    // To check a row, undo the mapping above: screen (62, 12) comes from j = 74 - 62 = 12 and i =
    // 12 + 25 = 37, which is left of 50 and above 25, so red. The part of the turned picture with
    // negative y is off the screen, hence samples from y = 12 on. The black points lie about two
    // pixels beyond the edges.
    const Case cases[] = {
        {"top-left quarter goes top right", 62, 12, kRed},
        {"top-right quarter goes bottom right", 62, 62, kGreen},
        {"bottom-left quarter goes top left", 37, 12, kBlue},
        {"bottom-right quarter goes bottom left", 37, 62, kWhite},
        {"left of the turned picture", 23, 40, kBlack},
        {"right of the turned picture", 77, 40, kBlack},
        {"below the turned picture", 50, 77, kBlack},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(p.At(c.x, c.y), c.expected, 8))
            << c.name << " (" << c.x << ", " << c.y << "): expected " << ToString(c.expected)
            << ", got " << ToString(p.At(c.x, c.y));
    }
}

TEST_F(DisplayBackend, ClippedDrawShowsOnlyTheClipAndMovesIt) {
    ASSERT_TRUE(StartGfx());
    ySurface_DirectX* s = MakeSurface(64, 64, Pattern);
    ASSERT_NE(s, nullptr);
    yRect clip(10, 0, 20, 20);
    Frame([&] { EXPECT_TRUE(gfx->DrawSurfaceClipped(s, &clip, 100, 50)); });
    // The call changes the caller's rectangle: the draw position is added, so (10, 0) becomes
    // (110, 50) and the size stays. A caller who wants to use the same clip again has to set it
    // anew.
    EXPECT_EQ(clip, yRect(110, 50, 20, 20));
    yScreenPicture p(*gfx);
    // Point sampling with texels exactly on pixels: screen (110 + i, 50 + j) is texel
    // (10 + i, j).
    EXPECT_EQ(CompareArea(p, 110, 50, 20, 20, [](int i, int j) { return Pattern(10 + i, j); }), "");
    // One pixel past each side of the clip at x 110 to 129 and y 50 to 69, and then (100, 50),
    // where the surface's own corner would be. That last point is black because the clip cuts the
    // surface without moving the rest of it to the draw position.
    for (const auto& xy : {std::pair<int, int>{109, 55}, {130, 55}, {115, 70}, {115, 49}, {100, 50}}) {
        EXPECT_EQ(p.At(xy.first, xy.second), kBlack)
            << "outside the clip at (" << xy.first << ", " << xy.second << "): got "
            << ToString(p.At(xy.first, xy.second));
    }
}

TEST_F(DisplayBackend, ClippedDrawWithATransformKeepsTheClipInSurfaceCoordinates) {
    ASSERT_TRUE(StartGfx());
    ySurface_DirectX* s = MakeSurface(64, 64, [](int, int) { return kRed; });
    ASSERT_NE(s, nullptr);
    yRect clip(0, 0, 32, 64);
    Frame([&] {
        gfx->SetScale(2, 2);
        EXPECT_TRUE(gfx->DrawSurfaceClipped(s, &clip, 200, 200));
    });
    // Unlike the plain clipped draw, a draw with a transform leaves the rectangle as it was. The
    // moved clip would read (200, 200, 32, 64).
    EXPECT_EQ(clip, yRect(0, 0, 32, 64));
    yScreenPicture p(*gfx);
    // The left half scaled by 2 about (32, 32) and placed at (200, 200): x 168..232.
    EXPECT_TRUE(Near(p.At(180, 220), kRed, 8)) << ToString(p.At(180, 220));
    // Without the clip the scaled surface would run from 168 to 296, so x = 250 lies in the right
    // half that has to stay hidden.
    EXPECT_EQ(p.At(250, 220), kBlack) << ToString(p.At(250, 220));
}

TEST_F(DisplayBackend, RepeatThreeByOneDrawsThreeCopies) {
    ASSERT_TRUE(StartGfx());
    ySurface_DirectX* s = MakeSurface(64, 64, Pattern);
    ASSERT_NE(s, nullptr);
    Frame([&] {
        gfx->SetRepeat(3, 1);
        EXPECT_TRUE(gfx->DrawSurface(s, 50, 40));
    });
    yScreenPicture p(*gfx);
    // Three copies of 64 columns make 192, and i % 64 folds each copy back onto the one pattern.
    // The copies must meet without a gap; this holds because the 64 x 64 surface fills its
    // texture, in contrast to the 32 x 32 one in the refusal test.
    EXPECT_EQ(CompareArea(p, 50, 40, 192, 64, [](int i, int j) { return Pattern(i % 64, j); }), "");
    // The first column after the third copy, 50 + 192 = 242, and below it the first row after the
    // single one, 40 + 64 = 104.
    EXPECT_EQ(p.At(242, 60), kBlack);
    EXPECT_EQ(p.At(100, 104), kBlack);
    // Zero is the value for no repeat, to which the draw has returned the count of 3.
    EXPECT_EQ(gfx->GetModifiers().repeatX, 0);
}

TEST_F(DisplayBackend, AdditiveBlendAddsForOneDraw) {
    ASSERT_TRUE(StartGfx());
    ySurface_DirectX* s = MakeSurface(32, 32, [](int, int) { return yTestColor{100, 50, 0, 255}; });
    ASSERT_NE(s, nullptr);
    // The clear colour is cut to 8 bits, so a product that came out a hair under 100 would become
    // 99. The extra 0.001 adds about 0.255 after scaling by 255, which keeps the result at 100
    // without reaching 101.
    gfx->SetClearColor(0, 0, 100.0f / 255.0f + 0.001f, 1);
    ASSERT_TRUE(gfx->Frame_Begin());
    gfx->SetAdditiveBlend(true);
    EXPECT_TRUE(gfx->DrawSurface(s, 10, 10));
    EXPECT_TRUE(gfx->DrawSurface(s, 60, 10));
    ASSERT_EQ(gfx->Frame_End(), 0);
    yScreenPicture p(*gfx);
    // The first draw adds (100, 50, 0) to the clear colour (0, 0, 100). The second has no modifier
    // left and its opaque texels replace the background, so blue falls to 0.
    EXPECT_EQ(p.At(20, 20), (yTestColor{100, 50, 100, 255})) << "added: got " << ToString(p.At(20, 20));
    EXPECT_EQ(p.At(70, 20), (yTestColor{100, 50, 0, 255})) << "blended over: got " << ToString(p.At(70, 20));
}

TEST_F(DisplayBackend, AlphaAndTintLastOneDraw) {
    ASSERT_TRUE(StartGfx());
    ySurface_DirectX* s = MakeSurface(32, 32, [](int, int) { return kWhite; });
    ASSERT_NE(s, nullptr);
    // Five draws in one frame, 40 pixels apart and 32 wide, so that they do not touch. Plain draws
    // stand between the modified ones and show at once when a modifier outlives its draw; the last
    // draw takes tint and alpha together.
    Frame([&] {
        gfx->SetAlpha(0.5f);
        EXPECT_TRUE(gfx->DrawSurface(s, 0, 0));
        EXPECT_TRUE(gfx->DrawSurface(s, 40, 0));
        gfx->SetTintColor(1, 0, 0);
        EXPECT_TRUE(gfx->DrawSurface(s, 80, 0));
        EXPECT_TRUE(gfx->DrawSurface(s, 120, 0));
        gfx->SetTintColor(0, 1, 0);
        gfx->SetAlpha(0.5f);
        EXPECT_TRUE(gfx->DrawSurface(s, 160, 0));
    });
    yScreenPicture p(*gfx);
    struct Case {
        const char* name;
        int x;
        yTestColor expected;
    };
    const Case cases[] = {
        {"alpha 0.5 over black", 10, {127, 127, 127, 255}},
        {"next draw opaque again", 50, kWhite},
        {"tinted red", 90, kRed},
        {"next draw untinted", 130, kWhite},
        {"tint green with alpha 0.5", 170, {0, 127, 0, 255}},
    };
    // Half of 255 is 127.5, which may end up as 127 or 128 after blending, hence the tolerance of
    // 1. The sample x lies 10 pixels into each square.
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(p.At(c.x, 10), c.expected, 1))
            << c.name << ": expected " << ToString(c.expected) << ", got " << ToString(p.At(c.x, 10));
    }
}

TEST_F(DisplayBackend, CornerColoursTintTheSurface) {
    ASSERT_TRUE(StartGfx());
    ySurface_DirectX* s = MakeSurface(64, 64, [](int, int) { return kWhite; });
    ASSERT_NE(s, nullptr);
    // Index 4 stands for all four corners, as the loop below confirms. The call after it uses
    // index 5, so if that were taken for a corner, or for all of them, a blue value would turn up
    // in the loop.
    s->SetCornerColor(1, 0, 0, 1, 4);
    s->SetCornerColor(0, 0, 1, 1, 5);  // no such corner: nothing changes
    for (const yFloatColor& c : s->corners) {
        EXPECT_EQ(c.r, 1.0f);
        EXPECT_EQ(c.g, 0.0f);
        EXPECT_EQ(c.b, 0.0f);
    }
    Frame([&] { EXPECT_TRUE(gfx->DrawSurface(s, 0, 0)); });
    yScreenPicture p(*gfx);
    EXPECT_EQ(CompareArea(p, 0, 0, 64, 64, [](int, int) { return kRed; }), "");
    // One corner: the colour runs across the quad.
    s->SetCornerColor(1, 1, 1, 1, 4);
    // Corner 3 is the bottom-right one: blue is expected at (63, 63) while (0, 0) stays white. The
    // samples sit half a pixel inside the quad, so up to about 255 / 64 = 4 of the other colour is
    // mixed in, which the tolerance of 8 allows for.
    s->SetCornerColorRGB(0, 0, 1, 3);
    Frame([&] { EXPECT_TRUE(gfx->DrawSurface(s, 0, 0)); });
    yScreenPicture q(*gfx);
    EXPECT_TRUE(Near(q.At(0, 0), kWhite, 8)) << ToString(q.At(0, 0));
    EXPECT_TRUE(Near(q.At(63, 63), kBlue, 8)) << ToString(q.At(63, 63));
}

// The rectangle decides place and size by itself. The position (5, 5) given to the draw must have
// no effect: the sample at (4, 4) would otherwise lie outside the picture. The surface is
// addressed by the id that MakeSurface writes back, here starting from -1, an id that draws
// nothing.
TEST_F(DisplayBackend, TargetRectangleStretchesOverTheWholeScreen) {
    ASSERT_TRUE(StartGfx());
    int id = -1;
    ASSERT_NE(MakeSurface(320, 240, Quadrants(320, 240), &id), nullptr);
    Frame([&] {
        gfx->SetTargetRect(0, 0, 800, 600);
        EXPECT_TRUE(gfx->DrawSurfaceById(id, 5, 5));
    });
    EXPECT_FALSE(gfx->GetModifiers().HasTarget());
    yScreenPicture p(*gfx);
    struct Case {
        const char* name;
        int x, y;
        yTestColor expected;
    };
    // Going from 320 x 240 to 800 x 600 makes one texel 2.5 pixels wide, and colours may mix where
    // the quarters meet at (400, 300). The inner samples keep 4 pixels away from both lines, more
    // than a whole texel.
    const Case cases[] = {
        {"top-left", 4, 4, kRed},           {"top-right", 795, 4, kGreen},
        {"bottom-left", 4, 595, kBlue},     {"bottom-right", 795, 595, kWhite},
        {"left of the middle", 396, 296, kRed}, {"right of the middle", 404, 296, kGreen},
        {"below left of the middle", 396, 304, kBlue}, {"below right", 404, 304, kWhite},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(p.At(c.x, c.y), c.expected, 8))
            << c.name << " (" << c.x << ", " << c.y << "): expected " << ToString(c.expected)
            << ", got " << ToString(p.At(c.x, c.y));
    }
}

// The viewport is set before the frame and is no modifier: it is not used up by a draw and still
// holds in the second frame.
TEST_F(DisplayBackend, ViewportScalesTransformedPositions) {
    ASSERT_TRUE(StartGfx());
    ySurface_DirectX* s = MakeSurface(64, 64, [](int, int) { return kGreen; });
    ASSERT_NE(s, nullptr);
    gfx->SetViewport(0, 0, 400, 300);
    Frame([&] { EXPECT_TRUE(gfx->DrawSurface(s, 100, 100)); });
    yScreenPicture p(*gfx);
    // (px, py) lands on (px * 400 / 800, py * 300 / 600): the surface covers (50, 50)-(82, 82).
    EXPECT_TRUE(Near(p.At(60, 60), kGreen, 8)) << ToString(p.At(60, 60));
    // Two ways to be wrong: (90, 60) lies just right of the scaled square's edge at 82, and (110,
    // 110) lies inside the square from 100 to 164 that an unscaled draw would cover.
    EXPECT_EQ(p.At(90, 60), kBlack) << ToString(p.At(90, 60));
    EXPECT_EQ(p.At(110, 110), kBlack) << ToString(p.At(110, 110));
    // A rectangle without size has no projection: the one before stays.
    gfx->SetViewport(0, 0, 0, 300);
    // The rectangle reported and the projection in use part here: GetViewport returns the one
    // without width, while the draw that follows still lands where the 400 x 300 viewport put it.
    EXPECT_EQ(gfx->GetViewport(), yRect(0, 0, 0, 300));
    Frame([&] { EXPECT_TRUE(gfx->DrawSurface(s, 100, 100)); });
    yScreenPicture q(*gfx);
    EXPECT_TRUE(Near(q.At(60, 60), kGreen, 8)) << ToString(q.At(60, 60));
}

// Each modifier changes the one draw after it: the draw that follows puts the surface on
// its pixels plainly again, as a draw without any modifier does.
TEST_F(DisplayBackend, EveryModifierLastsOneDraw) {
    ASSERT_TRUE(StartGfx());
    ySurface_DirectX* s = MakeSurface(64, 64, Quadrants(64, 64));
    ASSERT_NE(s, nullptr);
    struct Case {
        const char* name;
        std::function<void()> set;
    };
    // The functions run later, inside the frame and just before the first draw. The last case sets
    // six modifiers at once, so a draw that resets some of them and forgets others is caught too.
    const Case cases[] = {
        {"rotation 90", [&] { gfx->SetRotation(90); }},
        {"scale 2 x 3", [&] { gfx->SetScale(2, 3); }},
        {"uniform scale 0.5", [&] { gfx->SetScaleUniform(0.5f); }},
        {"target rectangle", [&] { gfx->SetTargetRect(0, 0, 300, 200); }},
        {"repeat 3 x 2", [&] { gfx->SetRepeat(3, 2); }},
        {"alpha 0.25", [&] { gfx->SetAlpha(0.25f); }},
        {"tint blue", [&] { gfx->SetTintColor(0, 0, 1); }},
        {"additive", [&] { gfx->SetAdditiveBlend(true); }},
        {"all of them", [&] {
             gfx->SetRotation(45);
             gfx->SetScale(2, 2);
             gfx->SetAlpha(0.5f);
             gfx->SetTintColor(0, 1, 0);
             gfx->SetAdditiveBlend(true);
             gfx->SetRepeat(2, 2);
         }},
    };
    // On grey, so that an added or repeated picture differs from a plain one.
    const yTestColor grey{127, 127, 127, 255};
    // Builds the picture of one plain draw on grey, with the surface's corner at (x0, y0) of the
    // area compared. Grey is 127 because the clear colour 0.5 * 255 = 127.5 is cut. The inner
    // function copies its values, so it may outlive the call that made it.
    const auto plainAt = [&](int x0, int y0) {
        return [=](int x, int y) {
            const bool inside = x >= x0 && x < x0 + 64 && y >= y0 && y < y0 + 64;
            return inside ? Quadrants(64, 64)(x - x0, y - y0) : grey;
        };
    };
    for (const Case& c : cases) {
        // The first draw takes the modifier (somewhere on the left); the second, at
        // (500, 300), must be the plain picture with nothing around it.
        gfx->SetClearColor(0.5f, 0.5f, 0.5f, 1);
        ASSERT_TRUE(gfx->Frame_Begin());
        c.set();
        EXPECT_TRUE(gfx->DrawSurface(s, 20, 20)) << c.name;
        EXPECT_TRUE(gfx->DrawSurface(s, 500, 300)) << c.name;
        ASSERT_EQ(gfx->Frame_End(), 0);
        yScreenPicture p(*gfx);
        ASSERT_TRUE(p.Valid());
        // The area starts 20 pixels left of and above the second draw at (500, 300), which puts
        // the surface at (20, 20) within it, with a border of 20 on each side: 20 + 64 + 20 = 104.
        // The border shows a picture that is still scaled, turned or repeated.
        EXPECT_EQ(CompareArea(p, 480, 280, 104, 104, [&](int x, int y) { return plainAt(20, 20)(x, y); }), "")
            << c.name << ": the second draw and around it";
        // The first draw did take it: its part of the screen differs from a plain draw.
        EXPECT_NE(CompareArea(p, 0, 0, 400, 280, plainAt(20, 20)), "") << c.name << ": the first draw was plain";
    }
}

// ---- refused draws -------------------------------------------------------------------

TEST_F(DisplayBackend, ARefusedDrawLeavesItsModifiersForTheNextDraw) {
    ASSERT_TRUE(StartGfx());
    ySurface_DirectX* s = MakeSurface(32, 32, [](int, int) { return kWhite; });
    ASSERT_NE(s, nullptr);
    // A surface of another class than the one MakeSurface returns. It is properly initialised, so
    // its class is the reason left for refusing it.
    ySurface_SDL plain;
    ASSERT_TRUE(plain.Init(8, 8, 0));
    yRect empty(0, 0, 0, 5);
    Frame([&] {
        gfx->SetAlpha(0.5f);
        gfx->SetTintColor(1, 0, 0);
        gfx->SetRepeat(2, 1);
        struct Refusal {
            const char* name;
            std::function<bool()> draw;
        };
        const Refusal refusals[] = {
            {"unknown id", [&] { return gfx->DrawSurfaceById(-1, 0, 0); }},
            {"null surface", [&] { return gfx->DrawSurface(nullptr, 0, 0); }},
            {"an SDL surface", [&] { return gfx->DrawSurface(&plain, 0, 0); }},
            {"smooth SDL surface", [&] { return gfx->DrawSurfaceSmooth(&plain, 0, 0); }},
            {"empty clip", [&] { return gfx->DrawSurfaceClipped(s, &empty, 0, 0); }},
            {"null clip", [&] { return gfx->DrawSurfaceClipped(s, nullptr, 0, 0); }},
        };
        // The refusals run one after another with the same modifiers pending. One that reset them
        // on its way out would fail its own checks, not just the picture at the end.
        for (const Refusal& r : refusals) {
            EXPECT_FALSE(r.draw()) << r.name;
            EXPECT_EQ(gfx->GetModifiers().alpha, 0.5f) << r.name;
            EXPECT_EQ(gfx->GetModifiers().tintG, 0.0f) << r.name;
            EXPECT_EQ(gfx->GetModifiers().repeatX, 2) << r.name;
        }
        // The first draw that is accepted takes over what the six refused ones left, and puts the
        // modifiers back to the values of a freshly made yDrawModifiers.
        EXPECT_TRUE(gfx->DrawSurface(s, 0, 0));
    });
    const yDrawModifiers defaults;
    EXPECT_EQ(gfx->GetModifiers().alpha, defaults.alpha);
    EXPECT_FALSE(gfx->GetModifiers().HasTint());
    EXPECT_FALSE(gfx->GetModifiers().HasRepeat());
    yScreenPicture p(*gfx);
    // The draw that was not refused took them: red at half alpha, repeated twice. The
    // 32 x 32 surface sits in a 64 x 64 texture, so the copies are 64 pixels apart with
    // the texture's unused part between them.
    EXPECT_TRUE(Near(p.At(10, 10), (yTestColor{127, 0, 0, 255}), 1)) << ToString(p.At(10, 10));
    // x = 50 falls into the texture's unused columns 32 to 63, x = 74 is 10 pixels into the copy
    // starting at 64, and x = 138 is where a third copy, starting at 128, would show.
    EXPECT_EQ(p.At(50, 10), kBlack) << ToString(p.At(50, 10));
    EXPECT_TRUE(Near(p.At(74, 10), (yTestColor{127, 0, 0, 255}), 1)) << ToString(p.At(74, 10));
    EXPECT_EQ(p.At(138, 10), kBlack) << ToString(p.At(138, 10));
}

// ---- textures ------------------------------------------------------------------------

TEST_F(DisplayBackend, TexturesUploadOnlyWhenTheSurfaceChanged) {
    ASSERT_TRUE(StartGfx());
    ySurface_DirectX* s = MakeSurface(100, 50, Pattern);
    ASSERT_NE(s, nullptr);
    yGLDevice* device = gfx->GetDevice();
    ASSERT_NE(device, nullptr);
    // One tile means one texture to refresh, which the expected count of afterFirst + 1 further
    // down rests on.
    ASSERT_EQ(s->tileCount, 1);

    Frame([&] { gfx->DrawSurface(s, 0, 0); });
    // The count after the first draw is the baseline, so it does not matter how many uploads it
    // took to make the texture.
    const uint64_t afterFirst = device->TextureUploadCount();
    Frame([&] { gfx->DrawSurface(s, 0, 0); });
    EXPECT_EQ(device->TextureUploadCount(), afterFirst) << "an unchanged surface uploads nothing";

    ASSERT_TRUE(s->Lock(YLOCK_READ));
    s->Unlock();
    EXPECT_FALSE(s->changed);
    Frame([&] { gfx->DrawSurface(s, 0, 0); });
    EXPECT_EQ(device->TextureUploadCount(), afterFirst) << "reading does not mark it changed";

    // Two writes before the next draw: one upload for both, showing the last.
    Paint(s, [](int, int) { return kRed; });
    // The two paints use different colours so that the picture tells which write was uploaded: red
    // would mean the upload happened before the second one.
    Paint(s, [](int, int) { return kBlue; });
    EXPECT_TRUE(s->changed);
    Frame([&] { gfx->DrawSurface(s, 0, 0); });
    EXPECT_EQ(device->TextureUploadCount(), afterFirst + 1);
    EXPECT_FALSE(s->changed);
    yScreenPicture p(*gfx);
    EXPECT_EQ(CompareArea(p, 0, 0, 100, 50, [](int, int) { return kBlue; }), "");
}

TEST_F(DisplayBackend, WholeSurfaceOperationsMarkTheSurfaceChanged) {
    ASSERT_TRUE(StartGfx());
    ySurface_DirectX* s = MakeSurface(64, 64, [](int, int) { return kWhite; });
    ASSERT_NE(s, nullptr);
    s->Prepare();
    const uint8_t grey[3] = {128, 128, 128};
    struct Case {
        const char* name;
        std::function<void()> change;
        bool tilesDiscarded;
    };
    // Two kinds of change: most cases keep the tiles and just mark the surface, while a fill with
    // the key colour and a new key drop the tiles altogether. The order matters, as SetColorKey
    // replaces the key that the fill with black depends on and so has to come last.
    const Case cases[] = {
        {"Fill", [&] { s->Fill(grey); }, false},
        {"Fill with the key colour (black while none is set)", [&] {
             const uint8_t black[3] = {0, 0, 0};
             s->Fill(black);
         }, true},
        {"Brighten", [&] { s->Brighten(0.1f); }, false},
        {"Darken", [&] { s->Darken(0.1f); }, false},
        {"ClearTransparent", [&] { s->ClearTransparent(0); }, false},
        {"SetColorKey", [&] { s->SetColorKey(0xFF00FF); }, true},
    };
    for (const Case& c : cases) {
        // Brings the surface up to date before each case. It also makes the tile again that the
        // case before may have discarded; without it the later cases would start from a surface
        // already marked as changed.
        s->Prepare();
        ASSERT_FALSE(s->changed) << c.name;
        ASSERT_EQ(s->tileCount, 1) << c.name;
        c.change();
        EXPECT_TRUE(s->changed) << c.name;
        EXPECT_EQ(s->tiles.empty(), c.tilesDiscarded) << c.name;
    }
}

TEST_F(DisplayBackend, PixelsDeclaredOpaqueAreTakenOnTrustUntilTheNextChange) {
    ASSERT_TRUE(StartGfx());
    // Half transparent: content learnt from these texels is never all opaque, so a tile
    // found all opaque was not read.
    const auto half = [](int x, int) { return x < 32 ? kGreen : yTestColor{0, 0, 0, 0}; };
    ySurface_DirectX* s = MakeSurface(64, 64, half);
    ySurface_DirectX* other = MakeSurface(64, 64, half);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(other, nullptr);
    // Prepare comes first because it is the step that works out what a tile contains; looking at
    // the tiles before it would show the state from before the last change.
    const auto trusted = [&] {
        s->Prepare();
        return s->tiles.size() == 1 && s->tiles[0].content.known && s->tiles[0].content.allOpaque;
    };
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a write (Unlock after Lock for writing)", [&] { Paint(s, half); }},
        {"ClearTransparent", [&] { s->ClearTransparent(0); }},
        {"Clone", [&] { s->Clone(other); }},
    };
    for (const Case& c : cases) {
        // Each round starts with a write, so nothing declared or learnt in the round before
        // carries over.
        Paint(s, half);
        EXPECT_FALSE(trusted()) << c.name << ": learnt from the texels while nothing is declared";
        // Painting again makes the next Prepare look at the surface anew. The declaration has to
        // follow the write, since a write withdraws it.
        Paint(s, half);
        s->DeclareOpaque();
        EXPECT_TRUE(s->DeclaredOpaque()) << c.name;
        // The texels are still half transparent, so allOpaque can be true here only because the
        // declaration was believed. The single opaque rectangle then has to span the full 64 x 64.
        ASSERT_TRUE(trusted()) << c.name << ": a declared surface's tile is all opaque unread";
        ASSERT_EQ(s->tiles[0].content.opaque.size(), 1u) << c.name;
        EXPECT_EQ(s->tiles[0].content.opaque[0].w, 64) << c.name;
        EXPECT_EQ(s->tiles[0].content.opaque[0].h, 64) << c.name;
        EXPECT_TRUE(s->DeclaredOpaque()) << c.name << ": kept while the pixels stay";
        c.change();
        EXPECT_FALSE(s->DeclaredOpaque()) << c.name << " withdraws the declaration";
        // Withdrawing the flag is not enough: the tile's stored content must be replaced too, or
        // the transparent half would go on counting as opaque.
        EXPECT_FALSE(trusted()) << c.name << ": the tile is learnt again";
    }
    // A surface with a colour key never takes the declaration.
    s->SetColorKey(0xFF00FF);
    Paint(s, half);
    // Texels of the key colour are transparent, so a promise that the whole surface is opaque
    // cannot hold once a key is set. The call is ignored, even right after a fresh write.
    s->DeclareOpaque();
    EXPECT_FALSE(s->DeclaredOpaque()) << "colour key";
}

TEST_F(DisplayBackend, ColourKeyedPixelsAreTransparent) {
    ASSERT_TRUE(StartGfx());
    const yTestColor magenta{255, 0, 255, 255};
    ySurface_DirectX* s = MakeSurface(64, 64, [&](int x, int) { return x < 32 ? magenta : kGreen; });
    ASSERT_NE(s, nullptr);
    s->SetColorKey(0xFF00FF);
    // Blue appears nowhere in the surface, so blue on the left half can only be the background
    // showing through the keyed texels.
    gfx->SetClearColor(0, 0, 1, 1);
    ASSERT_TRUE(gfx->Frame_Begin());
    EXPECT_TRUE(gfx->DrawSurface(s, 0, 0));
    ASSERT_EQ(gfx->Frame_End(), 0);
    yScreenPicture p(*gfx);
    EXPECT_EQ(CompareArea(p, 0, 0, 32, 64, [](int, int) { return kBlue; }), "");
    EXPECT_EQ(CompareArea(p, 32, 0, 32, 64, [](int, int) { return kGreen; }), "");
}

TEST_F(DisplayBackend, A32BitSurfaceWithoutAlphaMaskIsDrawnOpaque) {
    ASSERT_TRUE(StartGfx());
    // Pixels of an SDL surface without alpha mask carry no alpha in their top byte;
    // copied unchanged they would make the texture transparent.
    SDL_Surface* raw = SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 16, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_NE(raw, nullptr);
    // With an alpha mask of 0, SDL_MapRGB sets no alpha bits, so the top byte of these pixels is
    // 0. Read as A8R8G8B8 that would mean fully transparent, and the black background would show
    // instead of (0, 200, 100).
    SDL_FillRect(raw, nullptr, SDL_MapRGB(raw->format, 0, 200, 100));
    int id = gfx->GetSurfaceManager()->Add(gfx->CreateSurface());
    ySurface* s = gfx->GetSurfaceManager()->Get(id);
    ASSERT_NE(s, nullptr);
    s->Attach(raw, true);
    Frame([&] { EXPECT_TRUE(gfx->DrawSurface(s, 0, 0)); });
    yScreenPicture p(*gfx);
    EXPECT_EQ(CompareArea(p, 0, 0, 16, 16, [](int, int) { return yTestColor{0, 200, 100, 255}; }), "");
}

TEST_F(DisplayBackend, MultiTileSurfacesDrawSeamlessly) {
    ASSERT_TRUE(StartGfx());
    // The limit has to be lowered before the surface is made and drawn, since it decides how the
    // surface is cut into tiles. 200 x 100 then needs four columns and two rows, eight tiles.
    gfx->LimitMaxTextureSize(64);
    ASSERT_EQ(gfx->GetMaxTextureSize(), 64);
    ySurface_DirectX* s = MakeSurface(200, 100, Pattern);
    ASSERT_NE(s, nullptr);
    // Columns 64, 64, 64 and 8 in a texture of 64; rows 64 and 36.
    ASSERT_EQ(s->tileCount, 8);

    Frame([&] { EXPECT_TRUE(gfx->DrawSurface(s, 10, 20)); });
    {
        yScreenPicture p(*gfx);
        EXPECT_EQ(CompareArea(p, 10, 20, 200, 100, Pattern), "");
        // The last column uses 8 of its 64 texels, so 64 - 8 = 56 columns to the right of the
        // surface, over two tile rows of 64, must stay black. Texels drawn from the unused part
        // would appear there.
        EXPECT_EQ(CompareArea(p, 210, 20, 56, 128, [](int, int) { return kBlack; }), "");
        EXPECT_EQ(CompareArea(p, 10, 120, 200, 8, [](int, int) { return kBlack; }), "");
    }
    // Scaled, with bilinear filtering: the half-texel inset keeps every tile from
    // sampling across its own edge, so a solid surface shows no seams.
    Paint(s, [](int, int) { return kGreen; });
    Frame([&] {
        gfx->SetScale(2, 2);
        EXPECT_TRUE(gfx->DrawSurface(s, 300, 200));
    });
    yScreenPicture p(*gfx);
    // Scaled by 2 about (100, 50) and placed at (300, 200): x 200..600, y 150..350.
    EXPECT_EQ(CompareArea(p, 202, 152, 394, 192, [](int, int) { return kGreen; }), "");
}

// The texels of a texture, read past the device; the device's binding is handed back.
std::vector<uint32_t> TexelsOf(const yGLTexture& t) {
    // The filler value makes a read that delivers nothing visible: the texels would then match
    // neither the source rows nor the 0 expected outside the area.
    std::vector<uint32_t> texels(size_t(t.Width()) * t.Height(), 0x12345678u);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, t.Name());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // This format and type give each texel as one 32-bit number with alpha in the top byte, then
    // red, green and blue, the same layout in which the test below builds its source values.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return texels;
}

// Fills one texture through LockRect and UnlockRect and a second one through Update from the same
// rows, then reads both back. They are compared with each other and with the source, because two
// uploads that share a mistake would still agree. The end of the test goes through the calls that
// must be refused.
TEST_F(DisplayBackend, LockedAreaUploadAndDirectUploadGiveTheSameTexels) {
    ASSERT_TRUE(StartGfx());
    yGLDevice* device = gfx->GetDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->CreateTexture(100, 64, YGLFMT_A8R8G8B8), nullptr) << "not a power of two";
    EXPECT_EQ(device->CreateTexture(64, 64, YGLFMT_R5G6B5), nullptr) << "not a texture format";

    // One area of 20 x 10 texels at (8, 4), from rows of 23 texels plus 2 bytes (a pitch
    // that is no whole number of texels takes the row-by-row path of Update).
    const yRect area(8, 4, 20, 10);
    struct Source {
        const char* name;
        uint32_t pitch;
    };
    for (const Source& src : {Source{"whole-texel pitch", 23 * 4}, Source{"odd pitch", 23 * 4 + 2}}) {
        std::vector<uint8_t> rows(size_t(src.pitch) * area.h);
        for (int y = 0; y < area.h; ++y)
            for (int x = 0; x < area.w; ++x) {
                // Every texel in the area gets its own value, so swapped or shifted rows are
                // noticed. The channels stay below 256 and do not run into each other: texel (19,
                // 9) has red 19 * 11 + 1 = 210, green 9 * 17 + 2 = 155 and blue 19 ^ 9 = 26.
                const uint32_t v = 0x80000000u | uint32_t(x * 11 + 1) << 16 | uint32_t(y * 17 + 2) << 8 | uint32_t(x ^ y);
                // Copied bytewise because the odd pitch of 94 puts some rows at offsets that are
                // no multiple of 4, where a direct 32-bit store would be misaligned.
                std::memcpy(&rows[size_t(y) * src.pitch + size_t(x) * 4], &v, 4);
            }
        auto locked = device->CreateTexture(64, 32, YGLFMT_A8R8G8B8);
        auto direct = device->CreateTexture(64, 32, YGLFMT_A8R8G8B8);
        ASSERT_TRUE(locked && direct);
        yGLLockedRect l;
        ASSERT_EQ(locked->LockRect(&area, &l), YGL_OK);
        EXPECT_EQ(l.format, YGLFMT_A8R8G8B8);
        // The locked memory covers the area alone: its rows are 20 * 4 = 80 bytes apart, not the
        // 256 bytes of a full texture row. The copy below therefore steps by l.pitch on one side
        // and src.pitch on the other.
        EXPECT_EQ(l.pitch, area.w * 4);
        for (int y = 0; y < area.h; ++y)
            std::memcpy(static_cast<uint8_t*>(l.bits) + size_t(y) * l.pitch, &rows[size_t(y) * src.pitch], size_t(area.w) * 4);
        ASSERT_EQ(locked->UnlockRect(), YGL_OK);
        ASSERT_EQ(direct->Update(area, rows.data(), src.pitch), YGL_OK) << src.name;

        const std::vector<uint32_t> a = TexelsOf(*locked), b = TexelsOf(*direct);
        int differ = 0, wrong = 0;
        std::string first;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint32_t got = a[size_t(y) * 64 + x];
                uint32_t want = 0;  // outside the area: the texture's own transparent texels
                if (x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h)
                    std::memcpy(&want, &rows[size_t(y - area.y) * src.pitch + size_t(x - area.x) * 4], 4);
                if (got != b[size_t(y) * 64 + x]) ++differ;
                // The counter rises only for texels that differ, as && skips its right side
                // otherwise. The text is thus written for the first wrong texel and later ones are
                // merely counted.
                if (got != want && wrong++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): expected " + std::to_string(want) +
                            ", got " + std::to_string(got);
            }
        EXPECT_EQ(differ, 0) << src.name << ": the two uploads differ in " << differ << " texels";
        EXPECT_EQ(wrong, 0) << src.name << ": " << wrong << " texels wrong, first " << first;
    }

    // What each way refuses.
    auto t = device->CreateTexture(64, 64, YGLFMT_A8R8G8B8);
    ASSERT_NE(t, nullptr);
    yGLLockedRect locked;
    // 60 + 8 = 68 runs past the width of 64, while the start itself is still inside.
    const yRect outside(60, 0, 8, 8);
    EXPECT_EQ(t->LockRect(&outside, &locked), YGLERR_INVALIDCALL);
    ASSERT_EQ(t->LockRect(&area, &locked), YGL_OK);
    EXPECT_EQ(t->LockRect(&area, &locked), YGLERR_INVALIDCALL) << "locked twice";
    // Area and pitch are in order (80 = 20 * 4), which leaves the lock as the reason to refuse.
    // The pointer merely has to be non-null: a refused update must not read from it, as the struct
    // is far smaller than ten rows.
    EXPECT_EQ(t->Update(area, &locked, 80), YGLERR_INVALIDCALL) << "an update while locked";
    EXPECT_EQ(t->UnlockRect(), YGL_OK);
    EXPECT_EQ(t->UnlockRect(), YGLERR_INVALIDCALL) << "not locked";
    const uint32_t row[3] = {1, 2, 3};
    // Four texels need 16 bytes, so a pitch of 12 would make rows overlap. The next call has a
    // sufficient pitch, 8 * 4 = 32, so that there the area alone is at fault.
    EXPECT_EQ(t->Update(yRect(0, 0, 4, 1), row, 12), YGLERR_INVALIDCALL) << "pitch shorter than a row";
    EXPECT_EQ(t->Update(outside, row, 32), YGLERR_INVALIDCALL) << "area outside the texture";
}

// The capture thread writes a frame into a surface while it holds the surface table; a
// draw of that surface (which refreshes its textures from the pixels) waits until the
// table is free, and so shows the whole new frame, never a part of it.
TEST_F(DisplayBackend, ADrawWaitsWhileAnotherThreadHoldsTheSurfaceTable) {
    ASSERT_TRUE(StartGfx());
    ySurface_DirectX* s = MakeSurface(64, 64, [](int, int) { return kRed; });
    ASSERT_NE(s, nullptr);
    Frame([&] { EXPECT_TRUE(gfx->DrawSurface(s, 10, 10)); });  // textures made, up to date
    ySurfaceManager* table = gfx->GetSurfaceManager();

    // A shared counter numbers the two events. If the draw waits, written becomes 1 and drawn 2;
    // if it does not, drawn is 1 and written 2, and the comparison after the join fails.
    std::atomic<int> order{0}, written{0}, drawn{0};
    std::atomic<bool> held{false}, drawing{false};
    std::thread writer([&] {
        table->Lock();
        held = true;
        while (!drawing) std::this_thread::yield();
        // Time for the main thread to reach its draw, which must then wait here. A draw
        // that did not wait would be done long before this thread writes anything.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The top half, then the bottom half, as a frame arrives row by row.
        Paint(s, [](int, int y) { return y < 32 ? kBlue : kRed; });
        // Between the two paints the surface is blue above and red below. A draw that slipped in
        // there would show red rows, which the final comparison with plain blue finds.
        Paint(s, [](int, int) { return kBlue; });
        // The number is taken while the table is still held. Taken after Unlock, the waiting draw
        // could finish first and get the lower number although it had waited correctly.
        written = ++order;
        table->Unlock();
    });
    while (!held) std::this_thread::yield();
    // The frame is begun before the writer is told to go on, so that its 100 milliseconds are
    // spent on the draw call and not on starting the frame.
    ASSERT_TRUE(gfx->Frame_Begin());
    drawing = true;
    EXPECT_TRUE(gfx->DrawSurface(s, 10, 10));
    drawn = ++order;
    ASSERT_EQ(gfx->Frame_End(), 0);
    // Joining comes before the checks, so the writer has finished with the surface and the local
    // variables it refers to.
    writer.join();

    EXPECT_LT(written.load(), drawn.load()) << "the draw did not wait for the thread that held the table";
    yScreenPicture p(*gfx);
    ASSERT_TRUE(p.Valid());
    EXPECT_EQ(CompareArea(p, 10, 10, 64, 64, [](int, int) { return kBlue; }), "") << "the draw showed another frame";
}

// ---- screen capture ------------------------------------------------------------------

TEST_F(DisplayBackend, ScreenCaptureEqualsTheWindowsPicture) {
    ASSERT_TRUE(StartGfx());
    ySurface_DirectX* s = MakeSurface(200, 150, Pattern);
    ASSERT_NE(s, nullptr);
    // One plain draw whose pixels are known exactly and one turned by 30 degrees, whose edges are
    // not. The second is covered by comparing the capture with the window, which needs no expected
    // colours.
    Frame([&] {
        EXPECT_TRUE(gfx->DrawSurface(s, 300, 200));
        gfx->SetRotation(30);
        EXPECT_TRUE(gfx->DrawSurface(s, 50, 50));
    });
    yScreenPicture p(*gfx);
    ASSERT_TRUE(p.Valid());
    EXPECT_EQ(CompareArea(p, 300, 200, 200, 150, Pattern), "");

    // The window itself, as the X server shows it.
    const yNativeWindow& native = yNativeWindow::Get();
    Display* dpy = static_cast<Display*>(native.display);
    // Xlib queues requests. XSync waits until the server has worked through them, so the image
    // fetched next is not taken too early.
    XSync(dpy, False);
    XImage* image = XGetImage(dpy, native.window, 0, 0, 800, 600, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    int bad = 0;
    std::string first;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            // The shifts take the pixel as 0xRRGGBB, the layout of the 8-bit-per-channel display
            // this test runs on.
            const unsigned long v = XGetPixel(image, x, y);
            const yTestColor w{static_cast<uint8_t>((v >> 16) & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
                               static_cast<uint8_t>(v & 0xFF), 255};
            if (!(w == p.At(x, y))) {
                if (bad++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): window " +
                                        ToString(w) + ", capture " + ToString(p.At(x, y));
            }
        }
    // Frees the pixel data together with the XImage, and is done before the check so that it
    // happens whatever the result.
    XDestroyImage(image);
    EXPECT_EQ(bad, 0) << first;
}

// The BMP file at path as a picture; Valid() false when it cannot be read.
class yBitmapFile {
public:
    explicit yBitmapFile(const std::string& path) : m_bmp(SDL_LoadBMP(path.c_str())) {}
    ~yBitmapFile() {
        if (m_bmp) SDL_FreeSurface(m_bmp);
    }
    // The object owns the SDL surface and frees it in its destructor; a copy would free the same
    // surface a second time.
    yBitmapFile(const yBitmapFile&) = delete;
    yBitmapFile& operator=(const yBitmapFile&) = delete;
    bool Valid() const { return m_bmp != nullptr; }
    int Width() const { return m_bmp ? m_bmp->w : 0; }
    int Height() const { return m_bmp ? m_bmp->h : 0; }
    // Requires Valid() and coordinates within the picture; neither is checked here.
    yTestColor At(int x, int y) const {
        // A pixel may take fewer than 4 bytes, for instance 3 in a 24-bit file. memcpy then fills
        // part of v, and the rest has to be 0 already. Rows are reached through the pitch, since
        // they may be padded beyond width times pixel size.
        Uint32 v = 0;
        const int bytes = m_bmp->format->BytesPerPixel;
        std::memcpy(&v, static_cast<uint8_t*>(m_bmp->pixels) + y * m_bmp->pitch + x * bytes, bytes);
        Uint8 r, g, b;
        SDL_GetRGB(v, m_bmp->format, &r, &g, &b);
        return {r, g, b, 255};
    }
    // As CompareArea, for the file's pixels.
    std::string Compare(int sx, int sy, int w, int h, const std::function<yTestColor(int, int)>& expected) const {
        // Counts each differing pixel but describes the first three only, which keeps the message
        // short when the whole picture is wrong. The expected function gets coordinates relative
        // to the area, and an empty string means no difference.
        int bad = 0;
        std::string out;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if (!(At(sx + i, sy + j) == expected(i, j)) && bad++ < 3)
                    out += "pixel (" + std::to_string(sx + i) + ", " + std::to_string(sy + j) + "): expected " +
                           ToString(expected(i, j)) + ", got " + ToString(At(sx + i, sy + j)) + "\n";
        return bad ? out + std::to_string(bad) + " pixels differ" : "";
    }

private:
    SDL_Surface* m_bmp;
};

bool FileExists(const std::string& path) {
    // Tests by opening, so a file that is there but cannot be read counts as missing.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// A capture holds the picture last presented, between frames and in the middle of one.
TEST_F(DisplayBackend, ACaptureDuringAFrameHoldsThePictureLastPresented) {
    ASSERT_TRUE(StartGfx());
    ySurface_DirectX* shown = MakeSurface(64, 64, Pattern);
    ySurface_DirectX* next = MakeSurface(64, 64, [](int, int) { return kGreen; });
    ASSERT_TRUE(shown && next);
    Frame([&] { EXPECT_TRUE(gfx->DrawSurface(shown, 20, 30)); });
    yTestDir dir;

    // The next frame is under way: cleared to red, the green surface drawn over the place.
    gfx->SetClearColor(1, 0, 0, 1);
    // The new frame differs everywhere from the one presented: red instead of black around, green
    // instead of the pattern. A capture that picked up unfinished work would show one of the two.
    ASSERT_TRUE(gfx->Frame_Begin());
    EXPECT_TRUE(gfx->DrawSurface(next, 20, 30));
    {
        yScreenPicture during(*gfx);
        ASSERT_TRUE(during.Valid()) << "the picture last presented was not read during a frame";
        EXPECT_EQ(CompareArea(during, 20, 30, 64, 64, Pattern), "");
        EXPECT_EQ(CompareArea(during, 0, 0, 800, 30, [](int, int) { return kBlack; }), "");
    }
    const std::string during = dir.Path() + "/during.bmp";
    ASSERT_TRUE(gfx->GetScreenSurface()->SaveBitmap(during.c_str(), false));
    {
        yBitmapFile bmp(during);
        ASSERT_TRUE(bmp.Valid());
        EXPECT_EQ(bmp.Width(), 800);
        EXPECT_EQ(bmp.Height(), 600);
        EXPECT_EQ(bmp.Compare(20, 30, 64, 64, Pattern), "") << "the file holds another picture";
        // The area from (100, 100) to the lower right corner keeps clear of the surface, which
        // ends at (83, 93), so the background alone is compared.
        EXPECT_EQ(bmp.Compare(100, 100, 700, 500, [](int, int) { return kBlack; }), "");
    }
    // The two captures above must leave the running frame intact: it ends normally, and the file
    // saved afterwards has to show its red and green.
    ASSERT_EQ(gfx->Frame_End(), 0);

    // Between frames: the frame just presented.
    const std::string after = dir.Path() + "/after.bmp";
    ASSERT_TRUE(gfx->GetScreenSurface()->SaveBitmap(after.c_str(), false));
    yBitmapFile bmp(after);
    ASSERT_TRUE(bmp.Valid());
    EXPECT_EQ(bmp.Compare(20, 30, 64, 64, [](int, int) { return kGreen; }), "");
    EXPECT_EQ(bmp.Compare(100, 100, 700, 500, [](int, int) { return kRed; }), "");
}

// Where the picture truly cannot be read, nothing is saved and the save says so.
TEST_F(DisplayBackend, ACaptureThatCannotBeReadWritesNothing) {
    ASSERT_TRUE(StartGfx());
    yTestDir dir;
    const std::string before = dir.Path() + "/before.bmp";
    {
        // The log lives in its own block, so the message found belongs to this save and not to the
        // one tried later, which ends with the same text.
        yTestLog log;
        EXPECT_FALSE(gfx->GetScreenSurface()->SaveBitmap(before.c_str(), false)) << "nothing presented yet";
        EXPECT_FALSE(FileExists(before));
        EXPECT_TRUE(log.Has("ySurface_SDL:SaveBitmap, could not read the screen!")) << log.Dump();
    }
    ySurface_DirectX* s = MakeSurface(64, 64, Pattern);
    ASSERT_NE(s, nullptr);
    Frame([&] { EXPECT_TRUE(gfx->DrawSurface(s, 20, 30)); });

    // During a frame that has drawn on the back buffer the picture comes from the
    // window, which cannot be read while part of it lies off the screen. (A surface the
    // frame drew, written and drawn again, takes the frame to OpenGL at once.)
    const yNativeWindow& native = yNativeWindow::Get();
    Display* dpy = static_cast<Display*>(native.display);
    ASSERT_NE(dpy, nullptr);
    XWindowAttributes home;
    // Remembers where the window was, since it has to go back there before the last part of the
    // test can read the picture again.
    ASSERT_TRUE(XGetWindowAttributes(dpy, native.window, &home));
    XMoveWindow(dpy, native.window, 900, 700);
    // The move must have reached the server before the capture is tried; otherwise the window
    // might still be wholly on the screen and readable.
    XSync(dpy, False);
    ASSERT_TRUE(gfx->Frame_Begin());
    ASSERT_TRUE(gfx->DrawSurface(s, 20, 30));
    Paint(s, [](int, int) { return kWhite; });
    ASSERT_TRUE(gfx->DrawSurface(s, 20, 30));
    const std::string off = dir.Path() + "/off.bmp";
    {
        yTestLog log;
        EXPECT_FALSE(gfx->GetScreenSurface()->SaveBitmap(off.c_str(), true));
        // The save is asked for with true, so a file could turn up under a numbered name. Both
        // that name and the plain one are checked.
        EXPECT_FALSE(FileExists(dir.Path() + "/off0000.bmp"));
        EXPECT_FALSE(FileExists(off));
        EXPECT_TRUE(log.Has("ySurface_SDL:SaveBitmap, could not read the screen!")) << log.Dump();
    }
    // Back on the screen it reads again.
    XMoveWindow(dpy, native.window, home.x, home.y);
    XSync(dpy, False);
    ASSERT_EQ(gfx->Frame_End(), 0);
    // A fresh frame is begun to show that the failed capture left nothing behind: reading during a
    // frame works again once the window is back.
    ASSERT_TRUE(gfx->Frame_Begin());
    yScreenPicture p(*gfx);
    ASSERT_TRUE(p.Valid());
    ASSERT_EQ(gfx->Frame_End(), 0);
}

TEST_F(DisplayBackend, SavingTheScreenSurfaceWritesTheCapture) {
    ASSERT_TRUE(StartGfx());
    ySurface_DirectX* s = MakeSurface(64, 64, Pattern);
    ASSERT_NE(s, nullptr);
    Frame([&] { EXPECT_TRUE(gfx->DrawSurface(s, 20, 30)); });
    yTestDir dir;
    const std::string name = dir.Path() + "/shot.bmp";
    ASSERT_TRUE(gfx->GetScreenSurface()->SaveBitmap(name.c_str(), false));
    SDL_Surface* bmp = SDL_LoadBMP(name.c_str());
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->w, 800);
    EXPECT_EQ(bmp->h, 600);
    int bad = 0;
    for (int j = 0; j < 64; ++j)
        for (int i = 0; i < 64; ++i) {
            Uint8 r, g, b;
            Uint32 v = 0;
            // The surface was drawn at (20, 30), so its pixel (i, j) is found in column 20 + i and
            // row 30 + j of the file.
            std::memcpy(&v, static_cast<uint8_t*>(bmp->pixels) + (30 + j) * bmp->pitch + (20 + i) * bmp->format->BytesPerPixel,
                        bmp->format->BytesPerPixel);
            SDL_GetRGB(v, bmp->format, &r, &g, &b);
            if (!(yTestColor{r, g, b, 255} == Pattern(i, j))) ++bad;
        }
    SDL_FreeSurface(bmp);
    EXPECT_EQ(bad, 0);
}

TEST_F(DisplayBackend, SmoothDrawTakesFractionalPositionsWithBilinearFiltering) {
    ASSERT_TRUE(StartGfx());
    ySurface_DirectX* solid = MakeSurface(64, 64, [](int, int) { return kGreen; });
    ySurface_DirectX* stripes = MakeSurface(64, 64, [](int x, int) { return (x & 1) ? kWhite : kBlack; });
    ASSERT_TRUE(solid && stripes);
    Frame([&] {
        EXPECT_TRUE(gfx->DrawSurfaceSmooth(solid, 10.6f, 20.0f));
        EXPECT_TRUE(gfx->DrawSurfaceSmooth(stripes, 200.5f, 20.0f));
    });
    yScreenPicture p(*gfx);
    // From 10.6 to 74.6: the pixels whose centres lie inside, 11 to 74 (a position cut
    // to 10 would cover 10 to 73).
    EXPECT_EQ(p.At(10, 40), kBlack) << ToString(p.At(10, 40));
    // A pixel counts as covered when its centre is inside: pixel 10 has its centre at 10.5, just
    // left of 10.6, and pixel 74 at 74.5, just left of the end at 74.6.
    EXPECT_EQ(p.At(11, 40), kGreen) << ToString(p.At(11, 40));
    EXPECT_EQ(p.At(74, 40), kGreen) << ToString(p.At(74, 40));
    EXPECT_EQ(p.At(75, 40), kBlack) << ToString(p.At(75, 40));
    // Bilinear, drawn in by half a texel: texel centres fall between the pixel centres,
    // so every pixel after the first mixes a black and a white stripe (point sampling
    // would give pure black or white).
    for (int x = 201; x < 264; ++x) {
        // Column 200 is left out because its centre, 200.5, lies exactly on the quad's left edge.
        // The stripes alternate every texel, so a mix of two neighbours is neither 0 nor 255.
        const yTestColor c = p.At(x, 40);
        EXPECT_TRUE(c.r >= 2 && c.r <= 253) << "column " << x << ": " << ToString(c);
    }
}

TEST_F(DisplayBackend, DeviceRefusesWhatItDoesNotOffer) {
    ASSERT_TRUE(StartGfx());
    yGLDevice* device = gfx->GetDevice();
    ASSERT_NE(device, nullptr);
    struct Case {
        const char* name;
        std::function<bool()> call;
        bool expected;
    };
    auto buffer = device->CreateVertexBuffer(4 * sizeof(yGLVertex), YGLFVF_XYZ_DIFFUSE_TEX1);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->VertexCount(), 4u);
    // The cases run in order on one device and one buffer. Those that draw set the stream source
    // themselves, so none depends on what the case before left.
    const Case cases[] = {
        {"cull none", [&] { return device->SetRenderState(YGLRS_CULLMODE, YGLCULL_NONE); }, true},
        {"cull by winding", [&] { return device->SetRenderState(YGLRS_CULLMODE, 2); }, false},
        {"blend factor one", [&] { return device->SetRenderState(YGLRS_DESTBLEND, YGLBLEND_ONE); }, true},
        {"blend factor outside the list", [&] { return device->SetRenderState(YGLRS_DESTBLEND, 3); }, false},
        {"unknown render state", [&] { return device->SetRenderState(static_cast<yGLRenderState>(99), 0); }, false},
        {"linear filter", [&] { return device->SetTextureStageState(0, YGLTSS_MAGFILTER, YGLTEXF_LINEAR); }, true},
        {"stage 1", [&] { return device->SetTextureStageState(1, YGLTSS_MAGFILTER, YGLTEXF_LINEAR); }, false},
        {"clamp addressing", [&] { return device->SetTextureStageState(0, YGLTSS_ADDRESSU, YGLTADDRESS_CLAMP); }, true},
        {"addressing outside the list", [&] { return device->SetTextureStageState(0, YGLTSS_ADDRESSU, 2); }, false},
        {"texture on stage 1", [&] { return device->SetTexture(1, nullptr); }, false},
        {"vertex buffer smaller than a vertex",
         [&] { return device->CreateVertexBuffer(10, YGLFVF_XYZ_DIFFUSE_TEX1) != nullptr; }, false},
        {"draw without stream source", [&] {
             device->SetStreamSource(nullptr);
             return device->DrawPrimitive(YGLPT_TRIANGLESTRIP, 0, 2);
         }, false},
        {"strip running past the buffer", [&] {
             // A strip of two triangles takes four vertices. Starting at vertex 1 it would need 1
             // to 4, but the buffer ends at vertex 3.
             device->SetStreamSource(buffer.get());
             return device->DrawPrimitive(YGLPT_TRIANGLESTRIP, 1, 2);
         }, false},
        {"draw from a locked buffer", [&] {
             device->SetStreamSource(buffer.get());
             buffer->Lock();
             // The result is kept until after Unlock; returning directly would leave the buffer
             // locked, and the valid draw in the next case would be refused.
             const bool drawn = device->DrawPrimitive(YGLPT_TRIANGLESTRIP, 0, 2);
             buffer->Unlock();
             return drawn;
         }, false},
        {"two triangles of four vertices", [&] {
             device->SetStreamSource(buffer.get());
             return device->DrawPrimitive(YGLPT_TRIANGLESTRIP, 0, 2);
         }, true},
        {"a second lock of a locked buffer", [&] {
             void* first = buffer->Lock();
             // The second lock has to return null while the first stays in force, so a single
             // Unlock sets the buffer free again.
             void* second = buffer->Lock();
             buffer->Unlock();
             return first != nullptr && second != nullptr;
         }, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.name;
    // The device was given a plain pointer to the buffer, so it is taken away before the buffer is
    // destroyed at the end of the test. The last check shows that the refused calls have left the
    // device working.
    device->SetStreamSource(nullptr);
    EXPECT_EQ(device->TestCooperativeLevel(), YGL_OK);
}
