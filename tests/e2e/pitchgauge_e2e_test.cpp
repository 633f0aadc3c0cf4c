// The real pitchgauge under its own Xvfb, driven with real X input: xdotool for the
// pointer and most keys, XTEST raw key codes where xdotool cannot press right Alt
// alone. Screenshots of the window (XGetImage) show the fan, its colour and the help
// text; the process must end with exit code 0 on Escape, left Alt+Q and on closing
// the window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "yTestDir.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

namespace {

using namespace std::chrono_literals;

// Waits until done() holds or the time runs out; the result is done()'s last value.
// A generous limit for a slow software renderer, not a speed requirement.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 15000ms) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(30ms);
    }
    return done();
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    std::string Text() const {
        std::ostringstream s;
        s << "(" << r << "," << g << "," << b << ")";
        return s.str();
    }
};
const Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kRed{200, 50, 50};

// One picture of the program window.
struct Shot {
    int w = 0, h = 0;
    std::vector<Rgb> pixels;
    Rgb At(int x, int y) const { return (x >= 0 && y >= 0 && x < w && y < h) ? pixels[y * w + x] : Rgb{-1, -1, -1}; }
    int Count(int x0, int y0, int x1, int y1, const Rgb& c) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += At(x, y) == c;
        return n;
    }
};

// The program, started from a folder holding a copy of data/.
class Program {
public:
    explicit Program(const std::string& folder) {
        logPath = folder + "/pitchgauge.log";
        pid = fork();
        if (pid == 0) {
            if (chdir(folder.c_str()) != 0) _exit(120);
            FILE* log = std::fopen(logPath.c_str(), "w");
            if (log) dup2(fileno(log), 2);
            setenv("PITCHGAUGE_LOG", "stderr", 1);
            execl(PG_PITCHGAUGE, PG_PITCHGAUGE, (char*)nullptr);
            _exit(121);
        }
    }
    ~Program() {
        if (pid > 0 && !exited) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // True once the process has ended; its exit code in code.
    bool Ended() {
        if (exited) return true;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) != pid) return false;
        exited = true;
        code = WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : -1000 - WTERMSIG(status);
        return true;
    }
    std::string Log() const {
        std::ifstream f(logPath);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    pid_t pid = -1;
    bool exited = false;
    int code = -2000;
    std::string logPath;
};

// The program's window may be gone (after a quit) while the test still looks at
// it; such requests fail and the test's checks report it, instead of Xlib ending
// the test process.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class PitchGaugeE2E : public ::testing::Test {
protected:
    void SetUp() override {
        XSetErrorHandler(IgnoreXError);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        ASSERT_EQ(Shell(std::string("cp -r '") + PG_SOURCE_DATA + "' '" + folder.Path() + "/data'"), 0);
    }
    void TearDown() override {
        program.reset();
        if (display) XCloseDisplay(display);
    }

    // Starts the program and waits for its window, mapped and drawn.
    void Launch() {
        program = std::make_unique<Program>(folder.Path());
        ASSERT_TRUE(WaitFor([&] { return (window = FindWindow(DefaultRootWindow(display))) != 0; }))
            << "no window titled \"Pitch Gauge\" appeared\n" << program->Log();
        // The first frame is drawn: the 0 deg line at the initial pivot (200, 300).
        ASSERT_TRUE(WaitFor([&] { return Grab().At(300, 300) == kWhite; }))
            << "the fan never appeared at the initial pivot\n" << program->Log();
    }
    Window FindWindow(Window w) {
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
    Shot Grab() {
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
                s.pixels[y * s.w + x] = {int((p & img->red_mask) >> 16), int((p & img->green_mask) >> 8),
                                         int(p & img->blue_mask)};
            }
        XDestroyImage(img);
        return s;
    }
    std::string Win() const { return std::to_string(window); }
    void Xdo(const std::string& args) { ASSERT_EQ(Shell("xdotool " + args), 0) << "xdotool " << args; }
    // Presses and releases a key by its raw key code through XTEST.
    void RawKeys(const std::vector<KeySym>& chord) {
        for (KeySym k : chord) XTestFakeKeyEvent(display, XKeysymToKeycode(display, k), True, 0);
        for (auto it = chord.rbegin(); it != chord.rend(); ++it)
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, *it), False, 0);
        XSync(display, False);
    }
    // The fan drawn about (px, py) in colour c: its 0 deg line on row py, nothing on
    // the rows beside it, the -10 deg line about 35 rows above it 200 pixels to the right.
    bool FanAt(const Shot& s, int px, int py, const Rgb& c) {
        return s.At(px + 100, py) == c && s.At(px + 100, py - 1) == kBlack && s.At(px + 100, py + 1) == kBlack &&
               s.Count(px + 200, py - 37, px + 201, py - 33, c) > 0;
    }
    bool EndsWith(int expected) {
        bool ended = WaitFor([&] { return program->Ended(); });
        return ended && program->code == expected;
    }

    yTestDir folder;
    Display* display = nullptr;
    std::unique_ptr<Program> program;
    Window window = 0;
};

TEST_F(PitchGaugeE2E, PivotColourHelpTextAndEscape) {
    Launch();
    Shot first = Grab();
    ASSERT_EQ(first.w, 800);
    ASSERT_EQ(first.h, 600);
    EXPECT_TRUE(FanAt(first, 200, 300, kWhite));

    // The window carries the icon of data/gfx/icon.bmp (32 x 32).
    Atom type;
    int format;
    unsigned long items = 0, after = 0;
    unsigned char* icon = nullptr;
    XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 2, False,
                       AnyPropertyType, &type, &format, &items, &after, &icon);
    ASSERT_NE(icon, nullptr) << "the window has no icon";
    EXPECT_EQ(items, 2u);
    const long* size = reinterpret_cast<const long*>(icon);
    EXPECT_EQ(size[0], 32);
    EXPECT_EQ(size[1], 32);
    XFree(icon);

    // Help text, white, right-aligned 5 pixels from the right edge in the top rows;
    // nothing else stands up there.
    EXPECT_GT(first.Count(560, 0, 800, 60, kWhite), 50) << "no help text at the top right";
    EXPECT_EQ(first.Count(0, 0, 500, 60, kWhite), 0) << "white pixels at the top left";
    int rightmost = -1;
    for (int x = 799; x >= 0 && rightmost < 0; --x)
        if (first.Count(x, 0, x + 1, 60, kWhite) > 0) rightmost = x;
    EXPECT_GE(rightmost, 775);
    EXPECT_LE(rightmost, 795) << "help text runs into the 5-pixel margin";

    // Left button held at y 100: the pivot stops at row 200.
    Xdo("mousemove --window " + Win() + " 300 100 mousedown 1");
    EXPECT_TRUE(WaitFor([&] { return FanAt(Grab(), 300, 200, kWhite); })) << "pivot did not go to (300, 200)";
    // Dragged to y 590: the pivot stops at 600 - 50.
    Xdo("mousemove --window " + Win() + " 320 590");
    EXPECT_TRUE(WaitFor([&] { return FanAt(Grab(), 320, 550, kWhite); })) << "pivot did not go to (320, 550)";
    Xdo("mouseup 1");
    // Without the button the pivot stays. The program handles its events in order, so
    // once the red lines of the clicks after this move show at (320, 550), the move
    // has been handled and left the pivot where it was.
    Xdo("mousemove --window " + Win() + " 100 300");

    // Right clicks: black (invisible on the black ground, but the labels stay
    // white), red, white again.
    Xdo("click 3");
    EXPECT_TRUE(WaitFor([&] { Shot s = Grab(); return FanAt(s, 320, 550, kBlack) && s.At(420, 550) == kBlack; }));
    Shot blackLines = Grab();
    EXPECT_GT(blackLines.Count(760, 380, 800, 540, kWhite), 5) << "labels lost their white with black lines";
    Xdo("click 3");
    EXPECT_TRUE(WaitFor([&] { return FanAt(Grab(), 320, 550, kRed); }))
        << "no red lines at (320, 550): the second click did not make them red, or the pivot moved without the "
           "button held";
    Xdo("click 3");
    EXPECT_TRUE(WaitFor([&] { return FanAt(Grab(), 320, 550, kWhite); })) << "third click did not return to white";

    // Right Alt+Q does nothing: the program goes on and still takes input.
    RawKeys({XK_Alt_R, XK_q});
    Xdo("click 3");
    EXPECT_TRUE(WaitFor([&] { return program->Ended() || FanAt(Grab(), 320, 550, kBlack); }));
    EXPECT_FALSE(program->Ended()) << "right Alt+Q ended the program\n" << program->Log();

    Xdo("key --window " + Win() + " Escape");
    EXPECT_TRUE(EndsWith(0)) << "Escape: expected exit code 0, got " << program->code << "\n" << program->Log();
}

TEST_F(PitchGaugeE2E, LeftAltQQuits) {
    Launch();
    Xdo("mousemove --window " + Win() + " 400 400");
    RawKeys({XK_Alt_L, XK_q});
    EXPECT_TRUE(EndsWith(0)) << "left Alt+Q: expected exit code 0, got " << program->code << "\n" << program->Log();
}

TEST_F(PitchGaugeE2E, ClosingTheWindowEndsLikeEscape) {
    Launch();
    // What a window manager sends when the user closes the window.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &e);
    XFlush(display);
    EXPECT_TRUE(EndsWith(0)) << "closing: expected exit code 0, got " << program->code << "\n" << program->Log();
    std::string log = program->Log();
    EXPECT_NE(log.find("yFramework:yFramework, initializing yFramework"), std::string::npos) << log;
}

// The pointer over the window is the system arrow (the cursor theme's left_ptr),
// not SDL's cursor: compared with the arrow shown over a window of the test's own.
TEST_F(PitchGaugeE2E, PointerOverTheWindowIsTheSystemArrow) {
    int eventBase, errorBase;
    ASSERT_TRUE(XFixesQueryExtension(display, &eventBase, &errorBase));
    Launch();

    auto cursorOver = [&](Window w) {
        XWindowAttributes a;
        XGetWindowAttributes(display, w, &a);
        XWarpPointer(display, None, w, 0, 0, 0, 0, a.width / 2, a.height / 2);
        XSync(display, False);
        std::this_thread::sleep_for(200ms);
        std::vector<unsigned long> image;
        XFixesCursorImage* c = XFixesGetCursorImage(display);
        if (!c) return image;
        image.push_back(c->width);
        image.push_back(c->height);
        image.push_back(c->xhot);
        image.push_back(c->yhot);
        for (int i = 0; i < c->width * c->height; ++i) image.push_back(c->pixels[i]);
        XFree(c);
        return image;
    };

    Window own = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
    Cursor arrow = XCreateFontCursor(display, XC_left_ptr);
    XDefineCursor(display, own, arrow);
    XMapRaised(display, own);
    XSync(display, False);
    std::vector<unsigned long> reference = cursorOver(own);
    ASSERT_FALSE(reference.empty());

    std::vector<unsigned long> over = cursorOver(window);
    EXPECT_EQ(over, reference) << "the pointer over the program window is not the system arrow";
    // Leaving and entering again keeps it.
    cursorOver(own);
    EXPECT_EQ(cursorOver(window), reference) << "the arrow was lost after the pointer came back";

    XDestroyWindow(display, own);
    XFreeCursor(display, arrow);
    Xdo("key --window " + Win() + " Escape");
    EXPECT_TRUE(EndsWith(0));
}

}  // namespace
