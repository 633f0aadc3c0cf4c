// The capture manager against real GStreamer pipelines: cameras of the test plugin
// (device monitor, display names, caps, switching and decoding all in GStreamer's own
// code), the test video "8.avi" made here, and the picture read back from a real display.

#include <gtest/gtest.h>

#include <gst/gst.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "capture/CVideoCapture.h"
#include "gfx/ySurfaceManager.h"
#include "gfx/ySurface_DirectX.h"
#include "gfx/ySurface_Software.h"
#include "yCaptureTestSupport.h"
#include "yDisplayFixture.h"
#include "yTestDir.h"
#include "yTestLog.h"

namespace {

const std::string kJpeg640 = "image/jpeg,width=640,height=480,framerate=30/1";

// Three cameras, listed here out of order: by path the order is A (/dev/video0),
// B (/dev/video1), C (/dev/video2).
std::string CameraA() {
    return CameraLine("Camera A", "/dev/video0", "smpte", "", Yuy2Caps(1280, 720) + ";" + Yuy2Caps(640, 480));
}
std::string CameraB() { return CameraLine("Camera B", "/dev/video1", "ball", "", Yuy2Caps(800, 600)); }
std::string CameraC() { return CameraLine("Camera C", "/dev/video2", "checkers-8", "", Yuy2Caps(320, 240)); }
std::string ThreeCameras() { return CameraC() + CameraA() + CameraB(); }

std::vector<std::string> Names(const CVideoCapture& c) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < c.DeviceCount(); ++i) out.push_back(c.DeviceName(i)->CStr());
    return out;
}

// The element named name in the pipeline, or null (no reference kept).
GstElement* Element(const CVideoCapture& c, const char* name) {
    if (!c.Pipeline()) return nullptr;
    GstElement* e = gst_bin_get_by_name(GST_BIN(c.Pipeline()), name);
    if (e) gst_object_unref(e);  // the pipeline keeps it
    return e;
}

// The caps the camera element was asked to deliver ("Format"), as text.
std::string FormatOf(const CVideoCapture& c) {
    GstElement* filter = Element(c, "Format");
    if (!filter) return "";
    GstCaps* caps = nullptr;
    g_object_get(filter, "caps", &caps, nullptr);
    gchar* text = caps ? gst_caps_to_string(caps) : nullptr;
    std::string out = text ? text : "";
    g_free(text);
    if (caps) gst_caps_unref(caps);
    return out;
}

class Capture : public yDisplayTest {
protected:
    void SetUp() override {
        yDisplayTest::SetUp();
        TolerateAppSrcRestartCritical();
        ASSERT_TRUE(StartGfx());
        settings = std::make_unique<yTestSettings>();
    }
    void TearDown() override {
        // Every manager of the test is gone: so are the test cameras' device objects
        // and camera elements it held (none is kept by a reference left behind).
        EXPECT_TRUE(WaitUntil([] { return yTestCameras::DevicesAlive() == 0 && yTestCameras::SourcesAlive() == 0; }))
            << "devices alive: " << yTestCameras::DevicesAlive() << ", camera elements alive: "
            << yTestCameras::SourcesAlive();
        settings.reset();
        yDisplayTest::TearDown();
    }

    // Polls as the application does until the renderer has its picture surface and then
    // at least frames more frames arrived (the first of them may have been on its way,
    // and skipped, while the surface was made).
    bool WaitForPicture(CVideoCapture& c, uint64_t frames = 2) {
        if (!WaitUntil([&] { return c.renderer() && c.renderer()->pictureSurfaceId() != -1; },
                       [&] { c.Poll(); }))
            return false;
        const uint64_t seen = c.renderer()->SampleCount();
        return WaitUntil([&] { return c.renderer()->SampleCount() >= seen + frames + 1; },
                         [&] { c.Poll(); });
    }

    // The picture surface of c, unscaled at the origin, against frame (top-down rows).
    std::string PictureMatches(CVideoCapture& c, const yTestFrame& frame) {
        if (frame.width == 0) return "no reference frame";
        if (!c.renderer() || c.renderer()->pictureSurfaceId() == -1) return "no picture";
        if (c.renderer()->pictureWidth() != frame.width || c.renderer()->pictureHeight() != frame.height)
            return "picture " + std::to_string(c.renderer()->pictureWidth()) + "x" +
                   std::to_string(c.renderer()->pictureHeight()) + ", frame " + std::to_string(frame.width) + "x" +
                   std::to_string(frame.height);
        Frame([&] { gfx->DrawSurfaceById(c.renderer()->pictureSurfaceId(), 0, 0); });
        yScreenPicture p(*gfx);
        return CompareArea(p, 0, 0, frame.width, frame.height, [&](int x, int y) {
            yTestColor t;
            frame.At(x, y, &t.r, &t.g, &t.b);
            return t;
        });
    }

    std::unique_ptr<yTestSettings> settings;
};

}  // namespace

// ---- the device list -------------------------------------------------------------------

TEST_F(Capture, CamerasAreListedByNameInTheOrderOfTheirPaths) {
    // A camera without a path comes after those with one; a camera that PipeWire lists
    // as well as V4L2 appears once.
    yTestCameras::Describe(ThreeCameras() +
                           CameraLine("Alpha without path", "", "red", "", Yuy2Caps(320, 240)) +
                           CameraLine("Camera A", "/dev/video0", "smpte", "pipewire", Yuy2Caps(640, 480)));
    const std::vector<std::string> expected = {"Camera A", "Camera B", "Camera C", "Alpha without path"};
    yTestLog log;
    CVideoCapture c;
    EXPECT_EQ(Names(c), expected);
    EXPECT_EQ(c.selectedDevice(), 0);

    // The listing logs a "Scanning..." before each request (one more than cameras) and
    // the name of each camera, in list order.
    std::vector<std::string> listing;
    for (const std::string& m : log.Messages())
        if (m == "Scanning..." || m.rfind("name: ", 0) == 0) listing.push_back(m);
    const std::vector<std::string> expectedLog = {"Scanning...", "name: Camera A", "Scanning...", "name: Camera B",
                                                  "Scanning...", "name: Camera C", "Scanning...",
                                                  "name: Alpha without path", "Scanning..."};
    EXPECT_EQ(listing, expectedLog) << log.Dump();

    // The same order at every listing, whatever order the provider gives.
    yTestCameras::Describe(CameraLine("Camera A", "/dev/video0", "smpte", "pipewire", Yuy2Caps(640, 480)) +
                           CameraLine("Alpha without path", "", "red", "", Yuy2Caps(320, 240)) + ThreeCameras());
    for (int i = 0; i < 3; ++i) {
        c.SelectDevice(i);
        EXPECT_EQ(Names(c), expected) << "listing " << i;
        EXPECT_EQ(c.selectedDevice(), i);
    }
}

TEST(DevicePathOrder, NumbersInAPathCompareByTheirValue) {
    struct Case {
        const char* name;
        std::string a, b;
        int order;  // of a against b: -1 before, 0 equal, 1 after
    };
    const Case cases[] = {
        {"one digit against two", "/dev/video2", "/dev/video10", -1},
        {"nine against ten", "/dev/video9", "/dev/video10", -1},
        {"same length", "/dev/video0", "/dev/video1", -1},
        {"equal", "/dev/video10", "/dev/video10", 0},
        {"a prefix first", "/dev/video", "/dev/video0", -1},
        {"the value before the leading zeros", "/dev/video010", "/dev/video9", 1},
        {"the same value: the bytes decide", "/dev/video01", "/dev/video1", -1},
        {"zero against zeros: the shorter first", "/dev/video0", "/dev/video00", -1},
        {"text after an equal number", "/dev/video1a", "/dev/video1b", -1},
        {"a number against text", "/dev/video9", "/dev/videoa", -1},
        {"a sign is text", "/dev/video-1", "/dev/video1", -1},
        {"numbers beyond 64 bits", "/dev/video18446744073709551616", "/dev/video18446744073709551615", 1},
        {"several numbers", "/dev/v4l/by-path/pci-0000:00:14.0-usb-0:2:1.0-video-index1",
         "/dev/v4l/by-path/pci-0000:00:14.0-usb-0:10:1.0-video-index0", -1},
        {"the second number decides", "usb-0:2:1.0-index1", "usb-0:2:1.0-index0", 1},
        {"bytes above 127", "/dev/vid\xc3\xa9o2", "/dev/vid\xc3\xa9o10", -1},
        {"a byte above 127 after a digit", "/dev/video1\xff", "/dev/video1a", 1},
        {"empty first", "", "/dev/video0", -1},
    };
    auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    for (const Case& k : cases) {
        EXPECT_EQ(sign(CVideoCapture::ComparePaths(k.a, k.b)), k.order) << k.name;
        EXPECT_EQ(sign(CVideoCapture::ComparePaths(k.b, k.a)), -k.order) << k.name << ", the other way";
    }

    // A whole set sorted, from every starting order a shuffle gives.
    const std::vector<std::string> sorted = {"/dev/video", "/dev/video0", "/dev/video01", "/dev/video1",
                                             "/dev/video2", "/dev/video9", "/dev/video10", "/dev/video11",
                                             "/dev/video20", "/dev/video100", "/dev/videoa"};
    std::mt19937 gen(5);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::string> paths = sorted;
        std::shuffle(paths.begin(), paths.end(), gen);
        std::sort(paths.begin(), paths.end(),
                  [](const std::string& a, const std::string& b) { return CVideoCapture::ComparePaths(a, b) < 0; });
        EXPECT_EQ(paths, sorted) << "round " << round;
    }
}

TEST_F(Capture, DisplayNamesKeepTheirCharacters) {
    yTestCameras::Describe(CameraLine("Kamera \xc3\xa4u\xc3\x9f" "en \xe2\x82\xac", "/dev/video0", "smpte", "",
                                      Yuy2Caps(320, 240)));
    CVideoCapture c;
    ASSERT_EQ(c.DeviceCount(), 1u);
    const yString* name = c.DeviceName(0);
    ASSERT_NE(name, nullptr);
    const std::u16string expected = u"Kamera \u00e4u\u00dfen \u20ac";
    ASSERT_EQ(name->Length(), expected.size());
    for (uint32_t i = 0; i < name->Length(); ++i) EXPECT_EQ(char16_t(name->GetAtW(i)), expected[i]) << "unit " << i;
    EXPECT_EQ(c.DeviceName(1), nullptr);
}

TEST_F(Capture, WithoutAnyCameraTheListIsEmptyAndThereIsNoPicture) {
    yTestCameras::None();
    CVideoCapture c;
    EXPECT_EQ(c.DeviceCount(), 0u);
    EXPECT_EQ(c.selectedDevice(), -1);
    ASSERT_NE(c.renderer(), nullptr);
    c.SelectDevice(0);
    EXPECT_EQ(c.selectedDevice(), -1);
    for (int i = 0; i < 20; ++i) c.Poll();
    EXPECT_EQ(c.renderer()->pictureSurfaceId(), -1);
    EXPECT_EQ(c.renderer()->SampleCount(), 0u);
}

// ---- choosing a camera --------------------------------------------------------------------

TEST_F(Capture, APositionOutsideTheListRunsTheFirstCamera) {
    yTestCameras::Describe(ThreeCameras());
    CVideoCapture c;
    struct Case {
        int32_t position;
        int32_t selected;
        int width;  // of the selected camera's own format
    };
    for (const Case k : {Case{2, 2, 320}, Case{5, 0, 1280}, Case{1, 1, 800}, Case{-7, 0, 1280}, Case{-1, 0, 1280}}) {
        settings->Set("resolution", "0");  // no camera has it: each runs its own format
        c.SelectDevice(k.position);
        EXPECT_EQ(c.selectedDevice(), k.selected) << "position " << k.position;
        ASSERT_TRUE(WaitForPicture(c)) << "position " << k.position;
        EXPECT_EQ(c.renderer()->pictureWidth(), k.width) << "position " << k.position;
    }
}

TEST_F(Capture, AfterAnUnplugThePositionNamesTheCameraThatWasThere) {
    yTestCameras::Describe(ThreeCameras());
    settings->Set("resolution", "0");
    CVideoCapture c;
    ASSERT_EQ(c.DeviceCount(), 3u);
    // Camera B (position 1, 800 x 600) goes before a Poll has applied it; position 1
    // of the new listing is Camera C.
    yTestCameras::Describe(CameraLine("Camera C", "/dev/video2", "checkers-8", "", Yuy2Caps(320, 240)) +
                           CameraLine("Camera A", "/dev/video0", "smpte", "", Yuy2Caps(1280, 720)));
    c.SelectDevice(1);
    EXPECT_EQ(Names(c), (std::vector<std::string>{"Camera A", "Camera C"}));
    EXPECT_EQ(c.selectedDevice(), 1);
    EXPECT_NE(FormatOf(c).find("width=(int)800, height=(int)600"), std::string::npos)
        << "the camera chosen is the one listed at 1 before: " << FormatOf(c);
    // The next Poll applies the unplugging of the camera it runs: released.
    yTestLog log;
    EXPECT_TRUE(c.Poll());
    EXPECT_EQ(c.selectedDevice(), -1);
    EXPECT_EQ(c.Pipeline(), nullptr);
    EXPECT_EQ(c.renderer(), nullptr);
    EXPECT_EQ(Names(c), (std::vector<std::string>{"Camera A", "Camera C"}));
    EXPECT_TRUE(log.Has("CVideoCapture:Poll, the camera in use was unplugged")) << log.Dump();
}

TEST_F(Capture, ResolutionPicksTheFirstCapsOfThatWidthAtTheCamerasFrameRate) {
    const std::string fpsRange = "video/x-raw,format=YUY2,width=800,height=600,framerate=[ 5/1, 30/1 ]";
    yTestCameras::Describe(
        CameraLine("A wide", "/dev/video0", "smpte", "", Yuy2Caps(1280, 720) + ";" + fpsRange + ";" + Yuy2Caps(640, 480)) +
        CameraLine("B without 800", "/dev/video1", "smpte", "", Yuy2Caps(1280, 720) + ";" + Yuy2Caps(640, 480)) +
        CameraLine("C refuses 800", "/dev/video2", "smpte", "refuse=800", Yuy2Caps(640, 480) + ";" + Yuy2Caps(800, 600)) +
        CameraLine("D range", "/dev/video3", "smpte", "",
                   "video/x-raw,format=YUY2,width=[ 160, 800 ],height=[ 120, 600 ],framerate=30/1") +
        CameraLine("E NTSC rate", "/dev/video4", "smpte", "",
                   "video/x-raw,format=YUY2,width=800,height=600,framerate=30000/1001"));
    settings->Set("resolution", "800 pixels");  // the first number counts
    struct Case {
        int32_t position;
        int width, height;
        const char* rate;  // caps 800 wide found: the rate they announce logged; null: none
        bool refused;      // the camera refuses them: "SetFormat Failed", its own format runs
    };
    const Case cases[] = {
        {0, 800, 600, "Frame rate: 0", false},  // a range of rates: the camera's choice
        {1, 1280, 720, nullptr, false},         // none 800 wide: the camera's own (first) format
        {2, 640, 480, "Frame rate: 30", true},
        {3, 800, 600, "Frame rate: 30", false},  // 800 is the top of its range
        {4, 800, 600, "Frame rate: 30", false},  // 29.97, to the nearest
    };
    CVideoCapture c;
    for (const Case& k : cases) {
        yTestLog log;
        c.SelectDevice(k.position);
        ASSERT_TRUE(WaitForPicture(c)) << "camera " << k.position << "\n" << log.Dump();
        EXPECT_EQ(c.renderer()->pictureWidth(), k.width) << "camera " << k.position;
        EXPECT_EQ(c.renderer()->pictureHeight(), k.height) << "camera " << k.position;
        int rates = 0;
        for (const std::string& m : log.Messages()) rates += m.rfind("Frame rate: ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(rates, k.rate ? 1 : 0) << "camera " << k.position << "\n" << log.Dump();
        if (k.rate) {
            EXPECT_EQ(log.Count(k.rate), 1) << "camera " << k.position << "\n" << log.Dump();
        }
        EXPECT_EQ(log.Count("SetFormat Failed"), k.refused ? 1 : 0) << "camera " << k.position;
    }
    // The chosen caps leave the frame rate to the camera.
    c.SelectDevice(0);
    EXPECT_EQ(FormatOf(c), "video/x-raw, format=(string)YUY2, width=(int)800, height=(int)600");
}

// ---- the picture --------------------------------------------------------------------------

TEST_F(Capture, ThePictureIsTheCamerasPatternPixelForPixel) {
    const std::string caps = Yuy2Caps(640, 480);
    yTestCameras::Describe(CameraLine("Pattern camera", "/dev/video0", "colors", "", caps));
    const yTestFrame reference = PullFrame("pgtestcamsrc pattern=colors caps=\"" + caps +
                                           "\" ! videoconvert ! video/x-raw,format=BGR ! appsink name=out");
    ASSERT_EQ(reference.width, 640);
    CVideoCapture c;
    ASSERT_TRUE(WaitForPicture(c));
    EXPECT_EQ(PictureMatches(c, reference), "");
}

TEST_F(Capture, AJpegOnlyCameraReachesTheRendererDecoded) {
    yTestCameras::Describe(CameraLine("JPEG camera", "/dev/video0", "colors", "", kJpeg640));
    const yTestFrame reference = PullFrame("pgtestcamsrc pattern=colors caps=\"" + kJpeg640 +
                                           "\" ! decodebin ! videoconvert ! video/x-raw,format=BGR ! appsink name=out");
    ASSERT_EQ(reference.width, 640);
    yTestLog log;
    CVideoCapture c;
    ASSERT_TRUE(WaitForPicture(c)) << log.Dump();
    EXPECT_NE(Element(c, "Decoder"), nullptr);
    // Too small to be decoded reduced: GStreamer's own decoder, its picture as it gives it.
    EXPECT_EQ(Element(c, "Shrinking Decoder"), nullptr);
    EXPECT_EQ(PictureMatches(c, reference), "");
}

// ---- shrinking ------------------------------------------------------------------------------

// Places pictures as an application with an 800 x 600 area does: stretched over all of
// it, or in their own shape (width times the pixel aspect ratio by height), as large as
// fits, the other side rounded.
yRect PlaceIn800x600(uint16_t w, uint16_t h, uint32_t num, uint32_t den, bool stretched) {
    if (stretched || w == 0 || h == 0 || num == 0 || den == 0) return yRect(0, 0, 800, 600);
    const double shapeW = double(w) * num / den;
    if (shapeW * 600 >= double(h) * 800) {
        const int ph = int(800.0 * h / shapeW + 0.5);
        return yRect(0, (600 - ph) / 2, 800, ph);
    }
    const int pw = int(600.0 * shapeW / h + 0.5);
    return yRect((800 - pw) / 2, 0, pw, 600);
}

// The renderer's picture fields and frame size, as text.
std::string Sizes(const CCaptureRenderer* r) {
    if (!r) return "no renderer";
    return "picture " + std::to_string(r->pictureWidth()) + "x" + std::to_string(r->pictureHeight()) + " of " +
           std::to_string(r->pixelAspectNum()) + ":" + std::to_string(r->pixelAspectDen()) + ", frames " +
           std::to_string(r->frameWidth()) + "x" + std::to_string(r->frameHeight());
}

// A reference shrink of source to w x h: each pixel, channel by channel, the average of
// the source area it covers, [x * W / w, (x + 1) * W / w) across and likewise down, each
// source pixel weighted by the part of it inside, rounded to the nearest level.
std::vector<int> AreaAverage(const yTestPicture& source, int w, int h) {
    const int W = source.width, H = source.height;
    const double sx = double(W) / w, sy = double(H) / h;
    auto covered = [](int i, double step, int j) {  // how much of source cell j the pixel i covers
        const double lo = std::max(i * step, double(j)), hi = std::min((i + 1) * step, double(j + 1));
        return hi > lo ? hi - lo : 0.0;
    };
    std::vector<int> reference(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double sum[3] = {0, 0, 0};
            for (int j = int(y * sy); j < H && j < (y + 1) * sy; ++j) {
                const double wy = covered(y, sy, j);
                for (int i = int(x * sx); i < W && i < (x + 1) * sx; ++i) {
                    const double wxy = wy * covered(x, sx, i);
                    const uint8_t* p = &source.rgb[(size_t(j) * W + i) * 3];
                    for (int ch = 0; ch < 3; ++ch) sum[ch] += wxy * p[ch];
                }
            }
            for (int ch = 0; ch < 3; ++ch) reference[(size_t(y) * w + x) * 3 + ch] = int(sum[ch] / (sx * sy) + 0.5);
        }
    }
    return reference;
}

TEST_F(Capture, APictureLargerThanItsPlaceComesShrunkToItAndKeepsItsSourcesShape) {
    // The frames come at the size the picture is shown at when the source is larger in
    // either direction, stretched or not; a smaller picture keeps its size (the display
    // enlarges it). The picture fields stay the source's, its pixel aspect ratio
    // included, so that the place is worked out from the true shape.
    struct Case {
        const char* name;
        std::string caps;
        const char* kept;       // the renderer's sizes in its own shape
        const char* stretched;  // and stretched
    };
    const Case cases[] = {
        {"1280 x 720", Yuy2Caps(1280, 720), "picture 1280x720 of 1:1, frames 800x450",
         "picture 1280x720 of 1:1, frames 800x600"},
        {"1024 x 768", Yuy2Caps(1024, 768), "picture 1024x768 of 1:1, frames 800x600",
         "picture 1024x768 of 1:1, frames 800x600"},
        {"640 x 480, smaller", Yuy2Caps(640, 480), "picture 640x480 of 1:1, frames 640x480",
         "picture 640x480 of 1:1, frames 640x480"},
        {"720 x 576 of 64:45 pixels, higher than its place",
         "video/x-raw,format=YUY2,width=720,height=576,pixel-aspect-ratio=64/45,framerate=30/1",
         "picture 720x576 of 64:45, frames 800x450", "picture 720x576 of 64:45, frames 720x576"},
    };
    for (const Case& k : cases) {
        yTestCameras::Describe(CameraLine("Camera", "/dev/video0", "smpte", "", k.caps));
        CVideoCapture c(CVideoCapture::Start::Settings(), &PlaceIn800x600);
        ASSERT_TRUE(WaitForPicture(c)) << k.name;
        EXPECT_EQ(Sizes(c.renderer()), k.kept) << k.name;
        ySurface* s = gfx->GetSurfaceManager()->Get(c.renderer()->pictureSurfaceId());
        ASSERT_NE(s, nullptr) << k.name;
        EXPECT_EQ(s->width, c.renderer()->frameWidth()) << k.name << ": the surface is the frames' size";
        EXPECT_EQ(s->height, c.renderer()->frameHeight()) << k.name;

        // Stretched, the frames follow at once; and back.
        c.SetStretched(true);
        EXPECT_TRUE(WaitUntil([&] { return Sizes(c.renderer()) == k.stretched; }, [&] { c.Poll(); }))
            << k.name << " stretched: " << Sizes(c.renderer());
        c.SetStretched(false);
        EXPECT_TRUE(WaitUntil([&] { return Sizes(c.renderer()) == k.kept; }, [&] { c.Poll(); }))
            << k.name << " back in its shape: " << Sizes(c.renderer());

        // The stretch holds for the next pipeline (another camera chosen).
        c.SetStretched(true);
        c.SelectDevice(0);
        ASSERT_TRUE(WaitForPicture(c)) << k.name;
        EXPECT_EQ(Sizes(c.renderer()), k.stretched) << k.name << ", a new pipeline while stretched";
    }
    // Without a placer nothing is shrunk.
    yTestCameras::Describe(CameraLine("Camera", "/dev/video0", "smpte", "", Yuy2Caps(1280, 720)));
    CVideoCapture plain;
    ASSERT_TRUE(WaitForPicture(plain));
    EXPECT_EQ(Sizes(plain.renderer()), "picture 1280x720 of 1:1, frames 1280x720");
}

TEST_F(Capture, AShrunkPictureAveragesTheSourcePixelsItCovers) {
    // 1920 x 1440 shrunk 2.4 times to 800 x 600, against a reference scaling: each
    // pixel the average of the source area it covers. The left half is a checkerboard of
    // single black and white pixels, whose average is mid-grey everywhere: a scaler that
    // samples a few source pixels a pixel (two-tap bilinear, or a texture drawn with
    // four texels) turns it into bands of black and white. The right half runs smoothly
    // from mid-grey, which any scaler keeps. A filter wider than the box still differs a
    // little where it meets the picture's edges. Compared twice: the picture surface,
    // and the picture as the display shows it, read back from the screen.
    const int W = 1920, H = 1440, w = 800, h = 600;
    const yTestPicture source = yTestPicture::Paint(W, H, [&](int x, int y, uint8_t* rgb) {
        if (x < W / 2) {
            rgb[0] = rgb[1] = rgb[2] = ((x + y) & 1) ? 255 : 0;
        } else {
            const int t = (x - W / 2) * 127 / (W / 2 - 1);
            rgb[0] = uint8_t(128 + t);
            rgb[1] = uint8_t(128 - t);
            rgb[2] = uint8_t(128 + (y * 127) / (H - 1));
        }
    });
    yTestDir folder;
    const std::string file = folder.File("scene.ppm");
    ASSERT_TRUE(source.WritePpm(file));
    yTestCameras::Describe(CameraLine("Fine", "/dev/video0", "black", "image=" + file, RgbCaps(W, H)));
    CVideoCapture c(CVideoCapture::Start::Settings(), &PlaceIn800x600);
    ASSERT_TRUE(WaitForPicture(c));
    ASSERT_EQ(Sizes(c.renderer()), "picture 1920x1440 of 1:1, frames 800x600");

    // The reference: the source area of each pixel, [x * 2.4, (x + 1) * 2.4) across and
    // the same down, each source pixel weighted by the part of it inside.
    const std::vector<int> reference = AreaAverage(source, w, h);
    // The worst and the mean difference of a picture from the reference.
    struct Difference {
        int worst = 0;
        double mean = 0;
        std::string where;
    };
    auto against = [&](const std::function<void(int, int, uint8_t*)>& rgbAt) {
        Difference d;
        double total = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint8_t got[3];
                rgbAt(x, y, got);
                for (int ch = 0; ch < 3; ++ch) {
                    const int want = reference[(size_t(y) * w + x) * 3 + ch];
                    const int error = std::abs(int(got[ch]) - want);
                    total += error;
                    if (error > d.worst) {
                        d.worst = error;
                        d.where = "(" + std::to_string(x) + "," + std::to_string(y) + ") channel " +
                                  std::to_string(ch) + ": " + std::to_string(got[ch]) + " against " +
                                  std::to_string(want);
                    }
                }
            }
        }
        d.mean = total / (double(w) * h * 3);
        return d;
    };

    // Held, so that no frame's copy locks and unlocks the surface while it is read and
    // the screen shows the same frame.
    c.renderer()->SetFrozen(true);
    ySurface* s = gfx->GetSurfaceManager()->Get(c.renderer()->pictureSurfaceId());
    ASSERT_TRUE(s && s->Lock(YLOCK_READ));
    const Difference surface = against([&](int x, int y, uint8_t* rgb) {
        uint8_t px[4];
        s->GetPixel32(int16_t(x), int16_t(y), px);
        std::copy(px, px + 3, rgb);
    });
    s->Unlock();
    Frame([&] { gfx->DrawSurfaceById(c.renderer()->pictureSurfaceId(), 0, 0); });
    yScreenPicture screen(*gfx);
    ASSERT_TRUE(screen.Valid());
    const Difference shown = against([&](int x, int y, uint8_t* rgb) {
        const yTestColor t = screen.At(x, y);
        rgb[0] = t.r;
        rgb[1] = t.g;
        rgb[2] = t.b;
    });
    c.renderer()->SetFrozen(false);
    for (const auto& [name, d] : {std::pair<const char*, Difference>{"the surface", surface}, {"the screen", shown}}) {
        EXPECT_LE(d.worst, 32) << name << ": worst pixel " << d.where;
        EXPECT_LE(d.mean, 2.0) << name << ": mean difference from the reference";
    }
}

TEST_F(Capture, JpegPicturesTwiceTheirPlaceAreDecodedReducedAndStillShowTheirSource) {
    // A JPEG camera whose pictures are at least twice their place in both directions is
    // decoded at a reduced size by the shrinking decoder; the frames still come at the
    // place's size and the picture fields stay the source's. Smaller JPEG pictures keep
    // GStreamer's decoder. Stretched (800 x 600), 1920 x 1080 halved would be too low:
    // the decoder then decodes it whole. The picture is the source's, against the
    // average of the source area each pixel covers.
    struct Case {
        const char* name;
        int w, h;
        const char* kept;           // the renderer's sizes in its own shape
        const char* decodedKept;    // the shrinking decoder's frames then; "" for none
        const char* stretched;      // the renderer's sizes stretched
        const char* decodedStretched;
    };
    const Case cases[] = {
        {"1920 x 1080", 1920, 1080, "picture 1920x1080 of 1:1, frames 800x450", "960x540",
         "picture 1920x1080 of 1:1, frames 800x600", "1920x1080"},
        {"1600 x 1200", 1600, 1200, "picture 1600x1200 of 1:1, frames 800x600", "800x600",
         "picture 1600x1200 of 1:1, frames 800x600", "800x600"},
        {"1280 x 720, less than twice", 1280, 720, "picture 1280x720 of 1:1, frames 800x450", "",
         "picture 1280x720 of 1:1, frames 800x600", ""},
    };
    // The size of the frames the shrinking decoder gives now; "" without one.
    auto decoded = [](const CVideoCapture& c) {
        GstElement* decoder = Element(c, "Shrinking Decoder");
        GstPad* pad = decoder ? gst_element_get_static_pad(decoder, "src") : nullptr;
        GstCaps* caps = pad ? gst_pad_get_current_caps(pad) : nullptr;
        int w = 0, h = 0;
        if (caps) {
            gst_structure_get_int(gst_caps_get_structure(caps, 0), "width", &w);
            gst_structure_get_int(gst_caps_get_structure(caps, 0), "height", &h);
            gst_caps_unref(caps);
        }
        if (pad) gst_object_unref(pad);
        return decoder ? std::to_string(w) + "x" + std::to_string(h) : std::string();
    };
    yTestDir folder;
    for (const Case& k : cases) {
        const yTestPicture source = yTestPicture::Paint(k.w, k.h, [&](int x, int y, uint8_t* rgb) {
            const bool block = ((x * 8 / k.w) + (y * 6 / k.h)) % 3 == 0;
            rgb[0] = block ? 200 : uint8_t(x * 255 / (k.w - 1));
            rgb[1] = block ? 40 : uint8_t(y * 255 / (k.h - 1));
            rgb[2] = block ? 90 : uint8_t(128 + (x - y) * 127 / (k.w + k.h));
        });
        const std::string file = folder.File("scene.ppm");
        ASSERT_TRUE(source.WritePpm(file));
        const std::string caps = "image/jpeg,width=" + std::to_string(k.w) + ",height=" + std::to_string(k.h) +
                                 ",framerate=30/1";
        yTestCameras::Describe(CameraLine("JPEG", "/dev/video0", "black", "image=" + file, caps));
        yTestLog log;
        CVideoCapture c(CVideoCapture::Start::Settings(), &PlaceIn800x600);
        ASSERT_TRUE(WaitForPicture(c)) << k.name << "\n" << log.Dump();
        EXPECT_EQ(Sizes(c.renderer()), k.kept) << k.name;
        EXPECT_EQ(decoded(c), k.decodedKept) << k.name;

        // The picture surface against the source averaged over each pixel's area.
        c.renderer()->SetFrozen(true);
        ySurface* s = gfx->GetSurfaceManager()->Get(c.renderer()->pictureSurfaceId());
        ASSERT_TRUE(s && s->Lock(YLOCK_READ)) << k.name;
        const int fw = c.renderer()->frameWidth(), fh = c.renderer()->frameHeight();
        const std::vector<int> reference = AreaAverage(source, fw, fh);
        double total = 0;
        for (int y = 0; y < fh; ++y) {
            for (int x = 0; x < fw; ++x) {
                uint8_t px[4];
                s->GetPixel32(int16_t(x), int16_t(y), px);
                for (int ch = 0; ch < 3; ++ch) total += std::abs(px[ch] - reference[(size_t(y) * fw + x) * 3 + ch]);
            }
        }
        s->Unlock();
        c.renderer()->SetFrozen(false);
        EXPECT_LT(total / (double(fw) * fh * 3), 3.0) << k.name;

        // Stretched, and back in its own shape.
        c.SetStretched(true);
        EXPECT_TRUE(WaitUntil([&] { return Sizes(c.renderer()) == k.stretched && decoded(c) == k.decodedStretched; },
                              [&] { c.Poll(); }))
            << k.name << " stretched: " << Sizes(c.renderer()) << ", decoded " << decoded(c);
        c.SetStretched(false);
        EXPECT_TRUE(WaitUntil([&] { return Sizes(c.renderer()) == k.kept && decoded(c) == k.decodedKept; },
                              [&] { c.Poll(); }))
            << k.name << " back in its shape: " << Sizes(c.renderer()) << ", decoded " << decoded(c);
        EXPECT_FALSE(log.HasSubstring("CJpegDecoder")) << log.Dump();
    }
}

TEST_F(Capture, ThePicturesTexturesAreMarkedAfterEachFrame) {
    yTestCameras::Describe(CameraLine("Moving", "/dev/video0", "ball", "", Yuy2Caps(320, 240)));
    CVideoCapture c;
    ASSERT_TRUE(WaitForPicture(c));
    ySurfaceManager* table = gfx->GetSurfaceManager();
    for (int i = 0; i < 5; ++i) {
        auto* s = dynamic_cast<ySurface_DirectX*>(table->Get(c.renderer()->pictureSurfaceId()));
        ASSERT_NE(s, nullptr);
        uint64_t seen = 0;
        {
            // Draw the picture (its refresh clears the mark) and note the frames so far.
            ySurfaceManagerLock hold(table);
            Frame([&] { gfx->DrawSurfaceById(c.renderer()->pictureSurfaceId(), 0, 0); });
            EXPECT_FALSE(s->changed);
            seen = c.renderer()->SampleCount();
        }
        // A frame counted after the draw may have been copied before it: wait for two.
        ASSERT_TRUE(WaitUntil([&] { return c.renderer()->SampleCount() >= seen + 2; }));
        EXPECT_TRUE(s->changed) << "round " << i;
    }
}

// ---- the file -----------------------------------------------------------------------------

class CaptureFile : public Capture {
protected:
    void SetUp() override {
        Capture::SetUp();
        dir = std::make_unique<yTestDir>(true);
        yTestCameras::Describe(ThreeCameras());
    }
    void TearDown() override {
        dir.reset();
        Capture::TearDown();
    }
    std::string VideoPath() const { return dir->File("8.avi"); }
    std::unique_ptr<yTestDir> dir;
};

TEST_F(CaptureFile, AviInAnyCasePlaysTheFileInsteadOfTheCamera) {
    ASSERT_TRUE(MakeVideo(VideoPath(), 20, "checkers-4", 320, 240, 25));
    const yTestFrame reference =
        PullFrame("filesrc location=\"" + VideoPath() + "\" ! decodebin ! videoconvert ! video/x-raw,format=BGR ! appsink name=out");
    ASSERT_EQ(reference.width, 320);
    settings->Set("avi", "TRUE");
    yTestLog log;
    CVideoCapture c;
    ASSERT_TRUE(WaitForPicture(c, 1)) << log.Dump();
    EXPECT_EQ(PictureMatches(c, reference), "");
    EXPECT_EQ(c.selectedDevice(), 0);

    // The camera is made and added, but not linked and not started.
    GstElement* camera = Element(c, "Capture Source");
    ASSERT_NE(camera, nullptr);
    GstPad* pad = gst_element_get_static_pad(camera, "src");
    ASSERT_NE(pad, nullptr);
    EXPECT_FALSE(gst_pad_is_linked(pad));
    gst_object_unref(pad);
    GstState state = GST_STATE_VOID_PENDING;
    gst_element_get_state(camera, &state, nullptr, 0);
    EXPECT_EQ(state, GST_STATE_NULL);

    // It plays to its end, which is logged and stops nothing.
    ASSERT_TRUE(WaitUntil([&] { return log.Has("CVideoCapture:Bus, end of stream"); }, [&] { c.Poll(); }));
    EXPECT_EQ(c.renderer()->SampleCount(), 20u);
    EXPECT_EQ(PictureMatches(c, reference), "") << "the last picture stays";

    // And "avi" off again: the camera.
    settings->Set("avi", "false");
    c.SelectDevice(1);
    ASSERT_TRUE(WaitForPicture(c));
    EXPECT_EQ(c.renderer()->pictureWidth(), 800);
}

TEST_F(CaptureFile, TheFilePlaysAtItsOwnFrameRate) {
    // 30 frames at 20 a second: frame k (from 0) is due 50 ms x k after the start. No
    // frame may be drawn before its time on the pipeline's clock: after n frames the
    // clock has passed the time of frame n - 1.
    const int kFrames = 30, kRate = 20;
    ASSERT_TRUE(MakeVideo(VideoPath(), kFrames, "smpte", 160, 120, kRate));
    settings->Set("avi", "true");
    yTestLog log;
    CVideoCapture c;
    ASSERT_NE(c.Pipeline(), nullptr);
    int checks = 0;
    bool early = false;
    std::string report;
    WaitUntil(
        [&] {
            const uint64_t n = c.renderer()->SampleCount();
            GstClock* clock = gst_element_get_clock(c.Pipeline());
            if (!clock) return false;
            const GstClockTime now = gst_clock_get_time(clock);
            gst_object_unref(clock);
            const GstClockTime base = gst_element_get_base_time(c.Pipeline());
            const double running = now > base ? double(now - base) / GST_SECOND : 0.0;
            ++checks;
            if (n > 0 && double(n - 1) / kRate > running + 1e-3) {
                early = true;
                report = std::to_string(n) + " frames drawn at " + std::to_string(running) + " s";
            }
            return early || n >= uint64_t(kFrames);
        },
        [&] { c.Poll(); });
    EXPECT_FALSE(early) << report;
    EXPECT_EQ(c.renderer()->SampleCount(), uint64_t(kFrames)) << log.Dump();
    EXPECT_GT(checks, 5);
}

TEST_F(CaptureFile, ABadFileGivesNoPictureAndTheManagerStillSwitches) {
    ASSERT_TRUE(MakeVideo(VideoPath(), 10, "smpte", 320, 240, 25));
    std::string whole;
    {
        std::ifstream in(VideoPath(), std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(whole.size(), 4096u);
    std::string noise(20000, '\0');
    std::mt19937 gen(7);
    for (char& ch : noise) ch = char(gen());
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The first 1 KiB holds the headers only: no frame is complete.
    const Case cases[] = {
        {"truncated", whole.substr(0, 1024)},
        {"random bytes", noise},
        {"empty", ""},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(dir->Write("8.avi", k.bytes));
        settings->Set("avi", "true");
        yTestLog log;
        {
            CVideoCapture c;
            // A bounded wait for the error (or, where the file holds no frame, the end of
            // the stream), logged through the log call.
            EXPECT_TRUE(WaitUntil(
                [&] {
                    return log.HasSubstring("CVideoCapture:Bus, error from") ||
                           log.Has("CVideoCapture:Bus, end of stream");
                },
                [&] { c.Poll(); }))
                << k.name << "\n" << log.Dump();
            for (int i = 0; i < 10; ++i) c.Poll();
            EXPECT_EQ(c.renderer()->pictureSurfaceId(), -1) << k.name;
            EXPECT_EQ(c.renderer()->SampleCount(), 0u) << k.name;

            settings->Set("avi", "false");
            c.SelectDevice(2);
            EXPECT_TRUE(WaitForPicture(c)) << k.name;
            EXPECT_EQ(c.renderer()->pictureWidth(), 320) << k.name;
        }
    }
}

TEST_F(CaptureFile, AVideoFileThatIsNotARegularFileCountsAsMissing) {
    // A FIFO would hold an open for reading until a writer comes, a device like
    // /dev/zero never ends: the manager neither waits on them nor reads them. Each is
    // refused with a log line and then behaves as a missing file: no source, no picture,
    // and the manager still switches. The manager is made on a thread of its own, so
    // that one that waits is seen (and let go by opening the FIFO for writing).
    const std::string fifo = dir->File("elsewhere.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::function<bool()> make;
        bool notRegular;  // there, but not a regular file
    };
    const Case cases[] = {
        {"missing", [] { return true; }, false},
        {"a FIFO", [&] { return mkfifo(VideoPath().c_str(), 0600) == 0; }, true},
        {"a directory", [&] { return dir->MakeDir("8.avi"); }, true},
        {"a link to /dev/zero", [&] { return dir->Link("8.avi", "/dev/zero"); }, true},
        {"a link to a FIFO", [&] { return dir->Link("8.avi", fifo); }, true},
        {"a link to nothing", [&] { return dir->Link("8.avi", "nothing-there.avi"); }, false},
    };
    for (const Case& k : cases) {
        std::error_code ec;
        std::filesystem::remove_all(VideoPath(), ec);
        ASSERT_TRUE(k.make()) << k.name;
        settings->Set("avi", "true");
        yTestLog log;
        std::unique_ptr<CVideoCapture> c;
        std::atomic<bool> built{false};
        std::thread maker([&] {
            c = std::make_unique<CVideoCapture>();
            built = true;
        });
        const bool returned = WaitUntil([&] { return built.load(); });
        if (!returned) {
            // A reader waiting in open() lets a writer in without waiting itself, and
            // reads the end of the file once the writer goes; GStreamer may open the
            // file more than once.
            WaitUntil([&] { return built.load(); },
                      [&] {
                          const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                          if (writer != -1) close(writer);
                          const int other = open(VideoPath().c_str(), O_WRONLY | O_NONBLOCK);
                          if (other != -1) close(other);
                      });
        }
        maker.join();
        EXPECT_TRUE(returned) << k.name << ": the manager waited on the file";
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(log.Has("CVideoCapture:BuildGraph, cannot open the video file 8.avi!")) << k.name << "\n"
                                                                                           << log.Dump();
        EXPECT_EQ(log.Has("CVideoCapture:BuildGraph, '8.avi' is not a regular file!"), k.notRegular)
            << k.name << "\n" << log.Dump();
        EXPECT_EQ(Element(*c, "File Source"), nullptr) << k.name;
        for (int i = 0; i < 10; ++i) c->Poll();
        ASSERT_NE(c->renderer(), nullptr) << k.name;
        EXPECT_EQ(c->renderer()->pictureSurfaceId(), -1) << k.name;
        EXPECT_EQ(c->renderer()->SampleCount(), 0u) << k.name;

        settings->Set("avi", "false");
        c->SelectDevice(2);
        EXPECT_TRUE(WaitForPicture(*c)) << k.name;
        EXPECT_EQ(c->renderer()->pictureWidth(), 320) << k.name;
    }
}

// The state record for the video file: what is wrong with it, in words a user reads
// after "cannot play 8.avi: ", and its end.
TEST_F(CaptureFile, TheSourceRecordTellsWhatTheFileDoes) {
    using Kind = CVideoCapture::SourceState::Kind;
    ASSERT_TRUE(MakeVideo(VideoPath(), 10, "smpte", 160, 120, 25));
    std::string good;
    {
        std::ifstream in(VideoPath(), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string noise(20000, '\0');
    std::mt19937 gen(11);
    for (char& ch : noise) ch = char(gen());
    struct Case {
        const char* name;
        std::function<bool()> make;
        Kind settles;
        const char* reason;  // null: any reason, "" none
    };
    const Case cases[] = {
        {"missing", [] { return true; }, Kind::kFailed, "No such file or directory"},
        {"a directory", [&] { return dir->MakeDir("8.avi"); }, Kind::kFailed, "not a regular file"},
        {"a link to /dev/zero", [&] { return dir->Link("8.avi", "/dev/zero"); }, Kind::kFailed, "not a regular file"},
        {"a link to nothing", [&] { return dir->Link("8.avi", "nothing-there.avi"); }, Kind::kFailed,
         "No such file or directory"},
        {"random bytes", [&] { return dir->Write("8.avi", noise); }, Kind::kFailed, nullptr},
        {"a good file, played to its end", [&] { return dir->Write("8.avi", good); }, Kind::kEnded, ""},
    };
    settings->Set("avi", "true");
    yTestLog log;
    CVideoCapture c;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::error_code ec;
        std::filesystem::remove_all(VideoPath(), ec);
        ASSERT_TRUE(k.make());
        log.Clear();
        c.SelectDevice(0);
        ASSERT_TRUE(WaitUntil([&] { return c.Source().kind == k.settles; }, [&] { c.Poll(); }))
            << "the record is " << int(c.Source().kind) << "\n" << log.Dump();
        EXPECT_TRUE(c.Source().file);
        EXPECT_STREQ(c.Source().name.CStr(), "8.avi");
        EXPECT_FALSE(c.Source().busy);
        if (k.reason) {
            EXPECT_STREQ(c.Source().reason.CStr() ? c.Source().reason.CStr() : "", k.reason);
        } else {
            EXPECT_GT(c.Source().reason.Length(), 0u);
            EXPECT_NE(c.Source().reason.CStr()[c.Source().reason.Length() - 1], '.');
        }
    }
    // The played file keeps its last picture.
    EXPECT_NE(c.renderer()->pictureSurfaceId(), -1);
    EXPECT_EQ(c.renderer()->SampleCount(), 10u);
    // Started over from its first frame it runs again, and ends again.
    ASSERT_NE(c.player(), nullptr);
    c.player()->First();
    EXPECT_TRUE(WaitUntil([&] { return c.Source().kind == Kind::kRunning; }, [&] { c.Poll(); }))
        << "the record is " << int(c.Source().kind);
    EXPECT_TRUE(WaitUntil([&] { return c.Source().kind == Kind::kEnded; }, [&] { c.Poll(); }))
        << "the record is " << int(c.Source().kind);
}

TEST_F(CaptureFile, TheVideoFileIsOpenWhileItPlaysAndClosedWithItsPipeline) {
    ASSERT_TRUE(MakeVideo(VideoPath(), 10, "smpte", 160, 120, 25));
    // The descriptors of this process open on the video file.
    const auto openOnTheVideo = [&] {
        int n = 0;
        std::error_code ec;
        const std::filesystem::path video = std::filesystem::canonical(VideoPath(), ec);
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            std::error_code linkError;
            if (std::filesystem::read_symlink(entry.path(), linkError) == video) ++n;
        }
        return n;
    };
    settings->Set("avi", "true");
    {
        CVideoCapture c;
        ASSERT_TRUE(WaitForPicture(c, 1));
        EXPECT_EQ(openOnTheVideo(), 1) << "while the first pipeline plays";
        for (int i = 0; i < 5; ++i) c.SelectDevice(i);
        EXPECT_EQ(openOnTheVideo(), 1) << "after five pipelines";
        ASSERT_TRUE(WaitForPicture(c, 1)) << "the last one plays";
        c.ReleaseGraph();
        EXPECT_EQ(openOnTheVideo(), 0) << "released";
        c.BuildGraph(0);
        EXPECT_EQ(openOnTheVideo(), 1) << "built again";
    }
    EXPECT_EQ(openOnTheVideo(), 0) << "the manager gone";
}

// ---- failing cameras ------------------------------------------------------------------------

TEST_F(Capture, ACameraThatFailsToStartOrErrorsMidStreamStopsNothingElse) {
    yTestCameras::Describe(CameraLine("A busy", "/dev/video0", "smpte", "fail-start", Yuy2Caps(320, 240)) +
                           CameraLine("B unplugged after 10", "/dev/video1", "smpte", "error-after=10",
                                      Yuy2Caps(320, 240)) +
                           CameraLine("C good", "/dev/video2", "ball", "", Yuy2Caps(640, 480)));
    yTestLog log;
    CVideoCapture c;
    ASSERT_EQ(c.DeviceCount(), 3u);
    EXPECT_EQ(c.selectedDevice(), 0) << "the busy camera stays the one selected";
    EXPECT_TRUE(log.HasSubstring("CVideoCapture:Bus, error from Capture Source: test camera busy")) << log.Dump();
    for (int i = 0; i < 10; ++i) c.Poll();
    EXPECT_EQ(c.renderer()->pictureSurfaceId(), -1);

    c.SelectDevice(2);
    ASSERT_TRUE(WaitForPicture(c));
    EXPECT_EQ(c.renderer()->pictureWidth(), 640);

    // The unplugged camera gives its frames, then an error; its last picture stays.
    log.Clear();
    c.SelectDevice(1);
    ASSERT_TRUE(WaitUntil([&] { return log.HasSubstring("test camera unplugged"); }, [&] { c.Poll(); }))
        << log.Dump();
    c.Poll();
    EXPECT_NE(c.renderer()->pictureSurfaceId(), -1);
    const uint64_t frames = c.renderer()->SampleCount();
    EXPECT_GE(frames, 1u);
    EXPECT_LE(frames, 10u);

    c.SelectDevice(2);
    EXPECT_TRUE(WaitForPicture(c));
}

// The state record of the picture source, as Poll keeps it from the pipeline's messages
// and the renderer's frames: for each camera what a user would be told, and its name.
TEST_F(Capture, TheSourceRecordTellsWhatEachCameraDoes) {
    using Kind = CVideoCapture::SourceState::Kind;
    yTestCameras::Describe(
        CameraLine("A busy", "/dev/video0", "smpte", "fail-start", Yuy2Caps(320, 240)) +
        CameraLine("B unplugged after 10", "/dev/video1", "smpte", "error-after=10", Yuy2Caps(320, 240)) +
        CameraLine("C good", "/dev/video2", "ball", "", Yuy2Caps(320, 240)) +
        CameraLine("D stalls after 5", "/dev/video3", "smpte", "stall-after=5", Yuy2Caps(320, 240)) +
        CameraLine("E cannot deliver", "/dev/video4", "smpte", "refuse=320", Yuy2Caps(320, 240)));
    struct Case {
        const char* name;
        int position;
        Kind settles;       // where the record comes to rest
        bool busy;
        bool reason;        // it has a reason
        bool picture;       // a picture stands
    };
    const Case cases[] = {
        {"busy: did not start", 0, Kind::kFailed, true, true, false},
        {"an error after frames: stopped, its picture kept", 1, Kind::kStopped, false, true, true},
        {"frames: running", 2, Kind::kRunning, false, false, true},
        {"frames that stop without a word: still running", 3, Kind::kRunning, false, false, true},
        {"an error before any frame: did not start", 4, Kind::kFailed, false, true, false},
    };
    yTestLog log;
    CVideoCapture c;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        log.Clear();
        const uint32_t before = c.Source().serial;
        c.SelectDevice(k.position);
        EXPECT_NE(c.Source().serial, before) << "a new pipeline starts the record anew";
        EXPECT_STREQ(c.Source().name.CStr(), c.DeviceName(uint32_t(k.position))->CStr());
        EXPECT_FALSE(c.Source().file);
        const bool settled = WaitUntil(
            [&] {
                if (c.Source().kind != k.settles) return false;
                // Running: a few frames; stopped and failed: the error was read.
                if (k.settles == Kind::kRunning) return c.renderer()->SampleCount() >= 3;
                return true;
            },
            [&] { c.Poll(); });
        ASSERT_TRUE(settled) << "the record is " << int(c.Source().kind) << "\n" << log.Dump();
        for (int i = 0; i < 10; ++i) c.Poll();
        EXPECT_EQ(c.Source().kind, k.settles);
        EXPECT_EQ(c.Source().busy, k.busy);
        EXPECT_EQ(c.Source().reason.Length() > 0, k.reason) << c.Source().reason.CStr();
        EXPECT_EQ(c.renderer()->pictureSurfaceId() != -1, k.picture);
    }
    // The reasons are GStreamer's messages, without their full stop.
    c.SelectDevice(1);
    ASSERT_TRUE(WaitUntil([&] { return c.Source().kind == Kind::kStopped; }, [&] { c.Poll(); }));
    EXPECT_STREQ(c.Source().reason.CStr(), "test camera unplugged");
    // The camera that stalls delivered its five frames and no more.
    c.SelectDevice(3);
    ASSERT_TRUE(WaitUntil([&] { return c.renderer()->SampleCount() == 5; }, [&] { c.Poll(); }));
    // Released: no source; the serial counted the change.
    const uint32_t running = c.Source().serial;
    c.ReleaseGraph();
    EXPECT_EQ(c.Source().kind, Kind::kNone);
    EXPECT_NE(c.Source().serial, running);
    // The camera in use unplugged: stopped, under its name, with no picture left.
    c.SelectDevice(2);
    ASSERT_TRUE(WaitUntil([&] { return c.Source().kind == Kind::kRunning; }, [&] { c.Poll(); }));
    yTestCameras::Describe(CameraLine("A busy", "/dev/video0", "smpte", "fail-start", Yuy2Caps(320, 240)));
    ASSERT_TRUE(WaitUntil([&] { return c.Source().kind == Kind::kStopped; }, [&] { c.Poll(); })) << log.Dump();
    EXPECT_STREQ(c.Source().name.CStr(), "C good");
    EXPECT_EQ(c.renderer(), nullptr);
}

// A camera that stalls while a file exists: its frames stop and come again, and the
// record says nothing of it (the application tells a stall by the frames).
TEST_F(Capture, ACameraStalledByTheTestStopsAndResumesItsFrames) {
    yTestDir dir;
    const std::string stall = dir.File("stall");
    yTestCameras::Describe(CameraLine("Stalls", "/dev/video0", "smpte", "stall-while=" + stall, Yuy2Caps(160, 120)));
    CVideoCapture c;
    ASSERT_TRUE(WaitForPicture(c));
    ASSERT_TRUE(dir.Write("stall", ""));
    // Frames already on their way may still come; then none.
    uint64_t last = c.renderer()->SampleCount();
    int still = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const uint64_t now = c.renderer()->SampleCount();
            still = now == last ? still + 1 : 0;
            last = now;
            return still >= 20;
        },
        [&] {
            c.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }))
        << "the frames did not stop";
    EXPECT_EQ(c.Source().kind, CVideoCapture::SourceState::Kind::kRunning);
    std::remove(stall.c_str());
    EXPECT_TRUE(WaitUntil([&] { return c.renderer()->SampleCount() >= last + 3; }, [&] { c.Poll(); }))
        << "the frames did not come again";
}

TEST_F(Capture, BusMessagesDoNotPileUp) {
    yTestCameras::Describe(CameraLine("Unplugged after 3", "/dev/video0", "smpte", "error-after=3",
                                      Yuy2Caps(160, 120)));
    yTestLog log;
    CVideoCapture c;
    ASSERT_TRUE(WaitUntil([&] { return log.HasSubstring("test camera unplugged"); }, [&] { c.Poll(); }));
    GstBus* bus = gst_element_get_bus(c.Pipeline());
    ASSERT_NE(bus, nullptr);
    // State changes, stream starts and the error were all read and dropped.
    EXPECT_FALSE(gst_bus_have_pending(bus));
    gst_object_unref(bus);
}

// ---- switching ------------------------------------------------------------------------------

TEST_F(Capture, ReleaseStopsTheFramesBeforeTheRendererGoes) {
    yTestCameras::Describe(ThreeCameras());
    CVideoCapture c;
    ASSERT_TRUE(WaitForPicture(c));
    // The old sink, kept alive here, counts what still reaches it.
    GstElement* oldSink = gst_bin_get_by_name(GST_BIN(c.Pipeline()), "Sampler");
    ASSERT_NE(oldSink, nullptr);
    GstPad* pad = gst_element_get_static_pad(oldSink, "sink");
    std::atomic<int> late{0};
    std::atomic<bool> released{false};
    struct Probe {
        std::atomic<int>* late;
        std::atomic<bool>* released;
    } probe{&late, &released};
    const gulong id = gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad*, GstPadProbeInfo*, gpointer p) {
            auto* pr = static_cast<Probe*>(p);
            if (pr->released->load()) ++*pr->late;
            return GST_PAD_PROBE_OK;
        },
        &probe, nullptr);

    c.ReleaseGraph();
    released = true;
    EXPECT_EQ(c.selectedDevice(), -1);
    EXPECT_EQ(c.renderer(), nullptr);
    EXPECT_EQ(c.Pipeline(), nullptr);
    EXPECT_EQ(c.DeviceCount(), 3u) << "the list survives";

    c.BuildGraph(1);
    EXPECT_EQ(c.selectedDevice(), 1);
    ASSERT_TRUE(WaitForPicture(c, 5));
    EXPECT_EQ(late.load(), 0) << "frames reached the released pipeline's sink";
    gst_pad_remove_probe(pad, id);
    gst_object_unref(pad);
    gst_object_unref(oldSink);
}

// Every message the pipeline posts (state changes, stream starts, errors) refers to
// the element that posted it: the dropped messages must not keep the pipeline, its
// elements and their frames alive after the release.
TEST_F(Capture, ReleaseFreesThePipelineWithEveryElement) {
    yTestCameras::Describe(CameraLine("A good", "/dev/video0", "smpte", "", Yuy2Caps(320, 240)) +
                           CameraLine("B unplugged after 3", "/dev/video1", "smpte", "error-after=3",
                                      Yuy2Caps(320, 240)) +
                           CameraLine("C busy", "/dev/video2", "smpte", "fail-start", Yuy2Caps(320, 240)));
    yTestLog log;
    CVideoCapture c;
    for (int position : {0, 1, 2, 0}) {
        SCOPED_TRACE("camera " + std::to_string(position));
        log.Clear();
        c.SelectDevice(position);
        if (position == 1) {
            ASSERT_TRUE(WaitUntil([&] { return log.HasSubstring("test camera unplugged"); }, [&] { c.Poll(); }));
        } else if (position == 0) {
            ASSERT_TRUE(WaitForPicture(c));
        }
        GstElement* pipeline = c.Pipeline();
        GstElement* camera = Element(c, "Capture Source");
        GstElement* sink = Element(c, "Sampler");
        ASSERT_TRUE(pipeline && camera && sink);
        g_object_add_weak_pointer(G_OBJECT(pipeline), reinterpret_cast<gpointer*>(&pipeline));
        g_object_add_weak_pointer(G_OBJECT(camera), reinterpret_cast<gpointer*>(&camera));
        g_object_add_weak_pointer(G_OBJECT(sink), reinterpret_cast<gpointer*>(&sink));
        c.ReleaseGraph();
        EXPECT_EQ(pipeline, nullptr) << "the pipeline outlived its release, "
                                     << (pipeline ? GST_OBJECT_REFCOUNT_VALUE(pipeline) : 0) << " references left";
        EXPECT_EQ(camera, nullptr) << "the camera element outlived the release";
        EXPECT_EQ(sink, nullptr) << "the sink outlived the release";
        for (GstElement** e : {&pipeline, &camera, &sink})
            if (*e) g_object_remove_weak_pointer(G_OBJECT(*e), reinterpret_cast<gpointer*>(e));
    }
}

TEST_F(CaptureFile, TwoHundredSwitchesWhileTheSurfaceTableIsBusy) {
    // Cameras, the JPEG camera, a position outside the list and the file, switched 200
    // times while frames arrive; a second thread keeps changing the surface table and
    // the main thread keeps drawing the picture and making surfaces.
    yTestCameras::Describe(ThreeCameras() + CameraLine("D jpeg", "/dev/video3", "snow", "", kJpeg640));
    ASSERT_TRUE(MakeVideo(VideoPath(), 100, "ball", 320, 240, 25));
    ySurfaceManager* table = gfx->GetSurfaceManager();
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> hammered{0};
    std::thread hammer([&] {
        while (!stop) {
            auto* s = new ySurface_Software;
            s->Init(8, 8, 0);
            int id = table->Add(s);
            table->AddRef(id);
            table->Get(id);
            table->Release(id);
            table->Release(id);
            ++hammered;
        }
    });
    int waited = 0, pictured = 0;
    {
        CVideoCapture c;
        for (int i = 0; i < 200; ++i) {
            const bool file = i % 7 == 3;
            settings->Set("avi", file ? "True" : "false");
            c.SelectDevice(i % 5);  // 4 is outside the list
            const int expected = i % 5 == 4 ? 0 : i % 5;
            ASSERT_EQ(c.selectedDevice(), expected) << "switch " << i;
            // Some switches wait for pictures, the others switch again at once.
            const bool wait = i % 10 == 0 || file;
            if (wait) ++waited;
            for (int f = 0; f < 3 || (wait && f < 2000); ++f) {
                c.Poll();
                const int picture = c.renderer()->pictureSurfaceId();
                int extra = table->Create(16, 16);
                Frame([&] {
                    gfx->DrawSurfaceById(picture, 0, 0);
                    gfx->DrawSurfaceById(extra, 0, 0);
                });
                table->Release(extra);
                if (wait && picture != -1 && c.renderer()->SampleCount() >= 2) {
                    ++pictured;
                    break;
                }
                // A frame with nothing new in it is not presented and takes no time:
                // the wait for pictures gets a few seconds of its own.
                if (wait) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    stop = true;
    hammer.join();
    EXPECT_EQ(pictured, waited) << "every switch that waited got pictures";
    EXPECT_GT(hammered.load(), 0u);
}

// ---- cameras plugged in and out -----------------------------------------------------------

namespace {

// A small camera of the plug tests.
std::string Cam(const std::string& name, const std::string& path, const std::string& options = "") {
    return CameraLine(name, path, "ball", options, Yuy2Caps(160, 120));
}

// The lines the manager logged about cameras plugged in and out.
std::vector<std::string> PlugLines(const yTestLog& log) {
    std::vector<std::string> out;
    for (const std::string& m : log.Messages())
        if (m.rfind("CVideoCapture:Poll", 0) == 0) out.push_back(m);
    return out;
}

class Plug : public Capture {
protected:
    // Polls as the application does each frame until a Poll reports a change; the
    // number of Polls that reported one.
    int PollUntilChanged(CVideoCapture& c) {
        int changes = 0;
        WaitUntil([&] { return changes > 0; }, [&] { changes += c.Poll() ? 1 : 0; });
        return changes;
    }
    // Polls while `frames` more frames reach the renderer; false when they do not within
    // the bounded wait. Polls that report a change are counted in *changes.
    bool FramesArrive(CVideoCapture& c, int* changes, uint64_t frames = 3) {
        if (!c.renderer()) return false;
        const uint64_t seen = c.renderer()->SampleCount();
        return WaitUntil([&] { return c.renderer() && c.renderer()->SampleCount() >= seen + frames; },
                         [&] { *changes += c.Poll() ? 1 : 0; });
    }
};

// Counts the buffers that reach a pipeline's sink once `released` is set; keeps the
// sink alive for it.
class LateFrames {
public:
    explicit LateFrames(GstElement* pipeline) {
        m_sink = pipeline ? gst_bin_get_by_name(GST_BIN(pipeline), "Sampler") : nullptr;
        m_pad = m_sink ? gst_element_get_static_pad(m_sink, "sink") : nullptr;
        if (m_pad)
            m_probe = gst_pad_add_probe(
                m_pad, GST_PAD_PROBE_TYPE_BUFFER,
                [](GstPad*, GstPadProbeInfo*, gpointer self) {
                    auto* me = static_cast<LateFrames*>(self);
                    if (me->released.load()) ++me->late;
                    return GST_PAD_PROBE_OK;
                },
                this, nullptr);
    }
    ~LateFrames() {
        if (m_pad) {
            gst_pad_remove_probe(m_pad, m_probe);
            gst_object_unref(m_pad);
        }
        if (m_sink) gst_object_unref(m_sink);
    }
    bool Watching() const { return m_pad != nullptr; }
    std::atomic<bool> released{false};
    std::atomic<int> late{0};

private:
    GstElement* m_sink = nullptr;
    GstPad* m_pad = nullptr;
    gulong m_probe = 0;
};

}  // namespace

TEST_F(Plug, ACameraPluggedInTakesItsPlaceAndTheOneInUseRunsOn) {
    std::string cameras = Cam("Camera A", "/dev/video0") + Cam("Camera C", "/dev/video2");
    yTestCameras::Describe(cameras);
    CVideoCapture c;
    c.SelectDevice(1);
    ASSERT_TRUE(WaitForPicture(c));
    GstElement* const pipeline = c.Pipeline();
    const CCaptureRenderer* const renderer = c.renderer();
    struct Step {
        const char* name;
        std::string added;
        std::vector<std::string> names;
        int32_t selected;  // where Camera C, the one in use, now stands
        int32_t plugged;
        std::vector<std::string> logged;
    };
    const Step steps[] = {
        {"between the two", Cam("Camera B", "/dev/video1"), {"Camera A", "Camera B", "Camera C"}, 2, 1,
         {"CVideoCapture:Poll, camera plugged in: Camera B"}},
        {"one without a path goes last", Cam("Alpha", ""), {"Camera A", "Camera B", "Camera C", "Alpha"}, 2, 3,
         {"CVideoCapture:Poll, camera plugged in: Alpha"}},
        {"the one in use listed a second time, by PipeWire, and another",
         Cam("Camera C", "/dev/video2", "pipewire") + Cam("Camera D", "/dev/video3"),
         {"Camera A", "Camera B", "Camera C", "Camera D", "Alpha"}, 2, 3,
         {"CVideoCapture:Poll, camera plugged in: Camera D"}},
        {"two at once: the first in list order is the one plugged in",
         Cam("Camera Z", "/dev/video9") + Cam("Media", "/dev/media0"),
         {"Media", "Camera A", "Camera B", "Camera C", "Camera D", "Camera Z", "Alpha"}, 3, 0,
         {"CVideoCapture:Poll, camera plugged in: Media", "CVideoCapture:Poll, camera plugged in: Camera Z"}},
    };
    for (const Step& k : steps) {
        SCOPED_TRACE(k.name);
        yTestLog log;
        cameras += k.added;
        yTestCameras::Describe(cameras);
        EXPECT_EQ(PollUntilChanged(c), 1);
        EXPECT_EQ(Names(c), k.names);
        EXPECT_EQ(c.selectedDevice(), k.selected);
        EXPECT_EQ(c.PluggedDevice(), k.plugged);
        EXPECT_TRUE(c.IsRunning());
        EXPECT_EQ(c.Pipeline(), pipeline) << "the pipeline was built anew";
        EXPECT_EQ(c.renderer(), renderer);
        int changes = 0;
        EXPECT_TRUE(FramesArrive(c, &changes)) << "the camera in use stopped";
        EXPECT_EQ(changes, 0) << "a change reported twice";
        EXPECT_EQ(c.PluggedDevice(), -1) << "after a Poll that saw nothing";
        EXPECT_EQ(PlugLines(log), k.logged);
    }
}

TEST_F(Plug, CamerasAreListedWithTheNumbersOfTheirPathsByValue) {
    // Listed as the providers give them, and plugged in while the list is shown: the
    // tenth camera after the second, the twelfth after the eleventh.
    std::string cameras = Cam("Ten", "/dev/video10") + Cam("Two", "/dev/video2") + Cam("Eleven", "/dev/video11") +
                          Cam("One", "/dev/video1");
    yTestCameras::Describe(cameras);
    CVideoCapture c;
    EXPECT_EQ(Names(c), (std::vector<std::string>{"One", "Two", "Ten", "Eleven"}));
    struct Step {
        std::string added;
        std::vector<std::string> names;
        int32_t plugged;
    };
    const Step steps[] = {
        {Cam("Three", "/dev/video3"), {"One", "Two", "Three", "Ten", "Eleven"}, 2},
        {Cam("Twelve", "/dev/video12"), {"One", "Two", "Three", "Ten", "Eleven", "Twelve"}, 5},
        {Cam("Zero", "/dev/video0"), {"Zero", "One", "Two", "Three", "Ten", "Eleven", "Twelve"}, 0},
    };
    for (const Step& k : steps) {
        cameras += k.added;
        yTestCameras::Describe(cameras);
        EXPECT_EQ(PollUntilChanged(c), 1) << k.added;
        EXPECT_EQ(Names(c), k.names) << k.added;
        EXPECT_EQ(c.PluggedDevice(), k.plugged) << k.added;
    }
    // A fresh listing keeps that order.
    yTestCameras::Describe(cameras);
    c.SelectDevice(3);
    EXPECT_EQ(Names(c), (std::vector<std::string>{"Zero", "One", "Two", "Three", "Ten", "Eleven", "Twelve"}));
    EXPECT_EQ(c.selectedDevice(), 3);
}

TEST_F(Plug, ACameraUnpluggedLeavesAndTheOneInUseFollows) {
    const std::string a = Cam("Camera A", "/dev/video0"), b = Cam("Camera B", "/dev/video1"),
                      c2 = Cam("Camera C", "/dev/video2"), c2pw = Cam("Camera C", "/dev/video2", "pipewire"),
                      d = Cam("Camera D", "/dev/video3"), d2 = Cam("Camera D2", "/dev/video3");
    yTestCameras::Describe(a + b + c2 + c2pw + d);
    CVideoCapture c;
    ASSERT_EQ(Names(c), (std::vector<std::string>{"Camera A", "Camera B", "Camera C", "Camera D"}));
    c.SelectDevice(2);
    ASSERT_TRUE(WaitForPicture(c));
    GstElement* const pipeline = c.Pipeline();
    struct Step {
        const char* name;
        std::string cameras;
        std::vector<std::string> names;
        int32_t selected;
        int32_t plugged;
        std::vector<std::string> logged;
    };
    const Step steps[] = {
        {"one before the one in use", b + c2 + c2pw + d, {"Camera B", "Camera C", "Camera D"}, 1, -1,
         {"CVideoCapture:Poll, camera unplugged: Camera A"}},
        // The entry of the path takes the new camera's listing and name.
        {"another plugged in where one went, at once", b + c2 + c2pw + d2, {"Camera B", "Camera C", "Camera D2"}, 1,
         2, {}},
        {"one after it", b + c2 + c2pw, {"Camera B", "Camera C"}, 1, -1,
         {"CVideoCapture:Poll, camera unplugged: Camera D2"}},
        {"another and the second listing of the one in use", c2, {"Camera C"}, 0, -1,
         {"CVideoCapture:Poll, camera unplugged: Camera B"}},
    };
    for (const Step& k : steps) {
        SCOPED_TRACE(k.name);
        yTestLog log;
        yTestCameras::Describe(k.cameras);
        EXPECT_EQ(PollUntilChanged(c), 1);
        EXPECT_EQ(Names(c), k.names);
        EXPECT_EQ(c.selectedDevice(), k.selected);
        EXPECT_EQ(c.PluggedDevice(), k.plugged);
        EXPECT_TRUE(c.IsRunning());
        EXPECT_EQ(c.Pipeline(), pipeline) << "the pipeline was built anew";
        int changes = 0;
        EXPECT_TRUE(FramesArrive(c, &changes)) << "the camera in use stopped";
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(PlugLines(log), k.logged);
    }
}

TEST_F(Plug, UnpluggingTheCameraInUseReleasesItsPipeline) {
    const std::string a = Cam("Camera A", "/dev/video0"), b = Cam("Camera B", "/dev/video1"),
                      bpw = Cam("Camera B", "/dev/video1", "pipewire"), c2 = Cam("Camera C", "/dev/video2"),
                      e = Cam("Camera E", "/dev/video4");
    struct Case {
        const char* name;
        std::string before, after;
        bool started;  // frames arrived before the camera went
        std::vector<std::string> names;
        int32_t plugged;
        bool unpluggedLine;  // "camera unplugged: Camera B" logged (its entry went)
    };
    const Case cases[] = {
        {"while frames arrive", a + b + c2, a + c2, true, {"Camera A", "Camera C"}, -1, true},
        {"while its pipeline starts", a + b + c2, a + c2, false, {"Camera A", "Camera C"}, -1, true},
        {"with another plugged in at once", a + b + c2, a + c2 + e, true, {"Camera A", "Camera C", "Camera E"}, 2, true},
        {"its listing goes while a second listing stays", a + b + bpw + c2, a + bpw + c2, true,
         {"Camera A", "Camera B", "Camera C"}, -1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        yTestCameras::Describe(k.before);
        CVideoCapture c;
        c.SelectDevice(1);
        ASSERT_STREQ(c.DeviceName(1)->CStr(), "Camera B");
        if (k.started) {
            ASSERT_TRUE(WaitForPicture(c));
        }
        LateFrames frames(c.Pipeline());
        ASSERT_TRUE(frames.Watching());
        yTestLog log;
        yTestCameras::Describe(k.after);
        EXPECT_EQ(PollUntilChanged(c), 1);
        frames.released = true;
        EXPECT_EQ(c.selectedDevice(), -1);
        EXPECT_EQ(c.Pipeline(), nullptr);
        EXPECT_EQ(c.renderer(), nullptr);
        EXPECT_FALSE(c.IsRunning());
        EXPECT_EQ(Names(c), k.names);
        EXPECT_EQ(c.PluggedDevice(), k.plugged);
        EXPECT_TRUE(log.Has("CVideoCapture:Poll, the camera in use was unplugged")) << log.Dump();
        EXPECT_EQ(log.Count("CVideoCapture:Poll, camera unplugged: Camera B"), k.unpluggedLine ? 1 : 0) << log.Dump();
        // Polls go on without a picture, and nothing reaches the released sink.
        int changes = 0;
        for (int i = 0; i < 20; ++i) changes += c.Poll() ? 1 : 0;
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(frames.late.load(), 0) << "frames reached the released pipeline's sink";
        // Another camera can be chosen.
        c.SelectDevice(0);
        EXPECT_EQ(c.selectedDevice(), 0);
        EXPECT_TRUE(c.IsRunning());
        EXPECT_TRUE(WaitForPicture(c));
    }
}

TEST_F(Plug, ACameraListedTwiceIsOneEntryWhicheverListingStandsForIt) {
    // Camera B runs from its PipeWire listing; its V4L2 listing, which the order
    // prefers, comes and goes around it.
    const std::string a = Cam("Camera A", "/dev/video0"), b = Cam("Camera B", "/dev/video1"),
                      bpw = Cam("Camera B", "/dev/video1", "pipewire");
    yTestCameras::Describe(a + bpw);
    CVideoCapture c;
    c.SelectDevice(1);
    ASSERT_TRUE(WaitForPicture(c));
    GstElement* const pipeline = c.Pipeline();
    const void* const entry = c.devices().GetAtIndex(1);
    yTestLog log;
    struct Step {
        const char* name;
        std::string cameras;
        std::vector<std::string> names;
        int32_t selected;
        bool running;
    };
    const Step steps[] = {
        {"the preferred listing comes: the same entry, the camera runs on", a + b + bpw,
         {"Camera A", "Camera B"}, 1, true},
        {"the listing in use goes: released, the other listing stays", a + b, {"Camera A", "Camera B"}, -1, false},
        {"the last listing goes", a, {"Camera A"}, -1, false},
    };
    for (const Step& k : steps) {
        SCOPED_TRACE(k.name);
        yTestCameras::Describe(k.cameras);
        EXPECT_EQ(PollUntilChanged(c), 1);
        EXPECT_EQ(Names(c), k.names);
        EXPECT_EQ(c.selectedDevice(), k.selected);
        EXPECT_EQ(c.IsRunning(), k.running);
        EXPECT_EQ(c.Pipeline(), k.running ? pipeline : nullptr);
        if (k.names.size() == 2) {
            EXPECT_EQ(c.devices().GetAtIndex(1), entry) << "Camera B's entry was made anew";
        }
    }
    EXPECT_EQ(PlugLines(log), (std::vector<std::string>{"CVideoCapture:Poll, the camera in use was unplugged",
                                                        "CVideoCapture:Poll, camera unplugged: Camera B"}));
}

TEST_F(Plug, TheApplicationsSequenceStartsACameraPluggedInWhileNoneRuns) {
    // What the application does each frame: a camera plugged in while none runs is the
    // one shown; one plugged in or out while another runs changes only the menu.
    yTestCameras::None();
    CVideoCapture c;
    EXPECT_FALSE(c.IsRunning());
    int rebuilds = 0;
    auto frame = [&] {
        if (!c.Poll()) return;
        if (!c.IsRunning() && c.PluggedDevice() != -1) c.SelectDevice(c.PluggedDevice());
        ++rebuilds;
    };
    auto frameUntilRebuilt = [&] {
        const int before = rebuilds;
        return WaitUntil([&] { return rebuilds > before; }, frame);
    };
    const std::string a = Cam("Camera A", "/dev/video0"),
                      b = CameraLine("Camera B", "/dev/video1", "ball", "", Yuy2Caps(320, 240)),
                      c3 = CameraLine("Camera C", "/dev/video2", "ball", "", Yuy2Caps(640, 480));
    struct Step {
        const char* name;
        std::string cameras;
        std::vector<std::string> names;
        int32_t selected;
        int pictureWidth;  // of the camera that runs; 0 for none
    };
    const Step steps[] = {
        {"the first camera starts", b, {"Camera B"}, 0, 320},
        {"another plugged in changes nothing but the list", a + b, {"Camera A", "Camera B"}, 1, 320},
        {"the one in use unplugged: none runs", a, {"Camera A"}, -1, 0},
        {"a camera plugged in starts, not the one that stayed", a + c3, {"Camera A", "Camera C"}, 1, 640},
    };
    for (const Step& k : steps) {
        SCOPED_TRACE(k.name);
        yTestCameras::Describe(k.cameras);
        ASSERT_TRUE(frameUntilRebuilt());
        EXPECT_EQ(Names(c), k.names);
        EXPECT_EQ(c.selectedDevice(), k.selected);
        EXPECT_EQ(c.IsRunning(), k.pictureWidth != 0);
        if (k.pictureWidth) {
            EXPECT_TRUE(WaitForPicture(c));
            EXPECT_EQ(c.renderer()->pictureWidth(), k.pictureWidth);
        } else {
            EXPECT_EQ(c.renderer(), nullptr);
        }
    }
    EXPECT_EQ(rebuilds, 4);
}

TEST_F(CaptureFile, TheFilePlaysOnWhileCamerasComeAndGo) {
    ASSERT_TRUE(MakeVideo(VideoPath(), 250, "ball", 160, 120, 25));
    settings->Set("avi", "true");
    CVideoCapture c;
    ASSERT_TRUE(WaitForPicture(c, 1));
    ASSERT_EQ(c.selectedDevice(), 0);
    GstElement* const pipeline = c.Pipeline();
    const CCaptureRenderer* const renderer = c.renderer();
    const std::string a = CameraA(), cc = CameraC(), d = Cam("Camera D", "/dev/video3");
    struct Step {
        const char* name;
        std::string cameras;
        std::vector<std::string> names;
        int32_t selected;
    };
    const Step steps[] = {
        {"a camera not selected unplugged", a + cc, {"Camera A", "Camera C"}, 0},
        {"a camera plugged in", a + cc + d, {"Camera A", "Camera C", "Camera D"}, 0},
        {"the selected camera unplugged", cc + d, {"Camera C", "Camera D"}, -1},
    };
    for (const Step& k : steps) {
        SCOPED_TRACE(k.name);
        yTestCameras::Describe(k.cameras);
        int changes = 0;
        EXPECT_TRUE(WaitUntil([&] { return changes > 0; }, [&] { changes += c.Poll() ? 1 : 0; }));
        EXPECT_EQ(Names(c), k.names);
        EXPECT_EQ(c.selectedDevice(), k.selected);
        EXPECT_TRUE(c.IsRunning()) << "the file plays";
        ASSERT_EQ(c.Pipeline(), pipeline);
        ASSERT_EQ(c.renderer(), renderer);
        const uint64_t seen = c.renderer()->SampleCount();
        EXPECT_TRUE(WaitUntil([&] { return c.renderer()->SampleCount() >= seen + 2; }, [&] { c.Poll(); }))
            << "the file stopped";
    }
}

TEST_F(Plug, WithNoCameraPluggedInOrOutNothingChanges) {
    yTestLog log;
    const std::string alpha = CameraLine("Alpha without path", "", "red", "", Yuy2Caps(160, 120)),
                      secondB = CameraLine("Camera B", "/dev/video1", "ball", "pipewire", Yuy2Caps(800, 600));
    yTestCameras::Describe(ThreeCameras() + alpha);
    CVideoCapture c;
    const std::vector<std::string> names = Names(c);
    ASSERT_EQ(names, (std::vector<std::string>{"Camera A", "Camera B", "Camera C", "Alpha without path"}));
    // The monitor announced the cameras there at its start before the listing: the
    // first Poll reads those messages, and they change nothing.
    EXPECT_FALSE(c.Poll());
    EXPECT_EQ(Names(c), names);
    ASSERT_TRUE(WaitForPicture(c));
    GstElement* const pipeline = c.Pipeline();
    const std::vector<std::string> started = log.Messages();
    // The same cameras described again, in another line order too (announced at once,
    // or found by the provider on its own); a second listing of a listed camera, which
    // the list shows once, coming and going: no Poll reports anything.
    struct Round {
        const char* name;
        std::string cameras;
        bool background;
    };
    const Round rounds[] = {
        {"the same description", ThreeCameras() + alpha, false},
        {"another line order", alpha + CameraB() + CameraC() + CameraA(), false},
        {"another line order, found by the provider", CameraC() + alpha + CameraA() + CameraB(), true},
        {"a second listing comes", ThreeCameras() + alpha + secondB, false},
        {"the second listing goes", ThreeCameras() + alpha, false},
    };
    int changes = 0;
    for (const Round& k : rounds) {
        SCOPED_TRACE(k.name);
        if (k.background) yTestCameras::DescribeInBackground(k.cameras);
        else yTestCameras::Describe(k.cameras);
        ASSERT_TRUE(FramesArrive(c, &changes, 5));
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(c.PluggedDevice(), -1);
    }
    EXPECT_EQ(Names(c), names);
    EXPECT_EQ(c.selectedDevice(), 0);
    EXPECT_EQ(c.Pipeline(), pipeline);
    // Nothing logged meanwhile but the renderer's description of its format.
    const std::vector<std::string> all = log.Messages();
    for (size_t i = started.size(); i < all.size(); ++i)
        EXPECT_TRUE(all[i] == "CheckMediaType" || all[i].rfind("  ", 0) == 0) << "logged: " << all[i];

    // The Polls did read the bus: a camera plugged in now is reported, once.
    yTestCameras::Describe(ThreeCameras() + alpha + Cam("Camera D", "/dev/video3"));
    EXPECT_EQ(PollUntilChanged(c), 1);
    EXPECT_EQ(Names(c), (std::vector<std::string>{"Camera A", "Camera B", "Camera C", "Camera D", "Alpha without path"}));
}

TEST_F(Plug, AStormOfCamerasComingAndGoing) {
    // Ten listings of eight cameras (two listed twice, one without a path, one JPEG, one
    // that fails after five frames). Each round plugs in and unplugs a random set,
    // announced at once or found by the provider on its own while the manager polls,
    // switches (positions outside the list too), releases or starts what was plugged in.
    const std::vector<std::pair<std::string, std::string>> pool = {
        {"Cam 0", "/dev/video0"}, {"Cam 1", "/dev/video1"}, {"Cam 1", "/dev/video1"}, {"Cam 2", "/dev/video2"},
        {"Cam 3 jpeg", "/dev/video3"}, {"Cam 4", "/dev/video4"}, {"No path", ""}, {"Cam 5 fails", "/dev/video5"},
        {"Cam 6", "/dev/video6"}, {"Cam 6", "/dev/video6"}};
    auto line = [&](size_t i) {
        const auto& [name, path] = pool[i];
        if (i == 4) return CameraLine(name, path, "snow", "", "image/jpeg,width=160,height=120,framerate=30/1");
        if (i == 7) return Cam(name, path, "error-after=5");
        return Cam(name, path, i == 2 || i == 5 || i == 9 ? "pipewire" : "");
    };
    std::map<std::string, std::string> pathOf;
    for (const auto& [name, path] : pool) pathOf[name] = path;
    // What always holds: the list in its order, each camera once, a pipeline with its
    // renderer, and running exactly while a camera is in use.
    auto check = [&](const CVideoCapture& c, int round) {
        const std::vector<std::string> names = Names(c);
        for (size_t i = 1; i < names.size(); ++i) {
            const std::string &p = pathOf[names[i - 1]], &q = pathOf[names[i]];
            EXPECT_TRUE(q.empty() ? (!p.empty() || names[i - 1] <= names[i]) : (!p.empty() && p < q))
                << "round " << round << ": " << names[i - 1] << " before " << names[i];
        }
        EXPECT_EQ(c.renderer() != nullptr, c.Pipeline() != nullptr) << "round " << round;
        EXPECT_EQ(c.IsRunning(), c.Pipeline() != nullptr && c.selectedDevice() != -1) << "round " << round;
        EXPECT_GE(c.selectedDevice(), -1) << "round " << round;
    };
    std::mt19937 gen(13);
    int polls = 0, changes = 0;
    {
        yTestCameras::None();
        CVideoCapture c;
        for (int round = 0; round < 120 && !HasFailure(); ++round) {
            std::string description;
            for (size_t i = 0; i < pool.size(); ++i)
                if (gen() % 2) description += line(i);
            if (gen() % 3 == 0) yTestCameras::DescribeInBackground(description);
            else yTestCameras::Describe(description);
            switch (gen() % 5) {
                case 0: c.SelectDevice(int32_t(gen() % 10) - 1); break;
                case 1: c.ReleaseGraph(); break;
                case 2:
                    c.ReleaseGraph();
                    c.BuildGraph(-1);
                    break;
                case 3:
                    if (c.Poll() && !c.IsRunning() && c.PluggedDevice() != -1) c.SelectDevice(c.PluggedDevice());
                    break;
                default: break;
            }
            for (int p = 0, n = int(gen() % 6); p < n; ++p) {
                changes += c.Poll() ? 1 : 0;
                ++polls;
                check(c, round);
                if (gen() % 2) std::this_thread::sleep_for(std::chrono::milliseconds(gen() % 30));
            }
        }
        // Once the cameras stay put, the list is theirs: the PipeWire listing of Cam 1
        // alone, both of Cam 6 as one.
        yTestCameras::Describe(line(2) + line(0) + line(6) + line(8) + line(9));
        const std::vector<std::string> expected = {"Cam 0", "Cam 1", "Cam 6", "No path"};
        EXPECT_TRUE(WaitUntil([&] { return Names(c) == expected; }, [&] { c.Poll(); }))
            << ::testing::PrintToString(Names(c));
        for (int p = 0; p < 10; ++p) c.Poll();
        check(c, -1);
        EXPECT_LT(c.selectedDevice(), int32_t(expected.size()));
        c.SelectDevice(2);
        EXPECT_EQ(c.selectedDevice(), 2);
        EXPECT_TRUE(WaitForPicture(c));
    }
    EXPECT_GT(polls, 100);
    EXPECT_GT(changes, 20) << "the storm hardly reached the manager";
}
