/*
 * Gives capture tests their raw material: described cameras, single pulled frames, generated video
 * files and process-wide settings. Camera descriptions go into a per-process file whose path
 * enters the environment during static initialisation, and a device provider can then be told to
 * scan it again. Videos come from GStreamer pipelines run to their end, fed by a source element or
 * by frames painted here that carry their own number as black and white cells. The GStreamer
 * helpers call CGStreamer::Init first and report failure as false, -1 or an empty frame.
 */
#include "yCaptureTestSupport.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "capture/CGStreamer.h"
#include "config/ySettings.h"
#include "core/yString.h"

namespace {

// The description file of this process, named in PG_TEST_CAMERAS before main runs, so
// that no thread of GStreamer's reads the environment while it changes.
struct yCameraFile {
    std::string path;
    yCameraFile() {
        // The process id in the name keeps test programs that run at the same time from sharing
        // one file.
        path = (std::filesystem::temp_directory_path() /
                ("pg-testcam-" + std::to_string(getpid()) + ".txt"))
                   .string();
        setenv("PG_TEST_CAMERAS", path.c_str(), 1);
        // Creates the file empty, so it already exists before the first description is written.
        std::ofstream(path).flush();
    }
    ~yCameraFile() {
        // The error_code overloads keep a missing file from throwing out of a destructor.
        std::error_code ec;
        std::filesystem::remove(path, ec);
        std::filesystem::remove(path + ".new", ec);
    }
};
yCameraFile g_cameraFile;

// Runs a launch line to its end of stream or first error within a bounded wait.
bool RunToEnd(const std::string& launch) {
    if (!CGStreamer::Init()) return false;
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(launch.c_str(), &error);
    // gst_parse_launch can return a pipeline and an error together, for a line it only partly
    // understood, so both are checked and both released.
    if (!pipeline || error) {
        std::fprintf(stderr, "launch '%s': %s\n", launch.c_str(), error ? error->message : "failed");
        g_clear_error(&error);
        if (pipeline) gst_object_unref(pipeline);
        return false;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // The pop returns null after 30 seconds without either message, so a stalled pipeline counts
    // as a failure just like an error.
    GstMessage* m = gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND,
                                               GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = m && GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS;
    if (m) gst_message_unref(m);
    gst_object_unref(bus);
    // An element must be back in the NULL state before its last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

}  // namespace

namespace yTestCameras {

namespace {

// The test cameras' provider (the process's one instance); null without GStreamer or
// the plugin.
GstDeviceProvider* Provider() {
    if (!CGStreamer::Init()) return nullptr;
    return gst_device_provider_factory_get_by_name("pgtestcamprovider");
}

// Reads one integer property of the provider, or gives -1 when there is no provider, which keeps
// that case apart from a true count of 0.
int ProviderCount(const char* property) {
    GstDeviceProvider* provider = Provider();
    if (!provider) return -1;
    int n = -1;
    g_object_get(provider, property, &n, nullptr);
    gst_object_unref(provider);
    return n;
}

}  // namespace

// Replaces the description without asking for a rescan. The text goes to a second file in the same
// directory and is renamed over the first, so a reader finds the old list or the new one whole,
// not a half-written one. A failed rename throws.
void DescribeInBackground(const std::string& lines) {
    const std::string temp = g_cameraFile.path + ".new";
    {
        // The inner scope closes the stream, and so writes out its buffer, before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << lines;
    }
    std::filesystem::rename(temp, g_cameraFile.path);
}

// Same replacement, followed by an explicit rescan signal; without a provider only the file
// changes.
void Describe(const std::string& lines) {
    DescribeInBackground(lines);
    if (GstDeviceProvider* provider = Provider()) {
        g_signal_emit_by_name(provider, "rescan");
        gst_object_unref(provider);
    }
}

const std::string& File() { return g_cameraFile.path; }

int DevicesAlive() { return ProviderCount("devices-alive"); }
int SourcesAlive() { return ProviderCount("sources-alive"); }

}  // namespace yTestCameras

// The line ends in its own newline, so several cameras can be joined by plain concatenation.
std::string CameraLine(const std::string& name, const std::string& path, const std::string& pattern,
                       const std::string& options, const std::string& caps) {
    return name + " | " + path + " | " + pattern + " | " + options + " | " + caps + "\n";
}

std::string Yuy2Caps(int w, int h) {
    return "video/x-raw,format=YUY2,width=" + std::to_string(w) + ",height=" + std::to_string(h) +
           ",framerate=30/1";
}

std::string RgbCaps(int w, int h) {
    return "video/x-raw,format=RGB,width=" + std::to_string(w) + ",height=" + std::to_string(h) +
           ",framerate=30/1";
}

// Rows are stride bytes apart, which can exceed width * 3: a 5-pixel row holds 15 bytes but takes
// 16 in GStreamer's default layout. Bytes are stored blue first. x and y must lie inside a frame
// that was filled.
void yTestFrame::At(int x, int y, uint8_t* r, uint8_t* g, uint8_t* b) const {
    const uint8_t* p = bytes.data() + size_t(y) * size_t(stride) + size_t(x) * 3;
    *b = p[0];
    *g = p[1];
    *r = p[2];
}

// The launch line must contain an appsink named "out" that delivers BGR. With any other format, no
// sink or no sample in time, the frame comes back without pixels.
yTestFrame PullFrame(const std::string& launch) {
    yTestFrame frame;
    if (!CGStreamer::Init()) return frame;
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(launch.c_str(), &error);
    if (!pipeline || error) {
        std::fprintf(stderr, "launch '%s': %s\n", launch.c_str(), error ? error->message : "failed");
        g_clear_error(&error);
        if (pipeline) gst_object_unref(pipeline);
        return frame;
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstSample* sample = sink ? gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 30 * GST_SECOND) : nullptr;
    if (sample) {
        GstVideoInfo info;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
            GST_VIDEO_INFO_FORMAT(&info) == GST_VIDEO_FORMAT_BGR && buffer &&
            gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            frame.width = GST_VIDEO_INFO_WIDTH(&info);
            frame.height = GST_VIDEO_INFO_HEIGHT(&info);
            frame.stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
            // Copied because the mapped memory is only valid until the unmap below.
            frame.bytes.assign(map.data, map.data + map.size);
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    if (sink) gst_object_unref(sink);
    gst_object_unref(pipeline);
    return frame;
}

// num-buffers makes the source end the stream by itself; RunToEnd waits for that end, by which
// time the muxer has finished the file.
bool MakeVideo(const std::string& path, int frames, const std::string& pattern, int w, int h, int fps) {
    const std::string launch = "videotestsrc num-buffers=" + std::to_string(frames) + " pattern=" + pattern +
                               " ! video/x-raw,width=" + std::to_string(w) + ",height=" + std::to_string(h) +
                               ",framerate=" + std::to_string(fps) + "/1 ! jpegenc ! avimux ! filesink location=\"" +
                               path + "\"";
    return RunToEnd(launch);
}

// Calls paint once per pixel, row by row, with a pointer to that pixel's three bytes, which start
// as black. With w = 4, pixel (1, 2) begins at byte (2 * 4 + 1) * 3 = 27. A size of zero or less
// gives an empty picture and no calls.
yTestPicture yTestPicture::Paint(int w, int h, const std::function<void(int x, int y, uint8_t* rgb)>& paint) {
    yTestPicture p;
    if (w <= 0 || h <= 0) return p;
    p.width = w;
    p.height = h;
    p.rgb.assign(size_t(w) * size_t(h) * 3, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) paint(x, y, p.rgb.data() + (size_t(y) * size_t(w) + size_t(x)) * 3);
    return p;
}

bool yTestPicture::WritePpm(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    // Flushing before the test of the stream brings out write errors that buffering would
    // otherwise hide until the destructor.
    return bool(out.flush());
}

// The pattern:: prefix sets properties on the source's child of that name: not live, so frames
// need not keep to real time, and a fixed count, so the stream ends.
bool MakeImageVideo(const std::string& path, int frames, const std::string& image, int w, int h, int fps) {
    const std::string caps = "video/x-raw,format=BGR,width=" + std::to_string(w) + ",height=" + std::to_string(h) +
                             ",framerate=" + std::to_string(fps) + "/1,pixel-aspect-ratio=1/1";
    const std::string launch = "pgtestcamsrc image=\"" + image + "\" caps=\"" + caps +
                               "\" pattern::is-live=false pattern::num-buffers=" + std::to_string(frames) +
                               " ! videoconvert ! jpegenc quality=95 ! avimux ! filesink location=\"" + path + "\"";
    return RunToEnd(launch);
}

namespace yNumberedVideo {

namespace {

// Cell 0 is always white and cell 15 always black, as markers; the 14 between hold the number,
// highest bit first. Frame 5 (binary 101) lights cells 12 and 14 besides cell 0. Numbers from
// 16384 on wrap to their low 14 bits.
constexpr int kCells = 16;

// Whether cell c of frame n is white.
bool CellOn(int n, int c) { return c == 0 || (c < kCells - 1 && ((n >> (kCells - 2 - c)) & 1)); }

// Frame n as RGB rows.
void Paint(uint8_t* rgb, int w, int h, int n) {
    // Mid-grey fills the picture; the cells cover only the bottom sixth. At 320x240 the band
    // starts at row 200 and each cell is 20 pixels wide. Rows are packed at w * 3 bytes, which
    // matches GStreamer's default RGB stride when w is a multiple of 4.
    std::memset(rgb, 128, size_t(w) * size_t(h) * 3);
    const int top = h - h / 6, cell = w / kCells;
    for (int c = 0; c < kCells; ++c) {
        const uint8_t v = CellOn(n, c) ? 255 : 0;
        for (int y = top; y < h; ++y) std::memset(rgb + (size_t(y) * size_t(w) + size_t(c * cell)) * 3, v, size_t(cell) * 3);
    }
}

}  // namespace

// The launch text is the piece Make puts between videoconvert and filesink. The element list also
// names the demuxer and decoder, so that Available covers reading the file back as well as writing
// it.
const std::vector<Encoding>& Encodings() {
    static const std::vector<Encoding> all = {
        {"Motion JPEG in AVI", "jpegenc ! avimux", {"jpegenc", "avimux", "avidemux", "jpegdec"}},
        {"Motion JPEG in Matroska", "jpegenc ! matroskamux", {"jpegenc", "matroskamux", "matroskademux", "jpegdec"}},
        {"Motion JPEG in QuickTime", "jpegenc ! qtmux", {"jpegenc", "qtmux", "qtdemux", "jpegdec"}},
        {"VP8 in WebM", "vp8enc deadline=1 keyframe-max-dist=25 ! webmmux",
         {"vp8enc", "webmmux", "matroskademux", "vp8dec"}},
        {"H.264 in MP4", "openh264enc gop-size=25 ! h264parse ! mp4mux",
         {"openh264enc", "h264parse", "mp4mux", "qtdemux", "openh264dec"}},
        {"H.264 in Matroska", "openh264enc gop-size=25 ! h264parse ! matroskamux",
         {"openh264enc", "h264parse", "matroskamux", "matroskademux", "openh264dec"}},
    };
    return all;
}

bool Available(const Encoding& e) {
    if (!CGStreamer::Init()) return false;
    for (const char* name : e.elements) {
        GstElementFactory* f = gst_element_factory_find(name);
        if (!f) return false;
        gst_object_unref(f);
    }
    return true;
}

bool Make(const std::string& path, const Encoding& e, int frames, int fps, int w, int h) {
    if (!CGStreamer::Init()) return false;
    const std::string launch = std::string("appsrc name=frames format=time ! videoconvert ! ") + e.launch +
                               " ! filesink location=\"" + path + "\"";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(launch.c_str(), &error);
    if (!pipeline || error) {
        std::fprintf(stderr, "launch '%s': %s\n", launch.c_str(), error ? error->message : "failed");
        g_clear_error(&error);
        if (pipeline) gst_object_unref(pipeline);
        return false;
    }
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "frames");
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGB", "width", G_TYPE_INT, w,
                                        "height", G_TYPE_INT, h, "framerate", GST_TYPE_FRACTION, fps, 1, nullptr);
    // The caps must be on the source before it starts, as raw buffers do not describe their own
    // size or format.
    g_object_set(source, "caps", caps, nullptr);
    gst_caps_unref(caps);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    for (int n = 0; n < frames; ++n) {
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, size_t(w) * size_t(h) * 3, nullptr);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_WRITE);
        Paint(map.data, w, h, n);
        gst_buffer_unmap(buffer, &map);
        // Each time is worked out from the frame number, not by adding durations, so rounding does
        // not build up: at 30 fps frame 1 is at 33333333 ns, and frame 30 at exactly one second.
        GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(uint64_t(n), GST_SECOND, uint64_t(fps));
        GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(1, GST_SECOND, uint64_t(fps));
        // The push takes over the buffer, so it is not unreferenced here.
        gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
    }
    gst_app_src_end_of_stream(GST_APP_SRC(source));
    GstBus* bus = gst_element_get_bus(pipeline);
    // An error raised while frames were still being pushed is waiting on the bus and is picked up
    // here.
    GstMessage* m = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = m && GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS;
    if (m) gst_message_unref(m);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(source);
    gst_object_unref(pipeline);
    return ok;
}

// Recovers the number by sampling each cell at its centre, halfway down the band. At 320x240 that
// is row 220, and cell 3 is sampled at x = 7 * 320 / 32 = 70. Positions scale with w and h, so a
// resized picture can be read too. Returns -1 if the size is too small or the markers are wrong,
// which rejects a wholly bright or wholly dark picture.
int Read(int w, int h, const std::function<bool(int x, int y)>& bright) {
    // Below 12 rows h / 12 is 0 and the sampled row would fall just outside the picture.
    if (w < kCells || h < 12) return -1;
    const int y = h - h / 12;
    auto on = [&](int c) { return bright((2 * c + 1) * w / (2 * kCells), y); };
    if (!on(0) || on(kCells - 1)) return -1;
    int n = 0;
    for (int c = 1; c < kCells - 1; ++c) n = n * 2 + (on(c) ? 1 : 0);
    return n;
}

}  // namespace yNumberedVideo

// Runs step, if given, before every check, so done sees its effect. The steady clock keeps changes
// of the system time from altering the limit.
bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& step,
               std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (step) step();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last try after the deadline: a zero limit still checks once, and a condition met during
    // the final sleep counts.
    if (step) step();
    return done();
}

yTestSettings::yTestSettings() : m_settings(std::make_unique<ySettings>()) {
    m_settings->RegisterGameKey("avi");
    m_settings->RegisterGameKey("resolution");
    Set("avi", "false");
    Set("resolution", "640");
    // Made the shared instance last, once both values are set, so nobody finds it without them.
    ySettings::SetInstance(m_settings.get());
}

yTestSettings::~yTestSettings() {
    // Clears the shared pointer before m_settings is destroyed, but only if it still points here,
    // so an instance installed later stays in place.
    if (ySettings::Instance() == m_settings.get()) ySettings::SetInstance(nullptr);
}

void yTestSettings::Set(const char* key, const char* value) {
    const yString v(value);
    m_settings->SetGameValue(key, &v);
}

// Installs a process-wide GLib test handler; returning FALSE keeps a message from aborting the
// test. Domain, critical level and text must all match, so other fatal messages still abort, as
// would this one if GStreamer worded it differently.
void TolerateAppSrcRestartCritical() {
    g_test_log_set_fatal_handler(
        [](const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) -> gboolean {
            const bool known = domain && std::strcmp(domain, "GStreamer-Base") == 0 &&
                               (level & G_LOG_LEVEL_CRITICAL) && message &&
                               std::strstr(message, "gst_base_src_set_format: assertion 'GST_STATE (src) <= "
                                                    "GST_STATE_READY' failed");
            return known ? FALSE : TRUE;
        },
        nullptr);
}
