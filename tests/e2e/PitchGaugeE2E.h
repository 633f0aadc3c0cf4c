#pragma once

// The real pitchgauge under the test's own Xvfb, driven with real X input: xdotool for
// the pointer and most keys, XTEST for raw key codes and fast input. Pictures of the
// window are read with XGetImage. The program runs in a folder of the test's own that
// holds a copy of data/, sees only the test cameras (PG_TEST_CAMERAS names the
// description file the test writes, pg_use_test_cameras keeps the machine's providers
// out) and logs to a file there (PITCHGAUGE_LOG=stderr, standard error into the file).
// The fixture describes one camera (solid blue, 640 x 480) before each test; a test
// describes others with yTestCameras::Describe before it launches the program.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "yTestDir.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>

namespace e2e {

using namespace std::chrono_literals;

// Waits until done() holds or the time runs out; the result is done()'s last value.
// A generous limit for a slow software renderer and the sanitizer build, not a speed
// requirement.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 30000ms);

int Shell(const std::string& command);

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
    // Each channel within d of o's.
    bool Near(const Rgb& o, int d) const;
    std::string Text() const;
};
// kRed is the scale's red (200, 50, 50); kCameraRed, kBlue and kGreen are solid
// colours of the test cameras.
extern const Rgb kWhite, kBlack, kRed, kBlue, kGreen, kCameraRed;
// The colours of the camera menu.
extern const Rgb kHeadingText, kButtonFill, kButtonBorder, kSelectedText;

// One picture of the program window.
struct Shot {
    int w = 0, h = 0;
    std::vector<Rgb> pixels;
    Rgb At(int x, int y) const;
    int Count(int x0, int y0, int x1, int y1, const Rgb& c) const;
    int CountIf(int x0, int y0, int x1, int y1, const std::function<bool(const Rgb&)>& test) const;
};

// The program, started from folder with extra environment entries ("NAME=value") and
// the command line's words after its name.
class Program {
public:
    Program(const std::string& folder, const std::vector<std::string>& environment,
            const std::vector<std::string>& arguments = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    // True once the process has ended; its exit code in code (-1000 - signal when killed).
    bool Ended();
    // Everything it wrote to standard error so far: its log and any sanitizer report.
    std::string Log() const;
    // How often line occurs as a whole line of the log.
    int CountLines(const std::string& line) const;
    // Resident memory in kB (VmRSS), -1 when it cannot be read.
    long ResidentKb() const;

    pid_t pid = -1;
    bool exited = false;
    int code = -2000;
    std::string logPath;
};

// The fixture: an X connection to the test's server, a folder with data/, one camera
// unless the test describes others before Launch.
class PitchGaugeE2E : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces text in the folder's copy of data/settings.txt.
    void EditSettings(const std::string& from, const std::string& to);
    // Starts the program (with arguments after its name) and waits for its window,
    // mapped and drawn with the fan.
    void Launch(const std::vector<std::string>& environment = {}, const std::vector<std::string>& arguments = {});
    Window FindWindow(Window w);
    Shot Grab();
    std::string Win() const { return std::to_string(window); }
    void Xdo(const std::string& args);
    // Presses and releases a chord by raw key codes through XTEST.
    void RawKeys(const std::vector<KeySym>& chord);
    // The pointer to (x, y) of the window, through xdotool.
    void PointAt(int x, int y);
    // The pointer onto button n of the camera menu, and a left click there.
    void PointAtButton(int n, int dx = 0);
    void ClickButton(int n);
    // The fan drawn about (px, py) in colour c over the picture colour ground: its
    // 0 deg line on row py, the ground on the rows beside it, the -10 deg line about 35
    // rows above it 200 pixels to the right.
    static bool FanAt(const Shot& s, int px, int py, const Rgb& c, const Rgb& ground);
    // The picture's colour at (400, 100), where nothing else is drawn, wherever a click
    // on the menu put the pivot.
    Rgb Picture() { return Grab().At(400, 100); }
    bool PictureBecomes(const Rgb& c) {
        return WaitFor([&] { return Picture() == c; });
    }
    // Waits for the end of the program; true when it ended with expected.
    bool EndsWith(int expected, std::chrono::milliseconds limit = 60000ms);
    // The state of button n's text, from its pixels: how many pixels of the text colours
    // of the camera in use, of an enabled button and of the highlight.
    struct ButtonText {
        int selected = 0, normal = 0, highlight = 0;
    };
    ButtonText TextOf(const Shot& s, int n);

    yTestDir folder;
    Display* display = nullptr;
    std::unique_ptr<Program> program;
    Window window = 0;
};

}  // namespace e2e
