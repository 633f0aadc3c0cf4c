#include "gfx/yColor.h"

#include <SDL.h>

// One channel of an SDL pixel as 8 bits: the channel's bits, shifted up by its loss,
// with its top bits repeated into the low bits.
static uint8_t UnpackChannel(uint32_t pixel, uint32_t mask, uint8_t shift, uint8_t loss) {
    const uint32_t v = (pixel & mask) >> shift;
    const uint32_t high = (v << loss) & 0xFF;
    const uint32_t low = (2u * loss > 8u) ? 0u : (v >> (8u - 2u * loss));
    return uint8_t((high + low) & 0xFF);
}

void UnpackRGB(uint32_t pixel, const SDL_PixelFormat* fmt, uint8_t* r, uint8_t* g, uint8_t* b) {
    if (!fmt) return;
    if (r) *r = UnpackChannel(pixel, fmt->Rmask, fmt->Rshift, fmt->Rloss);
    if (g) *g = UnpackChannel(pixel, fmt->Gmask, fmt->Gshift, fmt->Gloss);
    if (b) *b = UnpackChannel(pixel, fmt->Bmask, fmt->Bshift, fmt->Bloss);
}

void UnpackRGBA(uint32_t pixel, const SDL_PixelFormat* fmt, uint8_t* r, uint8_t* g, uint8_t* b,
                uint8_t* a) {
    if (!fmt) return;
    UnpackRGB(pixel, fmt, r, g, b);
    if (a) *a = fmt->Amask ? UnpackChannel(pixel, fmt->Amask, fmt->Ashift, fmt->Aloss) : 255;
}

uint32_t PackRGB(const SDL_PixelFormat* fmt, uint8_t r, uint8_t g, uint8_t b) {
    if (!fmt) return 0;
    return ((uint32_t(r) >> fmt->Rloss) << fmt->Rshift) | ((uint32_t(g) >> fmt->Gloss) << fmt->Gshift) |
           ((uint32_t(b) >> fmt->Bloss) << fmt->Bshift);
}

uint32_t PackAlpha(const SDL_PixelFormat* fmt, uint8_t a) {
    if (!fmt || !fmt->Amask) return 0;
    return ((uint32_t(a) >> fmt->Aloss) << fmt->Ashift) & fmt->Amask;
}

uint32_t OpaqueAlpha(const SDL_PixelFormat* fmt) { return fmt ? fmt->Amask : 0; }

bool SameRGB(const uint8_t* a, const uint8_t* b) {
    if (!a || !b) return false;
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// trunc(v * 255) for v clamped to 0..1 (a float outside the range would not convert).
static uint32_t FloatByte(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    return uint32_t(v * 255.0f);
}

uint32_t PackFloatRGB(float r, float g, float b) {
    return (FloatByte(r) << 16) | (FloatByte(g) << 8) | FloatByte(b);
}

uint32_t NextPowerOfTwo(uint32_t n) {
    if (n > 0x80000000u) return 0;
    uint32_t p = 1;
    while (p < n) p <<= 1;
    return p;
}
