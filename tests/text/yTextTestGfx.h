#pragma once

// A graphics system for the text tests that runs on SDL's plain video surface: surfaces
// are real SDL surfaces (ySurface_SDL), the surface table and the in-memory Blit are the
// real ones, and the screen draws are recorded rather than shown, so that tests can check
// what was drawn where. It stands in for the display back-end where a test needs a
// display depth that the back-end does not offer (16 bits) or looks at the arguments of
// the draw calls.

#include <cstdint>
#include <vector>

#include "gfx/yGfx.h"
#include "gfx/ySurface_SDL.h"

class yTextTestGfx : public yGfx {
public:
    // One DrawSurface call.
    struct Draw {
        ySurface* surface;  // the surface drawn (may be gone after the call)
        int16_t x;          // position asked for
        int16_t y;
        uint16_t w;         // the surface's size at the time of the draw
        uint16_t h;
    };

    yTextTestGfx() = default;
    ~yTextTestGfx() override;

    // Opens an SDL video mode of width x height x bitsPerPixel, makes this the process-wide
    // graphics system and creates the text objects through the current text hooks.
    bool Init(uint16_t w, uint16_t h, uint8_t bpp, bool fullscreen, bool windowFrame) override;

    ySurface* GetScreenSurface() override { return &m_screen; }
    bool DrawSurfaceClipped(ySurface*, yRect*, int16_t, int16_t) override { return false; }
    bool DrawSurfaceSmooth(ySurface*, float, float) override { return false; }
    bool DrawSurface(ySurface* surface, int16_t x, int16_t y) override;
    ySurface* CreateSurface() override { return new ySurface_SDL; }

    std::vector<Draw> draws;  // every DrawSurface call, in order

private:
    ySurface_SDL m_screen;    // wraps SDL's video surface (not owned)
};
