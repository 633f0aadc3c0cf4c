// A program with a known number of presents, to check the frame counter: it opens a
// window and writes its whole area a given number of times, each time as a given number
// of image requests (horizontal strips), as a software GL present does.
//
//   present-probe [--frames N] [--fps F] [--strips K] [--size WxH] [--child]
//                 [--wait SECONDS] [--numbered]
// --fps 0 presents as fast as the server takes them; --child draws into a child window
// that fills the top-level window; --wait is the pause between mapping the window and
// the first present; --numbered draws each present's number (0 for the first) as the
// numbered test cameras do (tests/capture/testcam/pgframecode.h). Prints
// "presented N" when done.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pgframecode.h"

namespace {

void SleepSeconds(double s) {
    if (s <= 0) return;
    timespec t;
    t.tv_sec = static_cast<time_t>(s);
    t.tv_nsec = static_cast<long>((s - static_cast<double>(t.tv_sec)) * 1e9);
    nanosleep(&t, nullptr);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: present-probe [--frames N] [--fps F] [--strips K] [--size WxH]"
                 " [--child] [--wait SECONDS] [--numbered]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 100, strips = 1, w = 320, h = 240;
    double fps = 50, wait = 0.5;
    bool child = false, numbered = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(a, "--child") == 0) {
            child = true;
        } else if (std::strcmp(a, "--numbered") == 0) {
            numbered = true;
        } else if (!v) {
            return Usage();
        } else if (std::strcmp(a, "--frames") == 0) {
            frames = std::atoi(v), ++i;
        } else if (std::strcmp(a, "--fps") == 0) {
            fps = std::atof(v), ++i;
        } else if (std::strcmp(a, "--strips") == 0) {
            strips = std::atoi(v), ++i;
        } else if (std::strcmp(a, "--size") == 0) {
            if (std::sscanf(v, "%dx%d", &w, &h) != 2) return Usage();
            ++i;
        } else if (std::strcmp(a, "--wait") == 0) {
            wait = std::atof(v), ++i;
        } else {
            return Usage();
        }
    }
    if (frames < 0 || strips < 1 || strips > h || w < 1 || h < 1 || w > 8192 || h > 8192)
        return Usage();

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "present-probe: cannot open the display\n");
        return 1;
    }
    int screen = DefaultScreen(dpy);
    Visual* visual = DefaultVisual(dpy, screen);
    int depth = DefaultDepth(dpy, screen);

    // No background: mapping must not paint the window, only the presents write it.
    XSetWindowAttributes attrs;
    attrs.background_pixmap = None;
    attrs.event_mask = StructureNotifyMask;
    Window top = XCreateWindow(dpy, DefaultRootWindow(dpy), 10, 10, static_cast<unsigned>(w),
                               static_cast<unsigned>(h), 0, depth, InputOutput, visual,
                               CWBackPixmap | CWEventMask, &attrs);
    Window target = top;
    if (child) {
        attrs.event_mask = 0;
        target = XCreateWindow(dpy, top, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                               0, depth, InputOutput, visual, CWBackPixmap, &attrs);
        XMapWindow(dpy, target);
    }
    XMapWindow(dpy, top);
    for (;;) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == MapNotify && e.xmap.window == top) break;
    }
    XSync(dpy, False);
    SleepSeconds(wait);

    std::vector<char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    XImage* image = XCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                 pixels.data(), static_cast<unsigned>(w),
                                 static_cast<unsigned>(h), 32, 0);
    if (!image) {
        std::fprintf(stderr, "present-probe: no image\n");
        return 1;
    }
    GC gc = XCreateGC(dpy, target, 0, nullptr);

    for (int f = 0; f < frames; ++f) {
        std::memset(pixels.data(), f * 37 & 0xff, pixels.size());
        if (numbered) {
            // 32 bits a pixel: white cells all ones, black ones all zeros.
            for (int i = 0; i < PG_FRAME_CODE_CELLS; ++i) {
                const int l = pg_frame_code_cell_left(i, w), r = pg_frame_code_cell_left(i + 1, w);
                const int v = pg_frame_code_cell_white(f, i) ? 0xff : 0;
                for (int y = pg_frame_code_top(h); y < pg_frame_code_bottom(h); ++y)
                    std::memset(pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(w) +
                                                 static_cast<size_t>(l)) * 4,
                                v, static_cast<size_t>(r - l) * 4);
            }
        }
        int y = 0;
        for (int s = 0; s < strips; ++s) {
            int rows = (h - y) / (strips - s);
            XPutImage(dpy, target, gc, image, 0, y, 0, y, static_cast<unsigned>(w),
                      static_cast<unsigned>(rows));
            y += rows;
        }
        XFlush(dpy);
        if (fps > 0) SleepSeconds(1.0 / fps);
    }
    XSync(dpy, False);
    std::printf("presented %d\n", frames);

    image->data = nullptr;  // the pixels belong to the vector
    XDestroyImage(image);
    XFreeGC(dpy, gc);
    XDestroyWindow(dpy, top);
    XCloseDisplay(dpy);
    return 0;
}
