// The test cameras themselves, as a started device monitor sees them: cameras that
// appear in the description while the provider runs are announced as added, those that
// go as removed (the hot-plug case later tests rely on), and a new camera is in the
// capture manager's list at its next listing. Numbered cameras (the benchmark's live
// camera) carry each frame's number in every format and stamp each frame as it leaves;
// a camera with an image shows that picture, and a video file made of it does too.

#include <gtest/gtest.h>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "capture/CGStreamer.h"
#include "capture/CVideoCapture.h"
#include "pgframecode.h"
#include "yCaptureTestSupport.h"
#include "yTestDir.h"

namespace {

// The next device-added or device-removed message within a bounded wait: "+name" or
// "-name", "" when none came.
std::string NextChange(GstBus* bus) {
    GstMessage* m = gst_bus_timed_pop_filtered(
        bus, 20 * GST_SECOND, GstMessageType(GST_MESSAGE_DEVICE_ADDED | GST_MESSAGE_DEVICE_REMOVED));
    if (!m) return "";
    GstDevice* device = nullptr;
    const bool added = GST_MESSAGE_TYPE(m) == GST_MESSAGE_DEVICE_ADDED;
    if (added) gst_message_parse_device_added(m, &device);
    else gst_message_parse_device_removed(m, &device);
    gchar* name = device ? gst_device_get_display_name(device) : nullptr;
    std::string out = std::string(added ? "+" : "-") + (name ? name : "");
    g_free(name);
    if (device) gst_object_unref(device);
    gst_message_unref(m);
    return out;
}

}  // namespace

TEST(TestCameras, OnlyTheTestProviderListsVideoSources) {
    // The machine's own camera providers (V4L2, PipeWire, ...) are ranked out of the
    // tests' processes, so no real camera ever appears in a test.
    ASSERT_TRUE(CGStreamer::Init());
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    gchar** providers = gst_device_monitor_get_providers(monitor);
    std::vector<std::string> names;
    for (gchar** p = providers; p && *p; ++p) names.push_back(*p);
    g_strfreev(providers);
    gst_object_unref(monitor);
    EXPECT_EQ(names, std::vector<std::string>{"pgtestcamprovider"});
}

TEST(TestCameras, AStartedMonitorIsToldOfCamerasThatComeAndGo) {
    ASSERT_TRUE(CGStreamer::Init());
    yTestCameras::Describe(CameraLine("First", "/dev/video0", "smpte", "", Yuy2Caps(320, 240)));
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    GstBus* bus = gst_device_monitor_get_bus(monitor);
    ASSERT_TRUE(gst_device_monitor_start(monitor));
    EXPECT_EQ(NextChange(bus), "+First") << "the cameras there at the start";

    // Described while the provider runs: announced before Describe returns.
    yTestCameras::Describe(CameraLine("First", "/dev/video0", "smpte", "", Yuy2Caps(320, 240)) +
                           CameraLine("Second", "/dev/video1", "ball", "", Yuy2Caps(320, 240)));
    EXPECT_TRUE(gst_bus_have_pending(bus));
    EXPECT_EQ(NextChange(bus), "+Second");
    yTestCameras::Describe(CameraLine("Second", "/dev/video1", "ball", "", Yuy2Caps(320, 240)));
    EXPECT_TRUE(gst_bus_have_pending(bus));
    EXPECT_EQ(NextChange(bus), "-First");
    // Only written: the provider finds it on its own.
    yTestCameras::DescribeInBackground(CameraLine("Second", "/dev/video1", "ball", "", Yuy2Caps(320, 240)) +
                                       CameraLine("Third", "/dev/video2", "ball", "", Yuy2Caps(320, 240)));
    EXPECT_EQ(NextChange(bus), "+Third");
    yTestCameras::DescribeInBackground(CameraLine("Third", "/dev/video2", "ball", "", Yuy2Caps(320, 240)));
    EXPECT_EQ(NextChange(bus), "-Second");

    GList* devices = gst_device_monitor_get_devices(monitor);
    std::vector<std::string> names;
    for (GList* l = devices; l; l = l->next) {
        gchar* name = gst_device_get_display_name(GST_DEVICE(l->data));
        names.push_back(name ? name : "");
        g_free(name);
    }
    g_list_free_full(devices, gst_object_unref);
    EXPECT_EQ(names, std::vector<std::string>{"Third"});

    gst_device_monitor_stop(monitor);
    gst_object_unref(bus);
    gst_object_unref(monitor);
    // Stopped, the provider keeps no camera alive.
    EXPECT_EQ(yTestCameras::DevicesAlive(), 0);
}

TEST(TestCameras, ANewCameraIsListedAtTheNextSwitch) {
    yTestSettings settings;
    yTestCameras::Describe(CameraLine("Only", "/dev/video1", "smpte", "", Yuy2Caps(160, 120)));
    CVideoCapture c;
    ASSERT_EQ(c.DeviceCount(), 1u);
    yTestCameras::Describe(CameraLine("Only", "/dev/video1", "smpte", "", Yuy2Caps(160, 120)) +
                           CameraLine("Plugged in", "/dev/video0", "ball", "", Yuy2Caps(160, 120)));
    c.SelectDevice(0);
    ASSERT_EQ(c.DeviceCount(), 2u);
    EXPECT_STREQ(c.DeviceName(0)->CStr(), "Plugged in");
    EXPECT_STREQ(c.DeviceName(1)->CStr(), "Only");
    EXPECT_EQ(c.selectedDevice(), 0) << "position 0 of the list as it was";
}

namespace {

// The number in the band of a 24-bit BGR picture, -1 when it carries none.
long ReadNumber(const GstVideoFrame& frame) {
    const int w = GST_VIDEO_FRAME_WIDTH(&frame), h = GST_VIDEO_FRAME_HEIGHT(&frame);
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    const auto* data = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    int level[PG_FRAME_CODE_CELLS];
    for (int i = 0; i < PG_FRAME_CODE_CELLS; ++i) {
        int x0, x1, y0, y1;
        pg_frame_code_cell_middle(i, w, h, &x0, &x1, &y0, &y1);
        long sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = data + size_t(y) * size_t(stride) + size_t(x) * 3;
                sum += (p[0] + p[1] + p[2]) / 3;
            }
        level[i] = int(sum / ((x1 - x0) * (y1 - y0)));
    }
    return pg_frame_code_decode(level);
}

// The numbers read from the first count frames of the one camera described (JPEG
// cameras decoded), converted to BGR as the capture layer converts; an empty list when
// the pipeline failed.
std::vector<long> NumbersOfFirstFrames(int count, bool jpeg) {
    std::vector<long> numbers;
    GstDeviceProvider* provider = gst_device_provider_factory_get_by_name("pgtestcamprovider");
    if (!provider) return numbers;
    GList* devices = gst_device_provider_get_devices(provider);
    GstElement* camera = devices ? gst_device_create_element(GST_DEVICE(devices->data), "camera") : nullptr;
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(provider);
    if (!camera) return numbers;
    GError* error = nullptr;
    const std::string convert = "videoconvert ! video/x-raw,format=BGR ! appsink name=out sync=false";
    GstElement* tail =
        gst_parse_bin_from_description((jpeg ? "jpegdec ! " + convert : convert).c_str(), TRUE, &error);
    if (!tail) {
        g_clear_error(&error);
        gst_object_unref(camera);
        return numbers;
    }
    GstElement* pipeline = gst_pipeline_new("numbered");
    gst_bin_add_many(GST_BIN(pipeline), camera, tail, nullptr);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(tail), "out");
    if (gst_element_link(camera, tail) && sink &&
        gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
        for (int i = 0; i < count; ++i) {
            GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 20 * GST_SECOND);
            if (!sample) break;
            GstVideoInfo info;
            GstVideoFrame frame;
            if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
                gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
                numbers.push_back(ReadNumber(frame));
                gst_video_frame_unmap(&frame);
            }
            gst_sample_unref(sample);
        }
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    if (sink) gst_object_unref(sink);
    gst_object_unref(pipeline);
    return numbers;
}

}  // namespace

TEST(TestCameras, NumberedCamerasCarryEachFrameNumberAndStampItAsItLeaves) {
    ASSERT_TRUE(CGStreamer::Init());
    const std::string stamps =
        (std::filesystem::temp_directory_path() / ("pg-testcam-stamps-" + std::to_string(getpid()) + ".txt"))
            .string();
    struct Case {
        const char* name;
        std::string options;
        std::string caps;
        bool numbered;  // the band is expected in the picture
    };
    const Case cases[] = {
        {"packed YUV", "numbered", Yuy2Caps(320, 240), true},
        {"planar YUV at a width the cells do not divide", "numbered",
         "video/x-raw,format=I420,width=350,height=262,framerate=30/1", true},
        {"semi-planar YUV", "numbered", "video/x-raw,format=NV12,width=320,height=240,framerate=30/1", true},
        {"24-bit RGB", "numbered", RgbCaps(320, 240), true},
        {"32-bit BGR with padding", "numbered", "video/x-raw,format=BGRx,width=320,height=240,framerate=30/1",
         true},
        {"JPEG, drawn before encoding", "numbered", "image/jpeg,width=640,height=480,framerate=30/1", true},
        {"a format of 5- and 6-bit components takes no band", "numbered",
         "video/x-raw,format=RGB16,width=320,height=240,framerate=30/1", false},
        {"not numbered: the pattern alone reads as no number", "", "image/jpeg,width=640,height=480,framerate=30/1",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(stamps);
        yTestCameras::Describe(CameraLine("Numbered", "/dev/video0", "smpte", c.options + ",stamps=" + stamps, c.caps));
        const std::vector<long> numbers = NumbersOfFirstFrames(4, c.caps.rfind("image/jpeg", 0) == 0);
        ASSERT_EQ(numbers.size(), 4u);
        for (size_t i = 0; i < numbers.size(); ++i)
            EXPECT_EQ(numbers[i], c.numbered ? long(i) : -1L) << "frame " << i;

        // One start, then one line per frame that left the camera, in order, at times
        // that do not go back. Frames made while the pipeline stopped may follow.
        std::ifstream in(stamps);
        std::string word;
        double start = 0, previous = 0, at = 0;
        ASSERT_TRUE(in >> word >> start) << "no stamps file";
        EXPECT_EQ(word, "start");
        previous = start;
        long expected = 0;
        while (in >> word >> at) {
            EXPECT_EQ(word, std::to_string(expected)) << "line " << expected + 1;
            EXPECT_GE(at, previous);
            previous = at;
            ++expected;
        }
        EXPECT_GE(expected, 4) << "every frame pulled left the camera first";
    }
    std::filesystem::remove(stamps);
    yTestCameras::None();
}

// The image option: the picture a test drew is the camera's frame pixel for pixel (raw
// caps), the pattern showing where the frame is larger; a video file made of it shows
// it as far as JPEG keeps it.
TEST(TestCameras, ACameraWithAnImageShowsThatPicture) {
    yTestDir dir;
    const yTestPicture picture = yTestPicture::Paint(96, 40, [](int x, int y, uint8_t* rgb) {
        rgb[0] = uint8_t(x * 2);
        rgb[1] = uint8_t(y * 5);
        rgb[2] = uint8_t((x + y) % 2 ? 200 : 20);
    });
    const std::string file = dir.File("picture.ppm");
    ASSERT_TRUE(picture.WritePpm(file));
    auto source = [&](const std::string& caps) {
        return "pgtestcamsrc pattern=white image=\"" + file + "\" caps=\"" + caps +
               "\" ! videoconvert ! video/x-raw,format=BGR ! appsink name=out";
    };
    struct Case {
        const char* name;
        std::string caps;
    };
    const Case cases[] = {
        {"RGB, larger than the picture", RgbCaps(100, 48)},
        {"YUY2 is converted", Yuy2Caps(100, 48)},
        {"RGB, smaller than the picture", RgbCaps(64, 32)},
    };
    for (const Case& c : cases) {
        const yTestFrame frame = PullFrame(source(c.caps));
        ASSERT_GT(frame.width, 0) << c.name;
        const bool exact = c.caps.find("RGB") != std::string::npos;
        int wrong = 0;
        std::string first;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                uint8_t r, g, b;
                frame.At(x, y, &r, &g, &b);
                const bool inPicture = x < picture.width && y < picture.height;
                const uint8_t* want = picture.rgb.data() + (size_t(y) * picture.width + x) * 3;
                const uint8_t white[3] = {255, 255, 255};
                const uint8_t* w = inPicture ? want : white;
                // YUY2 halves the colour's resolution: only the brightness is compared.
                const int got = exact ? 0 : (r * 299 + g * 587 + b * 114) / 1000;
                const int luma = (w[0] * 299 + w[1] * 587 + w[2] * 114) / 1000;
                const bool same = exact ? (r == w[0] && g == w[1] && b == w[2]) : std::abs(got - luma) <= 12;
                if (!same && wrong++ == 0)
                    first = "(" + std::to_string(x) + "," + std::to_string(y) + ") is (" + std::to_string(r) + "," +
                            std::to_string(g) + "," + std::to_string(b) + ")";
            }
        EXPECT_EQ(wrong, 0) << c.name << ": first " << first;
    }

    // A video file of it: the picture's colours within JPEG's error, away from the
    // single-pixel checks.
    const yTestPicture plain = yTestPicture::Paint(160, 96, [](int x, int, uint8_t* rgb) {
        rgb[0] = x < 80 ? 220 : 30;
        rgb[1] = 40;
        rgb[2] = x < 80 ? 30 : 220;
    });
    const std::string plainFile = dir.File("plain.ppm");
    ASSERT_TRUE(plain.WritePpm(plainFile));
    const std::string video = dir.File("plain.avi");
    ASSERT_TRUE(MakeImageVideo(video, 5, plainFile, 160, 96, 25));
    const yTestFrame decoded =
        PullFrame("filesrc location=\"" + video + "\" ! decodebin ! videoconvert ! video/x-raw,format=BGR ! appsink name=out");
    ASSERT_EQ(decoded.width, 160);
    ASSERT_EQ(decoded.height, 96);
    uint8_t r, g, b;
    decoded.At(40, 48, &r, &g, &b);
    EXPECT_TRUE(r > 200 && b < 50) << int(r) << "," << int(g) << "," << int(b);
    decoded.At(120, 48, &r, &g, &b);
    EXPECT_TRUE(b > 200 && r < 50) << int(r) << "," << int(g) << "," << int(b);
}
