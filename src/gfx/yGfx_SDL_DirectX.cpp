/*
 * Starts a 2D display on an SDL 1.2 window, driving OpenGL through an interface shaped like
 * Direct3D 8, and draws surfaces that are cut into texture tiles. Init needs the GL interface
 * before the window, the window before the device, and the device before the vertex buffers. The
 * draw calls meet in DrawTiles, which turns the pending modifiers (target, scale, rotation, tint,
 * alpha, repeat, additive) into device states and a TileDraw, then sends the tiles out as quads or
 * rectangle batches. Surfaces share m_surfaceHost with the display, so one that outlives it finds
 * null pointers there instead of dead ones.
 */
#include "gfx/yGfx_SDL_DirectX.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <new>
#include <vector>

#include "core/yLog.h"
#include "gfx/yGLDevice.h"
#include "gfx/yGLInterface.h"
#include "gfx/yGLTexture.h"
#include "gfx/yMessageBox.h"
#include "gfx/yNativeWindow.h"
#include "gfx/ySurfaceManager.h"
#include "gfx/ySurface_DirectX.h"
#include "gfx/ySurface_SDL.h"

namespace {

// The umlauts are spelled as UTF-8 bytes, which keeps the text independent of the source file's
// encoding. A hex escape swallows every hex digit that follows it, so a letter from a to f right
// after one would need a split string literal.
const char kOpenGLText[] =
    "This Program requires OpenGL 1.3 or higher.\n"
    "Dieses Programm ben\xC3\xB6tigt OpenGL 1.3 oder h\xC3\xB6her.";
const char k32BitText[] =
    "This Program requires a 32Bit colordepth compatible graphic card.\n"
    "Dieses Programm ben\xC3\xB6tigt eine mit 32Bit Farbtiefe kompatible Grafikkarte.";
const char kMemoryText[] = "There is not enough memory to start the graphics system.";

// Names of the device-creation failures, as the start-up log writes them.
struct CreateErrorRow {
    yGLResult code;
    const char* name;
};
const CreateErrorRow kCreateErrors[] = {
    {YGLERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
    {YGLERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
    {YGLERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
};

// Names of the present failures.
const CreateErrorRow kPresentErrors[] = {
    {YGLERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
    {YGLERR_DEVICELOST, "D3DERR_DEVICELOST"},
};

// Linear search; a code without a row gives null, so the callers put their own wording in its
// place before printing with %s.
const char* NameOf(const CreateErrorRow* rows, size_t n, yGLResult code) {
    for (size_t i = 0; i < n; ++i) {
        if (rows[i].code == code) return rows[i].name;
    }
    return nullptr;
}

// Tells the user why the display did not start, through the message box: the caller
// has logged the failure, and Init returns false right after.
void TellUser(const char* text) { yMessageBox::Show(yMessageBox::kStartupTitle, text); }

// The box text for a window SDL could not make, with SDL's reason (its own full stop
// dropped).
std::string VideoModeText(uint16_t w, uint16_t h, uint8_t bits, bool fullscreen) {
    // Copied into a string at once, because SDL keeps the message in its own buffer and a later
    // SDL error overwrites it.
    std::string reason = SDL_GetError();
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
    char text[512];
    // snprintf cuts the text at 511 characters, so a long reason from SDL shortens the message
    // instead of running past the buffer.
    std::snprintf(text, sizeof text,
                  "The display cannot open a %s of %d x %d pixels at %d bits per pixel (%s).\n"
                  "Choose a smaller resolution in the settings.",
                  fullscreen ? "fullscreen picture" : "window", w, h, bits, reason.c_str());
    return text;
}

// The box text for a device that could not be made for other reasons than missing OpenGL.
std::string DeviceText(yGLResult code) {
    const char* name = NameOf(kCreateErrors, sizeof kCreateErrors / sizeof kCreateErrors[0], code);
    char text[256];
    // The number is printed beside the name, so a code missing from kCreateErrors can still be
    // told apart in a user's report.
    std::snprintf(text, sizeof text, "No OpenGL drawing device could be made for the window (%s, %d).",
                  name ? name : "unknown reason", static_cast<int>(code));
    return text;
}

void LogCreateFailure(yGLResult code) {
    const char* name = NameOf(kCreateErrors, sizeof kCreateErrors / sizeof kCreateErrors[0], code);
    if (name) {
        yLog("%s", name);
    } else {
        yLog("CreateDevice failed for unknown reason: %d", static_cast<int>(code));
    }
}

// mask & (mask - 1) clears the lowest set bit, so the loop runs once per set bit: 0x7C00 takes
// five turns and gives 5, and 0 gives 0.
int CountBits(uint32_t mask) {
    int n = 0;
    for (; mask; mask &= mask - 1) ++n;
    return n;
}

// Device colour of a float colour: each channel times 255, truncated.
uint32_t DeviceColor(float r, float g, float b, float a) {
    // Alpha is clamped before the shift, since a value above 1 would give more than 255 and lose
    // its upper bits. 0.5 becomes 127 (127.5 truncated), that is 0x7F in the top byte.
    float alpha = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
    return (static_cast<uint32_t>(alpha * 255.0f) << 24) | PackFloatRGB(r, g, b);
}

// The window SDL draws into: the recorded handle, or SDL's own while none is recorded.
unsigned long ProgramWindow(void** display) {
    const yNativeWindow& native = yNativeWindow::Get();
    if (native.window != 0) {
        if (display) *display = native.display;
        return native.window;
    }
    SDL_SysWMinfo info;
    // SDL compares this version with its own before it fills the structure, so it has to be set
    // before the call.
    SDL_VERSION(&info.version);
    // SDL_GetWMInfo gives 1 on success, 0 where it is not implemented and -1 on a version
    // mismatch; info may be read only in the first case.
    if (SDL_GetWMInfo(&info) > 0 && info.subsystem == SDL_SYSWM_X11) {
        if (display) *display = info.info.x11.display;
        return info.info.x11.window;
    }
    // The display is nulled together with the zero window, so a caller's variable does not keep an
    // older connection.
    if (display) *display = nullptr;
    return 0;
}

// Records the handle of the window SDL has just made for everyone who needs it.
void RecordWindowHandle() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // A zero window is not recorded; ProgramWindow then goes on asking SDL.
    if (SDL_GetWMInfo(&info) > 0 && info.subsystem == SDL_SYSWM_X11 && info.info.x11.window != 0) {
        yNativeWindow::Set(info.info.x11.display, info.info.x11.window);
    }
}

// The alpha channel the display format gets, by depth (other depths stay as SDL made them).
struct AlphaFormatRow {
    uint8_t bits;      // display depth
    uint32_t mask;     // alpha mask
    uint8_t shift;     // alpha shift
    uint8_t loss;      // 8 minus the alpha bits
    uint8_t alphaBits; // the per-surface alpha byte: number of alpha bits
};
// SDL packs an 8-bit alpha as (alpha >> loss) << shift. In the 16-bit row 200 >> 7 is 1 and lands
// on 0x8000, while 100 >> 7 is 0; the 32-bit row keeps all eight bits.
const AlphaFormatRow kAlphaFormats[] = {
    {32, 0xFF000000u, 24, 0, 8},
    {16, 0x8000u, 15, 7, 1},
};

}  // namespace

void yGfx_SDL_DirectX::PrepareVideo(bool fullscreen) {
    // The last argument 0 leaves a value already in the environment alone, so a user's own setting
    // wins. The call has to come before the video mode is made to have an effect on it.
    if (!fullscreen) setenv("SDL12COMPAT_OPENGL_SCALING", "0", 0);
}

yGfx_SDL_DirectX::yGfx_SDL_DirectX()
    : m_identity(yGLMatrix::Identity()), m_surfaceHost(std::make_shared<yTextureSurfaceHost>()) {
    // The starting value goes through the setter so that learnContent in the surface host agrees
    // with it from the start; the host therefore has to exist already, which the initializer list
    // sees to.
    SetDrawShortcuts(m_shortcuts);
    // Corner order is top-left, top-right, bottom-left, bottom-right, the order in which WriteQuad
    // fills a triangle strip. Depth 0.5 lies in the middle of the projection's range 0 to 1, and
    // the screen-space vertices also carry 1.0 as their reciprocal w.
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        m_transformedQuad[i] = {0.0f, 0.0f, 0.5f, 0xFFFFFFFFu, uv[i][0], uv[i][1]};
        m_screenQuad[i] = {0.0f, 0.0f, 0.5f, 1.0f, 0xFFFFFFFFu, uv[i][0], uv[i][1]};
    }
}

yGfx_SDL_DirectX::~yGfx_SDL_DirectX() {
    // Init can fail before the watch starts, so the flag decides whether there is one to stop.
    if (m_watchingExposures) yNativeWindow::StopWatchingExposures();
    DestroyScreenSurface();
    for (auto& b : m_transformedBuffers) b.reset();
    for (auto& b : m_screenBuffers) b.reset();
    // Surfaces hold textures of the device: they go first. Surfaces kept elsewhere see
    // no display from now on.
    m_surfaceHost->surfaceManager = nullptr;
    m_surfaceHost->device = nullptr;
    ReleaseOwned();
    // The device goes before the interface that created it.
    m_device.reset();
    m_direct3D.reset();
    // The GL library stays loaded until SDL_Quit; SDL 1.2 has no call to unload it.
}

void yGfx_SDL_DirectX::DestroyScreenSurface() {
    if (m_screenSurface) {
        // SDL owns the video surface and frees it itself at a mode change or at SDL_Quit, so the
        // wrapper lets go of it before it is destroyed.
        m_screenSurface->Attach(nullptr, false);
        m_screenSurface.reset();
    }
}

// States for flat drawing in call order: without a depth test a later draw covers an earlier one,
// and without culling a quad mirrored by a negative scale still shows. Frame_Begin calls this
// again after a device reset, which puts the states back to their defaults.
void yGfx_SDL_DirectX::SetBaseRenderStates() {
    m_device->SetRenderState(YGLRS_CULLMODE, YGLCULL_NONE);
    m_device->SetRenderState(YGLRS_LIGHTING, 0);
    m_device->SetRenderState(YGLRS_ZENABLE, 0);
}

// Runs the start-up steps in dependency order. A false result has already been logged and shown to
// the user by the step that failed, so the caller need not report it again; what was made up to
// then is left to the destructor.
bool yGfx_SDL_DirectX::Init(uint16_t w, uint16_t h, uint8_t bits, bool fullscreen,
                            bool windowFrame) {
    // First, because OpenVideoMode sets the window attributes through m_direct3D before SDL makes
    // the window.
    if (!LoadDeviceLayer()) return false;
    if (!yGfx::Init(w, h, bits, fullscreen, windowFrame)) {
        yLog("yGfx_SDL_DirectX:Init, no memory for the surface manager!");
        TellUser(kMemoryText);
        return false;
    }
    // Surfaces reach the manager through the host, which can take the pointer only once the base
    // class has been started.
    m_surfaceHost->surfaceManager = GetSurfaceManager();
    yLog("yGfx_SDL:Init, Initialized SDL v%d.%d patch %d", SDL_MAJOR_VERSION, SDL_MINOR_VERSION,
         SDL_PATCHLEVEL);
    // Before the window opens, since SDL reads the centring variable when it makes the window.
    CentreWindow(w, h, fullscreen);
    if (!OpenWindowAndDevice(w, h, bits, fullscreen, windowFrame)) return false;
    // From here on surfaces can reach the device; until now the host has held none.
    m_surfaceHost->device = m_device.get();
    StartWatchingExposures();
    SetBaseRenderStates();
    ReadMaxTextureSize();
    // After the device, its base states and the texture limit are in place, because the text
    // layer's factories work on the running graphics system.
    CreateTextObjects();
    // Needs the device and m_width and m_height, from which it builds the first projection.
    SetViewport(0, 0, w, h);
    return CreateVertexRings();
}

bool yGfx_SDL_DirectX::LoadDeviceLayer() {
    if (!yGLInterface::LoadLibrary()) {
        yLog("yGfx_SDL_DirectX:Init, d3d8.dll was not found!");
        TellUser(kOpenGLText);
        return false;
    }
    // glGetString belongs to the core of OpenGL, so failing to find it means that entry points
    // cannot be resolved from the loaded library at all.
    if (!yGLInterface::FindEntryPoint("glGetString")) {
        yLog("yGfx_SDL_DirectX:Init, unable to resolve address of Direct3DCreate8!");
        TellUser(kOpenGLText);
        return false;
    }
    m_direct3D = yGLInterface::Create();
    if (!m_direct3D) {
        yLog("yGfx_SDL_DirectX:Init, unable to initialize D3D object, possible DX version does not match!");
        TellUser(kOpenGLText);
        return false;
    }
    return true;
}

void yGfx_SDL_DirectX::CentreWindow(uint16_t w, uint16_t h, bool fullscreen) {
    // SDL centres the window it makes; one that exists already is moved here.
    setenv("SDL_VIDEO_CENTERED", "1", 1);
    if (fullscreen) return;
    const yNativeWindow& native = yNativeWindow::Get();
    Display* dpy = static_cast<Display*>(native.display);
    // On a first start no handle is recorded yet and this is skipped; the environment variable
    // then does the centring.
    if (dpy && native.window != 0) {
        const int screen = DefaultScreen(dpy);
        // The 16-bit width is promoted to int, so the difference is signed: a screen of 1920 and a
        // window of 800 give x = 560, and a window larger than the screen gets a negative x and
        // hangs over both sides equally.
        const int x = (DisplayWidth(dpy, screen) - w) / 2;
        const int y = (DisplayHeight(dpy, screen) - h) / 2;
        XMoveWindow(dpy, native.window, x, y);
        XRaiseWindow(dpy, native.window);
        // Xlib buffers requests; the flush sends the move and the raise now instead of at some
        // later call.
        XFlush(dpy);
    }
}

bool yGfx_SDL_DirectX::OpenWindowAndDevice(uint16_t w, uint16_t h, uint8_t bits, bool fullscreen,
                                           bool windowFrame) {
    // The first attempt as asked; the second in a window.
    for (int attempt = 0; attempt < 2; ++attempt) {
        uint32_t flags = SDL_OPENGL;
        // The second attempt leaves SDL_FULLSCREEN out; a start that asked for a window uses the
        // same flags both times.
        flags |= (attempt == 0 && fullscreen) ? SDL_FULLSCREEN : (SDL_DOUBLEBUF | SDL_HWSURFACE);
        if (!windowFrame) flags |= SDL_NOFRAME;
        // A window that cannot be opened, or a display without a fitting colour format, ends the
        // start at once. Only a failed device creation leads to the second attempt.
        if (!OpenVideoMode(w, h, bits, flags)) return false;
        FillPresentParameters(w, h, fullscreen);
        if (!ChooseBackBufferFormat(w, h, bits)) return false;
        yGLResult lastError = YGL_OK;
        if (CreateDevice(&lastError)) return true;
        if (attempt == 1) {
            yLog("Failed again! We exit!");
            // No usable OpenGL context: OpenGL is missing for this program.
            if (lastError == YGLERR_NOTAVAILABLE) {
                TellUser(kOpenGLText);
            } else {
                TellUser(DeviceText(lastError).c_str());
            }
            return false;
        }
        yLog("Failed again! Trying different SDL video mode.");
        // The next SDL_SetVideoMode replaces the video surface, so the wrapper around the old one
        // has to go first.
        DestroyScreenSurface();
    }
    return false;
}

bool yGfx_SDL_DirectX::OpenVideoMode(uint16_t w, uint16_t h, uint8_t bits, uint32_t flags) {
    // Attributes of the GL context are read when SDL creates the window, so setting them after
    // SDL_SetVideoMode would have no effect on it.
    m_direct3D->SetWindowAttributes(bits);
    SDL_Surface* video = SDL_SetVideoMode(w, h, bits, flags);
    if (!video) {
        yLog("yGfx_SDL_DirectX:Init, no SDL surface was found!");
        TellUser(VideoModeText(w, h, bits, (flags & SDL_FULLSCREEN) != 0).c_str());
        return false;
    }
    yLog("yGfx_SDL:Init, Created Display Mode: %dx%d @ %d Bit", w, h, bits);
    // The window exists only now, and FillPresentParameters asks for its handle right after this
    // method returns.
    RecordWindowHandle();
    m_width = w;
    m_height = h;
    m_screenRect.Set(0, 0, w, h);
    m_bitsPerPixel = bits;
    m_bytesPerPixel = static_cast<uint8_t>(bits / 8);

    m_screenSurface.reset(new (std::nothrow) ySurface_SDL());
    if (!m_screenSurface) {
        yLog("yGfx_SDL_DirectX:Init, no memory for the screen surface!");
        TellUser(kMemoryText);
        return false;
    }
    m_screenSurface->Attach(video, false);
    // Edits the pixel format of SDL's own video surface in place, so code that reads the format
    // from the screen surface sees the alpha channel too.
    SetAlphaFormat(video->format, bits);
    return true;
}

void yGfx_SDL_DirectX::SetAlphaFormat(SDL_PixelFormat* pf, uint8_t bits) {
    // The fallback for depths without a row in kAlphaFormats: SDL's own value stays.
    m_alphaBits = pf->alpha;
    for (const AlphaFormatRow& row : kAlphaFormats) {
        if (row.bits == bits) {
            pf->Amask = row.mask;
            pf->Ashift = row.shift;
            pf->Aloss = row.loss;
            pf->alpha = row.alphaBits;
            m_alphaBits = row.alphaBits;
        }
    }
    // Only an alpha count of exactly 8 selects the 32-bit texture format. Depth 32 gives 8 and
    // A8R8G8B8; depth 16 gives 1 and A1R5G5B5.
    m_surfaceHost->textureFormat = m_alphaBits == 8 ? YGLFMT_A8R8G8B8 : YGLFMT_A1R5G5B5;
    yLog("yGfx_SDL_DirectX:Init, Created Display Mode: %dx%d @ %d Bit (%d,%d,%d, %d)", m_width,
         m_height, bits, CountBits(pf->Rmask), CountBits(pf->Gmask), CountBits(pf->Bmask),
         CountBits(pf->Amask));
}

// Starts from a fresh structure, so nothing from a failed first attempt carries over. The result
// outlives the start: Frame_Begin resets the device with it, and ReadScreen and MagnifyScreen take
// the screen size from it.
void yGfx_SDL_DirectX::FillPresentParameters(uint16_t w, uint16_t h, bool fullscreen) {
    m_presentParameters = yGLPresentParameters();
    m_presentParameters.backBufferWidth = w;
    m_presentParameters.backBufferHeight = h;
    // A preset, which stays in force when ChooseBackBufferFormat finds no mode of the wanted size.
    m_presentParameters.backBufferFormat = YGLFMT_A8R8G8B8;
    m_presentParameters.backBufferCount = 1;
    m_presentParameters.multiSampleType = 0;
    m_presentParameters.swapEffect = YGLSWAPEFFECT_COPY_VSYNC;
    // Requires the window to be open; only the handle is wanted here, so no place for the display
    // is passed.
    m_presentParameters.deviceWindow = ProgramWindow(nullptr);
    m_presentParameters.windowed = !fullscreen;
    m_presentParameters.enableAutoDepthStencil = false;
    m_presentParameters.autoDepthStencilFormat = YGLFMT_D16;
}

bool yGfx_SDL_DirectX::ChooseBackBufferFormat(uint16_t w, uint16_t h, uint8_t bits) {
    // The display's modes of exactly this size decide.
    const yGLFormat firstChoice = bits == 16 ? YGLFMT_X1R5G5B5 : YGLFMT_A8R8G8B8;
    const yGLFormat secondChoice = bits == 16 ? YGLFMT_R5G6B5 : YGLFMT_X8R8G8B8;
    // Both formats are looked for through the whole list before one is picked, so the first choice
    // wins wherever it stands in the adapter's order.
    bool haveFirst = false, haveSecond = false;
    const uint32_t modes = m_direct3D->GetAdapterModeCount();
    for (uint32_t i = 0; i < modes; ++i) {
        yGLDisplayMode m;
        // Modes that cannot be read or differ in either dimension do not count.
        if (!m_direct3D->EnumAdapterModes(i, &m) || m.width != w || m.height != h) continue;
        haveFirst = haveFirst || m.format == firstChoice;
        haveSecond = haveSecond || m.format == secondChoice;
    }
    if (haveFirst) {
        m_presentParameters.backBufferFormat = firstChoice;
    } else if (haveSecond) {
        m_presentParameters.backBufferFormat = secondChoice;
    }
    // Only a request for 16 bits can have brought in one of these two formats, by finding a
    // matching mode. With 32 bits the format is A8R8G8B8 or X8R8G8B8 here and the check passes.
    if (m_presentParameters.backBufferFormat == YGLFMT_X1R5G5B5 ||
        m_presentParameters.backBufferFormat == YGLFMT_R5G6B5) {
        yLog("yGfx_SDL_DirectX:Init, no compatible 32Bit color mode was found!");
        TellUser(k32BitText);
        return false;
    }
    return true;
}

// Tries the chosen back buffer format, then the desktop's. *lastError holds the result of the last
// try, from which OpenWindowAndDevice picks the text for the user.
bool yGfx_SDL_DirectX::CreateDevice(yGLResult* lastError) {
    *lastError = m_direct3D->CreateDevice(m_presentParameters, &m_device);
    if (*lastError == YGL_OK) return true;
    LogCreateFailure(*lastError);

    yGLDisplayMode desktop;
    m_direct3D->GetAdapterDisplayMode(&desktop);
    yLog("Trying video format from the current desktop (%d).", static_cast<int>(desktop.format));
    // Stored in the member, not in a copy, so that a later device reset uses the format the device
    // was made with.
    m_presentParameters.backBufferFormat = desktop.format;
    *lastError = m_direct3D->CreateDevice(m_presentParameters, &m_device);
    return *lastError == YGL_OK;
}

void yGfx_SDL_DirectX::StartWatchingExposures() {
    // The window's exposures make the next frame draw whole (Frame_End).
    yNativeWindow::WatchExposures();
    m_watchingExposures = true;
    // The count so far is the baseline: only exposures after this point make Frame_End force a
    // full redraw.
    m_exposuresSeen = yNativeWindow::Get().exposures;
}

void yGfx_SDL_DirectX::ReadMaxTextureSize() {
    yGLCaps caps;
    m_direct3D->GetDeviceCaps(&caps);
    // One limit serves both directions, so the smaller side decides.
    const uint32_t smaller = caps.maxTextureWidth < caps.maxTextureHeight ? caps.maxTextureWidth
                                                                          : caps.maxTextureHeight;
    const uint32_t rounded = NextPowerOfTwo(smaller);
    // A zero would leave surfaces no usable tile size, so 256 takes its place.
    m_surfaceHost->maxTextureSize = rounded ? rounded : 256u;
    yLog("- max texture size: %d", GetMaxTextureSize());
}

// Each buffer holds the four vertices of one quad. WriteQuad goes round the ring, so consecutive
// quads do not rewrite the buffer that was just drawn from.
bool yGfx_SDL_DirectX::CreateVertexRings() {
    // The templates were filled at construction.
    for (auto& b : m_transformedBuffers) {
        b = m_device->CreateVertexBuffer(4 * sizeof(yGLVertex), YGLFVF_XYZ_DIFFUSE_TEX1);
        if (!b) {
            yLog("yGfx_SDL_DirectX:Init, failed to create primary vertex buffer!");
            TellUser(kMemoryText);
            return false;
        }
    }
    for (auto& b : m_screenBuffers) {
        // The format flags have to describe the vertex struct exactly. XYZRHW marks positions
        // already in screen pixels, which pass by the view and projection matrices.
        b = m_device->CreateVertexBuffer(4 * sizeof(yGLScreenVertex), YGLFVF_XYZRHW_DIFFUSE_TEX1);
        if (!b) {
            yLog("yGfx_SDL_DirectX:Init, failed to create primary vertex buffer!");
            TellUser(kMemoryText);
            return false;
        }
    }
    return true;
}

int32_t yGfx_SDL_DirectX::GetMaxTextureSize() const {
    return static_cast<int32_t>(m_surfaceHost->maxTextureSize);
}

void yGfx_SDL_DirectX::LimitMaxTextureSize(int32_t limit) {
    // Limits below 1 count as 1, which also keeps a negative number from turning into a huge
    // unsigned one.
    const uint32_t p = NextPowerOfTwo(static_cast<uint32_t>(limit < 1 ? 1 : limit));
    // The limit can only go down: a larger value, or a zero from the rounding, changes nothing.
    if (p != 0 && p < m_surfaceHost->maxTextureSize) m_surfaceHost->maxTextureSize = p;
}

void yGfx_SDL_DirectX::SetDrawShortcuts(uint32_t shortcuts) {
    // Bits outside YDRAW_ALL are dropped.
    m_shortcuts = shortcuts & YDRAW_ALL;
    // The cell and unblended shortcuts rely on what is known of each tile's texels, so surfaces
    // are told to gather it only while one of the two is on. YDRAW_TEXTURE_ALONE depends on colour
    // and filter and needs none of it.
    m_surfaceHost->learnContent = (m_shortcuts & (YDRAW_CONTENT_CELLS | YDRAW_UNBLENDED)) != 0;
}

// Lends the wrapper without giving it away. The pointer is null before the window opens and goes
// stale when the window is opened again.
ySurface* yGfx_SDL_DirectX::GetScreenSurface() {
    return m_screenSurface.get();
}

void yGfx_SDL_DirectX::SetViewport(int x, int y, int w, int h) {
    yGfx::SetViewport(x, y, w, h);
    // The size test keeps the divisions below from dividing by zero; in that case the device keeps
    // its former projection.
    if (!m_device || w <= 0 || h <= 0) return;
    const float fw = static_cast<float>(m_width);
    const float fh = static_cast<float>(m_height);
    // A point p lands at (p + x) * w / m_width. With the full viewport (0, 0, m_width, m_height)
    // that is p itself, one unit to a pixel. On a screen 800 wide, x = 100 and w = 400 give the
    // range -100 to 1500, so 0 lands at 50 and 800 at 450. The larger y bound is passed as the
    // bottom, which makes y grow downwards.
    const yGLMatrix projection = yGLMatrix::OrthoOffCenterLH(
        static_cast<float>(-x), fw * fw / static_cast<float>(w) - static_cast<float>(x),
        fh * fh / static_cast<float>(h) - static_cast<float>(y), static_cast<float>(-y), 0.0f, 1.0f);
    m_device->SetTransform(YGLTS_PROJECTION, projection);
}

ySurface* yGfx_SDL_DirectX::CreateSurface() {
    // The surface shares ownership of the host, so it may outlive this display. Null when memory
    // runs out.
    return new (std::nothrow) ySurface_DirectX(m_surfaceHost);
}

// True means that a scene is open and the frame can be drawn. False means that none was begun, and
// the caller can try again with the next frame.
bool yGfx_SDL_DirectX::Frame_Begin() {
    if (!m_device) return false;
    const yGLResult level = m_device->TestCooperativeLevel();
    if (level == YGLERR_DEVICELOST) return false;
    if (level == YGLERR_DEVICENOTRESET) {
        if (m_device->Reset(m_presentParameters) != YGL_OK) return false;
        // A reset loses the render states and both matrices. Clearing m_identitySet makes the next
        // untransformed draw send the identity again, and the viewport goes back to the whole
        // screen whatever it was before.
        SetBaseRenderStates();
        m_identitySet = false;
        SetViewport(0, 0, m_width, m_height);
        SDL_ShowCursor(SDL_DISABLE);
    } else if (level != YGL_OK) {
        return false;
    }
    // The clear colour is always opaque: the top byte is set to 0xFF beside the packed colour.
    m_device->Clear(0xFF000000u | PackFloatRGB(m_clearColor[0], m_clearColor[1], m_clearColor[2]));
    m_device->BeginScene();
    return true;
}

int yGfx_SDL_DirectX::Frame_End() {
    // The answer when there is no device; it is logged below like a failed present.
    yGLResult result = YGLERR_INVALIDCALL;
    if (m_device) {
        m_device->EndScene();
        // A window exposed, resized or activated since the last frame may have lost its
        // picture: this frame is drawn and shown even when nothing in it changed.
        const uint32_t exposures = yNativeWindow::Get().exposures;
        // Tested for difference, not for greater, so a counter that wraps round still counts as
        // changed.
        if (exposures != m_exposuresSeen) {
            m_exposuresSeen = exposures;
            m_device->ForgetShown();
        }
        result = m_device->Present();
    }
    if (result != YGL_OK) {
        const char* name =
            NameOf(kPresentErrors, sizeof kPresentErrors / sizeof kPresentErrors[0], result);
        yLog("yGfx_SDL_DirectX:Frame_End, Present is not OK: %d (%s)", static_cast<int>(result),
             name ? name : "Unknown");
    }
    return static_cast<int>(result);
}

bool yGfx_SDL_DirectX::Reserved(uint32_t) {
    return false;
}

bool yGfx_SDL_DirectX::ReadScreen(SDL_Surface* target) {
    // Pixels are written below as four-byte values, so a target of another pixel size is refused.
    if (!m_device || !target || !target->format || target->format->BytesPerPixel != 4) return false;
    const uint32_t w = m_presentParameters.backBufferWidth;
    const uint32_t h = m_presentParameters.backBufferHeight;
    std::vector<uint8_t> argb;
    try {
        // Widened to size_t before multiplying, so the product is not formed in 32 bits. Running
        // out of memory becomes a false result instead of an exception.
        argb.resize(static_cast<size_t>(w) * h * 4);
    } catch (...) {
        return false;
    }
    // Read before the target is locked, so a failure here has no lock to undo.
    if (!m_device->GetFrontBufferData(argb.data(), w * 4)) return false;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
    // Copies the overlap from the top-left corner: a screen of 800 x 600 into a target of 640 x
    // 480 fills the target, and a larger target keeps its remaining pixels.
    const uint32_t cw = static_cast<uint32_t>(target->w) < w ? static_cast<uint32_t>(target->w) : w;
    const uint32_t ch = static_cast<uint32_t>(target->h) < h ? static_cast<uint32_t>(target->h) : h;
    for (uint32_t y = 0; y < ch; ++y) {
        const uint8_t* src = argb.data() + static_cast<size_t>(y) * w * 4;
        // Rows of the target are pitch bytes apart, which may be more than width times four.
        uint8_t* dst = static_cast<uint8_t*>(target->pixels) + static_cast<size_t>(y) * target->pitch;
        // SDL_MapRGB arranges the channels for the target's own format and sets the alpha bits, if
        // it has any, to opaque.
        for (uint32_t x = 0; x < cw; ++x) {
            // A8R8G8B8 in memory: blue, green, red, alpha.
            const uint32_t v = SDL_MapRGB(target->format, src[x * 4 + 2], src[x * 4 + 1], src[x * 4]);
            std::memcpy(dst + static_cast<size_t>(x) * 4, &v, 4);
        }
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    return true;
}

bool yGfx_SDL_DirectX::MagnifyScreen(const yRect& source, int x, int y, int zoom) {
    if (!m_device) return false;
    if (zoom < 1 || zoom > yGLDevice::kMaxZoom) {
        yLog("yGfx_SDL_DirectX:MagnifyScreen, zoom %d is not one of 1 .. %d!", zoom, int(yGLDevice::kMaxZoom));
        return false;
    }
    // The part of source on the screen, and its place in the copy.
    yRect part;
    source.Intersect(&part, yRect(0, 0, m_presentParameters.backBufferWidth, m_presentParameters.backBufferHeight));
    if (part.w <= 0 || part.h <= 0) return false;
    // The destination moves along with what was cut off the source. With source.x = -10, x = 20
    // and zoom 3 the part starts at 0 and goes to 20 + 10 * 3 = 50. The 64-bit sum cannot wrap,
    // and the range test below guards the casts back to 32 bits.
    const int64_t toX = int64_t(x) + int64_t(part.x - source.x) * zoom;
    const int64_t toY = int64_t(y) + int64_t(part.y - source.y) * zoom;
    if (toX < INT32_MIN || toX > INT32_MAX || toY < INT32_MIN || toY > INT32_MAX) return false;
    return m_device->Magnify(part, int32_t(toX), int32_t(toY), zoom);
}

// ---- drawing -------------------------------------------------------------------------

bool yGfx_SDL_DirectX::DrawSurface(ySurface* surface, int16_t x, int16_t y) {
    return DrawTiles(surface, x, y, DrawKind::Plain, nullptr);
}

bool yGfx_SDL_DirectX::DrawSurfaceSmooth(ySurface* surface, float x, float y) {
    return DrawTiles(surface, x, y, DrawKind::Smooth, nullptr);
}

bool yGfx_SDL_DirectX::DrawSurfaceClipped(ySurface* surface, yRect* clip, int16_t x, int16_t y) {
    // A missing or empty clip draws nothing and returns false before DrawTiles runs, so pending
    // modifiers stay for the next draw.
    if (!clip || clip->w <= 0 || clip->h <= 0) return false;
    return DrawTiles(surface, x, y, DrawKind::Clipped, clip);
}

// Fills the next buffer of a ring with one quad and returns it, or returns null when there is no
// buffer or it cannot be locked; the ring then stays where it is. Both vertex layouts work because
// they name these fields alike.
template <typename Vertex>
yGLVertexBuffer* yGfx_SDL_DirectX::WriteQuad(const Quad& q, Vertex (&quad)[4],
                                             std::unique_ptr<yGLVertexBuffer> (&ring)[kRingSize],
                                             uint32_t* next) {
    const float xs[4] = {q.left, q.right, q.left, q.right};
    const float ys[4] = {q.top, q.top, q.bottom, q.bottom};
    const float us[4] = {q.u0, q.u1, q.u0, q.u1};
    const float vs[4] = {q.v0, q.v0, q.v1, q.v1};
    yGLVertexBuffer* buffer = ring[*next].get();
    void* p = buffer ? buffer->Lock() : nullptr;
    if (!p) return nullptr;
    Vertex* v = static_cast<Vertex*>(p);
    // Only position and texture coordinates are set here. Depth, colour and, for screen vertices,
    // the reciprocal w come from the template, whose colours SetCornerColors has to have written
    // before.
    for (int i = 0; i < 4; ++i) {
        quad[i].x = xs[i];
        quad[i].y = ys[i];
        quad[i].u = us[i];
        quad[i].v = vs[i];
        v[i] = quad[i];
    }
    buffer->Unlock();
    *next = (*next + 1) % kRingSize;
    return buffer;
}

bool yGfx_SDL_DirectX::DrawQuad(bool screenSpace, const Quad& q) {
    yGLVertexBuffer* buffer =
        screenSpace ? WriteQuad(q, m_screenQuad, m_screenBuffers, &m_screenRing)
                    : WriteQuad(q, m_transformedQuad, m_transformedBuffers, &m_transformedRing);
    if (!buffer) return false;
    m_device->SetStreamSource(buffer);
    // Four strip vertices make two triangles, 0-1-2 and 1-2-3.
    m_device->DrawPrimitive(YGLPT_TRIANGLESTRIP, 0, 2);
    return true;
}

// True while one unit is one screen pixel (see SetViewport). The shortcuts that count on texels
// landing exactly on pixels ask this first.
bool yGfx_SDL_DirectX::ProjectionIsScreen() const {
    return m_viewport == yRect(0, 0, m_width, m_height);
}

// Draws parts of one tile in a single call. The rectangles are in texels of the tile, (ox, oy) is
// where the tile's corner lands, and tw and th turn texels into texture coordinates. A second list
// can join the batch without being copied together with the first.
bool yGfx_SDL_DirectX::DrawRects(const std::vector<yRect>& rects, const std::vector<yRect>* more,
                                 float ox, float oy, float tw, float th, uint32_t color) {
    const size_t count = rects.size() + (more ? more->size() : 0);
    // No rectangles count as success, which DrawTileCells relies on when one of its lists is
    // empty.
    if (count == 0) return true;
    // Six vertices a rectangle: the strip's two triangles, top-left, top-right,
    // bottom-left and top-right, bottom-left, bottom-right.
    const size_t vertices = count * 6;
    // The buffer size is passed in 32 bits, so counts whose byte size would not fit are refused.
    if (vertices > UINT32_MAX / sizeof(yGLVertex)) return false;
    if (!m_batch || m_batch->VertexCount() < vertices) {
        // The batch buffer is kept between draws and replaced only when too small. It starts at 96
        // vertices, 16 rectangles, and doubles: 20 rectangles need 120 vertices and get 192. If
        // doubling passes the 32-bit size limit, the exact count is used.
        size_t capacity = m_batch ? m_batch->VertexCount() : 0;
        if (capacity < 96) capacity = 96;
        while (capacity < vertices) capacity *= 2;
        if (capacity > UINT32_MAX / sizeof(yGLVertex)) capacity = vertices;
        m_batch = m_device->CreateVertexBuffer(static_cast<uint32_t>(capacity * sizeof(yGLVertex)),
                                               YGLFVF_XYZ_DIFFUSE_TEX1);
        if (!m_batch) return false;
    }
    void* p = m_batch->Lock();
    if (!p) return false;
    yGLVertex* v = static_cast<yGLVertex*>(p);
    for (size_t i = 0; i < count; ++i) {
        const yRect& r = i < rects.size() ? rects[i] : (*more)[i - rects.size()];
        const float left = ox + static_cast<float>(r.x), right = left + static_cast<float>(r.w);
        const float top = oy + static_cast<float>(r.y), bottom = top + static_cast<float>(r.h);
        // Position and texture coordinates come from the same rectangle: x = 32 and w = 16 in a
        // texture 64 wide give u from 0.5 to 0.75.
        const float u0 = static_cast<float>(r.x) / tw, u1 = static_cast<float>(r.x + r.w) / tw;
        const float v0 = static_cast<float>(r.y) / th, v1 = static_cast<float>(r.y + r.h) / th;
        const yGLVertex tl{left, top, 0.5f, color, u0, v0}, tr{right, top, 0.5f, color, u1, v0};
        const yGLVertex bl{left, bottom, 0.5f, color, u0, v1}, br{right, bottom, 0.5f, color, u1, v1};
        *v++ = tl;
        *v++ = tr;
        *v++ = bl;
        *v++ = tr;
        *v++ = bl;
        *v++ = br;
    }
    m_batch->Unlock();
    m_device->SetStreamSource(m_batch.get());
    // Two triangles for each rectangle.
    return m_device->DrawPrimitive(YGLPT_TRIANGLELIST, 0, static_cast<uint32_t>(count * 2));
}

// Draws a tile from its cell lists; a cell in neither list is not drawn at all. When unblended is
// allowed, the opaque cells go out with blending off, which gives the same pixels because
// source-alpha blending at full alpha is a plain replacement.
bool yGfx_SDL_DirectX::DrawTileCells(const yTextureTile& tile, float ox, float oy, uint32_t color,
                                     bool unblended) {
    const float tw = static_cast<float>(tile.textureWidth);
    const float th = static_cast<float>(tile.textureHeight);
    const yTileContent& c = tile.content;
    if (!unblended) return DrawRects(c.opaque, &c.mixed, ox, oy, tw, th, color);
    m_device->SetRenderState(YGLRS_ALPHABLENDENABLE, 0);
    const bool ok = DrawRects(c.opaque, nullptr, ox, oy, tw, th, color);
    // Switched back on even if the first batch failed: the mixed cells need it, and so does any
    // tile drawn after this one.
    m_device->SetRenderState(YGLRS_ALPHABLENDENABLE, 1);
    return ok && DrawRects(c.mixed, nullptr, ox, oy, tw, th, color);
}

namespace {

// The screen pixels [from, to) along one axis that a tile's filtered draw makes from its
// used texels alone. The tile starts `offset` texels into the surface, holds `used`
// texels of a texture `extent` wide, and the surface's coordinate p lands on the screen
// at (p - c) * scale + c + pos (scale > 0). A texture filled to its edge reaches only
// used texels, its wrap included: the whole axis. Otherwise the texel coordinate of a
// pixel's centre (texel centres at i + 0.5) must lie in [1.5, used - 1.5], a texel to
// spare on each side, and one more pixel is given up on each side for rounding. The
// span is clipped to [0, limit) and may be empty.
void OpaqueSpan(int32_t offset, int32_t used, int32_t extent, bool inset, float c, float scale,
                float pos, int32_t limit, int32_t* from, int32_t* to) {
    if (used >= extent) {
        *from = 0;
        *to = limit;
        return;
    }
    // Texel coordinate t of the tile's own coordinate q: t = q, or with the inset
    // t = 0.5 + q (extent - 1) / extent.
    auto own = [&](double t) { return inset ? (t - 0.5) * extent / (extent - 1.0) : t; };
    auto screen = [&](double q) { return (offset + q - c) * scale + c + pos; };
    // Example without inset: offset 0, used 40, extent 64, c 20, scale 2, pos 110 put texel p at
    // 2p + 90. Texel 1.5 lands at 93 and gives first pixel 94; texel 38.5 lands at 167 and gives
    // the end 166. The kept span is [94, 166) out of the 90 to 170 that the used texels cover.
    double f = std::ceil(screen(own(1.5)) - 0.5) + 1.0;  // first pixel kept
    double t = std::floor(screen(own(used - 1.5)) - 0.5); // one past the last kept
    if (f < 0.0) f = 0.0;
    if (t > limit) t = limit;
    *from = static_cast<int32_t>(f);
    *to = t > f ? static_cast<int32_t>(t) : *from;
}

}  // namespace

// Draws an enlarged or shrunken surface of opaque tiles with blending off wherever filtering
// cannot bring in unused texels. The vertices are placed at x and y and the view matrix scales
// them; posX, posY, cx and cy repeat that mapping so that OpaqueSpan can work out the same screen
// pixels.
bool yGfx_SDL_DirectX::DrawOpaqueScaled(const ySurface_DirectX& s, float x, float y, float posX,
                                        float posY, float cx, float cy, float scaleX, float scaleY,
                                        bool inset) {
    const int32_t W = m_width, H = m_height;
    bool ok = true;
    m_device->SetRenderState(YGLRS_SCISSORTESTENABLE, 1);
    for (const yTextureTile& tile : s.tiles) {
        const float tw = static_cast<float>(tile.textureWidth);
        const float th = static_cast<float>(tile.textureHeight);
        const float left = x + static_cast<float>(tile.x), top = y + static_cast<float>(tile.y);
        const float u0 = inset ? 0.5f / tw : 0.0f, u1 = inset ? 1.0f - 0.5f / tw : 1.0f;
        const float v0 = inset ? 0.5f / th : 0.0f, v1 = inset ? 1.0f - 0.5f / th : 1.0f;

        // 1. The inside: the pixels made from opaque texels only.
        int32_t x0, x1, y0, y1;
        OpaqueSpan(tile.x, tile.usedWidth, tile.textureWidth, inset, cx, scaleX, posX, W, &x0, &x1);
        OpaqueSpan(tile.y, tile.usedHeight, tile.textureHeight, inset, cy, scaleY, posY, H, &y0, &y1);
        // With all four bounds at 0 the part below the inside becomes the whole screen and the
        // others are empty, so the tile is drawn once, blended.
        if (x1 <= x0 || y1 <= y0) x0 = x1 = y0 = y1 = 0;  // none: all of it blended

        // 2. The inside unblended, then the four strips around it blended: every pixel
        //    of the screen lies in exactly one part, and each part draws the same quad.
        struct Part {
            yRect rect;
            bool blended;
        };
        // On a screen of 800 x 600 with the inside at 100 to 300 by 50 to 200, the strips are 800
        // x 50, 800 x 400, 100 x 150 and 500 x 150. With the inside's 200 x 150 they add up to the
        // 480000 pixels of the screen, so no pixel is blended twice.
        const Part parts[] = {
            {yRect(x0, y0, x1 - x0, y1 - y0), false},
            {yRect(0, 0, W, y0), true},
            {yRect(0, y1, W, H - y1), true},
            {yRect(0, y0, x0, y1 - y0), true},
            {yRect(x1, y0, W - x1, y1 - y0), true},
        };
        // No null test is needed: ContentShortcuts reports a surface as opaque only if each of its
        // tiles has a texture.
        m_device->SetTexture(0, tile.texture.get());
        for (const Part& part : parts) {
            if (part.rect.w <= 0 || part.rect.h <= 0) continue;
            m_device->SetScissorRect(part.rect);
            m_device->SetRenderState(YGLRS_ALPHABLENDENABLE, part.blended ? 1 : 0);
            // The full quad is sent for each part and the scissor does the cutting. Cutting the
            // vertices instead would change the interpolation and could show seams between the
            // parts.
            if (!DrawQuad(false, {left, top, left + tw, top + th, u0, v0, u1, v1})) {
                ok = false;
                break;
            }
        }
        if (!ok) break;
    }
    // Reached after a failed quad as well, so later draws do not inherit the scissor or the
    // missing blending.
    m_device->SetRenderState(YGLRS_ALPHABLENDENABLE, 1);
    m_device->SetRenderState(YGLRS_SCISSORTESTENABLE, 0);
    return ok;
}

bool yGfx_SDL_DirectX::DrawTiles(ySurface* surface, float x, float y, DrawKind kind, yRect* clip) {
    // Only texture surfaces, and only with a device.
    ySurface_DirectX* s = surface && surface->kind == YSURFACE_DIRECTX
                              ? dynamic_cast<ySurface_DirectX*>(surface)
                              : nullptr;
    // A surface that cannot be drawn here is refused before any modifier is used up.
    if (!s || !m_device) return false;
    ySurfaceManagerLock lock(GetSurfaceManager());
    // Before anything below reads the tiles. The lock above is held until the method returns.
    s->Prepare();

    TileDraw d;
    d.kind = kind;
    d.clip = clip;
    // These steps depend on their order. The target rectangle becomes a scale, which
    // SetViewTransform then puts into the matrix and clears; the corner colours have to be known
    // before SetDrawStates decides whether the texture can be used alone.
    const bool targetUsed = FitTargetRect(*s, kind, &x, &y);
    const bool transformed = SetViewTransform(*s, x, y, &d);
    d.altered = transformed || targetUsed;
    SetCornerColors(*s, &d);
    SetDrawStates(&d);
    d.repeat = m_modifiers.HasRepeat();
    d.repeatX = static_cast<float>(m_modifiers.repeatX);
    d.repeatY = static_cast<float>(m_modifiers.repeatY);
    // Vertices in screen pixels skip both matrices, so only a clipped draw that was not scaled,
    // rotated or fitted to a target may use them.
    d.screenSpace = kind == DrawKind::Clipped && !d.altered;
    // The clip comes in relative to the surface and is moved to where the vertices are; the
    // caller's rectangle is changed by this. With a view transform d.x and d.y are 0, and the clip
    // stays in the surface's own coordinates.
    if (clip) {
        clip->x += static_cast<int32_t>(d.x);
        clip->y += static_cast<int32_t>(d.y);
    }

    const bool drawn = DrawSurfaceTiles(*s, d);
    // Leaves no tile's texture bound once the surface is done.
    m_device->SetTexture(0, nullptr);
    if (!drawn) return false;
    EndDraw();
    return true;
}

// Turns a target rectangle into a scale about the surface's centre and a matching position. A
// surface of 100 x 50 and the target (10, 20, 200, 100) give scale 2 and position (60, 45);
// growing about the centre moves the left edge to 60 + 50 - 100 = 10, as asked.
bool yGfx_SDL_DirectX::FitTargetRect(const ySurface_DirectX& s, DrawKind kind, float* x, float* y) {
    if (!m_modifiers.HasTarget()) return false;
    const yRect t = m_modifiers.target;
    // An empty surface would divide by zero; its position and scale stay as they were.
    if (s.width != 0 && s.height != 0) {
        const float sw = static_cast<float>(s.width);
        const float sh = static_cast<float>(s.height);
        // Replaces any scale set for this draw instead of multiplying with it.
        m_modifiers.scaleX = static_cast<float>(t.w) / sw;
        m_modifiers.scaleY = static_cast<float>(t.h) / sh;
        // Smooth draws keep half pixels, the others stay on whole ones: a target 201 wide at x =
        // 10 puts a surface 100 wide at 60.5 or at 60.
        if (kind == DrawKind::Smooth) {
            *x = static_cast<float>(t.x) + (static_cast<float>(t.w) - sw) / 2.0f;
            *y = static_cast<float>(t.y) + (static_cast<float>(t.h) - sh) / 2.0f;
        } else {
            *x = static_cast<int16_t>(t.x + (t.w - static_cast<int32_t>(s.width)) / 2);
            *y = static_cast<int16_t>(t.y + (t.h - static_cast<int32_t>(s.height)) / 2);
        }
    }
    // Cleared even when the surface was empty, so a target serves one draw.
    m_modifiers.target.Clear();
    return true;
}

bool yGfx_SDL_DirectX::SetViewTransform(const ySurface_DirectX& s, float x, float y, TileDraw* d) {
    const bool transformed = m_modifiers.HasTransform();
    d->scaleX = m_modifiers.scaleX;
    d->scaleY = m_modifiers.scaleY;
    // Noted before the modifier is cleared below, because DrawSurfaceTiles must not use scissor
    // rectangles on a rotated surface.
    d->rotated = m_modifiers.rotation != 0.0f;
    d->posX = x;
    d->posY = y;
    d->x = x;
    d->y = y;
    if (transformed) {
        const float cx = static_cast<float>(s.width) / 2.0f;
        const float cy = static_cast<float>(s.height) / 2.0f;
        // Scales and rotates about the surface's centre, then moves it to (x, y). The factor turns
        // degrees into radians: 90 becomes about 1.5708.
        const yGLMatrix view = yGLMatrix::Transformation2D(
            cx, cy, m_modifiers.scaleX, m_modifiers.scaleY, 0.0f, cx, cy,
            m_modifiers.rotation * 0.017453292f, x, y, 0.0f);
        m_device->SetTransform(YGLTS_VIEW, view);
        m_identitySet = false;
        m_modifiers.rotation = 0.0f;
        m_modifiers.scaleX = m_modifiers.scaleY = 1.0f;
        // The matrix now holds the position, so the vertices start from 0; adding it there as well
        // would move the surface twice. posX and posY keep the real place.
        d->x = d->y = 0.0f;
    } else if (!m_identitySet) {
        // The identity is sent only after a transformed draw or a device reset, which saves a
        // matrix change on runs of plain draws.
        m_device->SetTransform(YGLTS_VIEW, m_identity);
        m_identitySet = true;
    }
    return transformed;
}

void yGfx_SDL_DirectX::SetCornerColors(const ySurface_DirectX& s, TileDraw* d) {
    const bool tinted = m_modifiers.HasTint();
    for (int i = 0; i < 4; ++i) {
        const yFloatColor& c = s.corners[i];
        if (tinted) {
            // A tint replaces the corner colours and their alpha altogether.
            d->colors[i] = DeviceColor(m_modifiers.tintR, m_modifiers.tintG, m_modifiers.tintB, m_modifiers.alpha);
        } else {
            // An alpha modifier other than 1 replaces the corner's alpha and is not multiplied
            // with it: corner 0.5 with modifier 0.25 gives 0.25, and with modifier 1 it stays 0.5.
            d->colors[i] = DeviceColor(c.r, c.g, c.b, m_modifiers.alpha != 1.0f ? m_modifiers.alpha : c.a);
        }
        // Both templates get the colours, whichever of them the draw will use.
        m_transformedQuad[i].color = d->colors[i];
        m_screenQuad[i].color = d->colors[i];
    }
    if (tinted) m_modifiers.tintR = m_modifiers.tintG = m_modifiers.tintB = 1.0f;
    const uint32_t* colors = d->colors;
    // Cell batches carry a single colour, so they are possible only when the four corners agree.
    d->oneColor = colors[0] == colors[1] && colors[0] == colors[2] && colors[0] == colors[3];
}

// Sets the filter, combining, addressing and blending states anew for each surface, so nothing
// depends on the draw before. It has to run after SetCornerColors and before EndDraw, as it reads
// the colours and the repeat counts.
void yGfx_SDL_DirectX::SetDrawStates(TileDraw* d) {
    const bool linear = d->kind == DrawKind::Smooth || d->altered;
    const uint32_t filter = linear ? YGLTEXF_LINEAR : YGLTEXF_POINT;
    // Saved for DrawSurfaceTiles, since the modifier itself is cleared at the end of this method.
    d->additive = m_modifiers.additive;
    // Texels times opaque white are the texels: a point-sampled draw of that colour takes
    // the texture alone, the simplest program for the renderer (with the software
    // renderer a one-to-one, unblended one is a plain copy of the texels). Filtered draws
    // keep the product: the software renderer filters the texture alone by another path,
    // whose rounding differs.
    bool white = (m_shortcuts & YDRAW_TEXTURE_ALONE) != 0 && !linear;
    // A single corner of another colour is enough to need the product.
    for (const uint32_t c : d->colors) white = white && c == 0xFFFFFFFFu;
    const uint32_t op = white ? YGLTOP_SELECTARG1 : YGLTOP_MODULATE;
    m_device->SetTextureStageState(0, YGLTSS_COLOROP, op);
    m_device->SetTextureStageState(0, YGLTSS_ALPHAOP, op);
    m_device->SetTextureStageState(0, YGLTSS_MAGFILTER, filter);
    m_device->SetTextureStageState(0, YGLTSS_MINFILTER, filter);
    // A point-sampled draw of the texture alone, one texel to a window pixel, reads texels
    // of the texture only, so edge clamping gives what wrapping gives; the renderer copies
    // such draws only when they are clamped. Repeated draws, and draws through another
    // viewport (which scales them, so that an edge pixel may sample beyond the texture),
    // wrap.
    const bool oneToOne = !m_modifiers.HasRepeat() && ProjectionIsScreen();
    const uint32_t address = white && oneToOne ? YGLTADDRESS_CLAMP : YGLTADDRESS_WRAP;
    m_device->SetTextureStageState(0, YGLTSS_ADDRESSU, address);
    m_device->SetTextureStageState(0, YGLTSS_ADDRESSV, address);
    m_device->SetRenderState(YGLRS_ALPHABLENDENABLE, 1);
    m_device->SetRenderState(YGLRS_SRCBLEND, YGLBLEND_SRCALPHA);
    // Additive draws add the texel, weighted by its alpha, to what is on the screen; the others
    // fade the screen by the remaining alpha.
    m_device->SetRenderState(YGLRS_DESTBLEND, d->additive ? YGLBLEND_ONE : YGLBLEND_INVSRCALPHA);
    m_device->SetRenderState(YGLRS_SCISSORTESTENABLE, 0);
    m_modifiers.additive = false;
}

// Answers from the surface's cache while Content() returns the value stored with it, and walks the
// tiles again when it differs. The answer is right only as long as that value changes with the
// texels.
const yContentShortcuts& yGfx_SDL_DirectX::ContentShortcuts(ySurface_DirectX& s) {
    yContentShortcuts& c = s.shortcuts;
    if (c.content == s.Content()) return c;
    c.content = s.Content();
    // A surface without tiles is not called opaque, so it stays off the unblended path.
    c.allOpaque = !s.tiles.empty();
    for (const yTextureTile& tile : s.tiles) {
        // One tile without a texture, with unknown content or with a texel that is not opaque
        // rules out the whole surface.
        c.allOpaque = c.allOpaque && tile.texture && tile.content.known && tile.content.allOpaque;
    }
    return c;
}

bool yGfx_SDL_DirectX::DrawSurfaceTiles(ySurface_DirectX& s, const TileDraw& d) {
    // The shortcuts this draw can take (yDrawShortcut); each gives the plain picture.
    const bool onScreen = d.kind == DrawKind::Plain && !d.repeat && ProjectionIsScreen();
    // An additive draw needs what is already on the screen, and a colour with alpha below 255 lets
    // it show through; neither may skip blending.
    bool opaqueColor = !d.additive;
    for (uint32_t c : d.colors) opaqueColor = opaqueColor && (c >> 24) == 0xFF;
    // Cells need texels on whole pixels, so scaled, rotated, fitted, repeated and clipped draws
    // take whole quads instead.
    const bool cells = (m_shortcuts & YDRAW_CONTENT_CELLS) && onScreen && !d.altered && d.oneColor;
    const bool unblended = (m_shortcuts & YDRAW_UNBLENDED) && opaqueColor;
    // A rotated tile does not fill an upright scissor rectangle, and OpaqueSpan expects a positive
    // scale, so mirrored or rotated surfaces take the ordinary path.
    if (unblended && onScreen && d.altered && !d.rotated && d.scaleX > 0.0f && d.scaleY > 0.0f &&
        ContentShortcuts(s).allOpaque) {
        // The same centre as in SetViewTransform; with another one the spans would not match the
        // pixels the matrix produces.
        const float cx = static_cast<float>(s.width) / 2.0f;
        const float cy = static_cast<float>(s.height) / 2.0f;
        return DrawOpaqueScaled(s, d.x, d.y, d.posX, d.posY, cx, cy, d.scaleX, d.scaleY,
                                s.tiles.size() > 1);
    }

    for (const yTextureTile& tile : s.tiles) {
        if (!tile.texture) continue;  // never made: nothing to draw from
        // A tile whose content is not known yet is drawn as one blended quad, which gives the same
        // picture.
        if (cells && tile.content.known) {
            m_device->SetTexture(0, tile.texture.get());
            const float ox = d.x + static_cast<float>(tile.x);
            const float oy = d.y + static_cast<float>(tile.y);
            if (!DrawTileCells(tile, ox, oy, d.colors[0], unblended)) return false;
            continue;
        }
        if (!DrawTileQuad(s, tile, d)) return false;
    }
    return true;
}

bool yGfx_SDL_DirectX::DrawTileQuad(const ySurface_DirectX& s, const yTextureTile& tile,
                                    const TileDraw& d) {
    const float tw = static_cast<float>(tile.textureWidth);
    const float th = static_cast<float>(tile.textureHeight);
    const float ox = d.x + static_cast<float>(tile.x);
    const float oy = d.y + static_cast<float>(tile.y);
    // A repeated tile grows and its coordinates run past 1, where the texture wraps: 64 texels
    // with repeatX = 3 make a quad 192 wide with u from 0 to 3.
    Quad q{ox, oy, ox + (d.repeat ? tw * d.repeatX : tw), oy + (d.repeat ? th * d.repeatY : th),
           0.0f, 0.0f, 1.0f, 1.0f};
    if (d.kind == DrawKind::Clipped) {
        if (!ClipTileQuad(tile, d, ox, oy, &q)) return true;  // nothing of it in the clip
    } else {
        // Linear filtering at a tile's rim would mix in texels from the opposite edge through
        // wrapping. Half a texel of inset prevents that: a texture 64 wide is sampled from
        // 0.0078125 to 0.9921875.
        const bool inset = d.kind == DrawKind::Smooth || (d.altered && s.tiles.size() > 1);
        if (inset) {
            q.u0 = 0.5f / tw;
            q.u1 = 1.0f - 0.5f / tw;
            q.v0 = 0.5f / th;
            q.v1 = 1.0f - 0.5f / th;
        }
        // After the inset on purpose: the far coordinates of a repeated tile have to be the full
        // counts.
        if (d.repeat) {
            q.u1 = d.repeatX;
            q.v1 = d.repeatY;
        }
    }
    m_device->SetTexture(0, tile.texture.get());
    return DrawQuad(d.screenSpace, q);
}

// Cuts the quad to the clip and works the texture coordinates out from the cut edges. A tile 64
// wide at 100 with a clip from 120 to 150 gives u from 20 / 64 = 0.3125 to 50 / 64 = 0.78125. ox
// and oy are passed apart because the edges in *q change on the way. False means that nothing is
// left to draw.
bool yGfx_SDL_DirectX::ClipTileQuad(const yTextureTile& tile, const TileDraw& d, float ox,
                                    float oy, Quad* q) {
    const float tw = static_cast<float>(tile.textureWidth);
    const float th = static_cast<float>(tile.textureHeight);
    const float cx0 = static_cast<float>(d.clip->x), cy0 = static_cast<float>(d.clip->y);
    const float cx1 = cx0 + static_cast<float>(d.clip->w);
    const float cy1 = cy0 + static_cast<float>(d.clip->h);
    if (cx0 > q->left) q->left = cx0;
    if (cx1 < q->left) return false;
    if (cx1 < q->right) q->right = cx1;
    if (cy0 > q->top) q->top = cy0;
    if (cy1 < q->top) return false;
    if (cy1 < q->bottom) q->bottom = cy1;
    q->u0 = (q->left - ox) / tw;
    q->u1 = (q->right - ox) / tw;
    // Catches a clip that starts beyond the tile: for that tile and a clip at 200 the left edge
    // moves to 200 while the right stays at 164, so u1 = 1.0 is below u0 = 1.5625.
    if (q->u1 < q->u0) return false;
    q->v0 = (q->top - oy) / th;
    q->v1 = (q->bottom - oy) / th;
    if (q->v1 < q->v0) return false;
    if (!d.screenSpace) {
        // Drawn in by half a texel; without a transform OpenGL's pixel centres already
        // land the texels on the pixels.
        q->u0 += 0.5f / tw;
        q->u1 -= 0.5f / tw;
        q->v0 += 0.5f / th;
        q->v1 -= 0.5f / th;
    }
    return true;
}

// Puts the full texture coordinates back into both templates and clears the modifiers that are
// read right through a draw. Target, scale, rotation, tint and additive are cleared earlier, in
// the steps that use them.
void yGfx_SDL_DirectX::EndDraw() {
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        m_transformedQuad[i].u = m_screenQuad[i].u = uv[i][0];
        m_transformedQuad[i].v = m_screenQuad[i].v = uv[i][1];
    }
    m_modifiers.repeatX = m_modifiers.repeatY = 0;
    m_modifiers.alpha = 1.0f;
}
