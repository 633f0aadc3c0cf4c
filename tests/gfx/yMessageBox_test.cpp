// The start-up message box on a real X server: it shows its title and text, waits for
// the user and closes on confirmation; without a display only standard error gets it.

// GoogleTest before X11: X11's macros (None, Bool) collide with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "gfx/yMessageBox.h"

namespace {

const char kTitle[] = "Initialisation Error";
// The umlauts are written as UTF-8 bytes. A hex escape takes in all the hex digits that follow it,
// so this works because the next letters, t and h, are not hex digits.
const char kText[] = "This Program requires OpenGL 1.3 or higher.\n"
                     "Dieses Programm ben\xC3\xB6tigt OpenGL 1.3 oder h\xC3\xB6her.";

// The top-level window titled title, or 0.
Window FindWindow(Display* dpy, const char* title) {
    // Only direct children of the root are searched, so the title must sit on such a window and
    // not on one inside a window manager's frame. Xlib allocates the names and the child list, and
    // both are freed here.
    Window root = DefaultRootWindow(dpy), parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(dpy, root, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(dpy, children[i], &name) && name) {
                if (std::strcmp(name, title) == 0) found = children[i];
                XFree(name);
            }
        }
        if (children) XFree(children);
    }
    return found;
}

// Dark pixels in the window: the drawn text and button.
int DarkPixels(Display* dpy, Window w) {
    XWindowAttributes a;
    // XGetImage on a window that isn't viewable raises an X error, and Xlib's default handler ends
    // the process, so such a window counts as having no dark pixels yet.
    if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable) return 0;
    XImage* img = XGetImage(dpy, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!img) return 0;
    int dark = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if ((XGetPixel(img, x, y) & 0xFFFFFF) == 0) ++dark;
    XDestroyImage(img);
    return dark;
}

// Puts an environment variable back at the end of the scope, even when an ASSERT returns early.
// had keeps an unset variable apart from one set to an empty value. The old value is copied
// because a later setenv may invalidate the pointer from getenv.
struct EnvGuard {
    std::string name;
    std::string old;
    bool had;
    explicit EnvGuard(const char* n) : name(n) {
        const char* v = std::getenv(n);
        had = v != nullptr;
        if (v) old = v;
    }
    ~EnvGuard() {
        if (had) setenv(name.c_str(), old.c_str(), 1);
        else unsetenv(name.c_str());
    }
};

}  // namespace

TEST(MessageBox, ShowsTheTextAndClosesOnReturn) {
    EnvGuard guard("PITCHGAUGE_MESSAGEBOX");
    unsetenv("PITCHGAUGE_MESSAGEBOX");
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);

    // Atomic because the main thread reads it while the box is open. shown can be a plain bool, as
    // it is read only after join.
    std::atomic<bool> returned{false};
    bool shown = false;
    testing::internal::CaptureStderr();
    std::thread box([&] {
        shown = yMessageBox::Show(kTitle, kText);
        returned = true;
    });

    // Wait for the box to be mapped and drawn (bounded: a box that never comes fails).
    Window w = 0;
    int dark = 0;
    // At most 500 rounds of 10 ms, about 5 seconds. The window is looked up until it is found and
    // then polled until something is drawn.
    for (int i = 0; i < 500 && (w == 0 || dark == 0); ++i) {
        usleep(10000);
        if (!w) w = FindWindow(dpy, kTitle);
        if (w) dark = DarkPixels(dpy, w);
    }
    ASSERT_NE(w, 0u) << "no window titled \"" << kTitle << "\"";
    EXPECT_GT(dark, 100) << "the box shows its text and button";
    EXPECT_FALSE(returned) << "the box waits for the user";

    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(dpy, w, &a));
    EXPECT_GT(a.width, 300) << "wide enough for the longer line";

    XEvent ev{};
    ev.xkey.type = KeyPress;
    ev.xkey.display = dpy;
    ev.xkey.window = w;
    ev.xkey.root = DefaultRootWindow(dpy);
    ev.xkey.same_screen = True;
    ev.xkey.keycode = XKeysymToKeycode(dpy, XK_Return);
    XSendEvent(dpy, w, True, KeyPressMask, &ev);
    // XSendEvent only queues the request. Without the flush the key might never leave this
    // process, and join would wait for ever.
    XFlush(dpy);
    box.join();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(shown);
    EXPECT_NE(err.find(std::string(kTitle) + "\n" + kText), std::string::npos) << err;
    XSync(dpy, False);
    EXPECT_EQ(FindWindow(dpy, kTitle), 0u) << "the box is gone after confirmation";
    XCloseDisplay(dpy);
}

TEST(MessageBox, WithoutADisplayOrWhenAskedOnlyStandardErrorGetsTheText) {
    EnvGuard display("DISPLAY");
    EnvGuard mode("PITCHGAUGE_MESSAGEBOX");
    struct Case {
        const char* name;
        const char* display;  // null: unset
        const char* mode;     // null: unset
    };
    // The third case keeps the display the test was started with, so that the stderr setting alone
    // holds back the box. Its pointer stays valid because the guard outlives the table.
    const Case cases[] = {
        {"no display", nullptr, nullptr},
        {"a display nobody serves", ":999", nullptr},
        {"standard error asked for", display.had ? display.old.c_str() : nullptr, "stderr"},
    };
    for (const Case& c : cases) {
        if (c.display) setenv("DISPLAY", c.display, 1); else unsetenv("DISPLAY");
        if (c.mode) setenv("PITCHGAUGE_MESSAGEBOX", c.mode, 1); else unsetenv("PITCHGAUGE_MESSAGEBOX");
        testing::internal::CaptureStderr();
        const bool shown = yMessageBox::Show(kTitle, kText);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(shown) << c.name;
        EXPECT_NE(err.find(kText), std::string::npos) << c.name << ": " << err;
    }
}
