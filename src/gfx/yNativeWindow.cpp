#include "gfx/yNativeWindow.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstddef>
#include <cstring>

namespace {

// The process-wide handle of the program window.
yNativeWindow g_nativeWindow;

// The filter WatchExposures put in front of, and whether it is in place.
struct ExposureWatch {
    SDL_EventFilter previous = nullptr;
    bool installed = false;
};
ExposureWatch g_exposureWatch;

int CountExposure(const SDL_Event* event) {
    if (event->type == SDL_VIDEOEXPOSE || event->type == SDL_ACTIVEEVENT ||
        event->type == SDL_VIDEORESIZE) {
        ++g_nativeWindow.exposures;
    }
    // Without an earlier filter the answer is 1, which tells SDL to queue the event; 0 would drop
    // it.
    return g_exposureWatch.previous ? g_exposureWatch.previous(event) : 1;
}

// ---- the window's picture (ReadPicture) ------------------------------------------------
//
// X reports a window that is not wholly on its screen as an error (BadMatch) instead of
// a picture; the errors of the read are counted here instead of going to the default
// handler, which would end the program.

int g_windowReadErrors = 0;  // X errors seen while ReadPicture waits for the server

int CountWindowReadError(Display*, XErrorEvent*) {
    ++g_windowReadErrors;
    return 0;
}

// An n-bit channel of an X pixel as 8 bits, its top bits repeated into the low ones.
struct ChannelMask {
    unsigned long mask;
    int shift = 0;  // position of the lowest bit
    int bits = 0;   // number of bits, 1..8 used

    explicit ChannelMask(unsigned long m) : mask(m) {
        // X pixel masks lie within 32 bits.
        while (shift < 32 && !((m >> shift) & 1)) ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
    }
    uint8_t Of(unsigned long pixel) const {
        if (bits == 0) return 0;
        uint32_t v = static_cast<uint32_t>((pixel & mask) >> shift);
        if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
        uint32_t out = v << (8 - bits);  // the channel's bits on top
        for (int filled = bits; filled < 8; filled += bits) out |= out >> bits;
        return static_cast<uint8_t>(out);
    }
};

}  // namespace

void yNativeWindow::Set(void* display, unsigned long window) {
    g_nativeWindow.display = display;
    g_nativeWindow.window = window;
}

const yNativeWindow& yNativeWindow::Get() {
    return g_nativeWindow;
}

void yNativeWindow::WatchExposures() {
    if (g_exposureWatch.installed) return;
    g_exposureWatch.previous = SDL_GetEventFilter();
    SDL_SetEventFilter(CountExposure);
    g_exposureWatch.installed = true;
}

void yNativeWindow::StopWatchingExposures() {
    // With another filter in front nothing changes, since that filter may still call
    // CountExposure, which needs previous.
    if (!g_exposureWatch.installed || SDL_GetEventFilter() != CountExposure) return;
    SDL_SetEventFilter(g_exposureWatch.previous);
    g_exposureWatch.previous = nullptr;
    g_exposureWatch.installed = false;
}

bool yNativeWindow::ReadPicture(void* display, unsigned long window, uint32_t w, uint32_t h,
                                uint8_t* dst, uint32_t pitch) {
    Display* dpy = static_cast<Display*>(display);
    if (!dpy || window == 0) return false;
    // Errors of earlier requests go to the handler they belong to.
    XSync(dpy, False);
    XErrorHandler previous = XSetErrorHandler(CountWindowReadError);
    g_windowReadErrors = 0;

    XImage* image = nullptr;
    XWindowAttributes a;
    int x = 0, y = 0;
    Window child = 0;
    if (XGetWindowAttributes(dpy, window, &a) && a.map_state == IsViewable && a.screen &&
        static_cast<uint32_t>(a.width) >= w && static_cast<uint32_t>(a.height) >= h &&
        XTranslateCoordinates(dpy, window, a.root, 0, 0, &x, &y, &child) && x >= 0 && y >= 0 &&
        static_cast<int64_t>(x) + w <= static_cast<int64_t>(WidthOfScreen(a.screen)) &&
        static_cast<int64_t>(y) + h <= static_cast<int64_t>(HeightOfScreen(a.screen))) {
        image = XGetImage(dpy, window, 0, 0, w, h, AllPlanes, ZPixmap);
    }
    XSync(dpy, False);
    XSetErrorHandler(previous);
    const bool read = image && g_windowReadErrors == 0 && image->width >= static_cast<int>(w) &&
                      image->height >= static_cast<int>(h);
    if (read) {
        // 32-bit pixels with 8-bit channels in the order A8R8G8B8 takes: rows as they are.
        const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                            image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                            image->blue_mask == 0xFF;
        const ChannelMask red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
        for (uint32_t row = 0; row < h; ++row) {
            uint8_t* out = dst + static_cast<size_t>(pitch) * row;
            if (direct) {
                std::memcpy(out, image->data + static_cast<size_t>(image->bytes_per_line) * row,
                            static_cast<size_t>(w) * 4);
                for (uint32_t col = 0; col < w; ++col) out[col * 4 + 3] = 0xFF;
                continue;
            }
            for (uint32_t col = 0; col < w; ++col) {
                const unsigned long v = XGetPixel(image, static_cast<int>(col), static_cast<int>(row));
                out[col * 4 + 0] = blue.Of(v);
                out[col * 4 + 1] = green.Of(v);
                out[col * 4 + 2] = red.Of(v);
                out[col * 4 + 3] = 0xFF;
            }
        }
    }
    if (image) XDestroyImage(image);
    return read;
}
