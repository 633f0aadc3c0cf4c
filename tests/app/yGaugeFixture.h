#pragma once

// The gauge application under test: a running framework on the test's X server with
// CGaugeApp created and initialised in a folder of its own (settings written there),
// pixel access to the scale surface, and SDL events as the framework hands them on.
// The frame drawn by the test itself and the presented picture read back are
// yGaugeReference.h's.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/CGaugeApp.h"
#include "core/yString.h"
#include "framework/yFramework.h"
#include "gfx/yGfx.h"
#include "gfx/ySurface.h"
#include "gfx/ySurfaceManager.h"
#include "text/yFontSystem.h"
#include "yGaugeReference.h"
#include "yTestDir.h"

namespace gaugetest {

// The settings file of a display of the given "w,h", windowed, 32 bits.
inline std::string Settings(const std::string& resolution) {
    return "Video\r\n{\r\nfullscreen = false\r\nbit_per_pixel = 32\r\nresolution = " + resolution +
           "\r\ntitel = Gauge Test\r\n}\r\n";
}

// A pixel of a surface, red, green, blue and alpha.
struct Pixel {
    uint8_t r, g, b, a;
    bool Opaque() const { return a == 255; }
    bool Is(const uint8_t* rgb) const { return a == 255 && r == rgb[0] && g == rgb[1] && b == rgb[2]; }
    std::string Text() const {
        std::ostringstream s;
        s << "(" << int(r) << "," << int(g) << "," << int(b) << "," << int(a) << ")";
        return s.str();
    }
};

// A running framework with the gauge application created and initialised, on a
// display of the size the test asks for.
class GaugeTest : public ::testing::Test {
protected:
    // arguments: the command line's words after the program's name.
    void Start(const std::string& resolution = "800,600", const std::vector<std::string>& arguments = {}) {
        ASSERT_TRUE(dir.Write("data/settings.txt", Settings(resolution)));
        framework = std::make_unique<yFramework>();
        yFramework::SetInstance(framework.get());
        std::vector<char*> argv{const_cast<char*>("pitchgauge")};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        framework->SetArguments(int(argv.size()), argv.data());
        app.reset(static_cast<CGaugeApp*>(CreateApplication()));
        ASSERT_NE(app, nullptr);
        app->Init();
    }
    void TearDown() override {
        app.reset();
        framework.reset();
        yFramework::SetInstance(nullptr);
    }
    ySurface* Scale() { return yGfx::Instance()->GetSurfaceManager()->Get(app->Scale().SurfaceId()); }
    // Reads one pixel of the scale surface.
    Pixel At(int x, int y) {
        ySurface* s = Scale();
        Pixel p{0, 0, 0, 0};
        if (!s || !s->Inside(x, y) || !s->Lock(1)) return p;
        uint8_t rgba[4];
        s->GetPixel32(static_cast<int16_t>(x), static_cast<int16_t>(y), rgba);
        s->Unlock();
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
    // Counts the pixels in [x0, x1) x [y0, y1) of the scale surface for which test holds.
    template <typename F> int Count(int x0, int y0, int x1, int y1, F test) {
        ySurface* s = Scale();
        int n = 0;
        if (!s || !s->Lock(1)) return -1;
        for (int y = std::max(0, y0); y < std::min<int>(y1, s->height); ++y)
            for (int x = std::max(0, x0); x < std::min<int>(x1, s->width); ++x) {
                uint8_t p[4];
                s->GetPixel32(static_cast<int16_t>(x), static_cast<int16_t>(y), p);
                if (test(Pixel{p[0], p[1], p[2], p[3]})) ++n;
            }
        s->Unlock();
        return n;
    }
    // Leftmost column in [x0, x1) x [y0, y1) holding a visible pixel, or -1.
    int LeftmostVisible(int x0, int y0, int x1, int y1) {
        for (int x = x0; x < x1; ++x)
            if (Count(x, y0, x + 1, y1, [](const Pixel& p) { return p.a > 0; }) > 0) return x;
        return -1;
    }
    int16_t TextWidth(const char* text) { return LabelWidth(text); }

    yTestDir dir{true};
    std::unique_ptr<yFramework> framework;
    std::unique_ptr<CGaugeApp> app;
};

// ---- events as the framework hands them on ------------------------------------------

inline SDL_Event KeyDown(SDLKey sym, int mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = static_cast<SDLMod>(mod);
    return e;
}

inline SDL_Event ButtonDown(Uint8 button) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    e.button.state = SDL_PRESSED;
    return e;
}

inline SDL_Event KeyUp(SDLKey sym) {
    SDL_Event e = KeyDown(sym, KMOD_NONE);
    e.type = e.key.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    return e;
}

inline SDL_Event Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Uint16>(x);
    e.motion.y = static_cast<Uint16>(y);
    return e;
}

// A press or release of button at (x, y).
inline SDL_Event MouseButton(Uint8 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<Uint16>(x);
    e.button.y = static_cast<Uint16>(y);
    return e;
}

}  // namespace gaugetest
