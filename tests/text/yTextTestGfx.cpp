#include "yTextTestGfx.h"

#include <SDL.h>

yTextTestGfx::~yTextTestGfx() {
    ReleaseOwned();
    m_screen.Attach(nullptr, false);
    if (yGfx::Instance() == this) yGfx::SetInstance(nullptr);
}

bool yTextTestGfx::Init(uint16_t w, uint16_t h, uint8_t bpp, bool, bool) {
    yGfx::SetInstance(this);
    if (!yGfx::Init(w, h, bpp, false, true)) return false;
    // SDL's video stays up for the rest of the process: SDL unloads the X libraries it
    // opened when video stops, and what those libraries keep could no longer be told
    // apart from a leak of ours.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_Surface* video = SDL_SetVideoMode(w, h, bpp, SDL_SWSURFACE);
    if (!video) return false;
    m_screen.Attach(video, false);
    m_width = w;
    m_height = h;
    m_bitsPerPixel = bpp;
    m_bytesPerPixel = uint8_t(bpp / 8);
    m_alphaBits = bpp == 32 ? 8 : 1;
    m_screenRect.Set(0, 0, w, h);
    CreateTextObjects();
    return true;
}

bool yTextTestGfx::DrawSurface(ySurface* surface, int16_t x, int16_t y) {
    if (!surface) return false;
    draws.push_back({surface, x, y, surface->width, surface->height});
    return true;
}
