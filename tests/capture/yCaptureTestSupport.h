#pragma once

// Shared pieces of the capture tests: the description of the test cameras (the plugin
// in testcam/ reads it), frames pulled from real GStreamer pipelines for comparison,
// the test video "8.avi", bounded waits, and the program settings the capture manager
// reads.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ySettings;

// The cameras the test plugin lists: PG_TEST_CAMERAS names one file per test process
// (set before GStreamer starts any thread); Describe replaces its contents whole, so the
// provider never reads half a description.
namespace yTestCameras {
// Lines in the plugin's format: "name | path | pattern | options | caps". When a device
// monitor has the test provider started, the provider reads the file before Describe
// returns: the cameras that went and came are announced (device-removed, device-added)
// and listed by then, as a probe would list them.
void Describe(const std::string& lines);
// Replaces the description only: a started provider finds the change on its own,
// within about 100 ms, as a camera plugged in or out while a program runs.
void DescribeInBackground(const std::string& lines);
// No camera at all.
inline void None() { Describe(""); }
// The description file.
const std::string& File();
// The test cameras' device objects and camera elements that exist in the process now.
int DevicesAlive();
int SourcesAlive();
}  // namespace yTestCameras

// One camera line.
std::string CameraLine(const std::string& name, const std::string& path, const std::string& pattern,
                       const std::string& options, const std::string& caps);
// Caps of raw YUY2 video at w x h, 30 frames a second.
std::string Yuy2Caps(int w, int h);
// Caps of raw RGB video at w x h, 30 frames a second: the solid test patterns arrive in
// their exact colours.
std::string RgbCaps(int w, int h);

// A frame as the tests compare it: top-down 24-bit BGR rows, stride bytes apart.
struct yTestFrame {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> bytes;
    // Red, green, blue of the pixel at column x of row y from the top.
    void At(int x, int y, uint8_t* r, uint8_t* g, uint8_t* b) const;
};

// The first frame that reaches "appsink name=out" at the end of launch (gst_parse_launch
// syntax), as 24-bit BGR, within a bounded wait; width 0 when none came.
yTestFrame PullFrame(const std::string& launch);

// Makes a video file: frames of the videotestsrc pattern at w x h and fps, JPEG in AVI.
// False when the pipeline failed or did not finish within a bounded wait.
bool MakeVideo(const std::string& path, int frames, const std::string& pattern, int w, int h, int fps);

// A picture a test draws, red, green and blue bytes row after row from the top, for
// the test cameras' image option and for video files.
struct yTestPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    // A picture of w x h whose pixel (x, y) paint gives (red, green, blue into rgb).
    static yTestPicture Paint(int w, int h, const std::function<void(int x, int y, uint8_t* rgb)>& paint);
    // Writes it as a binary PPM (P6, maxval 255); false when the file cannot be written.
    bool WritePpm(const std::string& path) const;
};

// Makes a video file of a still picture: frames of the PPM file image (as a test
// camera with the image option shows it) at w x h and fps, JPEG of quality 95 in AVI,
// each pixel aspect ratio 1:1. False when the pipeline failed or did not finish within
// a bounded wait.
bool MakeImageVideo(const std::string& path, int frames, const std::string& image, int w, int h, int fps);

// Video files whose every frame shows its own number, so that a test reads which frame
// a picture is: a grey picture with a band of 16 cells along its bottom sixth, cell 0
// white, cell 15 black, cells 1 to 14 the number's bits (most significant first, white
// for 1). Cells are w / 16 wide, so they stay readable through lossy codecs and the
// stretch to the window.
namespace yNumberedVideo {
// One way of encoding them: a name for messages, the launch text from raw video to the
// file, and the elements it needs (with those that decode it again).
struct Encoding {
    const char* name;
    const char* launch;
    std::vector<const char*> elements;
};
// Motion JPEG in AVI, in Matroska and in QuickTime (MP4's container), VP8 in WebM
// (all from the base and good plugins), and H.264 in MP4 and in Matroska (its encoder
// and decoder come with other plugin packages).
const std::vector<Encoding>& Encodings();
// Whether every element of e is installed.
bool Available(const Encoding& e);
// Makes the file: frames frames at fps, w x h; false when the pipeline failed.
bool Make(const std::string& path, const Encoding& e, int frames, int fps, int w = 320, int h = 240);
// The number a w x h picture shows, bright(x, y) telling whether its pixel at column x
// of row y (from the top) is light; -1 when the end cells are not white and black.
int Read(int w, int h, const std::function<bool(int x, int y)>& bright);
}  // namespace yNumberedVideo

// Waits until done() holds or the limit passes, calling step() between tries (the
// main thread's per-frame work). A generous limit for slow sanitizer builds, not a
// speed requirement; the result is done()'s last value.
bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& step = nullptr,
               std::chrono::milliseconds limit = std::chrono::milliseconds(20000));

// The program settings as the application registers them ("avi" false, "resolution"
// 640), made the process-wide instance for its lifetime.
class yTestSettings {
public:
    yTestSettings();
    ~yTestSettings();
    void Set(const char* key, const char* value);

private:
    std::unique_ptr<ySettings> m_settings;
};

// The capture tests run with GLib's criticals fatal (G_DEBUG=fatal-criticals), so that a
// misuse of GStreamer ends the test. One critical is GStreamer's own: appsrc, started
// by a pad activation that comes after it left READY (a demuxer giving up on a file it
// cannot read, under load), sets its format through a call that asserts the state, and
// the format it sets is the one it already has. This keeps that one message from
// ending the test; every other critical stays fatal. Any thread; call it before the
// pipelines run.
void TolerateAppSrcRestartCritical();
