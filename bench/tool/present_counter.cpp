// Counts the frames that programs present on an X display, the same way for every
// program: it watches each top-level window through the XDamage extension and counts
// one frame each time the window's whole visible area has been written anew.
//
// Under Xvfb a GL program on Mesa's software renderer presents a frame by writing the
// whole back buffer into its window with one or more image requests. Damage in
// raw-rectangle mode reports every such request on its own, so
//  - a present split into several requests (strips) completes the area once and counts
//    once, and
//  - an observer that falls behind still receives one report per request, queued by the
//    server, and cannot merge two presents into one.
// Small writes that do not cover the window (a cursor, an exposed corner) only add to
// the area of the next present; a program that presents only parts of its window is
// counted when the parts add up to the whole.
//
// Output on standard output, one line each:
//   W <window> <x> <y> <width> <height>   a window is watched (root coordinates)
//   G <window> <x> <y> <width> <height>   its position or size changed
//   F <seconds> <window> <n>             frame n of that window completed at <seconds>
//                                       (CLOCK_REALTIME, when the report was read)
//   R <width> <height>                    ready: the screen's size, watching begins
//   S <window> frames=<n> reports=<m>    summary per window at exit
//   C <seconds> <window> <n> <number> <raced>
//                                       with --read-code, after each F line: the frame
//                                       number that frame n shows (-1: none readable),
//                                       read back from the window at once; raced is 1
//                                       when the window's band was written again before
//                                       the read (the number may be a later frame's)
// It runs until SIGINT or SIGTERM.
//
//   present-counter [--stall SECONDS] [--read-code [--fitted W:H]]
// --stall sleeps that long after it starts watching the first window, before it reads
// any report: a check that a late observer still counts every frame.
// --read-code reads the band of cells that numbered test cameras draw into their
// pictures (tests/capture/testcam/pgframecode.h) from each completed frame. The band's
// place follows the picture, which is looked for filling the whole window and, with
// --fitted, as a picture of that shape fitted into the window, centred (letterboxed);
// the first place that reads as a number counts.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "pgframecode.h"

namespace {

volatile sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

// Windows vanish while they are being looked at; those errors are expected.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

double Now() {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One watched top-level window.
struct Watched {
    Damage damage = 0;   // raw-rectangle damage object on the window
    int x = 0, y = 0;    // position in root coordinates
    int w = 0, h = 0;    // size
    Region written = nullptr;  // area written since the last counted frame (window coordinates)
    long frames = 0;     // frames counted
    long reports = 0;    // damage reports received
};

// Where in a window the picture is shown.
struct Area {
    int x = 0, y = 0, w = 0, h = 0;
};

// A picture of shape aw:ah fitted into a window of w x h, centred.
Area Fitted(int w, int h, int aw, int ah) {
    Area a;
    if (static_cast<long>(w) * ah <= static_cast<long>(h) * aw) {
        a.w = w;
        a.h = static_cast<int>((static_cast<long>(w) * ah + aw / 2) / aw);
    } else {
        a.h = h;
        a.w = static_cast<int>((static_cast<long>(h) * aw + ah / 2) / ah);
    }
    a.x = (w - a.w) / 2;
    a.y = (h - a.h) / 2;
    return a;
}

// Looks at a queued event without taking it: whether it is damage of one window that
// meets a rectangle (window coordinates).
struct RaceQuery {
    int damageEvent;
    Window window;
    XRectangle band;
    bool found;
};
Bool FindRace(Display*, XEvent* e, XPointer arg) {
    auto* q = reinterpret_cast<RaceQuery*>(arg);
    if (e->type != q->damageEvent + XDamageNotify) return False;
    const auto& d = *reinterpret_cast<XDamageNotifyEvent*>(e);
    if (d.drawable != q->window) return False;
    const XRectangle& a = d.area;
    const XRectangle& b = q->band;
    if (a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height)
        q->found = true;
    return False;  // never taken out of the queue
}

// The brightness (0-255) of a pixel of an image of the server's visual.
int Level(XImage* image, int x, int y) {
    const unsigned long p = XGetPixel(image, x, y);
    auto channel = [p](unsigned long mask) {
        if (!mask) return 0UL;
        unsigned long v = p & mask;
        while (!(mask & 1)) {
            mask >>= 1;
            v >>= 1;
        }
        return mask ? v * 255 / mask : 0;
    };
    return static_cast<int>((channel(image->red_mask) + channel(image->green_mask) +
                             channel(image->blue_mask)) / 3);
}

struct Counter {
    Display* dpy = nullptr;
    Window root = 0;
    int rootW = 0, rootH = 0;
    int damageEvent = 0;
    double stall = 0;
    bool stalled = false;
    bool readCode = false;
    int fitW = 0, fitH = 0;  // shape of a fitted picture; 0 for none
    std::map<Window, Watched> windows;

    // The number in the band of the picture shown in area of window, -1 when none is
    // readable there; raced set when the band was written again before the read.
    long ReadArea(Window win, const Watched& w, const Area& a, bool* raced) {
        const int top = pg_frame_code_top(a.h), bottom = pg_frame_code_bottom(a.h);
        XRectangle band;
        band.x = static_cast<short>(a.x);
        band.y = static_cast<short>(a.y + top);
        band.width = static_cast<unsigned short>(a.w);
        band.height = static_cast<unsigned short>(bottom - top);
        if (a.w < PG_FRAME_CODE_CELLS || bottom <= top || a.x < 0 || a.y < 0 ||
            a.x + a.w > w.w || a.y + bottom > w.h)
            return -1;
        XImage* image = XGetImage(dpy, win, band.x, band.y, band.width, band.height, AllPlanes, ZPixmap);
        if (!image) return -1;
        // Every event that came before the image is queued now: damage of the band
        // among them means the image may show a later frame.
        RaceQuery q{damageEvent, win, band, false};
        XEvent unused;
        XCheckIfEvent(dpy, &unused, FindRace, reinterpret_cast<XPointer>(&q));
        *raced = *raced || q.found;
        int level[PG_FRAME_CODE_CELLS];
        for (int i = 0; i < PG_FRAME_CODE_CELLS; ++i) {
            int x0, x1, y0, y1;
            pg_frame_code_cell_middle(i, a.w, a.h, &x0, &x1, &y0, &y1);
            long sum = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) sum += Level(image, x, y - top);
            level[i] = static_cast<int>(sum / ((x1 - x0) * (y1 - y0)));
        }
        XDestroyImage(image);
        return pg_frame_code_decode(level);
    }

    void ReadCode(Window win, const Watched& w) {
        bool raced = false;
        long number = ReadArea(win, w, Area{0, 0, w.w, w.h}, &raced);
        if (number < 0 && fitW > 0) {
            const Area fitted = Fitted(w.w, w.h, fitW, fitH);
            if (fitted.w != w.w || fitted.h != w.h) number = ReadArea(win, w, fitted, &raced);
        }
        std::printf("C %.6f 0x%lx %ld %ld %d\n", Now(), win, w.frames, number, raced ? 1 : 0);
    }

    // The part of the window that can be written: its area clipped to the screen.
    bool Visible(const Watched& w, XRectangle* out) const {
        int x0 = w.x < 0 ? -w.x : 0, y0 = w.y < 0 ? -w.y : 0;
        int x1 = w.w, y1 = w.h;
        if (w.x + x1 > rootW) x1 = rootW - w.x;
        if (w.y + y1 > rootH) y1 = rootH - w.y;
        if (x1 <= x0 || y1 <= y0) return false;
        out->x = static_cast<short>(x0);
        out->y = static_cast<short>(y0);
        out->width = static_cast<unsigned short>(x1 - x0);
        out->height = static_cast<unsigned short>(y1 - y0);
        return true;
    }

    void Watch(Window win, int x, int y, int w, int h) {
        if (windows.count(win)) return;
        Watched& rec = windows[win];
        rec.x = x;
        rec.y = y;
        rec.w = w;
        rec.h = h;
        rec.written = XCreateRegion();
        rec.damage = XDamageCreate(dpy, win, XDamageReportRawRectangles);
        std::printf("W 0x%lx %d %d %d %d\n", win, x, y, w, h);
        if (stall > 0 && !stalled) {
            // Make sure the damage object exists before sleeping, then fall behind.
            XSync(dpy, False);
            stalled = true;
            usleep(static_cast<useconds_t>(stall * 1e6));
        }
    }

    void Forget(Window win) {
        auto it = windows.find(win);
        if (it == windows.end()) return;
        Summary(it->first, it->second);
        XDestroyRegion(it->second.written);
        windows.erase(it);
    }

    void Summary(Window win, const Watched& w) const {
        std::printf("S 0x%lx frames=%ld reports=%ld\n", win, w.frames, w.reports);
    }

    // Adds one reported rectangle; counts a frame when the visible area is complete.
    void Damaged(const XDamageNotifyEvent& ev) {
        auto it = windows.find(ev.drawable);
        if (it == windows.end()) return;
        Watched& w = it->second;
        w.reports++;
        // The report carries the window's current geometry.
        w.x = ev.geometry.x;
        w.y = ev.geometry.y;
        w.w = ev.geometry.width;
        w.h = ev.geometry.height;
        XRectangle vis;
        if (!Visible(w, &vis)) return;
        XRectangle r = ev.area;
        XUnionRectWithRegion(&r, w.written, w.written);
        if (XRectInRegion(w.written, vis.x, vis.y, vis.width, vis.height) == RectangleIn) {
            w.frames++;
            std::printf("F %.6f 0x%lx %ld\n", Now(), ev.drawable, w.frames);
            XDestroyRegion(w.written);
            w.written = XCreateRegion();
            if (readCode) ReadCode(ev.drawable, w);
        }
    }

    void Handle(XEvent& e) {
        if (e.type == damageEvent + XDamageNotify) {
            Damaged(*reinterpret_cast<XDamageNotifyEvent*>(&e));
            return;
        }
        switch (e.type) {
        case CreateNotify:
            // Damage on a window also reports what is drawn into its children, so the
            // top-level windows are enough.
            if (e.xcreatewindow.parent == root)
                Watch(e.xcreatewindow.window, e.xcreatewindow.x, e.xcreatewindow.y,
                      e.xcreatewindow.width, e.xcreatewindow.height);
            break;
        case ConfigureNotify: {
            auto it = windows.find(e.xconfigure.window);
            if (it != windows.end()) {
                Watched& w = it->second;
                if (w.x != e.xconfigure.x || w.y != e.xconfigure.y || w.w != e.xconfigure.width ||
                    w.h != e.xconfigure.height)
                    std::printf("G 0x%lx %d %d %d %d\n", it->first, e.xconfigure.x,
                                e.xconfigure.y, e.xconfigure.width, e.xconfigure.height);
                w.x = e.xconfigure.x;
                w.y = e.xconfigure.y;
                w.w = e.xconfigure.width;
                w.h = e.xconfigure.height;
            }
            break;
        }
        case DestroyNotify:
            if (e.xdestroywindow.event == root) Forget(e.xdestroywindow.window);
            break;
        default:
            break;
        }
    }

    // Watches the top-level windows that exist already.
    void WatchExisting() {
        Window rootRet, parent, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, root, &rootRet, &parent, &children, &n)) return;
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(dpy, children[i], &a) && a.c_class == InputOutput)
                Watch(children[i], a.x, a.y, a.width, a.height);
        }
        if (children) XFree(children);
    }
};

}  // namespace

int main(int argc, char** argv) {
    Counter c;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stall") == 0 && i + 1 < argc) {
            c.stall = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--read-code") == 0) {
            c.readCode = true;
        } else if (std::strcmp(argv[i], "--fitted") == 0 && i + 1 < argc &&
                   std::sscanf(argv[i + 1], "%d:%d", &c.fitW, &c.fitH) == 2 && c.fitW > 0 && c.fitH > 0) {
            ++i;
        } else {
            std::fprintf(stderr, "usage: present-counter [--stall SECONDS] [--read-code [--fitted W:H]]\n");
            return 2;
        }
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);

    c.dpy = XOpenDisplay(nullptr);
    if (!c.dpy) {
        std::fprintf(stderr, "present-counter: cannot open the display\n");
        return 1;
    }
    int damageError = 0, major = 0, minor = 0;
    if (!XDamageQueryExtension(c.dpy, &c.damageEvent, &damageError) ||
        !XDamageQueryVersion(c.dpy, &major, &minor)) {
        std::fprintf(stderr, "present-counter: the display has no DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    c.root = DefaultRootWindow(c.dpy);
    c.rootW = DisplayWidth(c.dpy, DefaultScreen(c.dpy));
    c.rootH = DisplayHeight(c.dpy, DefaultScreen(c.dpy));

    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    // Select first, then list: a window created in between is reported twice at most,
    // and Watch ignores the second report.
    XSelectInput(c.dpy, c.root, SubstructureNotifyMask);
    XSync(c.dpy, False);
    c.WatchExisting();
    XFlush(c.dpy);
    std::printf("R %d %d\n", c.rootW, c.rootH);

    pollfd pfd{ConnectionNumber(c.dpy), POLLIN, 0};
    while (!g_stop) {
        while (XPending(c.dpy) && !g_stop) {
            XEvent e;
            XNextEvent(c.dpy, &e);
            c.Handle(e);
        }
        if (g_stop) break;
        poll(&pfd, 1, 100);
    }
    for (const auto& [win, w] : c.windows) c.Summary(win, w);
    XCloseDisplay(c.dpy);
    return 0;
}
