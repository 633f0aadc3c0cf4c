// The renderer on a real display: which formats it takes, the BGR copy of bottom-up and
// top-down frames into the picture surface read back from the screen, the picture surface
// made on the main thread, the exclusion between the copy and the surface table, and the
// held (frozen) picture.

#include <gtest/gtest.h>

#include <gst/gst.h>

#include <SDL.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "capture/CCaptureRenderer.h"
#include "capture/CGStreamer.h"
#include "gfx/yGLDevice.h"
#include "gfx/ySurfaceManager.h"
#include "gfx/ySurface_DirectX.h"
#include "yCaptureTestSupport.h"
#include "yDisplayFixture.h"
#include "yTestLog.h"

namespace {

// An accepted type: 24-bit BGR of w x h.
CCaptureMediaType Bgr(int w, int h) {
    CCaptureMediaType t;
    t.majorType = "video/x-raw";
    t.subtype = "BGR";
    t.hasFormat = true;
    t.avgTimePerFrame = 400000;
    t.header.biWidth = w;
    t.header.biHeight = h;
    t.header.biBitCount = 24;
    return t;
}

// An accepted type: 32-bit BGRx of w x h.
CCaptureMediaType Bgrx(int w, int h) {
    CCaptureMediaType t = Bgr(w, h);
    t.subtype = "BGRx";
    t.header.biBitCount = 32;
    return t;
}

// Bytes a row of a frame of bpp-byte pixels: its pixels' bytes rounded up to 4.
size_t Stride(int w, size_t bpp = 3) { return (size_t(w) * bpp + 3) & ~size_t(3); }

// A bottom-up frame of random bytes, row padding (and BGRx's unused bytes) included.
std::vector<uint8_t> RandomFrame(int w, int h, unsigned seed, size_t bpp = 3) {
    std::vector<uint8_t> f(Stride(w, bpp) * size_t(h));
    std::mt19937 gen(seed);
    for (uint8_t& b : f) b = uint8_t(gen());
    return f;
}

// The pixel the copy must leave at (x, y) of a w x h surface: of a bottom-up frame,
// surface row y is frame row h - 1 - y; of a top-down one, frame row y. A pixel's bytes
// are blue, green, red (and for bpp 4 one that is not used).
yTestColor Expected(const std::vector<uint8_t>& frame, int w, int h, int x, int y,
                    yRowOrder order = yRowOrder::BottomUp, size_t bpp = 3) {
    const int row = order == yRowOrder::BottomUp ? h - 1 - y : y;
    const uint8_t* p = frame.data() + size_t(row) * Stride(w, bpp) + size_t(x) * bpp;
    return {p[2], p[1], p[0], 255};
}

// The calling thread's id, as /proc/self/task names it.
long ThreadId() { return long(syscall(SYS_gettid)); }

// Whether the thread tid of this process sleeps in a futex wait: blocked on a mutex.
bool WaitsOnALock(long tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    return (in >> number) && number == SYS_futex;
}

// The pixels of an SDL surface, row after row.
std::vector<uint8_t> Pixels(const SDL_Surface* sdl) {
    const auto* p = static_cast<const uint8_t*>(sdl->pixels);
    return std::vector<uint8_t>(p, p + size_t(sdl->pitch) * size_t(sdl->h));
}

// Waits, without giving the processor away, until d has passed since start.
void SpinUntil(std::chrono::steady_clock::time_point start, std::chrono::nanoseconds d) {
    while (std::chrono::steady_clock::now() - start < d) {
    }
}

class Renderer : public yDisplayTest {
protected:
    void SetUp() override {
        yDisplayTest::SetUp();
        ASSERT_TRUE(StartGfx());
        ASSERT_TRUE(CGStreamer::Init());
    }

    // A renderer that accepted BGR (bpp 3) or BGRx (bpp 4) of w x h and made its
    // picture surface.
    std::unique_ptr<CCaptureRenderer> Ready(int w, int h, size_t bpp = 3) {
        auto r = std::make_unique<CCaptureRenderer>(true);
        EXPECT_TRUE(r->CheckMediaType(bpp == 4 ? Bgrx(w, h) : Bgr(w, h)));
        r->Update();
        EXPECT_NE(r->pictureSurfaceId(), -1);
        return r;
    }

    ySurface_DirectX* Picture(const CCaptureRenderer& r) {
        return dynamic_cast<ySurface_DirectX*>(gfx->GetSurfaceManager()->Get(r.pictureSurfaceId()));
    }

    // The picture drawn unscaled at the origin and read back from the screen.
    std::string CompareOnScreen(const CCaptureRenderer& r, const std::vector<uint8_t>& frame, int w, int h,
                                yRowOrder order = yRowOrder::BottomUp, size_t bpp = 3) {
        Frame([&] { gfx->DrawSurfaceById(r.pictureSurfaceId(), 0, 0); });
        yScreenPicture p(*gfx);
        if (!p.Valid()) return "no read-back";
        return CompareArea(p, 0, 0, w, h, [&](int x, int y) { return Expected(frame, w, h, x, y, order, bpp); });
    }

    // The surface's pixels, read on the surface itself.
    static std::string CompareSurface(ySurface* s, const std::function<yTestColor(int, int)>& expected) {
        if (!s || !s->Lock(YLOCK_READ)) return "no surface";
        std::string out;
        int bad = 0;
        for (int y = 0; y < s->height; ++y) {
            for (int x = 0; x < s->width; ++x) {
                uint8_t rgba[4];
                s->GetPixel32(int16_t(x), int16_t(y), rgba);
                const yTestColor want = expected(x, y);
                const yTestColor got{rgba[0], rgba[1], rgba[2], rgba[3]};
                if (!(want == got) || got.a != want.a) {
                    if (bad++ < 5)
                        out += "pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): expected " +
                               ToString(want) + " alpha " + std::to_string(want.a) + ", got " + ToString(got) +
                               " alpha " + std::to_string(got.a) + "\n";
                }
            }
        }
        s->Unlock();
        return out;
    }
};

}  // namespace

// ---- formats ---------------------------------------------------------------------------

TEST_F(Renderer, CheckMediaTypeTakesOnlyBgrWithAFormat) {
    struct Case {
        const char* name;
        CCaptureMediaType type;
        bool accepted;
    };
    CCaptureMediaType yuy2 = Bgr(640, 480);
    yuy2.subtype = "YUY2";
    CCaptureMediaType noFormat = Bgr(640, 480);
    noFormat.hasFormat = false;
    CCaptureMediaType notVideo = Bgr(640, 480);
    notVideo.majorType = "audio/x-raw";
    CCaptureMediaType jpeg = Bgr(640, 480);
    jpeg.majorType = "image/jpeg";
    jpeg.subtype = "";
    CCaptureMediaType rgb = Bgr(640, 480);
    rgb.subtype = "RGB";
    CCaptureMediaType bgra = Bgrx(640, 480);
    bgra.subtype = "BGRA";
    const Case cases[] = {
        {"BGR 640x480", Bgr(640, 480), true},
        {"BGRx 640x480", Bgrx(640, 480), true},
        {"BGR whose major type is not video", notVideo, true},
        {"YUY2", yuy2, false},
        {"RGB (red first)", rgb, false},
        {"BGRA (its alpha would show)", bgra, false},
        {"BGR without format", noFormat, false},
        {"JPEG", jpeg, false},
        {"empty type", CCaptureMediaType(), false},
    };
    for (const Case& c : cases) {
        yTestLog log;
        CCaptureRenderer r(true);
        const bool got = r.CheckMediaType(c.type);
        EXPECT_EQ(got, c.accepted) << c.name << ": expected " << (c.accepted ? "accepted" : "refused");
        EXPECT_EQ(log.Count("CheckMediaType"), c.accepted ? 1 : 0) << c.name << "\n" << log.Dump();
        // A refused type records nothing: no picture follows.
        r.Update();
        EXPECT_EQ(r.pictureSurfaceId() != -1, c.accepted) << c.name;
    }
}

TEST_F(Renderer, AnAcceptedTypeIsLoggedWithItsFrameTimeAndHeader) {
    yTestLog log;
    CCaptureRenderer r(true);
    CCaptureMediaType t = Bgr(320, 240);
    t.avgTimePerFrame = 333333;
    t.header.biSizeImage = 230400;
    ASSERT_TRUE(r.CheckMediaType(t));
    const std::vector<std::string> expected = {
        "CheckMediaType",
        "  AvgTimePerFrame:333333",
        "  niHeight:240  biWidth:320  biBitCount:24  biPlanes:1  biCompression:0  biClrUsed:0  "
        "biClrImportant:0  biXPelsPerMeter:0  biYPelsPerMeter:0  ",
    };
    EXPECT_EQ(log.Messages(), expected) << log.Dump();
}

TEST_F(Renderer, FormatsFromCapsDescribeTheFramesAsTheyArrive) {
    struct Case {
        const char* caps;
        const char* major;
        const char* subtype;
        bool hasFormat;
        int width, height;
        int64_t frameTime;
        uint32_t imageBytes;
        uint16_t bits;
    };
    const Case cases[] = {
        {"video/x-raw,format=BGR,width=640,height=480,framerate=30/1", "video/x-raw", "BGR", true, 640, 480,
         333333, 640 * 3 * 480, 24},
        // 486 bytes a row round up to 488.
        {"video/x-raw,format=BGR,width=162,height=10,framerate=25/1", "video/x-raw", "BGR", true, 162, 10,
         400000, 488 * 10, 24},
        {"video/x-raw,format=BGR,width=64,height=48,framerate=0/1", "video/x-raw", "BGR", true, 64, 48, 0,
         64 * 3 * 48, 24},
        {"video/x-raw,format=YUY2,width=640,height=480,framerate=15/1", "video/x-raw", "YUY2", true, 640, 480,
         666666, 0, 0},
        {"video/x-raw,format=BGR", "video/x-raw", "BGR", false, 0, 0, 0, 0, 24},
        // 4 bytes a pixel, every row a whole number of words.
        {"video/x-raw,format=BGRx,width=162,height=10,framerate=25/1", "video/x-raw", "BGRx", true, 162, 10,
         400000, 648 * 10, 32},
        {"video/x-raw,format=BGRA,width=16,height=10", "video/x-raw", "BGRA", true, 16, 10, 0, 0, 0},
        {"image/jpeg,width=640,height=480", "image/jpeg", "", true, 640, 480, 0, 0, 0},
    };
    for (const Case& c : cases) {
        GstCaps* caps = gst_caps_from_string(c.caps);
        ASSERT_NE(caps, nullptr) << c.caps;
        const CCaptureMediaType t = CCaptureMediaType::FromCaps(caps);
        gst_caps_unref(caps);
        EXPECT_EQ(t.majorType, c.major) << c.caps;
        EXPECT_EQ(t.subtype, c.subtype) << c.caps;
        EXPECT_EQ(t.hasFormat, c.hasFormat) << c.caps;
        EXPECT_EQ(t.header.biWidth, c.width) << c.caps;
        EXPECT_EQ(t.header.biHeight, c.height) << c.caps;
        EXPECT_EQ(t.avgTimePerFrame, c.frameTime) << c.caps;
        EXPECT_EQ(t.header.biSizeImage, c.imageBytes) << c.caps;
        EXPECT_EQ(t.header.biBitCount, c.bits) << c.caps;
    }
    const CCaptureMediaType none = CCaptureMediaType::FromCaps(nullptr);
    EXPECT_TRUE(none.subtype.empty());
    EXPECT_FALSE(none.hasFormat);
}

// ---- the copy ------------------------------------------------------------------------------

TEST_F(Renderer, TheFirstBytesOfA640x480FrameBecomeTheBottomLeftPixel) {
    auto r = Ready(640, 480);
    std::vector<uint8_t> frame(Stride(640) * 480, 0);
    frame[0] = 10;
    frame[1] = 20;
    frame[2] = 30;
    ASSERT_TRUE(r->DoRenderSample(frame.data(), frame.size()));
    ySurface* s = Picture(*r);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->Lock(YLOCK_READ));
    uint8_t rgb[3] = {};
    s->GetPixel24(0, 479, rgb);
    uint8_t top[3] = {1, 1, 1};
    s->GetPixel24(0, 0, top);
    s->Unlock();
    EXPECT_EQ(rgb[0], 30);
    EXPECT_EQ(rgb[1], 20);
    EXPECT_EQ(rgb[2], 10);
    EXPECT_EQ(top[0] | top[1] | top[2], 0) << "the frame's last row is the top row";
}

TEST_F(Renderer, TheCopyPutsEveryRowOfTheFrameInItsPlaceInEitherOrder) {
    // BGR at 640 (stride 1920) and 162 (486 bytes a row, stride 488: the two padding
    // bytes of every row must be skipped), and BGRx, whose fourth byte of every pixel
    // is random and must not reach the picture, on the screen; every pixel read back.
    // DoRenderSample takes bottom-up frames; the pipeline's frames come top row first.
    struct Case {
        int w, h;
    };
    struct Order {
        yRowOrder order;
        const char* name;
    };
    for (const size_t bpp : {size_t(3), size_t(4)}) {
        for (const Order o : {Order{yRowOrder::BottomUp, "bottom-up"}, Order{yRowOrder::TopDown, "top-down"}}) {
            for (const Case c : {Case{640, 480}, Case{162, 100}, Case{1, 3}, Case{333, 7}}) {
                auto r = Ready(c.w, c.h, bpp);
                const std::vector<uint8_t> frame = RandomFrame(c.w, c.h, unsigned(c.w * 7 + c.h), bpp);
                const std::string what = std::string(bpp == 3 ? "BGR " : "BGRx ") + std::to_string(c.w) + "x" +
                                         std::to_string(c.h) + " " + o.name;
                const bool copied = o.order == yRowOrder::BottomUp
                                        ? r->DoRenderSample(frame.data(), frame.size())
                                        : r->RenderFrame(frame.data(), frame.size(), o.order);
                ASSERT_TRUE(copied) << what;
                EXPECT_TRUE(Picture(*r)->DeclaredOpaque()) << what << ": every pixel written opaque";
                EXPECT_EQ(CompareOnScreen(*r, frame, c.w, c.h, o.order, bpp), "") << what;
                EXPECT_EQ(CompareSurface(Picture(*r),
                                         [&](int x, int y) { return Expected(frame, c.w, c.h, x, y, o.order, bpp); }),
                          "")
                    << what << ": every pixel opaque";
                // One byte short of the last pixel: nothing is copied.
                EXPECT_FALSE(r->RenderFrame(frame.data(), Stride(c.w, bpp) * size_t(c.h - 1) + bpp * size_t(c.w) - 1,
                                            o.order))
                    << what << ": a short frame";
            }
        }
    }
}

TEST_F(Renderer, AColourKeyedPictureGetsWhatSetPixel24Writes) {
    // A surface with a colour key takes the pixel-by-pixel path: the key colour becomes
    // transparent, as SetPixel24 makes it, every other pixel opaque; in either row order.
    for (const yRowOrder order : {yRowOrder::BottomUp, yRowOrder::TopDown}) {
        const char* name = order == yRowOrder::BottomUp ? "bottom-up" : "top-down";
        auto r = Ready(64, 32);
        ySurface* s = Picture(*r);
        ASSERT_NE(s, nullptr);
        s->SetColorKey(yPackColor(255, 0, 255));
        std::vector<uint8_t> frame = RandomFrame(64, 32, 5);
        for (int row = 0; row < 32; row += 2) {
            uint8_t* p = frame.data() + size_t(row) * Stride(64) + 3 * 5;  // column 5 of even frame rows
            p[0] = 255;  // blue
            p[1] = 0;    // green
            p[2] = 255;  // red
        }
        ASSERT_TRUE(r->RenderFrame(frame.data(), frame.size(), order)) << name;
        EXPECT_FALSE(Picture(*r)->DeclaredOpaque()) << name << ": key-coloured pixels are transparent";
        EXPECT_EQ(CompareSurface(s,
                                 [&](int x, int y) {
                                     yTestColor c = Expected(frame, 64, 32, x, y, order);
                                     if (c.r == 255 && c.g == 0 && c.b == 255) c.a = 0;
                                     return c;
                                 }),
                  "")
            << name;
    }
}

TEST_F(Renderer, FramesThatCannotBeCopiedWriteNothing) {
    auto r = Ready(64, 48);
    ySurface_DirectX* s = Picture(*r);
    ASSERT_NE(s, nullptr);
    s->Fill(yRGB{1, 2, 3}.Bytes());
    s->Prepare();
    const auto untouched = [](int, int) { return yTestColor{1, 2, 3, 255}; };
    const std::vector<uint8_t> frame = RandomFrame(64, 48, 9);

    EXPECT_FALSE(r->DoRenderSample(nullptr, frame.size())) << "no data";
    EXPECT_FALSE(r->DoRenderSample(frame.data(), frame.size() - 1)) << "one byte short";
    EXPECT_EQ(CompareSurface(s, untouched), "");
    EXPECT_FALSE(s->changed);

    // A top-down (negative) height, and an empty one: accepted, copied never.
    for (int h : {-48, 0}) {
        ASSERT_TRUE(r->CheckMediaType(Bgr(64, h)));
        r->Update();
        EXPECT_FALSE(r->DoRenderSample(frame.data(), frame.size())) << "height " << h;
        EXPECT_NE(r->pictureSurfaceId(), -1) << "the picture surface stays";
        EXPECT_EQ(CompareSurface(Picture(*r), untouched), "") << "height " << h;
        EXPECT_FALSE(Picture(*r)->changed) << "height " << h;
    }
}

TEST_F(Renderer, ThePictureSurfaceIsMadeOnTheMainThreadAndFramesBeforeItAreSkipped) {
    CCaptureRenderer r(true);
    const int before = gfx->GetSurfaceManager()->Count();
    ASSERT_TRUE(r.CheckMediaType(Bgr(32, 16)));
    EXPECT_EQ(r.pictureSurfaceId(), -1) << "accepting only records the format";
    EXPECT_EQ(gfx->GetSurfaceManager()->Count(), before);
    const std::vector<uint8_t> frame = RandomFrame(32, 16, 3);
    EXPECT_FALSE(r.DoRenderSample(frame.data(), frame.size())) << "no surface yet: skipped";
    EXPECT_EQ(r.pictureWidth(), 0);

    r.Update();
    ASSERT_NE(r.pictureSurfaceId(), -1);
    EXPECT_EQ(r.pictureWidth(), 32);
    EXPECT_EQ(r.pictureHeight(), 16);
    EXPECT_EQ(gfx->GetSurfaceManager()->Count(), before + 1);
    EXPECT_TRUE(r.DoRenderSample(frame.data(), frame.size()));

    // Update without a new format changes nothing.
    const int id = r.pictureSurfaceId();
    r.Update();
    EXPECT_EQ(r.pictureSurfaceId(), id);
    EXPECT_EQ(gfx->GetSurfaceManager()->Count(), before + 1);
}

TEST_F(Renderer, ASecondTypeOfAnotherSizeGetsASurfaceOfItsSize) {
    auto r = Ready(64, 48);
    const int before = gfx->GetSurfaceManager()->Count();
    const std::vector<uint8_t> small = RandomFrame(64, 48, 1);
    const std::vector<uint8_t> large = RandomFrame(200, 100, 2);
    ASSERT_TRUE(r->DoRenderSample(small.data(), small.size()));

    // Until the main thread made the new surface, no frame is written: neither one of
    // the new size (which would run past the old surface) nor one of the old size.
    ASSERT_TRUE(r->CheckMediaType(Bgr(200, 100)));
    EXPECT_FALSE(r->DoRenderSample(large.data(), large.size()));
    EXPECT_FALSE(r->DoRenderSample(small.data(), small.size()));
    EXPECT_EQ(CompareSurface(Picture(*r), [&](int x, int y) { return Expected(small, 64, 48, x, y); }), "");

    r->Update();
    ySurface* s = Picture(*r);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 200);
    EXPECT_EQ(s->height, 100);
    EXPECT_EQ(r->pictureWidth(), 200);
    EXPECT_EQ(r->pictureHeight(), 100);
    EXPECT_EQ(gfx->GetSurfaceManager()->Count(), before) << "the old surface was released";
    ASSERT_TRUE(r->DoRenderSample(large.data(), large.size()));
    EXPECT_EQ(CompareOnScreen(*r, large, 200, 100), "");
}

TEST_F(Renderer, TheDestructorReleasesThePictureSurface) {
    const int before = gfx->GetSurfaceManager()->Count();
    int id = -1;
    {
        auto r = Ready(16, 16);
        id = r->pictureSurfaceId();
        EXPECT_EQ(gfx->GetSurfaceManager()->Count(), before + 1);
    }
    EXPECT_EQ(gfx->GetSurfaceManager()->Count(), before);
    EXPECT_EQ(gfx->GetSurfaceManager()->Get(id), nullptr);
}

TEST_F(Renderer, EveryFrameMarksThePictureTexturesForRefreshing) {
    auto r = Ready(64, 48);
    ySurface_DirectX* s = Picture(*r);
    ASSERT_NE(s, nullptr);
    yGLDevice* device = gfx->GetDevice();
    ASSERT_NE(device, nullptr);
    Frame([&] { gfx->DrawSurfaceById(r->pictureSurfaceId(), 0, 0); });
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_FALSE(s->changed) << "frame " << i;
        const std::vector<uint8_t> frame = RandomFrame(64, 48, 100 + i);
        ASSERT_TRUE(r->DoRenderSample(frame.data(), frame.size()));
        EXPECT_TRUE(s->changed) << "frame " << i;
        const uint64_t uploads = device->TextureUploadCount();
        EXPECT_EQ(CompareOnScreen(*r, frame, 64, 48), "") << "frame " << i;
        EXPECT_EQ(device->TextureUploadCount(), uploads + 1) << "frame " << i;
    }
}

// A streaming thread that copies two frames by turns into the renderer's picture, with
// a short pause between frames as a camera makes. It counts the calls begun and ended,
// and measures the copies it makes while nothing else runs (Calibrate), so that a test
// can aim at any point of the copy.
class yStreamingThread {
public:
    yStreamingThread(CCaptureRenderer& r, int w, int h)
        : m_frames{RandomFrame(w, h, 11), RandomFrame(w, h, 12)}, m_thread([this, &r] { Run(r); }) {}
    ~yStreamingThread() {
        m_stop = true;
        m_thread.join();
    }
    // How long one copy takes: the median of the first copies (made before anyone else
    // holds the table; a copy the scheduler interrupted counts no more than one); zero
    // when they did not come within the bounded wait.
    std::chrono::nanoseconds Calibrate() {
        if (!WaitUntil([&] { return m_calibrated.load() >= kCalibrationCopies; })) return {};
        std::vector<int64_t> nanos;
        for (const auto& n : m_calibrationNanos) nanos.push_back(n.load());
        std::nth_element(nanos.begin(), nanos.begin() + nanos.size() / 2, nanos.end());
        return std::chrono::nanoseconds(nanos[nanos.size() / 2]);
    }
    // Waits (spinning, to see it at once) until the thread begins its next call.
    void AwaitNextCall() {
        const uint64_t seen = started.load();
        while (started.load() == seen) {
        }
    }
    std::atomic<uint64_t> started{0};   // calls of DoRenderSample begun
    std::atomic<uint64_t> finished{0};  // calls of DoRenderSample ended
    std::atomic<uint64_t> copies{0};    // of them, the frames copied

private:
    static constexpr uint64_t kCalibrationCopies = 20;
    void Run(CCaptureRenderer& r) {
        for (unsigned i = 0; !m_stop; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            ++started;
            const bool copied = r.DoRenderSample(m_frames[i % 2].data(), m_frames[i % 2].size());
            ++finished;
            if (copied) ++copies;
            const uint64_t k = m_calibrated.load();
            if (copied && k < kCalibrationCopies) {
                m_calibrationNanos[k] =
                    std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
                m_calibrated = k + 1;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
    const std::vector<uint8_t> m_frames[2];
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_calibrated{0};
    std::atomic<int64_t> m_calibrationNanos[kCalibrationCopies] = {};
    std::thread m_thread;
};

TEST_F(Renderer, ThePictureNeverChangesWhileTheTableIsHeldAtAnyPointOfTheCopy) {
    // The main thread takes the table's lock, as its drawing does, at seeded random
    // points of the streaming thread's copy (from its start to past its end), reads the
    // picture, holds the lock as long as a copy takes and reads it again: the copy holds
    // the lock throughout, so the two reads are always the same picture. It goes on
    // until enough of the holds were asked for while a call was under way (the points
    // where a copy without the lock would show), within a bound of rounds.
    auto r = Ready(320, 240);
    ySurface* s = Picture(*r);
    ASSERT_NE(s, nullptr);
    SDL_Surface* sdl = s->GetSDLSurface();
    ASSERT_NE(sdl, nullptr);
    ySurfaceManager* table = gfx->GetSurfaceManager();
    const int kMostRounds = 5000, kDuringACall = 100;
    int rounds = 0, changedUnderLock = 0, duringACall = 0;
    uint64_t copiesBefore = 0;
    {
        yStreamingThread streaming(*r, 320, 240);
        const std::chrono::nanoseconds copy = streaming.Calibrate();
        ASSERT_GT(copy.count(), 0) << "no frame was copied";
        copiesBefore = streaming.copies.load();
        std::mt19937 gen(2027);
        std::uniform_int_distribution<int64_t> point(0, copy.count() * 5 / 4);
        for (; rounds < kMostRounds && duringACall < kDuringACall; ++rounds) {
            streaming.AwaitNextCall();
            SpinUntil(std::chrono::steady_clock::now(), std::chrono::nanoseconds(point(gen)));
            if (streaming.started.load() != streaming.finished.load()) ++duringACall;
            table->Lock();
            const std::vector<uint8_t> first = Pixels(sdl);
            SpinUntil(std::chrono::steady_clock::now(), copy);
            const std::vector<uint8_t> second = Pixels(sdl);
            table->Unlock();
            if (first != second) ++changedUnderLock;
        }
        EXPECT_GT(streaming.copies.load(), copiesBefore) << "frames were copied between the holds";
    }
    EXPECT_EQ(changedUnderLock, 0) << "of " << rounds << " holds";
    EXPECT_EQ(duringACall, kDuringACall) << "holds asked for while a call was under way, of " << rounds;
}

TEST_F(Renderer, OnceSetFrozenReturnsThePictureStaysPut) {
    // Frozen at seeded random points of the copy: a copy under way when the picture is
    // held ends before SetFrozen returns, so from then on the pixels stay as they are,
    // even for a reader that does not take the table (the frames keep coming).
    auto r = Ready(320, 240);
    ySurface* s = Picture(*r);
    ASSERT_NE(s, nullptr);
    SDL_Surface* sdl = s->GetSDLSurface();
    ASSERT_NE(sdl, nullptr);
    const int kRounds = 100;
    int changedWhileFrozen = 0;
    {
        yStreamingThread streaming(*r, 320, 240);
        const std::chrono::nanoseconds copy = streaming.Calibrate();
        ASSERT_GT(copy.count(), 0) << "no frame was copied";
        std::mt19937 gen(17);
        std::uniform_int_distribution<int64_t> point(0, copy.count() * 5 / 4);
        for (int round = 0; round < kRounds; ++round) {
            r->SetFrozen(false);
            streaming.AwaitNextCall();
            SpinUntil(std::chrono::steady_clock::now(), std::chrono::nanoseconds(point(gen)));
            r->SetFrozen(true);
            const std::vector<uint8_t> first = Pixels(sdl);
            const uint64_t calls = streaming.finished.load();
            EXPECT_TRUE(WaitUntil([&] { return streaming.finished.load() >= calls + 2; })) << "round " << round;
            if (Pixels(sdl) != first) ++changedWhileFrozen;
        }
    }
    EXPECT_EQ(changedWhileFrozen, 0) << "of " << kRounds << " freezes";
}

TEST_F(Renderer, AFrozenPictureTakesNoFrameAndNoNewFormatUntilLetGo) {
    auto r = Ready(64, 48);
    EXPECT_FALSE(r->Frozen()) << "a new renderer holds nothing";
    const std::vector<uint8_t> held = RandomFrame(64, 48, 21), later = RandomFrame(64, 48, 22);
    ASSERT_TRUE(r->DoRenderSample(held.data(), held.size()));

    // Frozen: frames are refused and the picture stays; a new format waits.
    r->SetFrozen(true);
    EXPECT_TRUE(r->Frozen());
    EXPECT_FALSE(r->DoRenderSample(later.data(), later.size()));
    EXPECT_EQ(CompareSurface(Picture(*r), [&](int x, int y) { return Expected(held, 64, 48, x, y); }), "");
    const int id = r->pictureSurfaceId();
    ASSERT_TRUE(r->CheckMediaType(Bgr(32, 16)));
    r->Update();
    EXPECT_EQ(r->pictureSurfaceId(), id);
    EXPECT_EQ(r->pictureWidth(), 64);
    EXPECT_EQ(CompareOnScreen(*r, held, 64, 48), "") << "the held picture is not what is drawn";

    // Let go: the waiting format is applied and frames are copied again.
    r->SetFrozen(false);
    r->Update();
    EXPECT_EQ(r->pictureWidth(), 32);
    ASSERT_NE(Picture(*r), nullptr);
    EXPECT_EQ(Picture(*r)->width, 32);
    const std::vector<uint8_t> small = RandomFrame(32, 16, 23);
    EXPECT_TRUE(r->DoRenderSample(small.data(), small.size()));
    EXPECT_EQ(CompareOnScreen(*r, small, 32, 16), "");
}

TEST_F(Renderer, AFrameThatWaitedForTheTableWhileThePictureWasFrozenIsNotCopied) {
    // The main thread draws (holding the table) while a frame comes: the frame passes
    // the frozen test and waits for the lock. Then the picture is frozen and the lock
    // let go: the waiting frame must not be copied.
    auto r = Ready(64, 48);
    const std::vector<uint8_t> held = RandomFrame(64, 48, 31), late = RandomFrame(64, 48, 32);
    ASSERT_TRUE(r->DoRenderSample(held.data(), held.size()));
    std::atomic<long> tid{0};
    std::atomic<int> copied{-1};
    ySurfaceManager* table = gfx->GetSurfaceManager();
    table->Lock();  // the main thread's drawing
    std::thread streaming([&] {
        tid = ThreadId();
        copied = r->DoRenderSample(late.data(), late.size()) ? 1 : 0;
    });
    const bool waited = WaitUntil([&] { return tid.load() != 0 && WaitsOnALock(tid.load()); });
    r->SetFrozen(true);
    table->Unlock();
    streaming.join();
    EXPECT_TRUE(waited) << "the frame never waited for the table";
    EXPECT_EQ(copied.load(), 0) << "the frame that waited was copied into the frozen picture";
    EXPECT_EQ(CompareSurface(Picture(*r), [&](int x, int y) { return Expected(held, 64, 48, x, y); }), "");
    r->SetFrozen(false);
    EXPECT_TRUE(r->DoRenderSample(late.data(), late.size())) << "let go, frames are copied again";
}

// ---- the pixel aspect ratio --------------------------------------------------------------

// The caps' pixel aspect ratio becomes the picture's with its format, on the main thread's
// Update, as the picture's size does; a held picture keeps its ratio until let go.
TEST_F(Renderer, ThePixelAspectRatioOfTheCapsReachesThePictureWithItsFormat) {
    struct Case {
        const char* caps;
        uint32_t num, den;
    };
    const Case cases[] = {
        {"video/x-raw,format=BGR,width=720,height=576,pixel-aspect-ratio=64/45", 64, 45},
        {"video/x-raw,format=BGR,width=720,height=576,pixel-aspect-ratio=16/15", 16, 15},
        {"video/x-raw,format=BGR,width=1280,height=720,pixel-aspect-ratio=1/1", 1, 1},
        {"video/x-raw,format=BGR,width=1280,height=720", 1, 1},
        {"video/x-raw,format=BGR,width=1280,height=720,pixel-aspect-ratio=0/1", 1, 1},
        {"video/x-raw,format=BGR,width=1280,height=720,pixel-aspect-ratio=-4/3", 1, 1},
    };
    for (const Case& c : cases) {
        GstCaps* caps = gst_caps_from_string(c.caps);
        ASSERT_NE(caps, nullptr) << c.caps;
        const CCaptureMediaType t = CCaptureMediaType::FromCaps(caps);
        gst_caps_unref(caps);
        EXPECT_EQ(t.pixelAspectNum, c.num) << c.caps;
        EXPECT_EQ(t.pixelAspectDen, c.den) << c.caps;
    }

    CCaptureRenderer r(true);
    EXPECT_EQ(r.pixelAspectNum(), 1u) << "square until a format is applied";
    EXPECT_EQ(r.pixelAspectDen(), 1u);
    CCaptureMediaType pal = Bgr(720, 576);
    pal.pixelAspectNum = 64;
    pal.pixelAspectDen = 45;
    {
        yTestLog log;
        ASSERT_TRUE(r.CheckMediaType(pal));
        EXPECT_EQ(log.Count("  pixelAspectRatio:64/45"), 1) << log.Dump();
    }
    EXPECT_EQ(r.pixelAspectNum(), 1u) << "before the main thread applied the format";
    r.Update();
    EXPECT_EQ(r.pixelAspectNum(), 64u);
    EXPECT_EQ(r.pixelAspectDen(), 45u);

    // Held: a square format waits, with its ratio.
    r.SetFrozen(true);
    {
        yTestLog log;
        ASSERT_TRUE(r.CheckMediaType(Bgr(720, 576)));
        EXPECT_EQ(log.Count("  pixelAspectRatio:1/1"), 0) << "square pixels are not logged\n" << log.Dump();
    }
    r.Update();
    EXPECT_EQ(r.pixelAspectNum(), 64u) << "the held picture keeps its ratio";
    r.SetFrozen(false);
    r.Update();
    EXPECT_EQ(r.pixelAspectNum(), 1u);
    EXPECT_EQ(r.pixelAspectDen(), 1u);
}
