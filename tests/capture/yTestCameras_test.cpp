// The test cameras themselves, as a started device monitor sees them: cameras that
// appear in the description while the provider runs are announced as added, those that
// go as removed (the hot-plug case later tests rely on), and a new camera is in the
// capture manager's list at its next listing.

#include <gtest/gtest.h>

#include <gst/gst.h>

#include <string>
#include <vector>

#include "capture/CGStreamer.h"
#include "capture/CVideoCapture.h"
#include "yCaptureTestSupport.h"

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
