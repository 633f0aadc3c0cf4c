#pragma once

// The colour forms shared by the graphics subsystem and its users, and the rules by
// which colours move between byte records, packed values and SDL pixel formats.
//
// Surface operations take colours as pointers to bytes in memory order: an rgb colour
// is 3 bytes red, green, blue; an rgba colour 4 bytes red, green, blue, alpha (255 is
// opaque). The records below have exactly that layout, and Bytes() hands them to a
// surface operation.

#include <cstdint>

struct SDL_PixelFormat;

// 3 bytes in memory: red, green, blue.
struct yRGB {
    uint8_t r = 0;  // red
    uint8_t g = 0;  // green
    uint8_t b = 0;  // blue

    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }
};
static_assert(sizeof(yRGB) == 3, "yRGB is three bytes red, green, blue");

// 4 bytes in memory: red, green, blue, alpha (255 = opaque).
struct yRGBA {
    uint8_t r = 0;  // red
    uint8_t g = 0;  // green
    uint8_t b = 0;  // blue
    uint8_t a = 0;  // alpha, 255 = opaque

    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }
};
static_assert(sizeof(yRGBA) == 4, "yRGBA is four bytes red, green, blue, alpha");

// Float colour, each channel 0..1: clear colour, tint and texture-surface corner colours.
struct yFloatColor {
    float r = 1.0f;  // red
    float g = 1.0f;  // green
    float b = 1.0f;  // blue
    float a = 1.0f;  // alpha
};

// Packed colour: red bits 0-7, green bits 8-15, blue bits 16-23 (colour keys, font and
// GUI colours).
using yPackedColor = uint32_t;

inline constexpr yPackedColor yPackColor(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<yPackedColor>(r) | (static_cast<yPackedColor>(g) << 8) |
           (static_cast<yPackedColor>(b) << 16);
}

// The transparent colour key of GUI element surfaces: magenta (255, 0, 255).
inline constexpr yPackedColor yCOLOR_KEY_MAGENTA = 0xFF00FF;

// Device colour: 32-bit ARGB, alpha bits 24-31, red 16-23, green 8-15, blue 0-7.
using yDeviceColor = uint32_t;

// 8-bit channels of an SDL pixel laid out by fmt. Narrow channels have their top bits
// repeated into the low bits (a 5-bit 31 gives 255, a 1-bit alpha of 1 gives 128).
void UnpackRGB(uint32_t pixel, const SDL_PixelFormat* fmt, uint8_t* r, uint8_t* g, uint8_t* b);
// As UnpackRGB, plus alpha; alpha is 255 when the format has no alpha mask.
void UnpackRGBA(uint32_t pixel, const SDL_PixelFormat* fmt, uint8_t* r, uint8_t* g, uint8_t* b,
                uint8_t* a);

// Red, green and blue of an SDL pixel packed by fmt, without any alpha bits.
uint32_t PackRGB(const SDL_PixelFormat* fmt, uint8_t r, uint8_t g, uint8_t b);
// The alpha part for an alpha byte: a >> loss << shift, masked with the alpha mask
// (0 for a format without alpha mask).
uint32_t PackAlpha(const SDL_PixelFormat* fmt, uint8_t a);
// The whole alpha mask: the alpha part of an opaque pixel.
uint32_t OpaqueAlpha(const SDL_PixelFormat* fmt);

// All three bytes of two rgb records equal.
bool SameRGB(const uint8_t* a, const uint8_t* b);

// (trunc(r * 255) << 16) | (trunc(g * 255) << 8) | trunc(b * 255); the caller ORs the
// alpha byte in at bits 24-31. Channels are clamped to 0..1 first.
uint32_t PackFloatRGB(float r, float g, float b);

// The smallest of 1, 2, 4, 8, ... that is not below n; 0 when n exceeds 2^31 (no
// 32-bit power of two is large enough).
uint32_t NextPowerOfTwo(uint32_t n);
