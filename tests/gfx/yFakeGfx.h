#pragma once

// A graphics system without a display, for the tests of what the base class does itself
// (surface table, in-memory Blit, modifiers, text objects). Its surfaces are SDL
// surfaces; its "screen" is a plain SDL surface of the display size that records the
// draws it receives. A draw accepts every surface except null and surfaces of size 0,
// records the modifiers it was given and, like a back-end, resets them.

#include <SDL.h>

#include <cstring>
#include <vector>

#include "gfx/yGfx.h"
#include "gfx/ySurface_SDL.h"

class yFakeGfx : public yGfx {
public:
    struct Draw {
        ySurface* surface;
        int x, y;
        yDrawModifiers modifiers;
    };

    // A display of width x height at bits per pixel; becomes the process-wide instance.
    explicit yFakeGfx(uint16_t w = 1024, uint16_t h = 768, uint8_t bits = 32) {
        SetInstance(this);
        Init(w, h, bits, false, true);
        m_width = w;
        m_height = h;
        m_bitsPerPixel = bits;
        m_bytesPerPixel = uint8_t(bits / 8);
        m_alphaBits = bits == 32 ? 8 : 1;
        m_screenRect.Set(0, 0, w, h);
        screen.Init(w > 64 ? 64 : w, h > 64 ? 64 : h, 0);
    }
    ~yFakeGfx() override {
        ReleaseOwned();
        if (Instance() == this) SetInstance(nullptr);
    }

    ySurface* GetScreenSurface() override { return &screen; }
    bool DrawSurfaceClipped(ySurface* s, yRect* clip, int16_t x, int16_t y) override {
        if (!clip || clip->w <= 0 || clip->h <= 0) return false;
        if (!DrawSurface(s, x, y)) return false;
        clip->x += x;
        clip->y += y;
        return true;
    }
    bool DrawSurfaceSmooth(ySurface* s, float x, float y) override { return DrawSurface(s, int16_t(x), int16_t(y)); }
    bool DrawSurface(ySurface* s, int16_t x, int16_t y) override {
        if (!s || s->width == 0 || s->height == 0) return false;
        draws.push_back({s, x, y, m_modifiers});
        m_modifiers.Reset();
        return true;
    }
    ySurface* CreateSurface() override { return createFails ? nullptr : new ySurface_SDL; }
    bool ReadScreen(SDL_Surface* target) override {
        if (!screenPattern || !target) return false;
        for (int y = 0; y < target->h; ++y)
            for (int x = 0; x < target->w; ++x) {
                // red = x, green = y, blue = x + y, in the byte order of the target's masks
                const uint32_t v = uint32_t(x & 0xFF) | (uint32_t(y & 0xFF) << 8) | (uint32_t((x + y) & 0xFF) << 16);
                std::memcpy(static_cast<uint8_t*>(target->pixels) + y * target->pitch + x * 4, &v, 4);
            }
        return true;
    }

    using yGfx::CreateTextObjects;

    ySurface_SDL screen;
    std::vector<Draw> draws;
    bool createFails = false;
    bool screenPattern = false;
};
