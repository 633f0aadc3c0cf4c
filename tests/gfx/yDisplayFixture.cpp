/*
 * Brings SDL video and the display back-end up for a test, draws through them and checks the
 * picture that comes back. SetUp creates the graphics object but leaves its Init to StartGfx,
 * which has to run before surfaces are made or frames drawn. Surfaces are painted from a function
 * of (x, y), and the same kind of function later gives the expected colours, so a test can use one
 * formula for both. After a frame ends, a yScreenPicture copies the screen into memory for pixel
 * comparison. Comparisons return text, empty when the pixels match.
 */
#include "yDisplayFixture.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/yGLDevice.h"
#include "gfx/yNativeWindow.h"
#include "gfx/ySurfaceManager.h"

// Alpha is left out, as it is in the == of yTestColor. The longest text, "(255, 255, 255)", fits
// the buffer easily.
std::string ToString(const yTestColor& c) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%d, %d, %d)", c.r, c.g, c.b);
    return buf;
}

// The casts wrap modulo 256: (40, 50) gives red 283 - 256 = 27, green 261 - 256 = 5 and blue 26 *
// 3 + 50 = 128. Because 7 and 5 are odd, red is different for each x from 0 to 255 and green for
// each y, so a shifted or mirrored copy shows up.
yTestColor Pattern(int x, int y) {
    return {static_cast<uint8_t>(x * 7 + 3), static_cast<uint8_t>(y * 5 + 11),
            static_cast<uint8_t>((x ^ y) * 3 + 50), 255};
}

yScreenPicture::yScreenPicture(yGfx& gfx) {
    m_surface = SDL_CreateRGBSurface(SDL_SWSURFACE, gfx.GetWidth(), gfx.GetHeight(), 32,
                                    0x000000FF, 0x0000FF00, 0x00FF0000, 0);
    // When no surface could be made, the && skips the read and the picture stays invalid.
    m_valid = m_surface && gfx.ReadScreen(m_surface);
}

yScreenPicture::~yScreenPicture() {
    if (m_surface) SDL_FreeSurface(m_surface);
}

yTestColor yScreenPicture::At(int x, int y) const {
    // Outside the picture, or without a surface, the result is the default colour: black with
    // alpha 255.
    if (!m_surface || x < 0 || y < 0 || x >= m_surface->w || y >= m_surface->h) return {};
    // Rows are stepped by pitch, not by w * 4, since SDL may pad them.
    const uint8_t* p = static_cast<const uint8_t*>(m_surface->pixels) +
                       static_cast<size_t>(y) * m_surface->pitch + static_cast<size_t>(x) * 4;
    return {p[0], p[1], p[2], 255};
}

namespace {

// The GL vendor library and Mesa's software driver are loaded when SDL opens OpenGL and
// unloaded again at SDL_Quit. Their one-time allocations then show up in the leak check
// as leaks of an unknown module, which no suppression can name. While they are loaded
// they are marked never to be unloaded (RTLD_NOLOAD | RTLD_NODELETE), so they keep their
// names to the end and the suppressions for them apply.
int PinIfDriver(dl_phdr_info* info, size_t, void*) {
    const char* name = info->dlpi_name;
    // The main program is listed with an empty name. Returning 0 here and below keeps
    // dl_iterate_phdr going to the next library.
    if (!name || !*name) return 0;
    const char* parts[] = {"_dri.so", "libGLX_mesa", "libglapi", "libgallium", "libLLVM"};
    for (const char* part : parts) {
        if (std::strstr(name, part)) {
            dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            break;
        }
    }
    return 0;
}

void PinGLDriver() { dl_iterate_phdr(PinIfDriver, nullptr); }

}  // namespace

void yDisplayTest::SetUp() {
    // A failing start-up must never wait for a click here.
    setenv("PITCHGAUGE_MESSAGEBOX", "stderr", 1);
    // Video starts as the program starts it: in a window, the window's own back buffer.
    yGfx_SDL_DirectX::PrepareVideo(false);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Set only once SDL_Init has succeeded: the ASSERT above leaves SetUp on failure, and TearDown
    // still runs.
    sdlUp = true;
    gfx = std::make_unique<yGfx_SDL_DirectX>();
    yGfx::SetInstance(gfx.get());
}

void yDisplayTest::TearDown() {
    // Has to come before SDL_Quit, while the drivers are still loaded; RTLD_NOLOAD finds nothing
    // afterwards.
    PinGLDriver();
    gfx.reset();
    yGfx::SetInstance(nullptr);
    yNativeWindow::Set(nullptr, 0);
    if (sdlUp) SDL_Quit();
    sdlUp = false;
}

bool yDisplayTest::StartGfx(uint16_t w, uint16_t h, uint8_t bits) {
    const bool ok = gfx->Init(w, h, bits, false, true);
    // bits is cast to int because a uint8_t would be streamed as a character.
    EXPECT_TRUE(ok) << "Init(" << w << ", " << h << ", " << int(bits) << ") failed";
    return ok;
}

void yDisplayTest::Paint(ySurface* s, const std::function<yTestColor(int, int)>& paint) {
    // A failed lock ends Paint only; the caller carries on with an unpainted surface.
    ASSERT_TRUE(s->Lock(YLOCK_WRITE));
    for (int y = 0; y < s->height; ++y) {
        for (int x = 0; x < s->width; ++x) {
            const yTestColor c = paint(x, y);
            const uint8_t rgba[4] = {c.r, c.g, c.b, c.a};
            s->SetPixel32(static_cast<int16_t>(x), static_cast<int16_t>(y), rgba);
        }
    }
    s->Unlock();
}

ySurface_DirectX* yDisplayTest::MakeSurface(int w, int h,
                                            const std::function<yTestColor(int, int)>& paint,
                                            int* idOut) {
    ySurfaceManager* m = gfx->GetSurfaceManager();
    const int id = m ? m->Create(w, h) : -1;
    // Written before the surface is checked, so the caller gets an id on failure too, -1 when
    // there is no manager.
    if (idOut) *idOut = id;
    auto* s = dynamic_cast<ySurface_DirectX*>(m ? m->Get(id) : nullptr);
    if (!s) {
        ADD_FAILURE() << "no texture surface of " << w << "x" << h;
        return nullptr;
    }
    Paint(s, paint);
    return s;
}

void yDisplayTest::Frame(const std::function<void()>& draw) {
    gfx->SetClearColor(0, 0, 0, 1);
    ASSERT_TRUE(gfx->Frame_Begin());
    draw();
    ASSERT_EQ(gfx->Frame_End(), 0);
}

yGLDrawCounts Minus(const yGLDrawCounts& later, const yGLDrawCounts& earlier) {
    yGLDrawCounts d;
    d.draws = later.draws - earlier.draws;
    d.triangles = later.triangles - earlier.triangles;
    d.unblended = later.unblended - earlier.unblended;
    d.scissored = later.scissored - earlier.scissored;
    d.executed = later.executed - earlier.executed;
    d.presents = later.presents - earlier.presents;
    d.unchanged = later.unchanged - earlier.unchanged;
    return d;
}

std::string ToString(const yGLDrawCounts& c) {
    return std::to_string(c.draws) + " draws, " + std::to_string(c.triangles) + " triangles, " +
           std::to_string(c.unblended) + " unblended, " + std::to_string(c.scissored) +
           " scissored, " + std::to_string(c.executed) + " executed; " +
           std::to_string(c.presents) + " frames presented, " + std::to_string(c.unchanged) +
           " unchanged";
}

std::string yDisplayTest::SameAsPlain(uint32_t shortcuts, const std::function<void()>& underlay,
                                      const std::function<void()>& scene, yGLDrawCounts* counts) {
    const int w = gfx->GetWidth(), h = gfx->GetHeight();
    auto draw = [&](uint32_t set, yGLDrawCounts* drawn) {
        gfx->SetDrawShortcuts(set);
        gfx->SetClearColor(0.25f, 0.5f, 0.75f, 1.0f);
        EXPECT_TRUE(gfx->Frame_Begin());
        if (underlay) underlay();
        // Read after the underlay and again before Frame_End, so the difference covers the scene's
        // own calls alone.
        const yGLDrawCounts before = gfx->GetDevice()->Counts();
        scene();
        if (drawn) *drawn = Minus(gfx->GetDevice()->Counts(), before);
        EXPECT_EQ(gfx->Frame_End(), 0);
        gfx->SetDrawShortcuts(YDRAW_ALL);
        yScreenPicture p(*gfx);
        EXPECT_TRUE(p.Valid());
        std::vector<yTestColor> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out.push_back(p.At(x, y));
        return out;
    };
    const std::vector<yTestColor> fast = draw(shortcuts, counts);
    const std::vector<yTestColor> plain = draw(0, nullptr);
    std::string out;
    int bad = 0;
    for (size_t i = 0; i < plain.size() && i < fast.size(); ++i) {
        if (fast[i] == plain[i]) continue;
        if (bad++ < 4)
            out += "pixel (" + std::to_string(i % w) + ", " + std::to_string(i / w) + "): plain " +
                   ToString(plain[i]) + ", with the shortcuts " + ToString(fast[i]) + "\n";
    }
    if (bad) out += std::to_string(bad) + " pixels differ";
    return out;
}

std::string yDisplayTest::CompareArea(const yScreenPicture& p, int sx, int sy, int w, int h,
                                      const std::function<yTestColor(int, int)>& expected) {
    std::string out;
    int bad = 0;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            // expected takes coordinates relative to the area, while the picture and the message
            // use screen ones: with sx = 100, i = 3 compares expected(3, j) with screen column
            // 103.
            const yTestColor want = expected(i, j);
            const yTestColor got = p.At(sx + i, sy + j);
            if (!(want == got)) {
                if (bad < 5) {
                    out += "pixel (" + std::to_string(sx + i) + ", " + std::to_string(sy + j) +
                           "): expected " + ToString(want) + ", got " + ToString(got) + "\n";
                }
                ++bad;
            }
        }
    }
    if (bad) out += std::to_string(bad) + " of " + std::to_string(w * h) + " pixels differ";
    return out;
}
