// Outside the tests the capture layer sees the machine's own cameras: in the ordinary
// environment of the program (no plugin paths of the tests'), the device monitor the
// capture manager makes is served by the machine's camera provider, V4L2 (Debian's
// gstreamer1.0-plugins-good), and not by the tests' own cameras.
#include <gtest/gtest.h>

#include <gst/gst.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture/CGStreamer.h"

TEST(MachineCameras, TheVideoSourcesComeFromTheMachinesProviders) {
    ASSERT_TRUE(CGStreamer::Init());
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    ASSERT_NE(monitor, nullptr);
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    gchar** providers = gst_device_monitor_get_providers(monitor);
    std::vector<std::string> names;
    for (gchar** p = providers; p && *p; ++p) names.push_back(*p);
    g_strfreev(providers);
    gst_object_unref(monitor);
    std::string all;
    for (const std::string& n : names) all += n + " ";
    EXPECT_NE(std::find(names.begin(), names.end(), "v4l2deviceprovider"), names.end())
        << "the machine's V4L2 cameras would not be listed; providers: " << all;
    EXPECT_EQ(std::find(names.begin(), names.end(), "pgtestcamprovider"), names.end())
        << "the test cameras are visible outside the tests";
}
