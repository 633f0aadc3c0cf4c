/*
 * Shows a message to the user by writing it to stderr and then, where an X display can be opened,
 * in a small modal window with an OK button. The window has its own display connection and event
 * loop, so the call blocks until the box is dismissed and takes no events from other connections.
 * The text is converted to single-byte characters and split into lines before the layout is
 * measured, since the window size and button position follow from the line count and widths. The
 * result tells whether a window was really shown; on false the stderr copy is the only output.
 */
#include "gfx/yMessageBox.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Layout of the box, in pixels.
constexpr int kMargin = 16;        // around the text and below the button
constexpr int kLineGap = 4;        // between text lines
constexpr int kButtonWidth = 80;   // OK button
constexpr int kButtonHeight = 26;
constexpr int kMinWidth = 240;     // narrowest box

// UTF-8 to ISO 8859-1 for the core font; characters beyond it become '?'.
std::string ToLatin1(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            // Joins five bits of the lead byte with six of the next: C3 A9 gives (3 << 6) | 0x29 =
            // 0xE9, which fits, while C4 80 gives 0x100 and becomes '?'.
            const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            out += code < 0x100 ? static_cast<char>(code) : '?';
            i += 2;
        } else {
            // Longer sequences: skip the continuation bytes.
            out += '?';
            // Also reached by a stray continuation byte or a two-byte lead at the very end of the
            // text; the index advances at least once, so the loop ends on malformed input too.
            ++i;
            while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
        }
    }
    return out;
}

// Never returns an empty list: empty text gives one empty line, and "a\n" gives "a" and an empty
// line, so the box has room for at least one line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

bool StderrOnly() {
    const char* v = std::getenv("PITCHGAUGE_MESSAGEBOX");
    return v && std::strcmp(v, "stderr") == 0;
}

// The modal window on its own connection.
bool ShowWindow(Display* dpy, const char* title, const std::string& text) {
    const int screen = DefaultScreen(dpy);
    // Fails before anything else is created, so this early return has nothing to release.
    XFontStruct* font = XLoadQueryFont(dpy, "fixed");
    if (!font) return false;

    // After the conversion one byte is one glyph, so the byte counts passed to XTextWidth and
    // XDrawString are character counts.
    std::vector<std::string> lines = SplitLines(ToLatin1(text));
    const int lineHeight = font->ascent + font->descent;
    int textWidth = 0;
    for (const std::string& l : lines) {
        textWidth = std::max(textWidth, XTextWidth(font, l.c_str(), static_cast<int>(l.size())));
    }
    const int width = std::max(kMinWidth, textWidth + 2 * kMargin);
    const int textHeight = static_cast<int>(lines.size()) * (lineHeight + kLineGap);
    // With one line and a 13 pixel font, textHeight is 17, height 16 + 17 + 16 + 26 + 16 = 91, and
    // the button starts at y 49.
    const int height = kMargin + textHeight + kMargin + kButtonHeight + kMargin;
    const int buttonX = (width - kButtonWidth) / 2;
    const int buttonY = height - kMargin - kButtonHeight;

    const unsigned long black = BlackPixel(dpy, screen);
    const unsigned long white = WhitePixel(dpy, screen);
    const int x = (DisplayWidth(dpy, screen) - width) / 2;
    const int y = (DisplayHeight(dpy, screen) - height) / 2;
    Window win = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), x, y,
                                     static_cast<unsigned>(width), static_cast<unsigned>(height),
                                     1, black, white);

    // Title for old and new window managers; a dialog of fixed size.
    XStoreName(dpy, win, ToLatin1(title).c_str());
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    // Carries the title's original UTF-8 bytes, so window managers that read this property keep
    // characters the Latin-1 name above loses.
    XChangeProperty(dpy, win, netName, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title), static_cast<int>(std::strlen(title)));
    const Atom type = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    // Xlib takes format 32 data as an array of longs, which is what an Atom is, so its address can
    // be passed directly.
    XChangeProperty(dpy, win, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
        hints->flags = PMinSize | PMaxSize | PPosition;
        // Equal minimum and maximum ask the window manager not to resize the box; the layout is
        // computed only once.
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
        hints->x = x;
        hints->y = y;
        XSetWMNormalHints(dpy, win, hints);
        XFree(hints);
    }
    Atom deleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    // Makes the close button arrive as a ClientMessage; otherwise the window manager may cut the
    // connection, and Xlib then ends the process.
    XSetWMProtocols(dpy, win, &deleteWindow, 1);
    // Selected before the window is mapped, so that the first Expose, which draws the content, is
    // not missed.
    XSelectInput(dpy, win, ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                               StructureNotifyMask);

    GC gc = XCreateGC(dpy, win, 0, nullptr);
    XSetFont(dpy, gc, font->fid);
    XMapRaised(dpy, win);

    bool pressedOnButton = false;
    bool done = false;
    bool destroyed = false;  // someone else destroyed the window
    auto onButton = [&](int px, int py) {
        return px >= buttonX && px < buttonX + kButtonWidth && py >= buttonY &&
               py < buttonY + kButtonHeight;
    };
    while (!done) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        switch (ev.type) {
            case Expose:
                // Exposures come in series; a count of 0 marks the last one, and the whole content
                // is then drawn once.
                if (ev.xexpose.count == 0) {
                    XSetForeground(dpy, gc, black);
                    int ty = kMargin + font->ascent;
                    for (const std::string& l : lines) {
                        XDrawString(dpy, win, gc, kMargin, ty, l.c_str(), static_cast<int>(l.size()));
                        ty += lineHeight + kLineGap;
                    }
                    // XDrawRectangle covers one pixel more than the size given, so the outline
                    // fills exactly the 80 x 26 pixels that onButton accepts.
                    XDrawRectangle(dpy, win, gc, buttonX, buttonY, kButtonWidth - 1, kButtonHeight - 1);
                    const int okWidth = XTextWidth(font, "OK", 2);
                    XDrawString(dpy, win, gc, buttonX + (kButtonWidth - okWidth) / 2,
                                buttonY + (kButtonHeight + font->ascent - font->descent) / 2, "OK", 2);
                }
                break;
            case KeyPress: {
                const KeySym sym = XLookupKeysym(&ev.xkey, 0);
                if (sym == XK_Return || sym == XK_KP_Enter || sym == XK_space || sym == XK_Escape) {
                    done = true;
                }
                break;
            }
            case ButtonPress:
                // A click counts only if it is both pressed and released on the button; dragging
                // off before the release cancels it.
                pressedOnButton = ev.xbutton.button == Button1 && onButton(ev.xbutton.x, ev.xbutton.y);
                break;
            case ButtonRelease:
                if (pressedOnButton && ev.xbutton.button == Button1 &&
                    onButton(ev.xbutton.x, ev.xbutton.y)) {
                    done = true;
                }
                pressedOnButton = false;
                break;
            case ClientMessage:
                if (static_cast<Atom>(ev.xclient.data.l[0]) == deleteWindow) done = true;
                break;
            case DestroyNotify:
                destroyed = true;
                done = true;
                break;
            default:
                break;
        }
    }
    XFreeGC(dpy, gc);
    // Destroying a window that is already gone raises a BadWindow error, which ends the process
    // under Xlib's default handler.
    if (!destroyed) XDestroyWindow(dpy, win);
    XFreeFont(dpy, font);
    XSync(dpy, False);
    return true;
}

}  // namespace

// Null title or text is treated as empty. Returns true only after the window was shown and closed,
// whichever way it was dismissed.
bool yMessageBox::Show(const char* title, const char* text) {
    const char* t = title ? title : "";
    const std::string body = text ? text : "";
    // Written before any X call, so the message is out even if the display cannot be opened or the
    // window fails.
    std::fprintf(stderr, "%s\n%s\n", t, body.c_str());
    std::fflush(stderr);
    if (StderrOnly()) return false;

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    const bool shown = ShowWindow(dpy, t, body);
    XCloseDisplay(dpy);
    return shown;
}
