// The capture tests' helpers before the X headers, whose None would clash with them.
#include "yCaptureTestSupport.h"

#include "PitchGaugeE2E.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace e2e {

// The header declares these extern, and that gives the const definitions here external linkage;
// without it each would be local to this file and the tests would not link.
const Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kRed{200, 50, 50};
const Rgb kBlue{0, 0, 255}, kGreen{0, 255, 0}, kCameraRed{255, 0, 0};
const Rgb kHeadingText{200, 200, 200}, kButtonFill{150, 150, 150}, kButtonBorder{200, 200, 200};
const Rgb kSelectedText{20, 20, 80};

// Polls every 30 ms, so done() runs many times and must bear repetition. The check after the loop
// counts a condition that came true during the last sleep, and gives a limit of 0 one try.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(30ms);
    }
    return done();
}

// The result is the raw status of std::system, not the exit code: a command that exits with 1
// gives 256 on Linux. Compare it with 0 only.
int Shell(const std::string& command) { return std::system(command.c_str()); }

bool Rgb::Near(const Rgb& o, int d) const {
    return std::abs(r - o.r) <= d && std::abs(g - o.g) <= d && std::abs(b - o.b) <= d;
}

std::string Rgb::Text() const {
    std::ostringstream s;
    s << "(" << r << "," << g << "," << b << ")";
    return s.str();
}

// Outside the picture the result is (-1,-1,-1), which equals no real colour. An empty Shot from a
// failed Grab therefore fails exact comparisons, and a wait simply polls on.
Rgb Shot::At(int x, int y) const {
    return (x >= 0 && y >= 0 && x < w && y < h) ? pixels[size_t(y) * w + x] : Rgb{-1, -1, -1};
}

int Shot::Count(int x0, int y0, int x1, int y1, const Rgb& c) const {
    return CountIf(x0, y0, x1, y1, [&](const Rgb& p) { return p == c; });
}

// The ranges are half open: x1 and y1 are not looked at, so (5, 0, 6, 26) is column 5, rows 0 to
// 25.
int Shot::CountIf(int x0, int y0, int x1, int y1, const std::function<bool(const Rgb&)>& test) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += test(At(x, y));
    return n;
}

// ---- the program ----------------------------------------------------------------------

Program::Program(const std::string& folder, const std::vector<std::string>& environment,
                 const std::vector<std::string>& arguments) {
    logPath = folder + "/pitchgauge.log";
    // The pointers borrow the strings of arguments, which outlive the execv below; execv needs the
    // closing null pointer.
    std::vector<char*> argv{const_cast<char*>(PG_PITCHGAUGE)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
        // The log is opened after this chdir, so folder has to be an absolute path. The child
        // leaves through _exit, which skips the exit handlers and buffered output it inherited
        // from the test process. Code 120 means the folder could not be entered, 121 that execv
        // failed.
        if (chdir(folder.c_str()) != 0) _exit(120);
        FILE* log = std::fopen(logPath.c_str(), "w");
        if (log) dup2(fileno(log), 2);
        // Set before the loop, so an entry in environment can still override it.
        setenv("PITCHGAUGE_LOG", "stderr", 1);
        for (const std::string& entry : environment) {
            const size_t eq = entry.find('=');
            if (eq != std::string::npos) setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
        }
        execv(PG_PITCHGAUGE, argv.data());
        _exit(121);
    }
}

Program::~Program() {
    // Once Ended() has reaped the process its pid may belong to another one, hence the test of
    // exited. The blocking waitpid leaves no zombie behind.
    if (pid > 0 && !exited) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

bool Program::Ended() {
    if (exited) return true;
    int status = 0;
    // A child can be reaped only once, so the first success is kept in exited and code, and later
    // calls return early.
    if (waitpid(pid, &status, WNOHANG) != pid) return false;
    exited = true;
    // Exit codes arrive as 0 to 255; the cast turns 255 back into -1. Death by signal 11 gives
    // -1011.
    code = WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : -1000 - WTERMSIG(status);
    return true;
}

std::string Program::Log() const {
    std::ifstream f(logPath);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

int Program::CountLines(const std::string& line) const {
    std::istringstream in(Log());
    int n = 0;
    for (std::string l; std::getline(in, l);) n += l == line;
    return n;
}

long Program::ResidentKb() const {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    for (std::string l; std::getline(f, l);)
        if (l.rfind("VmRSS:", 0) == 0) return std::atol(l.c_str() + 6);
    return -1;
}

// ---- the fixture ------------------------------------------------------------------------

namespace {

// The program's window may be gone (after a quit) while the test still looks at it;
// such requests fail and the test's checks report it, instead of Xlib ending the test
// process.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

void PitchGaugeE2E::SetUp() {
    XSetErrorHandler(IgnoreXError);
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(Shell(std::string("cp -r '") + PG_SOURCE_DATA + "' '" + folder.Path() + "/data'"), 0);
    yTestCameras::Describe(CameraLine("Blue camera", "/dev/video0", "blue", "", RgbCaps(640, 480)));
}

void PitchGaugeE2E::TearDown() {
    // The program is killed and reaped, if still running, before the X connection closes.
    program.reset();
    if (display) XCloseDisplay(display);
}

void PitchGaugeE2E::EditSettings(const std::string& from, const std::string& to) {
    const std::string path = folder.Path() + "/data/settings.txt";
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << "no \"" << from << "\" in the settings";
    // Only the first occurrence is replaced. The whole text is already in memory when the file is
    // truncated below.
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void PitchGaugeE2E::Launch(const std::vector<std::string>& environment, const std::vector<std::string>& arguments) {
    program = std::make_unique<Program>(folder.Path(), environment, arguments);
    // Each poll overwrites window, so a second Launch does not keep the handle of the earlier
    // program.
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindow(DefaultRootWindow(display))) != 0; }))
        << "no window titled \"Pitch Gauge\" appeared\n" << program->Log();
    // The first frame is drawn: the 0 deg line at the initial pivot (200, 300).
    ASSERT_TRUE(WaitFor([&] { return Grab().At(300, 300) == kWhite; }))
        << "the fan never appeared at the initial pivot\n" << program->Log();
}

// Searches depth first and returns 0 when nothing matches. A window with the right title that is
// not yet viewable does not count, so Launch goes on waiting.
Window PitchGaugeE2E::FindWindow(Window w) {
    char* name = nullptr;
    if (XFetchName(display, w, &name) && name) {
        bool match = std::string(name) == "Pitch Gauge";
        XFree(name);
        XWindowAttributes a;
        if (match && XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(display, w, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) found = FindWindow(children[i]);
        if (children) XFree(children);
    }
    return found;
}

Shot PitchGaugeE2E::Grab() {
    Shot s;
    XWindowAttributes a;
    if (!window || !XGetWindowAttributes(display, window, &a)) return s;
    XImage* img = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!img) return s;
    s.w = a.width;
    s.h = a.height;
    s.pixels.resize(static_cast<size_t>(s.w) * s.h);
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            unsigned long p = XGetPixel(img, x, y);
            // The shifts fit a visual with 8 bits per channel and red on top: 0xC83232 gives (200,
            // 50, 50).
            s.pixels[size_t(y) * s.w + x] = {int((p & img->red_mask) >> 16), int((p & img->green_mask) >> 8),
                                             int(p & img->blue_mask)};
        }
    XDestroyImage(img);
    return s;
}

// A failed ASSERT leaves only this function; the calling test runs on, marked as failed.
void PitchGaugeE2E::Xdo(const std::string& args) { ASSERT_EQ(Shell("xdotool " + args), 0) << "xdotool " << args; }

// Releases in reverse order, so for Alt+Q the Q goes up while Alt is still down. XSync then pushes
// the events to the server.
void PitchGaugeE2E::RawKeys(const std::vector<KeySym>& chord) {
    for (KeySym k : chord) XTestFakeKeyEvent(display, XKeysymToKeycode(display, k), True, 0);
    for (auto it = chord.rbegin(); it != chord.rend(); ++it)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *it), False, 0);
    XSync(display, False);
}

void PitchGaugeE2E::PointAt(int x, int y) {
    Xdo("mousemove --window " + Win() + " " + std::to_string(x) + " " + std::to_string(y));
}

// Row 38 is 8 below the first button's top border at row 30; button 2 gives row 88. A different dx
// makes the pointer really move when it is already on the button.
void PitchGaugeE2E::PointAtButton(int n, int dx) { PointAt(12 + dx, 25 * n + 38); }

void PitchGaugeE2E::ClickButton(int n) {
    PointAtButton(n);
    Xdo("click 1");
}

// 200 pixels out, the -10 deg line is 200 * tan(10 deg), about 35.3 rows up. For a pivot at (200,
// 300) that is near row 265, and column 400 is searched in rows 263 to 266.
bool PitchGaugeE2E::FanAt(const Shot& s, int px, int py, const Rgb& c, const Rgb& ground) {
    return s.At(px + 100, py) == c && s.At(px + 100, py - 1) == ground && s.At(px + 100, py + 1) == ground &&
           s.Count(px + 200, py - 37, px + 201, py - 33, c) > 0;
}

bool PitchGaugeE2E::EndsWith(int expected, std::chrono::milliseconds limit) {
    bool ended = WaitFor([&] { return program->Ended(); }, limit);
    // code means something only after Ended() was true; on a timeout the result is false.
    return ended && program->code == expected;
}

PitchGaugeE2E::ButtonText PitchGaugeE2E::TextOf(const Shot& s, int n) {
    ButtonText t;
    const int top = 30 + 25 * n;
    // Starts below the border row: for button 1 top is 55 and rows 56 to 71 are read. The
    // tolerance of 3 leaves out most blended glyph edges.
    for (int y = top + 1; y < top + 17; ++y)
        for (int x = 6; x < 400; ++x) {
            const Rgb p = s.At(x, y);
            t.selected += p.Near(kSelectedText, 3);
            t.normal += p.Near(kBlack, 3);
            t.highlight += p.Near(kWhite, 3);
        }
    return t;
}

}  // namespace e2e
