// Frames in which nothing changed: the device compares each frame with the one shown
// and neither draws nor presents it when they are the same, while the window keeps the
// right picture. Seen through the device's counts (frames presented, frames left as
// they were, draws that reached OpenGL) and the picture read back, on the test's X
// server with Mesa.
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gfx/yGLDevice.h"
#include "gfx/yNativeWindow.h"
#include "gfx/ySurfaceManager.h"
#include "yDisplayFixture.h"

namespace {

const yTestColor kRed{255, 0, 0, 255};
const yTestColor kGreen{0, 255, 0, 255};
const yTestColor kBlue{0, 0, 255, 255};
const yTestColor kGrey{127, 127, 127, 255};  // the clear colour 0.5, truncated

// The counts of a stretch of frames.
struct FrameCounts {
    uint64_t presents = 0;   // frames drawn and shown
    uint64_t unchanged = 0;  // frames left as they were
    uint64_t executed = 0;   // draws that reached OpenGL
};

class UnchangedFrame : public yDisplayTest {
protected:
    void SetUp() override {
        yDisplayTest::SetUp();
        ASSERT_TRUE(StartGfx());
        a = MakeSurface(64, 64, [](int, int) { return kRed; }, &aId);
        b = MakeSurface(64, 64, [](int, int) { return kGreen; }, &bId);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
    }
    // The counts of the frames draw() makes.
    FrameCounts Counted(const std::function<void()>& draw) {
        const yGLDrawCounts before = gfx->GetDevice()->Counts();
        draw();
        const yGLDrawCounts& after = gfx->GetDevice()->Counts();
        return {after.presents - before.presents, after.unchanged - before.unchanged,
                after.executed - before.executed};
    }
    // Frame_Begin with grey (or the given colour), draw(), Frame_End.
    void GreyFrame(const std::function<void()>& draw, float blue = 0.5f) {
        gfx->SetClearColor(0.5f, 0.5f, blue, 1.0f);
        ASSERT_TRUE(gfx->Frame_Begin());
        draw();
        ASSERT_EQ(gfx->Frame_End(), 0);
    }
    // One frame: cleared grey, a at (10, 10), b at (100, 10).
    void Scene() {
        GreyFrame([&] {
            gfx->DrawSurface(a, 10, 10);
            gfx->DrawSurface(b, 100, 10);
        });
    }
    // The window's own pixel at (x, y), read from the X server.
    static yTestColor WindowPixel(int x, int y) {
        const yNativeWindow& native = yNativeWindow::Get();
        Display* dpy = static_cast<Display*>(native.display);
        yTestColor c{0, 0, 0, 0};
        if (!dpy) return c;
        XSync(dpy, False);
        XImage* image = XGetImage(dpy, native.window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return c;
        const unsigned long v = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255};
    }
    // Lets SDL take in what the X server sent (expose, focus and the like).
    static void PumpEvents() {
        for (int i = 0; i < 10; ++i) {
            SDL_PumpEvents();
            SDL_Delay(10);
        }
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }

    ySurface_DirectX* a = nullptr;
    ySurface_DirectX* b = nullptr;
    int aId = -1, bId = -1;
};

std::string Text(const FrameCounts& c) {
    return std::to_string(c.presents) + " presented, " + std::to_string(c.unchanged) + " unchanged, " +
           std::to_string(c.executed) + " draws executed";
}

// The same frame again is neither drawn nor presented, and the picture shown stays:
// read between frames and in the middle of the next one.
TEST_F(UnchangedFrame, TheSameFrameAgainIsNotDrawnAndThePictureStays) {
    const FrameCounts first = Counted([&] { Scene(); });
    EXPECT_EQ(first.presents, 1u) << Text(first);
    EXPECT_EQ(first.executed, 2u) << Text(first);
    const FrameCounts again = Counted([&] {
        for (int i = 0; i < 5; ++i) Scene();
    });
    EXPECT_EQ(again.presents, 0u) << Text(again);
    EXPECT_EQ(again.unchanged, 5u) << Text(again);
    EXPECT_EQ(again.executed, 0u) << Text(again);

    auto expectScene = [&](const char* when) {
        yScreenPicture p(*gfx);
        ASSERT_TRUE(p.Valid()) << when;
        EXPECT_EQ(CompareArea(p, 10, 10, 64, 64, [](int, int) { return kRed; }), "") << when;
        EXPECT_EQ(CompareArea(p, 100, 10, 64, 64, [](int, int) { return kGreen; }), "") << when;
        EXPECT_EQ(CompareArea(p, 200, 100, 100, 100, [](int, int) { return kGrey; }), "") << when;
    };
    expectScene("between frames");
    ASSERT_TRUE(gfx->Frame_Begin());
    gfx->DrawSurface(b, 10, 10);
    expectScene("during a frame");
    ASSERT_EQ(gfx->Frame_End(), 0);
    EXPECT_EQ(WindowPixel(20, 20), kGreen) << "the window shows the frame that changed";
}

// Whatever changes in a frame makes it drawn and shown: each case draws the scene twice
// (the second not drawn), then its own frame, which must be presented and show the change.
TEST_F(UnchangedFrame, AnyChangeMakesTheFrameDrawn) {
    int cId = -1;
    ySurface_DirectX* c = MakeSurface(64, 64, [](int, int) { return kRed; }, &cId);
    ASSERT_NE(c, nullptr);
    struct Case {
        const char* name;
        std::function<void()> frame;  // the frame that differs from the scene
        int x, y;                     // a pixel the difference shows at
        yTestColor expected;          // and its colour
    };
    const Case cases[] = {
        {"a surface's pixels changed", [&] {
             Paint(a, [](int, int) { return kBlue; });
             Scene();
         }, 20, 20, kBlue},
        {"a surface drawn somewhere else", [&] {
             GreyFrame([&] {
                 gfx->DrawSurface(a, 10, 10);
                 gfx->DrawSurface(b, 100, 100);
             });
         }, 110, 110, kGreen},
        {"the two draws the other way round", [&] {
             GreyFrame([&] {
                 gfx->DrawSurface(b, 100, 10);
                 gfx->DrawSurface(a, 10, 10);
             });
         }, -1, -1, kRed},
        {"a draw modifier", [&] {
             GreyFrame([&] {
                 gfx->SetTargetRect(10, 10, 32, 32);
                 gfx->DrawSurface(a, 10, 10);
                 gfx->DrawSurface(b, 100, 10);
             });
         }, 60, 60, kGrey},
        {"another blend", [&] {
             GreyFrame([&] {
                 gfx->SetAdditiveBlend(true);
                 gfx->DrawSurface(a, 10, 10);
                 gfx->DrawSurface(b, 100, 10);
             });
         }, 20, 20, yTestColor{255, 127, 127, 255}},  // red added onto grey
        {"a corner colour", [&] {
             a->SetCornerColorRGB(0, 0, 1, 4);
             Scene();
             a->SetCornerColorRGB(1, 1, 1, 4);
         }, 20, 20, yTestColor{0, 0, 0, 255}},  // red times blue
        {"another clear colour", [&] {
             GreyFrame([&] {
                 gfx->DrawSurface(a, 10, 10);
                 gfx->DrawSurface(b, 100, 10);
             }, 1.0f);
         }, 300, 300, yTestColor{127, 127, 255, 255}},
        {"one draw more", [&] {
             GreyFrame([&] {
                 gfx->DrawSurface(a, 10, 10);
                 gfx->DrawSurface(b, 100, 10);
                 gfx->DrawSurface(b, 200, 10);
             });
         }, 210, 20, kGreen},
        {"one draw less", [&] {
             GreyFrame([&] { gfx->DrawSurface(a, 10, 10); });
         }, 110, 20, kGrey},
        {"another surface of the same pixels", [&] {
             GreyFrame([&] {
                 gfx->DrawSurface(c, 10, 10);
                 gfx->DrawSurface(b, 100, 10);
             });
         }, 20, 20, kRed},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Paint(a, [](int, int) { return kRed; });
        Scene();
        const FrameCounts settled = Counted([&] { Scene(); });
        ASSERT_EQ(settled.presents, 0u) << Text(settled);
        const FrameCounts changed = Counted(k.frame);
        EXPECT_EQ(changed.presents, 1u) << Text(changed);
        EXPECT_EQ(changed.unchanged, 0u) << Text(changed);
        EXPECT_GT(changed.executed, 0u) << Text(changed);
        if (k.x >= 0) {
            yScreenPicture p(*gfx);
            ASSERT_TRUE(p.Valid());
            EXPECT_EQ(ToString(p.At(k.x, k.y)), ToString(k.expected));
        }
    }
}

// A surface written or destroyed after a draw of the frame used it: that draw still
// shows what the surface held then (the frame so far goes to OpenGL before the change).
TEST_F(UnchangedFrame, ASurfaceChangedWithinTheFrameKeepsItsEarlierDraw) {
    int tempId = -1;
    ySurface_DirectX* temp = MakeSurface(32, 32, [](int, int) { return kBlue; }, &tempId);
    ASSERT_NE(temp, nullptr);
    const FrameCounts counts = Counted([&] {
        GreyFrame([&] {
            gfx->DrawSurface(a, 10, 10);        // red
            Paint(a, [](int, int) { return kGreen; });
            gfx->DrawSurface(a, 100, 10);       // green
            gfx->DrawSurface(temp, 200, 10);    // blue, then destroyed
            gfx->GetSurfaceManager()->Release(tempId);
        });
    });
    EXPECT_EQ(counts.presents, 1u) << Text(counts);
    yScreenPicture p(*gfx);
    ASSERT_TRUE(p.Valid());
    EXPECT_EQ(CompareArea(p, 10, 10, 64, 64, [](int, int) { return kRed; }), "") << "the draw before the change";
    EXPECT_EQ(CompareArea(p, 100, 10, 64, 64, [](int, int) { return kGreen; }), "") << "the draw after it";
    EXPECT_EQ(CompareArea(p, 200, 10, 32, 32, [](int, int) { return kBlue; }), "") << "the destroyed surface";
}

// Switched off, every frame is drawn and presented.
TEST_F(UnchangedFrame, SwitchedOffEveryFrameIsPresented) {
    Scene();
    gfx->GetDevice()->SetSkipUnchanged(false);
    const FrameCounts counts = Counted([&] {
        for (int i = 0; i < 3; ++i) Scene();
    });
    gfx->GetDevice()->SetSkipUnchanged(true);
    EXPECT_EQ(counts.presents, 3u) << Text(counts);
    EXPECT_EQ(counts.executed, 6u) << Text(counts);
}

// A window that another window covered, or that lost and regained the input focus, is
// drawn whole at the next frame although nothing in the frame changed, and shows the
// scene again at once. Without that frame the uncovered window does not show it.
TEST_F(UnchangedFrame, AnExposedWindowIsDrawnAgain) {
    const yNativeWindow& native = yNativeWindow::Get();
    Display* dpy = static_cast<Display*>(native.display);
    ASSERT_NE(dpy, nullptr);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(dpy, native.window, &attributes));

    // A plain X window of another client's kind, blue, over the whole screen.
    XSetWindowAttributes over{};
    over.override_redirect = True;
    over.background_pixel = 0x0000FF;
    const Window cover = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, 2000, 2000, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &over);
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"covered and uncovered", [&] {
             XMapRaised(dpy, cover);
             XSync(dpy, False);
             PumpEvents();
             XUnmapWindow(dpy, cover);
             XSync(dpy, False);
         }},
        {"the focus away and back", [&] {
             XMapRaised(dpy, cover);
             XSetInputFocus(dpy, cover, RevertToParent, CurrentTime);
             XSync(dpy, False);
             PumpEvents();
             XUnmapWindow(dpy, cover);
             XSetInputFocus(dpy, native.window, RevertToParent, CurrentTime);
             XSync(dpy, False);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Scene();
        Scene();
        ASSERT_EQ(WindowPixel(20, 20), kRed);
        k.act();
        PumpEvents();
        EXPECT_FALSE(WindowPixel(20, 20) == kRed) << "the uncovered window lost its picture";
        const FrameCounts counts = Counted([&] { Scene(); });
        EXPECT_EQ(counts.presents, 1u) << Text(counts);
        EXPECT_EQ(counts.executed, 2u) << Text(counts);
        EXPECT_EQ(ToString(WindowPixel(20, 20)), ToString(kRed));
        EXPECT_EQ(ToString(WindowPixel(110, 20)), ToString(kGreen));
        EXPECT_EQ(ToString(WindowPixel(300, 300)), ToString(kGrey));
        const FrameCounts after = Counted([&] { Scene(); });
        EXPECT_EQ(after.presents, 0u) << "the next one is the same again; " << Text(after);
    }
    XDestroyWindow(dpy, cover);
    XSync(dpy, False);
}

}  // namespace
