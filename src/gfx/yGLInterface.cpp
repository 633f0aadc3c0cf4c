/*
 * Resolves the OpenGL entry points into one shared context, asks X which formats the display
 * offers, and makes the drawing device on that context. The order of calls matters: the GL library
 * is loaded before Create, the window attributes are set before SDL makes the window, and
 * CreateDevice needs that window's context to be current. The display questions go through
 * QueryDisplay, which keeps its first successful answer in m_modes and m_desktop. The device
 * shares the context, so the texture limit and upload count stored there at creation are the ones
 * it works with.
 */
#include "gfx/yGLInterface.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>

#include "core/yLog.h"
#include "gfx/yGLContext.h"
#include "gfx/yGLDevice.h"
#include "gfx/yNativeWindow.h"

namespace {

// One row per display format a TrueColor visual can have.
struct VisualFormatRow {
    int depth;
    unsigned long red, green, blue;
    yGLFormat format;
};

// The 32 and 24 bit rows have the same masks, so only the depth tells them apart. A visual with
// red and blue swapped matches no row.
const VisualFormatRow kVisualFormats[] = {
    {32, 0xFF0000, 0x00FF00, 0x0000FF, YGLFMT_A8R8G8B8},
    {24, 0xFF0000, 0x00FF00, 0x0000FF, YGLFMT_X8R8G8B8},
    {16, 0xF800, 0x07E0, 0x001F, YGLFMT_R5G6B5},
    {15, 0x7C00, 0x03E0, 0x001F, YGLFMT_X1R5G5B5},
};

// Parses "major.minor..." of GL_VERSION.
bool VersionAtLeast(const char* version, int major, int minor) {
    int ma = 0, mi = 0;
    // Both numbers must parse: "2.1 Mesa" gives 2 and 1, while text without a leading
    // "major.minor" fails.
    if (!version || std::sscanf(version, "%d.%d", &ma, &mi) != 2) return false;
    // Minor counts only when the majors are equal: against 1.3, version 2.0 passes and 1.2 does
    // not.
    return ma > major || (ma == major && mi >= minor);
}

}  // namespace

bool yGLInterface::LoadLibrary() {
    return SDL_GL_LoadLibrary(nullptr) == 0;
}

bool yGLInterface::FindEntryPoint(const char* name) {
    return name && SDL_GL_GetProcAddress(name) != nullptr;
}

yGLInterface::yGLInterface() : m_context(std::make_shared<yGLContext>()) {}

yGLInterface::~yGLInterface() = default;

std::unique_ptr<yGLInterface> yGLInterface::Create() {
    std::unique_ptr<yGLInterface> gl(new yGLInterface());
    const char* missing = nullptr;
    if (!gl->m_context->gl.Load(&missing)) {
        yLog("yGLInterface:Create, the GL library has no %s", missing ? missing : "?");
        return nullptr;
    }
    return gl;
}

void yGLInterface::SetWindowAttributes(int bitsPerPixel) const {
    // SDL treats these sizes as minimums, so asking for 5 bits of green still admits a 5-6-5
    // visual.
    const int channel = bitsPerPixel >= 24 ? 8 : 5;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1);
}

yGLFormat yGLInterface::FormatOfVisual(int depth, unsigned long red, unsigned long green,
                                       unsigned long blue) {
    for (const VisualFormatRow& row : kVisualFormats) {
        if (row.depth == depth && row.red == red && row.green == green && row.blue == blue) {
            return row.format;
        }
    }
    return YGLFMT_UNKNOWN;
}

std::vector<yGLDisplayMode> yGLInterface::ModesFor(uint32_t width, uint32_t height,
                                                   const std::vector<yGLFormat>& formats) {
    std::vector<yGLDisplayMode> modes;
    for (yGLFormat f : formats) {
        if (f == YGLFMT_UNKNOWN) continue;
        // X often lists several visuals with the same depth and masks. Each format is kept once,
        // in order of first appearance: X8R8G8B8, X8R8G8B8, A8R8G8B8 gives two modes.
        const bool seen = std::any_of(modes.begin(), modes.end(),
                                      [f](const yGLDisplayMode& m) { return m.format == f; });
        if (seen) continue;
        yGLDisplayMode m;
        m.width = width;
        m.height = height;
        m.refreshRate = 0;
        m.format = f;
        modes.push_back(m);
    }
    return modes;
}

bool yGLInterface::QueryDisplay() {
    // Only success is remembered. After a failed connection the next call tries again.
    if (m_queried) return true;
    // The window's own connection is preferred. One opened here is held in own as well, so that
    // only it is closed at the end.
    Display* dpy = static_cast<Display*>(yNativeWindow::Get().display);
    Display* own = nullptr;
    if (!dpy) {
        own = XOpenDisplay(nullptr);
        dpy = own;
    }
    if (!dpy) return false;

    const int screen = DefaultScreen(dpy);
    const uint32_t w = static_cast<uint32_t>(DisplayWidth(dpy, screen));
    const uint32_t h = static_cast<uint32_t>(DisplayHeight(dpy, screen));

    XVisualInfo templ{};
    templ.screen = screen;
    templ.c_class = TrueColor;
    int count = 0;
    // With no TrueColor visual the result is null and count is 0, which leaves the mode list empty
    // but the query successful.
    XVisualInfo* visuals = XGetVisualInfo(dpy, VisualScreenMask | VisualClassMask, &templ, &count);
    std::vector<yGLFormat> formats;
    for (int i = 0; i < count; ++i) {
        formats.push_back(FormatOfVisual(visuals[i].depth, visuals[i].red_mask,
                                         visuals[i].green_mask, visuals[i].blue_mask));
    }
    if (visuals) XFree(visuals);
    m_modes = ModesFor(w, h, formats);

    Visual* def = DefaultVisual(dpy, screen);
    m_desktop.width = w;
    m_desktop.height = h;
    m_desktop.refreshRate = 0;
    m_desktop.format = def ? FormatOfVisual(DefaultDepth(dpy, screen), def->red_mask,
                                           def->green_mask, def->blue_mask)
                          : YGLFMT_UNKNOWN;
    if (own) XCloseDisplay(own);
    m_queried = true;
    return true;
}

uint32_t yGLInterface::GetAdapterModeCount() {
    return QueryDisplay() ? static_cast<uint32_t>(m_modes.size()) : 0;
}

bool yGLInterface::EnumAdapterModes(uint32_t index, yGLDisplayMode* out) {
    // QueryDisplay must run before the index test, because it fills m_modes.
    if (!out || !QueryDisplay() || index >= m_modes.size()) return false;
    *out = m_modes[index];
    return true;
}

bool yGLInterface::GetAdapterDisplayMode(yGLDisplayMode* out) {
    if (!out || !QueryDisplay()) return false;
    *out = m_desktop;
    return true;
}

yGLResult yGLInterface::CreateDevice(const yGLPresentParameters& params,
                                     std::unique_ptr<yGLDevice>* out) {
    if (!out) return YGLERR_INVALIDCALL;
    // The old device is destroyed before the shared context's values change, and the caller holds
    // null after any failure below.
    out->reset();
    if (params.backBufferWidth == 0 || params.backBufferHeight == 0 ||
        params.backBufferCount != 1 || yGLFormatBytes(params.backBufferFormat) == 0 ||
        params.backBufferFormat == YGLFMT_A1R5G5B5) {
        return YGLERR_INVALIDCALL;
    }
    const yGLFunctions& gl = m_context->gl;
    // Without a current context glGetString returns null.
    const char* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
    if (!VersionAtLeast(version, 1, 3)) return YGLERR_NOTAVAILABLE;

    GLint maxSize = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // 64 is the smallest limit OpenGL 1.x permits; maxSize stays 0 if the query writes nothing.
    if (maxSize < 64) return YGLERR_NOTAVAILABLE;
    m_context->maxTextureSize = static_cast<uint32_t>(maxSize);
    m_context->textureUploads = 0;
    // GL keeps an error until it is read, so leftovers are drained here rather than blamed on the
    // new device's calls.
    while (gl.GetError() != GL_NO_ERROR) {
    }
    *out = std::make_unique<yGLDevice>(m_context, params);
    m_deviceMade = true;
    return YGL_OK;
}

bool yGLInterface::GetDeviceCaps(yGLCaps* out) const {
    if (!out || !m_deviceMade) return false;
    out->maxTextureWidth = m_context->maxTextureSize;
    out->maxTextureHeight = m_context->maxTextureSize;
    return true;
}
