// No heap allocation per frame in the steady state: the gauge's whole frame on the main
// thread (CGaugeApp::Frame with a test camera running: picture, scale, help lines, camera
// menu; and with the tools' texts, the notes band and a notice standing) and the
// renderer's copy of a camera frame into the picture surface, counted over a few
// hundred frames after the first ones, and the frame of a paused video file with its
// position note. The counts are per thread: the main
// thread's frames, and the copy on a thread of the test's own, so that GStreamer's
// allocations for each buffer, made on its streaming threads, are not counted.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "app/CGaugeApp.h"
#include "capture/CCaptureRenderer.h"
#include "capture/CFilePlayer.h"
#include "capture/CVideoCapture.h"
#include "yAllocationCounter.h"
#include "yCaptureTestSupport.h"
#include "yGaugeFixture.h"

namespace {

using namespace gaugetest;

class FrameAllocations : public GaugeTest {
protected:
    void SetUp() override {
        // One camera, 640 x 480: the picture is stretched to the window.
        yTestCameras::Describe(CameraLine("Front", "/dev/video0", "smpte", "", RgbCaps(640, 480)));
        Start();
    }
    CCaptureRenderer* Renderer() {
        CVideoCapture* c = app->Capture();
        return c ? c->renderer() : nullptr;
    }
    // Frames until the picture exists and a few camera frames reached it.
    bool WaitForPictures() {
        auto ready = [&] { return Renderer() && Renderer()->pictureSurfaceId() != -1; };
        if (!WaitUntil(ready, [&] { app->Frame(); })) return false;
        const uint64_t seen = Renderer()->SampleCount();
        return WaitUntil([&] { return Renderer()->SampleCount() >= seen + 3; }, [&] { app->Frame(); });
    }
};

// The counter sees the program's allocations on the counting thread, and neither
// another thread's nor a C library's own.
TEST(AllocationCounter, CountsTheProgramsAllocationsOnTheCallingThread) {
    yAllocationCounter::Begin();
    std::unique_ptr<int> mine(new int(1));
    EXPECT_EQ(yAllocationCounter::End(), 1u) << "operator new";

    yAllocationCounter::Begin();
    std::thread other([] { std::vector<int> v(100); });
    other.join();
    EXPECT_EQ(yAllocationCounter::End(), 1u) << "the thread's state, not the other thread's vector";

    static void* volatile kept;  // the block escapes: the call is made
    yAllocationCounter::Begin();
    char* copy = strdup("a library's own allocation");
    kept = malloc(16);
    const uint64_t n = yAllocationCounter::End();
    EXPECT_EQ(n, yAllocationCounter::CountsCFunctions() ? 1u : 0u) << "malloc here, not strdup's";
    free(kept);
    free(copy);
}

// The whole frame, a camera picture arriving in most of them: no allocation after the
// first frames.
TEST_F(FrameAllocations, TheFrameAllocatesNothingInTheSteadyState) {
    ASSERT_TRUE(WaitForPictures());
    for (int i = 0; i < 40; ++i) app->Frame();  // the first ones
    const uint64_t samples = Renderer()->SampleCount();
    constexpr int kFrames = 250;
    yAllocationCounter::Begin();
    for (int i = 0; i < kFrames; ++i) app->Frame();
    const uint64_t allocations = yAllocationCounter::End();
    EXPECT_EQ(allocations, 0u) << "allocations in " << kFrames << " frames";
    EXPECT_GE(Renderer()->SampleCount() - samples, uint64_t(kFrames / 4))
        << "camera frames kept arriving meanwhile";
}

// A 16:9 picture between its black bars, and stretched after A: no allocation either.
TEST_F(FrameAllocations, APictureBetweenBarsAllocatesNothingInTheSteadyState) {
    // A second camera plugged in, then chosen.
    yTestCameras::Describe(CameraLine("Front", "/dev/video0", "smpte", "", RgbCaps(640, 480)) +
                           CameraLine("Wide", "/dev/video1", "smpte", "", RgbCaps(640, 360)));
    ASSERT_TRUE(WaitUntil([&] { return app->Capture()->DeviceCount() == 2; }, [&] { app->Frame(); }));
    app->Capture()->SelectDevice(1);
    ASSERT_TRUE(WaitForPictures());
    ASSERT_EQ(Renderer()->pictureHeight(), 360);
    for (const bool stretched : {false, true}) {
        app->Model().pictureStretched = stretched;
        for (int i = 0; i < 40; ++i) app->Frame();  // the first ones
        constexpr int kFrames = 150;
        yAllocationCounter::Begin();
        for (int i = 0; i < kFrames; ++i) app->Frame();
        EXPECT_EQ(yAllocationCounter::End(), 0u) << "allocations in " << kFrames << " frames, stretched " << stretched;
    }
}

// The tools' texts on their boxes and a notice standing (a busy camera in use, the
// measuring line's readout, the zero note, the panel of keys): rendered once, then no
// allocation either.
TEST_F(FrameAllocations, NotesANoticeAndThePanelAllocateNothingWhileTheyStay) {
    yTestCameras::Describe(CameraLine("Front", "/dev/video0", "smpte", "", RgbCaps(640, 480)) +
                           CameraLine("Busy", "/dev/video1", "smpte", "fail-start", RgbCaps(640, 480)));
    ASSERT_TRUE(WaitUntil([&] { return app->Capture()->DeviceCount() == 2; }, [&] { app->Frame(); }));
    app->Capture()->SelectDevice(1);
    ASSERT_TRUE(WaitUntil([&] { return app->Notices().Shown(); }, [&] { app->Frame(); }));
    // A measuring line by the middle button, its angle as the zero, the panel by H.
    auto send = [&](SDL_Event e) {
        if (e.type == SDL_MOUSEMOTION) {
            framework->mouseX = int16_t(e.motion.x);
            framework->mouseY = int16_t(e.motion.y);
        }
        app->HandleEvent(&e);
        app->Frame();
    };
    send(Motion(300, 300));
    send(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 300, 300));
    send(Motion(500, 265));
    send(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 500, 265));
    send(KeyDown(SDLK_z, KMOD_NONE));
    send(KeyDown(SDLK_h, KMOD_NONE));
    ASSERT_TRUE(app->Model().lineShown && app->Model().zeroSet && app->Model().panelShown);
    for (int i = 0; i < 40; ++i) app->Frame();  // the first ones
    constexpr int kFrames = 150;
    yAllocationCounter::Begin();
    for (int i = 0; i < kFrames; ++i) app->Frame();
    EXPECT_EQ(yAllocationCounter::End(), 0u) << "allocations in " << kFrames << " frames";
    EXPECT_TRUE(app->Notices().Shown());
}

// A paused video file of the command line, its position note and the panel with the
// file's keys showing: no allocation per frame either (the note is formatted on the
// stack and kept while the position stays).
class PausedFileAllocations : public GaugeTest {
protected:
    void SetUp() override {
        yTestCameras::Describe(CameraLine("Front", "/dev/video0", "smpte", "", RgbCaps(640, 480)));
        ASSERT_TRUE(yNumberedVideo::Make(dir.File("take.avi"), yNumberedVideo::Encodings()[0], 100, 25));
        Start("800,600", {"take.avi"});
    }
};

TEST_F(PausedFileAllocations, ThePausedFilesFrameAllocatesNothing) {
    CFilePlayer* player = app->Capture() ? app->Capture()->player() : nullptr;
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return player->Shown().frame >= 3; }, [&] { app->Frame(); }));
    player->Pause();
    player->GoTo(42);
    ASSERT_TRUE(WaitUntil([&] { return player->Shown().frame == 42 && player->Current() == 42; },
                          [&] { app->Frame(); }));
    app->Model().panelShown = true;
    for (int i = 0; i < 40; ++i) app->Frame();  // the first ones render the note and the panel
    ASSERT_TRUE(app->Model().positionShown);
    ASSERT_TRUE(app->Model().filePlays);
    constexpr int kFrames = 250;
    yAllocationCounter::Begin();
    for (int i = 0; i < kFrames; ++i) app->Frame();
    const uint64_t allocations = yAllocationCounter::End();
    EXPECT_EQ(allocations, 0u) << "allocations in " << kFrames << " frames";
    EXPECT_EQ(player->Shown().frame, 42);
}

// The renderer's copy of a 640 x 480 frame into the picture surface, a few hundred times
// on a thread of its own while the camera's streaming thread copies too.
TEST_F(FrameAllocations, TheCopyIntoThePictureAllocatesNothing) {
    ASSERT_TRUE(WaitForPictures());
    CCaptureRenderer* renderer = Renderer();
    ASSERT_EQ(renderer->pictureWidth(), 640);
    // The pipeline's BGRx frames.
    const size_t stride = 640 * 4;
    std::vector<uint8_t> frame(stride * 480, 0x40);
    uint64_t allocations = 0;
    int copied = 0;
    std::thread copier([&] {
        for (int i = 0; i < 5; ++i) renderer->DoRenderSample(frame.data(), frame.size());  // the first ones
        yAllocationCounter::Begin();
        for (int i = 0; i < 300; ++i) copied += renderer->DoRenderSample(frame.data(), frame.size()) ? 1 : 0;
        allocations = yAllocationCounter::End();
    });
    copier.join();
    EXPECT_EQ(copied, 300);
    EXPECT_EQ(allocations, 0u) << "allocations in 300 copies";
}

}  // namespace
